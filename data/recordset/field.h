#pragma once
// One column of a record set, read and written in the record set's current record
// (the edit buffer while editing or inserting). The TField of scripts: AsString,
// AsInteger, AsFloat, AsBoolean, AsDateTime, Value, IsNull, Clear, DisplayText,
// FieldName. Conversions are those of value_conversion.h; a conversion that cannot
// be made is an Error, never a silent zero.
//
// A Field belongs to its RecordSet and lives as long as it does; reopening the
// record set with other columns keeps the Field objects of the names that remain.

#include "data/recordset/field_def.h"
#include "data/result.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>

namespace velmora::recordset {

class RecordSet;

class Field {
public:
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    RecordSet* dataSet() const { return m_set; }
    int index() const { return m_index; }

    const QString& fieldName() const;
    FieldKind kind() const;
    int size() const;
    const FieldDef& def() const;

    bool required() const;
    void setRequired(bool on);
    bool readOnly() const;
    void setReadOnly(bool on);
    // Part of the key that a provider writes into the WHERE clause of UPDATE and DELETE.
    bool inKey() const;
    void setInKey(bool on);

    bool isNull() const;
    QVariant value() const;  // invalid QVariant for null
    QString asString() const;
    Result<qint64> asInteger() const;
    Result<double> asFloat() const;
    Result<bool> asBoolean() const;
    Result<QDateTime> asDateTime() const;
    QByteArray asBytes() const;
    // The value this record had when loaded or last merged; null for an inserted record.
    QVariant oldValue() const;

    // Writing needs the record set in edit or insert state.
    Status setValue(const QVariant& value);
    Status setAsString(const QString& text);
    Status setAsInteger(qint64 value);
    Status setAsFloat(double value);
    Status setAsBoolean(bool value);
    Status setAsDateTime(const QDateTime& value);
    Status clear();

    // The detail lines of the current record (nested fields only, else null).
    RecordSet* nestedDataSet() const;

    // DisplayText: the OnGetText hook when set; otherwise the display format (a
    // FormatFloat pattern for numbers such as "#,##0.00", a FormatDateTime pattern
    // such as "dd/mm/yyyy hh:nn" for dates); otherwise AsString. Booleans show as
    // the settings' true/false texts.
    QString displayText() const;
    QString displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString& format) { m_displayFormat = format; }
    QString displayLabel() const { return m_displayLabel.isEmpty() ? fieldName() : m_displayLabel; }
    void setDisplayLabel(const QString& label) { m_displayLabel = label; }
    using GetTextHandler = std::function<QString(const Field& field, bool displayText)>;
    void setOnGetText(GetTextHandler handler) { m_onGetText = std::move(handler); }

private:
    friend class RecordSet;
    Field(RecordSet* set, int index) : m_set(set), m_index(index) {}

    RecordSet* m_set;
    int m_index;
    QString m_name;  // as last defined, to match Fields across a reopen
    QString m_displayFormat;
    QString m_displayLabel;
    GetTextHandler m_onGetText;
};

// The pattern languages of the display formats, also useful to callers that format
// values the same way (FormatFloat and FormatDateTime patterns).
QString formatFloat(const QString& pattern, double value);
QString formatDateTime(const QString& pattern, const QDateTime& value);

} // namespace velmora::recordset
