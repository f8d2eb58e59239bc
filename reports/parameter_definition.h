#pragma once
// Report parameter definitions (INFORMES/<report>.txt) and the one-record parameter
// dataset built from them. Each line of the file defines one parameter as
// comma-separated key=value items: Tipo ("Texto", "Fecha", "Sí/No"), Nombre, Etiqueta,
// Header, Valores (a ";" list or an SQL query), Localize, Valor. Keys ignore case,
// values are exact; an item with a comma is quoted, a doubled quote is one quote. The
// file is UTF-8 or UTF-16 by its byte-order mark, Windows-1252 without one. The form
// window (reports/ui) shows the rows of ParameterForm; everything else is here.

#include "data/recordset/record_set.h"
#include "data/result.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace velmora::reports {

enum class ParameterType { Text, Date, YesNo, Other };

struct ParameterLine {
    QHash<QString, QString> items; // lower-case key -> value
    QString value(const char* key) const { return items.value(QString::fromLatin1(key).toLower()); }
    ParameterType type() const;
    QString name() const { return value("Nombre"); }
    QString label() const { return value("Etiqueta"); }
    QString header() const { return value("Header"); }
    QString values() const { return value("Valores"); }
    QString initial() const { return value("Valor"); }
    bool localizeChoices() const { return value("Localize") == QLatin1String("1"); }
    bool isQuery() const { return values().contains(QLatin1String("SELECT ")); }
    // The ";" choices of a Texto parameter whose Valores is a list (empty otherwise).
    QStringList choices() const;
};

// The text of a definition file by its byte-order mark.
QString decodeDefinition(const QByteArray& bytes);
// The items of one line: "a=1,\"b=x,y\",c=\"\"q\"\"" -> a=1 | b=x,y | c="q".
QStringList splitDefinitionItems(const QString& line);
QList<ParameterLine> parseParameterDefinition(const QString& text);
Result<QList<ParameterLine>> loadParameterDefinition(const QString& path);

enum class ParameterEditor { CheckBox, Date, Lookup, Choice, Text, Default };

struct ParameterRow {
    enum class Kind { Separator, Group, Editor } kind = Kind::Editor;
    QString caption;   // localized Header or Etiqueta
    QString rowName;   // "Field" + Nombre
    int line = -1;     // index into lines
    ParameterEditor editor = ParameterEditor::Default;
    QStringList shownChoices; // Choice editors: as shown (localized when asked)
    QString lookupSql;        // Lookup editors: with {sID_IDIOMAS} replaced
};

class ParameterForm {
public:
    // Builds the record and the rows. `localize` translates captions and choices;
    // `languageId` replaces {sID_IDIOMAS} in lookup queries.
    static Result<std::unique_ptr<ParameterForm>> build(QList<ParameterLine> lines,
                                                        const std::function<QString(const QString&)>& localize,
                                                        const QString& languageId);

    const QList<ParameterLine>& lines() const { return m_lines; }
    const QList<ParameterRow>& rows() const { return m_rows; }
    recordset::RecordSet& record() { return *m_record; }

    // "&Ver": every editor row writes its label field: the 0-based position of the
    // value among the choices (-1 when absent) for choice lists, otherwise the text
    // shown (`shownText` gives the shown text of a row, e.g. the lookup's second
    // column; null uses the field's display text). Then the record is posted.
    Status fillLabels(const std::function<QString(const ParameterRow&)>& shownText = {});

    // Client height the form asks for: rows × row height + 100.
    int clientHeight(int rowHeight) const { return int(m_rows.size()) * rowHeight + 100; }

private:
    QList<ParameterLine> m_lines;
    QList<ParameterRow> m_rows;
    std::unique_ptr<recordset::RecordSet> m_record;
};

} // namespace velmora::reports
