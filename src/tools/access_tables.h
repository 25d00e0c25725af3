// Tables of an Access database file (.mdb, .accdb) through the MDB tools:
// their names (mdb-tables, system tables left out) and one table's rows
// (mdb-export) as a new table of text fields (the first row giving the
// field names, dates as "YYYY/MM/DD hh:mm:ss"). The tools run from an
// argument vector, without a shell.
#pragma once
#include <string>
#include <vector>

class OrvDb;

// The names of the file's user tables in order; their number.
int ListAccessTables(const std::u16string& path, std::vector<std::u16string>& names);
// The table as a new table (the caller's), null when it cannot be read.
OrvDb* ReadAccessTable(const std::u16string& path, const std::u16string& name);
