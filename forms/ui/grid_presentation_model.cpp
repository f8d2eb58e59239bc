/*
 * Wraps a grid's source model without changing its rows or columns, altering only how cells and
 * headers are shown. Each section is matched by its source header name to a GridColumn
 * (rebuildMap, cached by column count). That match picks the display text: the column's
 * displayText callback, a lookup table, the repository number format, or a date format. It also
 * decides check-box display, alignment and the header caption. Columns that the ServerModeSource
 * filters get a bold italic header and a tooltip showing the filter.
 */
#include "forms/ui/grid_presentation_model.h"

#include "forms/edit_repository.h"
#include "forms/server_mode_source.h"

#include <QBrush>
#include <QDateTime>
#include <QFont>

namespace velmora::forms {

GridPresentationModel::GridPresentationModel(QObject* parent) : QIdentityProxyModel(parent)
{
    // -1 never equals a column count, so rebuildMap redoes the mapping on its next call.
    auto invalidate = [this] { m_mappedColumns = -1; };
    connect(this, &QAbstractItemModel::modelReset, this, invalidate);
    connect(this, &QAbstractItemModel::columnsInserted, this, invalidate);
    connect(this, &QAbstractItemModel::columnsRemoved, this, invalidate);
}

void GridPresentationModel::setColumns(const GridColumns& columns)
{
    m_columns = columns;
    m_mappedColumns = -1;
    // Views re-read every header and cell, since new columns can change captions, texts, check
    // boxes and alignment.
    if (columnCount() > 0)
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    if (rowCount() > 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void GridPresentationModel::setLocalize(Localize localize)
{
    m_localize = std::move(localize);
    if (columnCount() > 0)
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void GridPresentationModel::setLookup(const QString& fieldName, QHash<QString, QString> texts)
{
    // Keys are case-folded, so "Estado" and "ESTADO" share one table. A second call for the same
    // field replaces its table.
    m_lookups.insert(fieldName.toCaseFolded(), std::move(texts));
}

bool GridPresentationModel::hasLookup(const QString& fieldName) const
{
    return m_lookups.contains(fieldName.toCaseFolded());
}

int GridPresentationModel::rebuildMap() const
{
    // The map is rebuilt only when the cached count differs from the current one.
    if (m_mappedColumns == columnCount())
        return m_mappedColumns;
    m_columnOfSection.clear();
    for (int s = 0; s < columnCount(); ++s) {
        // The base class header gives the source field name; this model's own headerData returns
        // the caption instead.
        const QString field = QIdentityProxyModel::headerData(s, Qt::Horizontal, Qt::DisplayRole).toString();
        const int at = findColumnByField(m_columns, field);
        // Sections with no matching GridColumn stay out of the map, and columnAt returns null for
        // them.
        if (at >= 0)
            m_columnOfSection.insert(s, at);
    }
    m_mappedColumns = columnCount();
    return m_mappedColumns;
}

const GridColumn* GridPresentationModel::columnAt(int section) const
{
    rebuildMap();
    const auto it = m_columnOfSection.constFind(section);
    // The pointer points into m_columns and stays valid until setColumns replaces the list.
    return it == m_columnOfSection.constEnd() ? nullptr : &m_columns[*it];
}

bool GridPresentationModel::isCheckColumn(int section) const
{
    const GridColumn* c = columnAt(section);
    // A column is a check box by its repository item (qCheckBox or qToggle). Otherwise it is one
    // when the source reports a Boolean field and the column has no displayText callback.
    if (c && (c->repositoryItem == QLatin1String("qCheckBox") || c->repositoryItem == QLatin1String("qToggle")))
        return true;
    const auto* src = qobject_cast<const ServerModeSource*>(sourceModel());
    return src && src->fieldClass(section) == FieldClass::Boolean && !(c && c->displayText);
}

QString GridPresentationModel::displayText(int section, const QVariant& value) const
{
    const GridColumn* c = columnAt(section);
    // The column's callback comes first and also receives null values. Then comes its lookup
    // table, then the generic formatting below.
    if (c && c->displayText)
        return c->displayText(value);
    if (c && !value.isNull()) {
        const auto it = m_lookups.constFind(c->fieldName.toCaseFolded());
        if (it != m_lookups.constEnd())
            return it->value(value.toString(), value.toString());
    }
    if (!value.isValid() || value.isNull())
        return {};
    const QString item = c ? c->repositoryItem : QString();
    bool isNumber = false;
    const double d = value.toDouble(&isNumber);
    const int type = value.typeId();
    // Numeric strings such as "12" and booleans also convert to double, so those types are
    // excluded here to keep them out of number formatting.
    const bool numeric = isNumber && type != QMetaType::QString && type != QMetaType::QDateTime
                         && type != QMetaType::QDate && type != QMetaType::Bool;
    if (numeric) {
        // The shared editor definitions say how a number is shown, in the program's
        // Spanish format whatever the system's locale, with the configured decimals of
        // qMoney and qMoneyTotal: the grid and the editor show the same text.
        const EditRepository& repo = EditRepository::shared();
        const RepositoryItem* it = repo.item(item);
        // With no numeric item, only doubles and floats fall back to qFloat. An integer then shows
        // through toString, for example 1500 as "1500" with no grouping.
        if (!it || !it->numeric())
            it = type == QMetaType::Double || type == QMetaType::Float ? repo.item(QStringLiteral("qFloat")) : nullptr;
        return it ? formatNumber(it->number, d) : value.toString();
    }
    if (type == QMetaType::QDateTime) {
        const QDateTime dt = value.toDateTime();
        // A datetime exactly at midnight shows only its day.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    }
    if (type == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    QString text = value.toString();
    // One line per cell: a memo shows its first lines run together.
    if (text.contains(QLatin1Char('\n'))) {
        // "\r\n" is replaced first so each such line break becomes one space, not two.
        text.replace(QLatin1String("\r\n"), QLatin1String(" "));
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    return text;
}

QVariant GridPresentationModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        // A check column shows no text; its value reaches the view through CheckStateRole.
        if (isCheckColumn(index.column()))
            return QString();
        return displayText(index.column(), QIdentityProxyModel::data(index, Qt::DisplayRole));
    }
    case Qt::CheckStateRole:
        if (!isCheckColumn(index.column()))
            return {};
        // A null Yes/No shows unchecked.
        return QIdentityProxyModel::data(index, Qt::DisplayRole).toBool() ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole: {
        const auto* src = qobject_cast<const ServerModeSource*>(sourceModel());
        const GridColumn* c = columnAt(index.column());
        // Columns shown through a callback or a lookup keep the view's default alignment, even
        // over a numeric field.
        if (c && (c->displayText || hasLookup(c->fieldName)))
            return {};
        if (isCheckColumn(index.column()))
            return QVariant::fromValue(Qt::AlignCenter);
        // Integer and float fields are right-aligned and vertically centred.
        if (src && (src->fieldClass(index.column()) == FieldClass::Integer
                    || src->fieldClass(index.column()) == FieldClass::Float))
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    default:
        return QIdentityProxyModel::data(index, role);
    }
}

QVariant GridPresentationModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QIdentityProxyModel::headerData(section, orientation, role);
    const GridColumn* c = columnAt(section);
    const auto* src = qobject_cast<const ServerModeSource*>(sourceModel());
    // The source's own header gives the field name that columnFilter is asked about.
    const QString field = QIdentityProxyModel::headerData(section, orientation, Qt::DisplayRole).toString();
    const QString filter = src ? src->columnFilter(field) : QString();
    switch (role) {
    case Qt::DisplayRole: {
        const QString caption = c ? c->shownCaption() : field;
        // The caption passes through the localize callback when one is set.
        return m_localize ? m_localize(caption) : caption;
    }
    case Qt::ToolTipRole:
        // The tooltip shows the active filter; a filter of abc gives ⊃ "abc".
        return filter.isEmpty() ? QVariant() : QVariant(QStringLiteral("⊃ \"%1\"").arg(filter));
    case Qt::FontRole: {
        if (filter.isEmpty())
            return {};
        QFont f;
        f.setItalic(true);
        f.setBold(true);
        return f;
    }
    default:
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
}

} // namespace velmora::forms
