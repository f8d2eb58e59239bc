#pragma once
// Which of the company's series a document key belongs to. The series are the lines
// of configuracion.Series; a key carries its series between the year and the counter.

#include <QString>

namespace velmora {

class Configuration;

// The last line of `seriesMemo` (lines split on CR LF, LF or CR) that occurs inside
// `key`, or empty when none does. Later lines win, so with "A", "B", "AB" the key
// 16AB00003 gives "AB". Lines are taken as written: an empty line never matches, and
// blanks around a series are part of it.
QString GetSerie(const QString& seriesMemo, const QString& key);

// The same with the series of the open configuration record (column Series).
QString GetSerie(const Configuration& configuration, const QString& key);

} // namespace velmora
