// What holds a linked table's load in bounds, by the engines' own checks.
//
// Caps of one load (settings of "SystemEnvMgr", with defaults no real linked
// table meets): "LinkMaxRows" rows (20,000,000), "LinkMaxMegabytes" of values
// fetched (1,024 MB, as the table holds them: two bytes for each byte of a
// value and 32 bytes a cell; over SQLite no value, over PostgreSQL no row,
// larger than a sixteenth of it, and over PostgreSQL no rows past half of
// it, which the engine itself refuses), and
// "LinkTimeLimit" seconds a statement may run (900; over SQLite the whole
// load) where "ADOTimeOut" and "PostgreSQLTimeout" set none. A load stopped
// by a cap keeps no records and says which cap stopped it, naming the link.
//
// A PostgreSQL link that runs a text from its file (an SQL text, a
// procedure) connects with a role that is not a superuser, in a read-only
// transaction; the server itself reads the SQL text (held as a value, never
// joined into a statement of ours), and it runs only when the server read
// one query whose plan and whose parse (written out again as a view's
// definition) call only the plain functions of the list, none of them
// shadowed by a function of another schema.
#pragma once
#include <memory>
#include <string>
#include <vector>

struct OrvAdoConnection;
struct OrvAdoRecordset;
class OrvDbErrorInfo;

struct OrvLinkLoadCaps {
  enum class Stop { kNone, kRows, kBytes, kTime };
  long long maxRows = 0;   // 0: no cap
  long long maxBytes = 0;  // 0: no cap
  int seconds = 0;         // 0: no limit
  long long rows = 0, bytes = 0;
  Stop stop = Stop::kNone;
  // Counts rows and the bytes of their values; false, with the cap that
  // stopped it, once a cap is passed.
  bool Charge(long long moreRows, long long valueBytes, long long cells);
};

// The caps of a load, from the settings.
OrvLinkLoadCaps OrvDbLinkLoadCaps();
// The message of a load the cap stopped, naming the link and the cap.
std::u16string OrvDbLinkCapText(const std::u16string& linkName, const OrvLinkLoadCaps& caps);
// The cap that stopped a load whose statement failed: the time limit for a
// statement the server or the engine cancelled at its time (PostgreSQL's
// 57014, SQLite's interrupt by the reader's guard), the byte cap for a value
// SQLite refused as too big or a row the PostgreSQL server refused; else the cap the count passed, or none.
OrvLinkLoadCaps::Stop OrvDbLinkStopOfFailure(const OrvAdoConnection& connection, const OrvDbErrorInfo* error);

// Over PostgreSQL: whether the connection's role is a superuser or a member
// of one (1), is neither (0), or could not be told (-1); `role` receives its
// name.
int OrvDbPgRoleIsSuperuser(OrvAdoConnection& connection, std::u16string* role);

// The functions the plan (EXPLAIN (VERBOSE, FORMAT JSON)) calls, each as
// written there ("schema.name" when qualified, "OPERATOR(schema.op)" for an
// operator of another schema); false when a text of the plan does not read.
bool OrvPgPlanCalls(const std::string& planJson, std::vector<std::string>* calls);
// The functions a whole query as the server writes it out (a view's
// definition) calls, its aliases' column lists aside; false when it does
// not read.
bool OrvPgQueryCalls(const std::string& query, std::vector<std::string>* calls);
// The first of the calls that is not a plain SQL function (unqualified or
// of pg_catalog, on the list), or empty.
std::string OrvPgFirstUnlistedCall(const std::vector<std::string>& calls);

// The SQL text read by the server as one query and checked as above (its
// plan, and the whole query as the server writes it out again, read on a
// second connection by the rebuilt connection text, where a temporary view
// of it is made and rolled back), then opened on the server as the cursor
// the rows are fetched from, which stops on the server at a row of more
// than `rowBytes` bytes as text, or once its rows pass `totalBytes` (an
// error holding kOrvPgRowCapMark; 0 for no cap), before they are sent: 1
// opened; 0 refused (the error record holds the message naming the link
// and the function, kind 4, `refused` set); -1 the server failed (the
// error record filled from it).
int OrvDbOpenCheckedPgQuery(OrvAdoConnection& connection, const std::string& connectText, const std::string& sql,
                            long long rowBytes, long long totalBytes, const std::u16string& linkName,
                            OrvDbErrorInfo* error);
// What the server's error says of rows over the caps.
// The share of the byte cap no single value (SQLite) or row (PostgreSQL)
// may pass.
constexpr long long kOrvLinkValueShare = 16;
constexpr const char* kOrvPgRowCapMark = "bytes: a linked row over its cap";
// The next rows of that cursor (at most `rows`) as a record set; null with
// the error record filled.
std::unique_ptr<OrvAdoRecordset> OrvDbFetchPgQueryRows(OrvAdoConnection& connection, long long rows,
                                                       OrvDbErrorInfo* error);
