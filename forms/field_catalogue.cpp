/*
 * Reads a table's field catalogue rows from CAMPOS and turns each row's Tipo and Valores into the
 * editor that a generated form or grid uses. readCatalogue gives the rows; editorFor picks an
 * editor kind and a repository item, and gridItemFor adjusts that for grid columns. The lookup
 * helpers choose the key and list columns from a lookup query's column names. Propiedades is a
 * list of name=value pairs separated by commas or line breaks, parsed again on each property call.
 * Valores holds a plain list, a SELECT lookup or an XML lookup, or, for memos, an XML grid
 * definition carrying olvessa column parameters.
 */
#include "forms/field_catalogue.h"

#include "data/database.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

namespace velmora::forms {

namespace {

// Names are trimmed and case-folded both when stored and when looked up, so " Ancho " and "ancho"
// match.
QString fold(const QString& s) { return s.trimmed().toCaseFolded(); }

const QString kSelect = QStringLiteral("SELECT ");
const QString kFrom = QStringLiteral(" FROM ");
const QString kAsXml = QStringLiteral(" AS XML");

} // namespace

QString CatalogueRow::property(const QString& name) const
{
    // Each call parses the whole text again, and an absent name gives an empty string.
    return parsePropiedades(Propiedades).value(fold(name));
}

QMap<QString, QString> parsePropiedades(const QString& propiedades)
{
    QString text = propiedades;
    // Line breaks count as separators just like commas, so a value can contain neither a comma nor
    // a line break.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(","));
    text.replace(QLatin1Char('\n'), QLatin1Char(','));
    text.replace(QLatin1Char('\r'), QLatin1Char(','));
    QMap<QString, QString> out;
    for (const QString& pair : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const int eq = int(pair.indexOf(QLatin1Char('=')));
        // Pairs without "=", or with nothing before it, are skipped. The value is everything after
        // the first "=", so "a=b=c" gives "b=c", and a repeated name keeps its last value because
        // QMap::insert overwrites.
        if (eq <= 0)
            continue;
        const QString name = fold(pair.left(eq));
        if (!name.isEmpty())
            out.insert(name, pair.mid(eq + 1).trimmed());
    }
    return out;
}

Result<QList<CatalogueRow>> readCatalogue(Database& db, const QString& table)
{
    // The table name travels as a parameter, never spliced into the statement.
    Result<QSqlQuery> q = db.select(QStringLiteral("SELECT * FROM CAMPOS WHERE Tabla = :Tabla "),
                                    {{QStringLiteral("Tabla"), table}});
    if (!q)
        return q.error();
    QList<CatalogueRow> rows;
    QSqlQuery& query = *q;
    const QSqlRecord rec = query.record();
    // Columns are found by name. A column missing from CAMPOS gives -1, and its field stays empty,
    // or false for Deshabilitado.
    auto col = [&](const char* name) { return rec.indexOf(QString::fromLatin1(name)); };
    const int iTabla = col("Tabla"), iCampo = col("Campo"), iTipo = col("Tipo"), iEtiqueta = col("Etiqueta"),
              iValores = col("Valores"), iComponente = col("Componente"), iDes = col("Deshabilitado"),
              iProp = col("Propiedades"), iClase = col("Clase");
    auto text = [&](int i) { return i < 0 ? QString() : query.value(i).toString(); };
    while (query.next()) {
        CatalogueRow r;
        r.Tabla = text(iTabla);
        r.Campo = text(iCampo);
        r.Tipo = text(iTipo);
        r.Etiqueta = text(iEtiqueta);
        r.Valores = text(iValores);
        r.Componente = text(iComponente);
        // Deshabilitado goes through the database's boolean storage conversion before toBool,
        // rather than converting the raw value directly.
        if (iDes >= 0)
            r.Deshabilitado = Database::fromStorage(query.value(iDes), sql::ColumnKind::Boolean).toBool();
        r.Propiedades = text(iProp);
        r.Clase = text(iClase);
        rows.append(r);
    }
    return rows;
}

Result<bool> catalogueHasTablePrefix(Database& db, const QString& prefix)
{
    // LIKE keeps its wildcards in the name, as the list windows have always matched;
    // the name itself is bound, not spliced.
    Result<QVariant> v = db.scalar(QStringLiteral("SELECT COUNT(*) FROM CAMPOS WHERE Tabla LIKE :Prefijo"),
                                   {{QStringLiteral("Prefijo"), prefix + QLatin1Char('%')}});
    if (!v)
        return v.error();
    return v->toLongLong() > 0;
}

TextValores classifyTextValores(const QString& valores)
{
    if (valores.isEmpty())
        return TextValores::Empty;
    // Matching is case-sensitive and needs "SELECT " and " FROM " in upper case, so "select a from
    // b" is classed as a list of values.
    if (!valores.contains(kSelect) || !valores.contains(kFrom))
        return TextValores::List;
    // " AS XML" anywhere in a lookup makes it an XML lookup.
    return valores.contains(kAsXml) ? TextValores::XmlLookup : TextValores::Lookup;
}

QStringList valoresLines(const QString& valores)
{
    QString text = valores;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // Only one trailing empty line is dropped: "a\nb\n" gives two lines, while "a\n\nb" keeps its
    // empty middle line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

EditorDecision editorFor(const CatalogueRow& row)
{
    const QString& v = row.Valores;
    // Tipo is compared exactly with the tipo constants. A Tipo that matches none of them falls
    // through to a default EditorDecision.
    if (row.Tipo == tipo::Texto) {
        switch (classifyTextValores(v)) {
        case TextValores::Empty: return {GeneratedEditor::Text, QStringLiteral("qText")};
        case TextValores::List: return {GeneratedEditor::ComboBox, QStringLiteral("qComboBox")};
        case TextValores::Lookup: return {GeneratedEditor::LookupComboBox, QStringLiteral("qLookupComboBox")};
        case TextValores::XmlLookup: return {GeneratedEditor::XmlLookupComboBox, QStringLiteral("qLookupComboBox")};
        }
    }
    if (row.Tipo == tipo::SiNo) {
        // For Sí/No fields, only a Valores of exactly "qToggle" gives a toggle; anything else
        // gives a check box.
        if (v == QLatin1String("qToggle"))
            return {GeneratedEditor::Toggle, QStringLiteral("qToggle")};
        return {GeneratedEditor::CheckBox, QStringLiteral("qCheckBox")};
    }
    if (row.Tipo == tipo::Fecha)
        return {GeneratedEditor::Date, QStringLiteral("qDate")};
    if (row.Tipo == tipo::Numero) {
        static const QStringList kItems = {QStringLiteral("qMoney"), QStringLiteral("qMoneyTotal"),
                                           QStringLiteral("qCalcMoney"), QStringLiteral("qInt"),
                                           QStringLiteral("qPercent2d")};
        // A number whose Valores names none of the five items, an empty Valores included, uses
        // qFloat.
        return {GeneratedEditor::Number, kItems.contains(v) ? v : QStringLiteral("qFloat")};
    }
    if (row.Tipo == tipo::Memo) {
        // An XML declaration in a memo's Valores makes the field a grid built from that XML, with
        // no repository item.
        if (v.contains(QLatin1String("<?xml")))
            return {GeneratedEditor::XmlMemoGrid, {}};
        if (v == QLatin1String("qRTF"))
            return {GeneratedEditor::RichText, QStringLiteral("qRTF")};
        return {GeneratedEditor::Memo, QStringLiteral("qMemo")};
    }
    if (row.Tipo == tipo::Imagen)
        return {GeneratedEditor::Image, QStringLiteral("qLink")};
    if (row.Tipo == tipo::Enlace) {
        if (v == QLatin1String("qMail"))
            return {GeneratedEditor::Mail, QStringLiteral("qMail")};
        return {GeneratedEditor::Link, QStringLiteral("qLink")};
    }
    return {};
}

QString gridItemFor(const CatalogueRow& row)
{
    if (row.Tipo == tipo::Texto)
        return {};  // plain text keeps the column's editor; lists and lookups get their own
    if (row.Tipo == tipo::SiNo)
        return QStringLiteral("qCheckBox");
    // In grids, a memo gets qMemoPopup unless its Valores is exactly qRTF, in which case it keeps
    // qRTF.
    if (row.Tipo == tipo::Memo)
        return row.Valores == QLatin1String("qRTF") ? QStringLiteral("qRTF") : QStringLiteral("qMemoPopup");
    if (row.Tipo == tipo::Imagen)
        return QStringLiteral("qLink");
    // Dates and numbers take the same item as on the form. An unknown Tipo gives the item of the
    // default decision.
    return editorFor(row).repositoryItem;
}

LookupFields lookupFieldsFor(const QStringList& columns, const QString& campo)
{
    LookupFields f;
    // For columns ID and NOMBRE, the key is ID and the list shows NOMBRE. A single column serves
    // as both, and with no columns the field's own name is the key.
    f.keyField = columns.isEmpty() ? campo : columns.first();
    f.listField = columns.size() > 1 ? columns.at(1) : f.keyField;
    return f;
}

LookupFields xmlLookupFieldsFor(const QStringList& columns, const QString& campo)
{
    LookupFields f;
    // XML lookups skip the first column: with columns A, B and C, the key is B and the list shows
    // C.
    f.keyField = columns.size() > 1 ? columns.at(1) : campo;
    f.listField = columns.size() > 2 ? columns.at(2) : f.keyField;
    return f;
}

QString layoutCaptionFor(const CatalogueRow& row, const EditorDecision& decision)
{
    // Check boxes get no layout caption. Every other editor gets the label followed by a colon,
    // even when Etiqueta is empty.
    if (decision.editor == GeneratedEditor::CheckBox)
        return {};
    return row.Etiqueta + QLatin1Char(':');
}

PacketColumn packetColumnFor(const QVariantMap& params, const QString& field)
{
    // Parameter names compare without case, as the packet's reader keeps them.
    auto find = [&](const QString& suffix) -> std::optional<QString> {
        // For field CIF, the names looked for are olvessaCIFVisible, olvessaCIFLabel and so on.
        // The first match in the map's key order wins.
        const QString wanted = QStringLiteral("olvessa") + field + suffix;
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            if (it.key().compare(wanted, Qt::CaseInsensitive) == 0)
                return it.value().toString();
        return std::nullopt;
    };
    PacketColumn c;
    // An absent or empty Visible leaves c.visible at its default. Any value other than exactly
    // "True" hides the column.
    if (auto v = find(QStringLiteral("Visible")); v && !v->isEmpty())
        c.visible = *v == QLatin1String("True");
    // Label stays optional, so an absent label can be told apart from an empty one.
    c.label = find(QStringLiteral("Label"));
    c.editor = find(QStringLiteral("Editor")).value_or(QString());
    c.editorValues = find(QStringLiteral("EditorValues")).value_or(QString());
    return c;
}

QString stripColumnParams(const QString& valores)
{
    // Removes every olvessa PARAM tag up to its first ">", ignoring case, and leaves the rest of
    // Valores unchanged.
    static const QRegularExpression kParam(QStringLiteral("<PARAM Name=\"olvessa[^>]+>"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString out = valores;
    out.remove(kParam);
    return out;
}

} // namespace velmora::forms
