/*
 * Relays the record set's change and state signals to bound controls only while the source is
 * enabled, and passes field changes and notifications on to the handlers a list window lends.
 */
#include "forms/data_source.h"

namespace velmora::forms {

DataSource::DataSource(QObject* owner, const QString& name) : QObject(owner)
{
    if (!name.isEmpty())
        setObjectName(name);
}

void DataSource::setDataSet(recordset::RecordSet* dataSet)
{
    // Setting the same record set again keeps the existing connections and emits no
    // dataSetChanged.
    if (m_dataSet == dataSet)
        return;
    // Disconnecting first stops the old record set from reaching controls after the switch.
    // Disconnecting an empty connection does nothing.
    QObject::disconnect(m_dataLink);
    QObject::disconnect(m_stateLink);
    m_dataSet = dataSet;
    if (dataSet) {
        m_dataLink = connect(dataSet, &recordset::RecordSet::dataChanged, this, [this](recordset::Field* field) {
            // A disabled source drops the change: neither the signal nor the DataChange handler
            // sees it, and it is not replayed when the source is enabled again.
            if (!m_enabled)
                return;
            Q_EMIT dataChanged(field);
            if (m_handlers.dataChange)
                m_handlers.dataChange(*this, field);
        });
        m_stateLink = connect(dataSet, &recordset::RecordSet::stateChanged, this,
                              [this](recordset::DataSetState state) {
                                  if (m_enabled)
                                      Q_EMIT stateChanged(state);
                              });
    }
    Q_EMIT dataSetChanged(dataSet);
}

void DataSource::setEnabled(bool on)
{
    if (m_enabled == on)
        return;
    m_enabled = on;
    // Emitting dataSetChanged with the same set makes bound controls read everything again after
    // the flag flips.
    Q_EMIT dataSetChanged(m_dataSet.data());
}

void DataSource::notify(const QStringList& lines)
{
    if (m_handlers.notify)
        m_handlers.notify(*this, lines);
}

} // namespace velmora::forms
