/*
 * Reads a parameter definition file and turns it into a one-record data set plus the rows of an
 * input form. The bytes are decoded by their byte order mark or, without one, byte by byte through
 * a code page table. Lines are then split into comma-separated key=value items.
 * ParameterForm::build makes a value field per typed parameter and a LABEL field per line, then
 * lays out group headers, separators and editors and stores initial values. fillLabels afterwards
 * writes each editor's shown text into its LABEL field.
 */
#include "reports/parameter_definition.h"

#include "data/localization/shown_text.h"
#include "data/recordset/field.h"

#include <QDate>
#include <QFile>
#include <QStringDecoder>

namespace velmora::reports {

ParameterType ParameterLine::type() const
{
    // The match is exact and case-sensitive; any other text, an empty one included, gives Other.
    const QString t = value("Tipo");
    if (t == QStringLiteral("Texto"))
        return ParameterType::Text;
    if (t == QStringLiteral("Fecha"))
        return ParameterType::Date;
    if (t == QStringLiteral("Sí/No"))
        return ParameterType::YesNo;
    return ParameterType::Other;
}

QStringList ParameterLine::choices() const
{
    // Only a non-query Text parameter with values has choices; e.g. "Sí;No;" gives three entries,
    // the last one empty.
    if (type() != ParameterType::Text || values().isEmpty() || isQuery())
        return {};
    return values().split(QLatin1Char(';'));
}

QString decodeDefinition(const QByteArray& bytes)
{
    // A byte order mark selects UTF-8, UTF-16 LE or UTF-16 BE and is dropped before decoding.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder d(QStringDecoder::Utf16LE);
        return d.decode(bytes.mid(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder d(QStringDecoder::Utf16BE);
        return d.decode(bytes.mid(2));
    }
    // Windows-1252: Latin-1 except 0x80..0x9F.
    static const char16_t high[32] = {0x20AC, 0x81, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                      0x2039, 0x0152, 0x8D, 0x017D, 0x8F, 0x90, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D, 0x017E, 0x0178};
    QString out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // Each byte becomes one character: bytes 0x80 to 0x9F take the table entry at b − 0x80,
        // and every other byte keeps its own value as code point.
        out += (b >= 0x80 && b <= 0x9F) ? QChar(high[b - 0x80]) : QChar(char16_t(b));
    }
    return out;
}

QStringList splitDefinitionItems(const QString& line)
{
    // A quote opens a quoted item only as the item's first character; inside it a
    // doubled quote is one quote. Elsewhere quotes are plain characters.
    QStringList items;
    qsizetype i = 0;
    const qsizetype n = line.size();
    for (;;) {
        QString item;
        // Example: the line "x,""y""",b=2 yields the items x,"y" and b=2; a trailing comma yields
        // a final empty item, and an empty line yields one empty item.
        if (i < n && line[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (line[i] == QLatin1Char('"')) {
                    if (i + 1 < n && line[i + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += line[i++];
            }
        }
        // Text after a closing quote up to the next comma is appended to the same item.
        while (i < n && line[i] != QLatin1Char(','))
            item += line[i++];
        items << item;
        if (i >= n)
            break;
        ++i; // the comma
    }
    return items;
}

QList<ParameterLine> parseParameterDefinition(const QString& text)
{
    QList<ParameterLine> lines;
    QString normalized = text;
    // CRLF and lone CR are both folded to LF, so any line ending splits the same way.
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString& raw : normalized.split(QLatin1Char('\n'))) {
        if (raw.trimmed().isEmpty())
            continue;
        ParameterLine line;
        for (const QString& item : splitDefinitionItems(raw)) {
            // Items without "=" are dropped; the key is trimmed and lower-cased, while the value
            // keeps its spaces.
            const qsizetype eq = item.indexOf(QLatin1Char('='));
            if (eq < 0)
                continue;
            const QString key = item.left(eq).trimmed().toLower();
            // For a repeated key the first occurrence wins.
            if (!line.items.contains(key))
                line.items.insert(key, item.mid(eq + 1));
        }
        lines << line;
    }
    return lines;
}

Result<QList<ParameterLine>> loadParameterDefinition(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return Error(VTEXT("No se puede abrir el archivo %1."), {path}, f.errorString());
    return parseParameterDefinition(decodeDefinition(f.readAll()));
}

namespace {

QDate parseDate(const QString& s)
{
    // Formats are tried in order and the first valid date wins; a text matching none gives an
    // invalid date, which build then ignores.
    for (const char* fmt : {"dd/MM/yyyy", "d/M/yyyy", "yyyy-MM-dd", "dd-MM-yyyy"}) {
        const QDate d = QDate::fromString(s.trimmed(), QLatin1String(fmt));
        if (d.isValid())
            return d;
    }
    return {};
}

} // namespace

Result<std::unique_ptr<ParameterForm>> ParameterForm::build(QList<ParameterLine> lines,
                                                            const std::function<QString(const QString&)>& localize,
                                                            const QString& languageId)
{
    const auto tr = [&](const QString& s) { return localize ? localize(s) : s; };
    auto form = std::unique_ptr<ParameterForm>(new ParameterForm);
    form->m_lines = std::move(lines);
    form->m_record = std::make_unique<recordset::RecordSet>();
    form->m_record->setName(QStringLiteral("ClientDataSetParams"));
    // First pass: the fields.
    for (const ParameterLine& l : form->m_lines) {
        using recordset::FieldDef;
        using recordset::FieldKind;
        // Text fields hold up to 255 characters; an Other parameter gets no value field, only its
        // LABEL field, and any failing definition ends the build.
        switch (l.type()) {
        case ParameterType::Text:
            if (Status s = form->m_record->addFieldDef(FieldDef::make(l.name(), FieldKind::String, 255)); !s)
                return s.error();
            break;
        case ParameterType::Date:
            if (Status s = form->m_record->addFieldDef(FieldDef::make(l.name(), FieldKind::Date)); !s)
                return s.error();
            break;
        case ParameterType::YesNo:
            if (Status s = form->m_record->addFieldDef(FieldDef::make(l.name(), FieldKind::Boolean)); !s)
                return s.error();
            break;
        case ParameterType::Other:
            break;
        }
        if (Status s = form->m_record->addFieldDef(FieldDef::make(l.name() + QStringLiteral("LABEL"), FieldKind::String, 255)); !s)
            return s.error();
    }
    // The data set is created only once every field is defined, and a single record is appended
    // for all parameters, which is why rows and values need a second pass.
    if (Status s = form->m_record->createDataSet(); !s)
        return s.error();
    if (Status s = form->m_record->append(); !s)
        return s.error();
    // Second pass: the rows and the initial values.
    for (int i = 0; i < int(form->m_lines.size()); ++i) {
        const ParameterLine& l = form->m_lines[i];
        // A header opens a group; a separator goes before the group unless it would be the form's
        // first row.
        if (!l.header().isEmpty()) {
            if (!form->m_rows.isEmpty())
                form->m_rows << ParameterRow{ParameterRow::Kind::Separator, {}, {}, -1, ParameterEditor::Default, {}, {}};
            form->m_rows << ParameterRow{ParameterRow::Kind::Group, tr(l.header()), {}, -1, ParameterEditor::Default, {}, {}};
        }
        ParameterRow row;
        row.kind = ParameterRow::Kind::Editor;
        row.caption = tr(l.label());
        row.rowName = QStringLiteral("Field") + l.name();
        row.line = i;
        recordset::Field* field = form->m_record->findField(l.name());
        switch (l.type()) {
        case ParameterType::YesNo:
            row.editor = ParameterEditor::CheckBox;
            break;
        case ParameterType::Date:
            row.editor = ParameterEditor::Date;
            break;
        case ParameterType::Text:
            if (l.isQuery()) {
                row.editor = ParameterEditor::Lookup;
                // The values text is the lookup SQL, with {sID_IDIOMAS} replaced by the language
                // id.
                row.lookupSql = QString(l.values()).replace(QStringLiteral("{sID_IDIOMAS}"), languageId);
            } else if (!l.values().isEmpty()) {
                row.editor = ParameterEditor::Choice;
                for (const QString& c : l.choices())
                    row.shownChoices << (l.localizeChoices() ? tr(c) : c);
                // A choice field starts at the first shown choice, localized or not; a non-empty
                // initial value below overrides it.
                if (field && !row.shownChoices.isEmpty())
                    if (Status s = field->setAsString(row.shownChoices.first()); !s)
                        return s.error();
            } else {
                row.editor = ParameterEditor::Text;
            }
            break;
        case ParameterType::Other:
            row.editor = ParameterEditor::Default;
            break;
        }
        if (field && !l.initial().isEmpty()) {
            Status s = Status::success();
            if (l.type() == ParameterType::Date) {
                const QDate d = parseDate(l.initial());
                if (d.isValid())
                    s = field->setAsDateTime(QDateTime(d, QTime(0, 0)));
            } else if (l.type() == ParameterType::YesNo) {
                const QString v = l.initial().trimmed().toLower();
                // After trimming and lower-casing, 1, true, sí and si mean yes; any other text
                // stores false.
                s = field->setAsBoolean(v == QLatin1String("1") || v == QLatin1String("true") || v == QStringLiteral("sí") ||
                                        v == QLatin1String("si"));
            } else {
                s = field->setAsString(l.initial());
            }
            if (!s)
                return s.error();
        }
        form->m_rows << row;
    }
    if (Status s = form->m_record->post(); !s)
        return s.error();
    return form;
}

Status ParameterForm::fillLabels(const std::function<QString(const ParameterRow&)>& shownText)
{
    // The record is put in edit mode first and posted at the end; an error in between returns
    // without posting.
    if (Status s = m_record->edit(); !s)
        return s;
    for (const ParameterRow& row : m_rows) {
        if (row.kind != ParameterRow::Kind::Editor)
            continue;
        const ParameterLine& l = m_lines[row.line];
        recordset::Field* label = m_record->findField(l.name() + QStringLiteral("LABEL"));
        recordset::Field* field = m_record->findField(l.name());
        // A line whose LABEL field is not found is skipped.
        if (!label)
            continue;
        QString text;
        if (row.editor == ParameterEditor::Choice) {
            // A choice's label is the position of the field's text among the shown choices,
            // written as a number; a text not in the list, or no field, gives -1.
            text = QString::number(field ? row.shownChoices.indexOf(field->asString()) : -1);
        } else if (shownText) {
            text = shownText(row);
        } else if (field) {
            text = field->isNull() ? QString() : field->displayText();
        }
        if (Status s = label->setAsString(text); !s)
            return s;
    }
    return m_record->post();
}

} // namespace velmora::reports
