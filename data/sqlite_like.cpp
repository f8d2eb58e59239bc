#include "data/sqlite_like.h"

#include <sqlite3.h>

#include <string>

namespace velmora {

namespace {

inline char16_t unit(QChar c) { return c.unicode(); }
inline char16_t unit(unsigned char c) { return c; }

// The matcher over case-folded pattern and text: one backtrack point per '%', linear
// in practice. The text may be UTF-16 or, for the common all-ASCII value, its bytes.
template <typename T>
bool matchFolded(const QChar* p, qsizetype pn, const T* t, qsizetype tn, QChar escape)
{
    qsizetype pi = 0, ti = 0, starP = -1, starT = -1;
    while (ti < tn) {
        if (pi < pn) {
            QChar pc = p[pi];
            bool literal = false;
            if (!escape.isNull() && pc == escape && pi + 1 < pn) {
                pc = p[pi + 1];
                literal = true;
            }
            if (!literal && pc == u'%') {
                starP = ++pi;
                starT = ti;
                continue;
            }
            if ((!literal && pc == u'_') || pc.unicode() == unit(t[ti])) {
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
    while (pi < pn && p[pi] == u'%')
        ++pi;
    return pi == pn;
}

} // namespace

bool likeMatch(const QString& patternIn, const QString& textIn, QChar escape)
{
    const QString p = patternIn.toCaseFolded();
    const QString t = textIn.toCaseFolded();
    return matchFolded(p.constData(), p.size(), t.constData(), t.size(), escape);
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
    // like(X, Y) implements "Y LIKE X". The pattern is the same for every row of a
    // statement, so its folded form is kept with the statement; an all-ASCII value
    // (most codes, phones, addresses) is folded byte by byte without a QString.
    const QString* pattern = static_cast<const QString*>(sqlite3_get_auxdata(ctx, 0));
    if (!pattern) {
        auto* folded = new QString(textArg(argv[0]).toCaseFolded());
        sqlite3_set_auxdata(ctx, 0, folded, [](void* p) { delete static_cast<QString*>(p); });
        pattern = static_cast<const QString*>(sqlite3_get_auxdata(ctx, 0));
        if (!pattern) { // SQLite may drop auxiliary data at once; use ours this time
            const QString once = textArg(argv[0]).toCaseFolded();
            const QString text = textArg(argv[1]).toCaseFolded();
            sqlite3_result_int(ctx, matchFolded(once.constData(), once.size(), text.constData(), text.size(), escape));
            return;
        }
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(sqlite3_value_text(argv[1]));
    const int length = sqlite3_value_bytes(argv[1]);
    bool ascii = bytes != nullptr;
    for (int i = 0; ascii && i < length; ++i)
        ascii = bytes[i] < 0x80;
    if (ascii) {
        thread_local std::string lowered;
        lowered.assign(reinterpret_cast<const char*>(bytes), size_t(length));
        for (char& c : lowered)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        const auto* t = reinterpret_cast<const unsigned char*>(lowered.data());
        sqlite3_result_int(ctx, matchFolded(pattern->constData(), pattern->size(), t, length, escape) ? 1 : 0);
        return;
    }
    const QString text = textArg(argv[1]).toCaseFolded();
    sqlite3_result_int(ctx, matchFolded(pattern->constData(), pattern->size(), text.constData(), text.size(), escape) ? 1 : 0);
}

} // namespace

void installUnicodeLike(sqlite3* handle)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(handle, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr);
    sqlite3_create_function(handle, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr);
}

} // namespace velmora
