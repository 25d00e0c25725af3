// The rows of an open record set copied into a table: the column map and its
// field types from the ODBC column types, leading rows skipped on request,
// and the rows moved in blocks ("ADOBulk") or row by row.
#pragma once
#include <string>

#include "attrdb/orv_db_odbc_link_dialect.h"

class OrvDb;
class OrvDbErrorInfo;
class QyProgress;

// The field types of new fields: ADO's (null flags, a field's size its
// first value's) or DAO's (no null flags, dates with DateTimeType 0x11,
// numeric columns as decimals, a field's size its column's).
enum class OrvColumnTypes { kAdo, kDao };

// The import modes: 0 replace (columns matched to fields by name), 1 first
// page (column i defines field i; into a table with fields, matched by name
// as in mode 0), 2 next page (matched by name, appended).
// 1 when the rows were read; 0 otherwise, `cancelled` set when the user
// stopped it.
int OrvDbImportAdo(OrvDb* table, OrvAdoConnection& connection, const std::u16string& tableName,
                   OrvAdoRecordset& recordset, QyProgress* progress, OrvDbErrorInfo* error, int mode,
                   bool* cancelled = nullptr, OrvColumnTypes types = OrvColumnTypes::kAdo);
