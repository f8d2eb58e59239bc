#pragma once
// The field catalogue (table CAMPOS): one row per custom field of a business table, and
// the decisions the generated editors and grid columns take from a row: which editor a
// row gets, how its Valores is read (list lines, a lookup SQL, an XML lookup, an XML
// data packet), the Propiedades pairs and the column parameters "olvessa<F>..." of an
// XML memo field's packet. Headless: the windows build what these functions decide.

#include "data/result.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace velmora {
class Database;
}

namespace velmora::forms {

struct CatalogueRow {
    QString Tabla;
    QString Campo;
    QString Tipo;
    QString Etiqueta;
    QString Valores;
    QString Componente;
    bool Deshabilitado = false;
    QString Propiedades;
    QString Clase;

    // Propiedades read as name=value pairs (names without regard to case).
    QString property(const QString& name) const;
};

// The seven field types the settings window offers.
namespace tipo {
inline const QString Texto = QStringLiteral("Texto");
inline const QString Numero = QStringLiteral("Número");
inline const QString Fecha = QStringLiteral("Fecha");
inline const QString SiNo = QStringLiteral("Sí/No");
inline const QString Memo = QStringLiteral("Memo");
inline const QString Imagen = QStringLiteral("Imagen");
inline const QString Enlace = QStringLiteral("Enlace");
}

// Propiedades: line breaks become commas and the text is a comma list of name=value
// pairs. Names are trimmed and keyed case-folded; a pair without "=" is skipped.
QMap<QString, QString> parsePropiedades(const QString& propiedades);

// The rows of one table, in the order the database returns them.
Result<QList<CatalogueRow>> readCatalogue(Database& db, const QString& table);
// Whether any row's Tabla begins with `prefix` (the document table and its lines).
Result<bool> catalogueHasTablePrefix(Database& db, const QString& prefix);

// How the Valores of a "Texto" row is read. The words are compared case-sensitively:
// a query written in lower case is a list of one line.
enum class TextValores { Empty, List, Lookup, XmlLookup };
TextValores classifyTextValores(const QString& valores);
// The lines of a list (CR LF, LF or CR; a last empty line left by a final line break
// is not an entry).
QStringList valoresLines(const QString& valores);

// What a row generates in an editor window.
enum class GeneratedEditor {
    Text,          // qText
    ComboBox,      // fixed list from the Valores lines
    LookupComboBox,
    XmlLookupComboBox,
    Toggle,        // qToggle
    CheckBox,      // qCheckBox
    Date,          // qDate
    Number,        // qFloat or the item named by repositoryItem
    RichText,      // qRTF
    Memo,          // qMemo
    XmlMemoGrid,   // nested editable grid over the packet in Valores
    Image,         // panel with a link edit and a browser
    Mail,          // qMail
    Link,          // qLink
    None,          // a Tipo the catalogue does not know: nothing is generated
};

struct EditorDecision {
    GeneratedEditor editor = GeneratedEditor::None;
    QString repositoryItem;  // "qText", "qMoney", "qCheckBox"...
};
EditorDecision editorFor(const CatalogueRow& row);

// The repository item a grid column gets for a row (AddFieldsToGrid), before the
// RepositoryItem property; empty for list and lookup texts (they get their own editor).
QString gridItemFor(const CatalogueRow& row);

// Key and list fields of a lookup over a query with `columns`.
struct LookupFields {
    QString keyField;
    QString listField;
    bool operator==(const LookupFields&) const = default;
};
// Plain lookup: key = first column (else `campo`), list = second (else the key).
LookupFields lookupFieldsFor(const QStringList& columns, const QString& campo);
// XML lookup: key = second column if there is more than one (else `campo`), list = third
// if there are more than two (else the key).
LookupFields xmlLookupFieldsFor(const QStringList& columns, const QString& campo);

// The caption of the generated layout item: Etiqueta + ":", empty for a check box,
// which carries the label as its own text.
QString layoutCaptionFor(const CatalogueRow& row, const EditorDecision& decision);

// Column parameters of an XML memo field's packet, for field `field`.
struct PacketColumn {
    std::optional<bool> visible;  // "True" shows, any other non-empty value hides
    std::optional<QString> label;
    QString editor;               // repository item name, "ComboBox" or "LookupComboBox"
    QString editorValues;         // ";"-list for ComboBox, SQL for LookupComboBox
};
PacketColumn packetColumnFor(const QVariantMap& params, const QString& field);
// The empty template of an XML memo field: Valores without its "olvessa" parameters.
QString stripColumnParams(const QString& valores);

// Names of the generated objects.
namespace names {
inline QString control(const QString& t, const QString& c) { return t + c; }
inline QString lookupQuery(const QString& t, const QString& c) { return t + c + QStringLiteral("Q"); }
inline QString xmlCache(const QString& t, const QString& c) { return t + c + QStringLiteral("QCDS"); }
inline QString panel(const QString& t, const QString& c) { return t + c + QStringLiteral("PL"); }
inline QString browser(const QString& t, const QString& c) { return t + c + QStringLiteral("WB"); }
inline QString level(const QString& t, const QString& c) { return QStringLiteral("Level") + t + c; }
inline QString view(const QString& t, const QString& c) { return QStringLiteral("View") + t + c; }
inline QString memoDataSet(const QString& t, const QString& c) { return t + c + QStringLiteral("CDS"); }
inline QString layoutItem(const QString& controlName) { return QStringLiteral("Layout") + controlName; }
inline QString listLookupQuery(const QString& t, const QString& c) { return QStringLiteral("Query") + t + c; }
}

} // namespace velmora::forms
