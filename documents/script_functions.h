#pragma once
// What the document script may ask of the program beyond the common built-in
// functions:
//
//   procedure qRefusePost(pDS: TDataSet; sMessage: string)
//     While pDS stays on the record being edited, its Post is refused with sMessage
//     (the program shows it, translated, and the record stays in edit state); an
//     empty sMessage withdraws the refusal. The document script refuses a line that
//     would bring a fourth VAT rate this way; a refused Post is never dropped silently.
//
//   function qPickRecord(sTable: string): string
//     Lets the user choose one record of sTable ("CLIENTES", "PRODUCTOS"...) and
//     gives its key, or '' when nothing was chosen. The windows install the picker
//     (setRecordPicker); without one (velmora-cli, tests) it gives ''.
//
// Only record sets whose owner checks the refusal honour it: DocumentSession does for
// the header and the lines it holds.

#include "data/recordset/record_set.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace velmora::script {
class Environment;
}

namespace velmora::documents {

// Adds the functions above to `env` (once; a second call changes nothing).
void registerDocumentFunctions(script::Environment& env);
void registerDocumentFunctions(const std::shared_ptr<script::Environment>& env);

// The picker the GUI installs: the key chosen in a list of `table`, nullopt when the
// user cancelled. An empty function removes it.
using RecordPicker = std::function<std::optional<QString>(const QString& table)>;
void setRecordPicker(RecordPicker picker);
std::optional<QString> pickRecord(const QString& table);

// The Tag of the general-purpose query "Query" as scripts see it in `env`: the document
// script sets it to 1 when a typed product code was recognised, asking the editor for
// a new line. 0 when the environment has no such object.
int generalQueryTag(const script::Environment& env);
void setGeneralQueryTag(script::Environment& env, int tag);

// The refusal a script set on a record set; empty when none.
QString postRefusal(const recordset::RecordSet& set);
void setPostRefusal(recordset::RecordSet& set, const QString& message);

} // namespace velmora::documents
