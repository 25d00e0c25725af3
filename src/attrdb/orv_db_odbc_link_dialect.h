// The engine-dependent pieces of a table's exchange with an outside database
// over ODBC: the connection and record set of one load, how names are
// quoted, how tables, SQL texts and procedures are opened, the error record
// of a failure, and the time-outs (settings of "SystemEnvMgr").
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "attrdb/orv_db_odbc_link_value.h"
#include "platform/plat_odbc.h"

class OrvDb;
class OrvDbErrorInfo;
struct OrvLinkLoadCaps;

// Engine codes found in a connection text: 2 PostgreSQL, 3 Access, 0 Excel,
// 4 SQL Server; a text naming none gives the "ADONoQuot" setting.
int OrvAdoEngineCode(const std::u16string& connect);

// One connection of a load; nothing stays open after the load.
struct OrvAdoConnection {
  plat::OdbcConnection db;
  std::u16string connect;  // as the link gave it (shown without its password)
  plat::OdbcError last;
  // The caps of a linked table's load (orv_db_odbc_link_guard.h), counted by
  // the reading of its rows; none when null.
  OrvLinkLoadCaps* caps = nullptr;
  // The cells its loads left empty for values their fields cannot hold.
  OrvLinkUnreadCells unreadCells;
};

// An open, forward-only record set.
struct OrvAdoRecordset {
  plat::OdbcCursor cursor;
  std::string query;
  plat::OdbcValues values;  // bound to the query's ? markers
  plat::OdbcError last;
  // Whether running the query again gives its rows from the first (not so
  // for a fetch from a server's cursor, which goes on where it stopped).
  bool rereadable = true;
};

// A name quoted by the driver's quote character with that character
// doubled; with `schema`, a name holding a dot is a schema (up to the first
// dot) and a table, each quoted on its own.
std::string OrvQuoteOdbcName(const plat::OdbcConnection& db, const std::string& name, bool schema);
// The table name of a page query: schema and table each quoted (a name
// without a dot quoted whole).
std::string OrvDbQuotePgTableName(const plat::OdbcConnection& db, const std::u16string& name);
// An ORDER BY key list ("tableoid, ctid") with each name quoted.
std::string OrvQuoteOdbcKeyList(const plat::OdbcConnection& db, const std::u16string& keys);

// The table opened as a record set ("SELECT * FROM" the quoted name; on
// failure the name in lower case is tried); null with the error record
// filled. A PostgreSQL name holding a dot is a schema and a table.
std::unique_ptr<OrvAdoRecordset> OrvDbQuoteIdentifier(OrvAdoConnection& connection, const std::u16string& name,
                                                      OrvDbErrorInfo* error);
// An SQL text (with its ? markers bound to the values) or a stored procedure
// ("{CALL name}") opened as a record set; null with the error record filled.
std::unique_ptr<OrvAdoRecordset> OrvDbOpenAdoQuery(OrvAdoConnection& connection, const std::string& sql,
                                                   OrvDbErrorInfo* error);
std::unique_ptr<OrvAdoRecordset> OrvDbOpenAdoQueryWith(OrvAdoConnection& connection, const std::string& sql,
                                                       const plat::OdbcValues& values, OrvDbErrorInfo* error);
std::unique_ptr<OrvAdoRecordset> OrvDbOpenAdoProcedure(OrvAdoConnection& connection, const std::u16string& name,
                                                       OrvDbErrorInfo* error);

// The error record of a record set (kind 4: code, the report with the query
// text, "AdoRecordset") and of a connection (kind 3: code, description, the
// connection text without its password, the report). Nothing without a
// record.
void OrvDbErrorFromAdoRecordset(const OrvAdoRecordset& recordset, OrvDbErrorInfo* error);
void OrvDbErrorFromAdoDatabase(const OrvAdoConnection& connection, OrvDbErrorInfo* error);

// The time-outs: a value of 0 or less means "ADOTimeOut", and a negative
// result sets nothing. The command time-out applies to every later
// statement of the connection (seconds set, or 0); the connection time-out
// to its next login (1, or 0 when nothing was set).
int OrvDbSetAdoCommandTimeout(OrvAdoConnection& connection, int seconds);
int OrvDbSetAdoConnectionTimeout(OrvAdoConnection& connection, int seconds);
// "SET statement_timeout = <ms>;" with a negative value meaning
// "PostgreSQLTimeout": 1 when it ran, -1 when it failed, 0 when nothing was
// set.
int OrvDbSetPostgreSqlTimeout(OrvAdoConnection& connection, int seconds);

// The rows of the table expression ("SELECT COUNT(*) AS RowCount FROM"),
// or -1.
long long OrvDbCountAdoRows(OrvAdoConnection& connection, const std::string& tableExpression);

// The column definitions of a CREATE TABLE for the table's fields (the
// listed ones, else all): one ""name" TYPE" per field joined by ",\r\n",
// each name in double quotes with a double quote inside doubled. Flags: 2
// leaves out fields hidden in the table window, 8 measures values with
// their linked texts, 0x80000000 makes 64-bit integer fields "FLOAT". A
// VARCHAR is as wide as the field's display width in characters of the
// table's font (plus 1 unless "NoAddLSize"), or its longest value.
std::u16string OrvDbSqlTypeOf(OrvDb* table, int formatting, uint32_t flags, const std::vector<int>* fields);
// The same with the font's average character width given.
std::u16string OrvDbSqlTypeOfWidth(OrvDb* table, int formatting, uint32_t flags, const std::vector<int>* fields,
                                   int averageCharWidth);
