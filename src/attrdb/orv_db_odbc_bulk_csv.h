// The bulk CSV path of a table read over the MDBTools driver: instead of
// fetching its rows one by one, the whole source table is exported by
// mdb-export (orv_db_mdb_export.h) and read back with the CSV reader into
// the fields the import has just defined. Taken when the setting
// "ADOBulkCsv" (section "SystemEnvMgr") or the table's option "@BULKCSV",
// whichever is larger, is not 0, the connection names the MDBTools driver
// and its data file, the load reads one whole table by name, and file
// column i goes to field i (the import's column map is the identity); the
// effective value is then stored as "@BULKCSV". A failure leaves the table
// without records for the row paths to fill.
#pragma once
#include <string>
#include <vector>

class OrvDb;
class QyProgress;

// 1 when the rows were read this way; 0 when the path is not taken or
// failed.
int OrvDbImportBulkCsv(OrvDb* table, const std::u16string& connect, const std::u16string& tableName,
                       const std::vector<int>& fieldOf, QyProgress* progress);
