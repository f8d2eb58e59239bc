/*
 * Stores each grid view's columns as a compact JSON array under one key of layout.ini, with one
 * section per window class. store loads the whole file, sets one key and saves it, so other
 * sections and views survive. load goes through decode, which rejects damaged text as a whole.
 * restoreInto merges the stored columns into the columns a view was built with: order and user
 * settings come from the store, the rest from the design.
 */
#include "forms/grid_layout_store.h"

#include "data/services/ini_file.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <utility>

namespace velmora::forms {

GridLayoutStore::GridLayoutStore(QString path) : m_path(std::move(path)) {}

QString GridLayoutStore::sectionFor(const QString& className)
{
    // Drops the first character, whatever it is; an empty class name gives an empty section.
    return className.mid(1);
}

bool GridLayoutStore::exists() const
{
    return QFileInfo::exists(m_path);
}

bool GridLayoutStore::isReadOnly() const
{
    const QFileInfo fi(m_path);
    if (!fi.exists())
        return false;
    // The write bits decide, not whether this process could write anyway (an
    // administrator can): a file marked read-only is meant to stay as it is.
    constexpr QFile::Permissions anyWrite =
        QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    // A file with no write bits counts as read-only even for a user who could write it, and so
    // does a file that has write bits but that this process cannot write. A missing file is not
    // read-only, so the first store creates it.
    return !(fi.permissions() & anyWrite) || !fi.isWritable();
}

QString GridLayoutStore::encode(const GridColumns& columns)
{
    QJsonArray list;
    for (const GridColumn& c : columns) {
        QJsonObject o;
        o.insert(QStringLiteral("name"), c.name);
        o.insert(QStringLiteral("field"), c.fieldName);
        o.insert(QStringLiteral("caption"), c.caption);
        o.insert(QStringLiteral("visible"), c.visible);
        o.insert(QStringLiteral("width"), c.width);
        // Item, sort and filter are written only when set; when they are missing, decode reads an
        // empty item, -1 and no filter.
        if (!c.repositoryItem.isEmpty())
            o.insert(QStringLiteral("item"), c.repositoryItem);
        if (c.sortIndex >= 0) {
            o.insert(QStringLiteral("sortIndex"), c.sortIndex);
            o.insert(QStringLiteral("sortOrder"),
                     c.sortOrder == Qt::DescendingOrder ? QStringLiteral("desc") : QStringLiteral("asc"));
        }
        if (!c.filterText.isEmpty())
            o.insert(QStringLiteral("filter"), c.filterText);
        list.append(o);
    }
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

std::optional<GridColumns> GridLayoutStore::decode(const QString& text)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &err);
    // Bad JSON, a top level that is not an array, or any element that is not an object makes the
    // whole entry nullopt, so load acts as if nothing had been stored.
    if (err.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    GridColumns out;
    for (const QJsonValue& v : doc.array()) {
        if (!v.isObject())
            return std::nullopt;
        const QJsonObject o = v.toObject();
        GridColumn c;
        c.name = o.value(QStringLiteral("name")).toString();
        c.fieldName = o.value(QStringLiteral("field")).toString();
        // An element with neither a component name nor a field could match no column, so it is
        // skipped.
        if (c.name.isEmpty() && c.fieldName.isEmpty())
            continue;
        c.caption = o.value(QStringLiteral("caption")).toString();
        c.visible = o.value(QStringLiteral("visible")).toBool(true);
        c.width = o.value(QStringLiteral("width")).toInt(-1);
        // A width outside -1..10000, such as a hand-edited 50000, falls back to -1 and the view
        // chooses.
        if (c.width < -1 || c.width > 10000)
            c.width = -1;
        c.repositoryItem = o.value(QStringLiteral("item")).toString();
        c.sortIndex = o.value(QStringLiteral("sortIndex")).toInt(-1);
        // Any sortOrder other than exactly "desc" reads as ascending.
        c.sortOrder = o.value(QStringLiteral("sortOrder")).toString() == QLatin1String("desc")
                          ? Qt::DescendingOrder
                          : Qt::AscendingOrder;
        c.filterText = o.value(QStringLiteral("filter")).toString();
        out.append(c);
    }
    return out;
}

std::optional<GridColumns> GridLayoutStore::load(const QString& className, const QString& viewName) const
{
    const IniFile ini = IniFile::load(m_path);
    const QString section = sectionFor(className);
    if (!ini.contains(section, viewName))
        return std::nullopt;
    return decode(ini.value(section, viewName));
}

Status GridLayoutStore::store(const QString& className, const QString& viewName, const GridColumns& columns) const
{
    if (isReadOnly())
        return Status::success();
    IniFile ini = IniFile::load(m_path);
    ini.setValue(sectionFor(className), viewName, encode(columns));
    return ini.save(m_path);
}

void GridLayoutStore::restoreInto(GridColumns& columns, const GridColumns& stored, bool addMissing)
{
    GridColumns result;
    QList<bool> used(columns.size(), false);
    // Each stored column is matched by component name, then by field if the name is absent or that
    // column is already used; the used flags stop one designed column from being matched twice. A
    // match takes the stored visibility, width, sort and filter and keeps its designed caption,
    // item and lookup.
    for (const GridColumn& s : stored) {
        int at = findColumnByName(columns, s.name);
        if (at < 0 || used[at])
            at = findColumnByField(columns, s.fieldName);
        if (at >= 0 && !used[at]) {
            GridColumn c = columns[at];
            c.visible = s.visible;
            c.width = s.width;
            c.sortIndex = s.sortIndex;
            c.sortOrder = s.sortOrder;
            c.filterText = s.filterText;
            used[at] = true;
            result.append(c);
        } else if (addMissing && !s.fieldName.isEmpty() && findColumnByField(result, s.fieldName) < 0) {
            result.append(s);
        }
    }
    // Designed columns with no stored entry follow, in design order.
    for (int i = 0; i < columns.size(); ++i)
        if (!used[i])
            result.append(columns[i]);
    columns = result;
}

} // namespace velmora::forms
