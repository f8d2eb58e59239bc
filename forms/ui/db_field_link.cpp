/*
 * Ties a control to one field of a data source. The link turns the source's signals into a single
 * refresh signal, looks the field up again on every value() call, and write() stores a control's
 * value, putting a browsing record set into edit first. While a write runs, m_writing silences the
 * echoes of that write; a failed write emits writeFailed and then refresh instead.
 */
#include "forms/ui/db_field_link.h"

#include "data/localization/shown_text.h"

namespace velmora::forms {

using recordset::DataSetState;

FieldDataLink::FieldDataLink(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DataBinding"));
}

void FieldDataLink::setDataSource(DataSource* source)
{
    // Binding the same source again keeps the existing connections and emits no refresh.
    if (m_source == source)
        return;
    // The old connections are cut before new ones are made, so a control never follows two sources
    // at once.
    for (auto& c : m_links)
        QObject::disconnect(c);
    m_source = source;
    connectSource();
    Q_EMIT refresh();
}

void FieldDataLink::setFieldName(const QString& field)
{
    m_field = field;
    Q_EMIT refresh();
}

void FieldDataLink::connectSource()
{
    if (!m_source)
        return;
    m_links[0] = connect(m_source, &DataSource::dataSetChanged, this, [this] { Q_EMIT refresh(); });
    m_links[1] = connect(m_source, &DataSource::dataChanged, this, [this](recordset::Field* f) {
        if (m_writing)
            return;
        // A null field stands for a change to the whole record, so every bound control re-reads.
        // Field names compare case-insensitively.
        if (!f || f->fieldName().compare(m_field, Qt::CaseInsensitive) == 0)
            Q_EMIT refresh();
    });
    m_links[2] = connect(m_source, &DataSource::stateChanged, this, [this](DataSetState s) {
        // A cancel brings the old values back without a field change of its own.
        if (!m_writing && s == DataSetState::Browse)
            Q_EMIT refresh();
    });
}

recordset::Field* FieldDataLink::field() const
{
    // The lookup runs on each call, so a swapped or reopened record set is picked up without
    // binding again.
    if (!m_source || !m_source->enabled() || m_field.isEmpty())
        return nullptr;
    recordset::RecordSet* set = m_source->dataSet();
    if (!set || !set->active())
        return nullptr;
    return set->findField(m_field);
}

QVariant FieldDataLink::value() const
{
    recordset::Field* f = field();
    if (!f)
        return {};
    recordset::RecordSet* set = f->dataSet();
    // An empty record set that is browsing has no current record, so the value is invalid.
    if (set->isEmpty() && set->state() == DataSetState::Browse)
        return {};
    return f->value();
}

bool FieldDataLink::canModify() const
{
    recordset::Field* f = field();
    return f && !f->readOnly();
}

Status FieldDataLink::write(const QVariant& value)
{
    recordset::Field* f = field();
    if (!f) {
        m_lastError = Error(VTEXT("No se encuentra el campo %1."), {m_field});
        return m_lastError;
    }
    recordset::RecordSet* set = f->dataSet();
    m_writing = true;
    Status s;
    // Only Browse moves to edit; in Edit or Insert the record already being changed takes the
    // value.
    if (set->state() == DataSetState::Browse)
        s = set->edit();
    if (s) {
        if (value.isValid() && !value.isNull())
            s = f->setValue(value);
        else
            s = f->clear();
    }
    m_writing = false;
    if (!s) {
        m_lastError = s.error();
        Q_EMIT writeFailed(s.error());
        // After a refused value the control re-reads, so it shows what the field really holds.
        Q_EMIT refresh();
    } else {
        m_lastError = {};
    }
    return s;
}

FieldDataLink* bindingOf(const QObject* control)
{
    return control ? control->findChild<FieldDataLink*>(QStringLiteral("DataBinding"), Qt::FindDirectChildrenOnly)
                   : nullptr;
}

} // namespace velmora::forms
