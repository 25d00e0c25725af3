// SQLite in this process loads no code from SQL. The SQLite ODBC driver
// opens its databases with the SQLite library this process shares, and turns
// extension loading on, so that a link's query calling load_extension would
// load a library into the program. From the first call on, every SQLite
// database opened in the process (the driver's included) has extension
// loading off and a load_extension that only answers an error, and no
// statement on it may call a function that loads code or reaches files
// (load_extension, the driver's blob_import and blob_export), not even one
// inside a view of a crafted database file.
#pragma once

namespace plat {

// Installs the guard once; later calls do nothing. Safe from any thread.
void KeepSqliteFromLoadingCode();

}  // namespace plat
