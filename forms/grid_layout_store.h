#pragma once
// layout.ini in the data folder: the grid views of every window, one section per
// window class named without its first letter ("QDBFormListClientes"), one key per
// view holding its columns (name, field, caption, visibility, order, width), sorting
// and filters. A layout.ini that exists without write permission is never written:
// it keeps everyone's arrangement fixed.

#include "data/result.h"
#include "forms/grid_columns.h"

#include <QString>

#include <optional>

namespace velmora::forms {

class GridLayoutStore {
public:
    // `path` is the file itself (DataModuleMain::dataFile("layout.ini")).
    explicit GridLayoutStore(QString path);
    static QString fileName() { return QStringLiteral("layout.ini"); }

    // "TQDBFormListClientes" → "QDBFormListClientes".
    static QString sectionFor(const QString& className);

    QString path() const { return m_path; }
    bool exists() const;
    // The file exists and cannot be written: stores are skipped.
    bool isReadOnly() const;

    // The stored columns of one view, in display order; nothing when none was stored.
    std::optional<GridColumns> load(const QString& className, const QString& viewName) const;
    // Stores the columns of one view (other sections and views kept). A read-only file
    // is left untouched and the call succeeds: nothing is lost that the user asked to keep.
    Status store(const QString& className, const QString& viewName, const GridColumns& columns) const;

    // Applies stored columns to a view's columns: order, visibility, width, caption,
    // sort and filter of the columns both have. A server-mode view (`addMissing`) also
    // gets back stored columns it lacks (list columns the user added); a table view
    // keeps only the columns it has. Columns that were not stored keep their place
    // after the stored ones.
    static void restoreInto(GridColumns& columns, const GridColumns& stored, bool addMissing);

    // The text of one view's entry and back (exposed for tests of damaged files).
    static QString encode(const GridColumns& columns);
    static std::optional<GridColumns> decode(const QString& text);

private:
    QString m_path;
};

} // namespace velmora::forms
