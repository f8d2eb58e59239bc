#pragma once
// A data source: what data-aware controls bind to. It points at one record set (the
// record being edited, a lookup list, a nested XML grid), can be switched to another
// while controls stay bound, and carries the change handler that a list window lends
// to the data sources of its editor: field changes go to the list's script as
// "DataChange", and the editor's two-line notifications ("FormShow", "FormCloseQuery"
// with "Tabla=..., Clave=...") reach the same handler.

#include "data/recordset/record_set.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

namespace velmora::forms {

struct DataSourceHandlers {
    // A field of the shown record set changed value; `field` is null when the
    // current record moved or the whole content changed.
    std::function<void(class DataSource& source, recordset::Field* field)> dataChange;
    // A notification sent through this source by a window (two lines: the procedure
    // name and its argument).
    std::function<void(class DataSource& source, const QStringList& notification)> notify;
};

class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject* owner = nullptr, const QString& name = {});

    recordset::RecordSet* dataSet() const { return m_dataSet.data(); }
    // Rebinds every listener to `dataSet` (may be null) and tells the bound controls.
    void setDataSet(recordset::RecordSet* dataSet);

    // An inactive source shows nothing and forwards nothing (AutoEdit-like flags are
    // the controls' business).
    bool enabled() const { return m_enabled; }
    void setEnabled(bool on);

    const DataSourceHandlers& handlers() const { return m_handlers; }
    void setHandlers(DataSourceHandlers handlers) { m_handlers = std::move(handlers); }

    // Sends a notification to the handler, if one is set.
    void notify(const QStringList& lines);

Q_SIGNALS:
    // The record set was replaced (controls re-read everything).
    void dataSetChanged(velmora::recordset::RecordSet* dataSet);
    // Forwarded from the record set: a field changed (null: record moved or reloaded).
    void dataChanged(velmora::recordset::Field* field);
    void stateChanged(velmora::recordset::DataSetState state);

private:
    QPointer<recordset::RecordSet> m_dataSet;
    QMetaObject::Connection m_dataLink;
    QMetaObject::Connection m_stateLink;
    bool m_enabled = true;
    DataSourceHandlers m_handlers;
};

} // namespace velmora::forms
