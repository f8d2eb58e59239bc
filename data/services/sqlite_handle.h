#pragma once
// A raw SQLite connection of the file-level services (copies, compaction), closed with
// its owner.

#include <QString>

#include <sqlite3.h>

namespace velmora {

struct SqliteHandle {
    sqlite3* h = nullptr;
    SqliteHandle() = default;
    SqliteHandle(const SqliteHandle&) = delete;
    SqliteHandle& operator=(const SqliteHandle&) = delete;
    ~SqliteHandle() { if (h) sqlite3_close_v2(h); }
    QString error() const { return h ? QString::fromUtf8(sqlite3_errmsg(h)) : QString(); }
};

} // namespace velmora
