#pragma once
// The client dataset's XML data packet, read and written:
//
//   <DATAPACKET Version="2.0">
//     <METADATA>
//       <FIELDS><FIELD attrname="Nombre" fieldtype="string" WIDTH="50"/>...</FIELDS>
//       <PARAMS .../>
//     </METADATA>
//     <ROWDATA><ROW Nombre="..."/>...</ROWDATA>
//   </DATAPACKET>
//
// Field types: string (WIDTH in characters), string.uni (WIDTH in bytes), bin.hex
// with SUBTYPE Text/WideText (memo) or Binary/Graphics (blob, written as base64),
// i1/i2/i4/ui1/ui2/ui4 (integer), i8 (large integer), SUBTYPE="Autoinc" (counter),
// r4/r8 (float), r8 or fixed with SUBTYPE="Money" (currency; fixed alone is read as
// currency too), boolean, date ("yyyymmdd"), time ("hh:mm:sszzz"), dateTime
// ("yyyymmddThh:mm:sszzz"), nested (its own FIELDS and rows inside each row).
// required="true" and readonly="true" are kept.
//
// A row attribute is named after its field; characters that an XML name cannot hold
// are written as _xHHHH_. A missing attribute is a null value.
//
// Change log rows carry RowState: 4 inserted, 2 deleted (original values), and a
// modified row is written twice, its original with RowState="1" followed by its
// present values with RowState="8". Rows without RowState are unchanged.
//
// PARAMS: optional parameters are the attributes of PARAMS (names that are valid XML
// names) or <PARAM Name=".." Value=".."/> children; both are read, and a parameter
// whose name is not a valid XML name is written the second way.
//
// Reading never trusts the text: a malformed or truncated packet, an unknown field
// type, a value that does not parse or nesting deeper than 32 levels is an Error
// with the line and column.

#include "data/recordset/field_def.h"
#include "data/recordset/record_store.h"
#include "data/result.h"

#include <QString>
#include <QVariantMap>

#include <memory>

namespace velmora::recordset {

struct DataPacket {
    FieldDefs defs;
    std::shared_ptr<RecordStore> store;
    QVariantMap params;
};

Result<DataPacket> readDataPacket(const QString& xml);
QString writeDataPacket(const FieldDefs& defs, const RecordStore& store, const QVariantMap& params);

// A row attribute name for a field name, and back.
QString encodeXmlName(const QString& name);
QString decodeXmlName(const QString& name);

} // namespace velmora::recordset
