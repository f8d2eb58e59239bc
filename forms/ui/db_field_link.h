#pragma once
// What every data-aware control holds: the data source and the field it shows. It tells
// the control when the shown value may have changed (another record, the field written
// elsewhere, the record set swapped) and writes the control's value into the field,
// putting the record set into edit state first when it is browsing (AutoEdit).
//
// A control's own write does not come back to it as a change: the link remembers it is
// writing, so the control keeps its cursor and selection while the user types.

#include "data/result.h"
#include "forms/data_source.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

namespace velmora::forms {

class FieldDataLink : public QObject {
    Q_OBJECT
public:
    explicit FieldDataLink(QObject* parent = nullptr);

    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return m_source; }
    void setFieldName(const QString& field);
    QString fieldName() const { return m_field; }

    // The bound field of the source's current record set; null when unbound or absent.
    recordset::Field* field() const;
    // The field's value; invalid when there is no field or no current record.
    QVariant value() const;
    // Whether a write may happen now (bound, active, the field not read-only).
    bool canModify() const;

    // Writes `value` into the field (null QVariant: clear). Puts the record set into
    // edit state when it is browsing; an empty record set gets a new record.
    Status write(const QVariant& value);

    // Written by the control: the error of its last write (a value the field refused).
    Error lastError() const { return m_lastError; }

Q_SIGNALS:
    // The value shown may have changed: re-read value().
    void refresh();
    void writeFailed(const velmora::Error& error);

private:
    void connectSource();

    QPointer<DataSource> m_source;
    QString m_field;
    bool m_writing = false;
    Error m_lastError;
    QMetaObject::Connection m_links[3];
};

// Binding a control: `control` gets a child FieldDataLink named "DataBinding", found
// again with bindingOf(control).
FieldDataLink* bindingOf(const QObject* control);

} // namespace velmora::forms
