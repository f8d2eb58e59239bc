#include "data/sqlite_like.h"

#include <sqlite3.h>

namespace velmora {

bool likeMatch(const QString& patternIn, const QString& textIn, QChar escape)
{
    const QString p = patternIn.toCaseFolded();
    const QString t = textIn.toCaseFolded();
    // Iterative matcher with one backtrack point per '%', linear in practice.
    qsizetype pi = 0, ti = 0, starP = -1, starT = -1;
    while (ti < t.size()) {
        if (pi < p.size()) {
            QChar pc = p[pi];
            bool literal = false;
            if (!escape.isNull() && pc == escape && pi + 1 < p.size()) {
                pc = p[pi + 1];
                literal = true;
            }
            if (!literal && pc == u'%') {
                starP = ++pi;
                starT = ti;
                continue;
            }
            if ((!literal && pc == u'_') || pc == t[ti]) {
                pi += literal ? 2 : 1;
                ++ti;
                continue;
            }
        }
        if (starP < 0)
            return false;
        pi = starP;
        ti = ++starT;
    }
    while (pi < p.size() && p[pi] == u'%')
        ++pi;
    return pi == p.size();
}

namespace {

QString textArg(sqlite3_value* v)
{
    const auto* s = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return s ? QString::fromUtf8(s, sqlite3_value_bytes(v)) : QString();
}

void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    QChar escape;
    if (argc == 3) {
        const QString e = textArg(argv[2]);
        if (e.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = e[0];
    }
    // like(X, Y) implements "Y LIKE X".
    sqlite3_result_int(ctx, likeMatch(textArg(argv[0]), textArg(argv[1]), escape) ? 1 : 0);
}

} // namespace

void installUnicodeLike(sqlite3* handle)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(handle, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr);
    sqlite3_create_function(handle, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr);
}

} // namespace velmora
