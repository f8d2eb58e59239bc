#pragma once
// The vel_* support functions that the translated SQL calls (see function_mapping.h):
// registered on each SQLite connection, created on PostgreSQL at open.

#include <QStringList>

struct sqlite3;

namespace velmora::sql {

// Registers vel_ucase, vel_lcase, vel_right, vel_val, vel_str, vel_cstr, vel_cint,
// vel_cdate, vel_int, vel_sgn, vel_instr, vel_space, vel_format, vel_dateadd,
// vel_datediff, vel_datepart and vel_power on the connection.
void registerSqliteFunctions(sqlite3* db);

// Idempotent statements (CREATE OR REPLACE FUNCTION, domains created when missing) to
// run in order on every PostgreSQL connection before the first translated statement.
// They create the domains vel_yesno and vel_currency that Yes/No and Currency
// columns are declared with, and the functions, in the current schema.
QStringList postgresSupportFunctions();

} // namespace velmora::sql
