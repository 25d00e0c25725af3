// A connection to a database through the unixODBC driver manager: connect
// with a connection text, read the rows of a query as texts (all at once or
// block by block through a cursor), run statements whose values are bound as
// parameters, read-only connections and transactions, and time-outs. Texts
// are UTF-8.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/plat_odbc_connect_text.h"

namespace plat {

// One diagnostic record of a failed call: the driver's native code, its SQL
// state and its message.
struct OdbcDiagnostic {
  int nativeCode = 0;
  std::string state;
  std::string message;
};

// What a failed call leaves: its first diagnostic record, and all of them
// (the connection text is never part of any).
struct OdbcError {
  int nativeCode = 0;
  std::string state;
  std::string message;
  std::vector<OdbcDiagnostic> records;
  // Why the connection text was refused before any driver saw it, and the
  // key, name or file refused (see plat_odbc_connect_text.h).
  OdbcTextRefusal refusal = OdbcTextRefusal::kNone;
  std::string refused;
  // A login the server refused: SQL state class 28, or psqlODBC's 08001
  // with the server's own words for a wrong password.
  bool IsLoginRefused() const {
    return state.rfind("28", 0) == 0 ||
           (state == "08001" && message.find("password authentication failed") != std::string::npos);
  }
  // The driver ran out of memory (HY001).
  bool IsOutOfMemory() const { return state == "HY001"; }
  // The error of memory run out (HY001), for a reader of rows that did.
  static OdbcError OutOfMemory();
};

// The broad class of a result column.
enum class OdbcColumnClass { kText, kInteger, kBigInteger, kReal, kDate, kTimestamp, kBinary };

// A result column as SQLDescribeCol and SQLColAttribute describe it.
struct OdbcColumn {
  std::string name;
  OdbcColumnClass type = OdbcColumnClass::kText;
  int sqlType = 0;         // the SQL_* data type
  std::uint64_t size = 0;  // the column size (characters, digits or bytes)
  int digits = 0;          // decimal digits
  bool nullable = true;
  bool isUnsigned = false;      // SQL_DESC_UNSIGNED
  bool fixedPrecScale = false;  // SQL_DESC_FIXED_PREC_SCALE (a money column)
};

// A row's values in column order; empty for SQL NULL.
using OdbcRow = std::vector<std::optional<std::string>>;
// Values bound to the ? markers of a statement in order; an empty optional
// binds NULL.
using OdbcValues = std::vector<std::optional<std::string>>;

struct OdbcRows {
  std::vector<OdbcColumn> columns;
  std::vector<OdbcRow> rows;
};

class OdbcCursor;

class OdbcConnection {
 public:
  OdbcConnection();
  ~OdbcConnection();
  OdbcConnection(const OdbcConnection&) = delete;
  OdbcConnection& operator=(const OdbcConnection&) = delete;

  // Seconds a login may take (SQL_ATTR_LOGIN_TIMEOUT and
  // SQL_ATTR_CONNECTION_TIMEOUT); set before Connect. 0 waits without end.
  void SetLoginTimeout(int seconds);
  // Seconds each later statement may run (SQL_ATTR_QUERY_TIMEOUT).
  void SetQueryTimeout(int seconds);
  int QueryTimeout() const;
  // Rows each later statement may give at most (SQL_ATTR_MAX_ROWS); 0
  // gives all.
  void SetMaxRows(long long rows);
  // A connection that may not write (SQL_ATTR_ACCESS_MODE); set before or
  // after Connect. Not every driver holds to it: see BeginReadOnlySnapshot.
  bool SetReadOnly(bool readOnly, OdbcError* error);

  // Connects without prompting with the text rebuilt from its allowed parts
  // (RebuildOdbcConnectText over the driver manager's configuration); a
  // text that is refused reaches no driver.
  bool Connect(const std::string& connect, OdbcError* error);
  bool IsOpen() const;
  void Disconnect();
  // The engine's name (SQL_DBMS_NAME), e.g. "PostgreSQL", "SQLite".
  std::string DbmsName() const;
  // The identifier quoted by the driver's quote character, the character
  // doubled inside.
  std::string QuoteIdentifier(const std::string& name) const;
  // The driver's identifier quote character ('"' when it names none).
  char QuoteChar() const;

  // All rows of the statement, its ? markers bound to the values.
  bool Query(const std::string& sql, OdbcRows* rows, OdbcError* error);
  bool Query(const std::string& sql, const OdbcValues& values, OdbcRows* rows, OdbcError* error);
  // Runs the statement with its ? markers bound to the values in order.
  bool Execute(const std::string& sql, const OdbcValues& values, OdbcError* error);
  // The rows the last Execute changed (-1 when the driver does not say).
  long long LastRowCount() const;

  // Autocommit off until CommitTrans or Rollback.
  bool BeginTrans(OdbcError* error);
  // A transaction that sees one snapshot and writes nothing: autocommit off
  // and, where the engine has them, repeatable-read, read-only transactions
  // (PostgreSQL), or a query-only connection (SQLite, whose transaction is
  // its own BEGIN, the driver left in autocommit so that it steps through a
  // statement's rows as they are fetched), for the rest of the connection.
  bool BeginReadOnlySnapshot(OdbcError* error);
  // Commits; a failed commit is rolled back.
  bool CommitTrans(OdbcError* error);
  // Commits without the rollback after a failure (the caller decides).
  bool CommitOnly(OdbcError* error);
  // Rolls back; false when the driver could not.
  bool Rollback(OdbcError* error = nullptr);
  bool InTransaction() const;
  // Whether the connection runs transactions (SQL_TXN_CAPABLE).
  bool SupportsTransactions() const;

  // Holds an open connection to reading a linked table's query, by the
  // engine's own checks: over SQLite the reader's guard of
  // plat_sqlite_guard.h (only reading, only the listed functions, no text or
  // blob over `valueBytes`, every statement stopped once `seconds` from now
  // have passed; 0 for no limit). False for any other engine, which the
  // caller guards on its server.
  bool GuardAsLinkReader(long long valueBytes, int seconds);
  // Whether the link reader's time ran out during a statement, and the
  // first action or function its guard refused (empty when none).
  bool LinkReaderTimedOut() const;
  std::string LinkReaderRefused() const;

 private:
  friend class OdbcCursor;
  struct Handles;
  std::unique_ptr<Handles> handles_;
};

// The rows of one statement read as they come: row by row, or blocks of rows
// fetched in one call (SQL_ATTR_ROW_ARRAY_SIZE) when every column has a
// bounded size. Forward-only, read-only.
class OdbcCursor {
 public:
  OdbcCursor();
  ~OdbcCursor();
  OdbcCursor(const OdbcCursor&) = delete;
  OdbcCursor& operator=(const OdbcCursor&) = delete;

  // Runs the statement on the connection (which must outlive the cursor).
  bool Open(OdbcConnection& db, const std::string& sql, const OdbcValues& values, OdbcError* error);
  const std::vector<OdbcColumn>& Columns() const;
  // The next row: 1, 0 at the end, -1 at an error.
  int Next(OdbcRow* row, OdbcError* error);
  // The next row as Next reads it, where a value that cannot be read fails
  // only its cell: the cell comes back as an empty value, `failedCells`
  // counts it and `cellError` holds the error of the last one. -1 when the
  // row cannot be fetched.
  int NextPastFailedCells(OdbcRow* row, std::size_t* failedCells, OdbcError* cellError, OdbcError* error);
  // Up to `count` rows appended to `rows`, fetched as one array when every
  // column is bounded (else row by row): the number appended, -1 at an error.
  long long NextBlock(std::size_t count, std::vector<OdbcRow>* rows, OdbcError* error);
  // Whether NextBlock can fetch arrays (no long or unbounded column).
  bool CanFetchArrays() const;

  // Up to `count` rows read into buffers bound to every column, each value
  // as text (a value longer than its buffer is read whole on its own); the
  // values stay there until the next call. Rows are fetched as one array
  // where the driver can read single values of an array, else one row a
  // fetch into the block; on more than one processor, from the second call
  // on, each block was fetched on a worker while the caller read the one
  // before; on one (or for single rows), the caller fetches each row into
  // its own row of the buffers (fewer rows than `count` a block where they
  // are wide) and reads the values where the driver put them. The rows read, 0 at
  // the end, -1 at an error (after the rows fetched before it). Only for
  // cursors that CanReadBound, and not mixed with Next or NextBlock.
  long long ReadBound(std::size_t count, OdbcError* error);
  // The most bytes of values ReadBound holds in one block (which ends after
  // the row that passed them) and fetches ahead of the caller: 64 MB, or
  // less when set before the first ReadBound.
  void LimitHeldBytes(std::size_t bytes);
  // Whether ReadBound serves this cursor: no binary column, and a driver
  // that reads a bound column's value again by SQLGetData.
  bool CanReadBound() const;
  // The value of row `row` (from 0) and column `column` of the last
  // ReadBound; false for SQL NULL.
  bool BoundValue(std::size_t row, std::size_t column, std::string_view* value) const;
  // The values of one column for rows [from, to) of the block into
  // values[0 .. to - from) (std::nullopt for SQL NULL and rows past the
  // block), as BoundValue gives them one by one.
  void BoundColumn(std::size_t column, std::size_t from, std::size_t to,
                   std::vector<std::optional<std::string_view>>* values) const;
  // The bytes of the values of rows [0, rows) of the block, SQL NULL none.
  std::size_t BoundBytes(std::size_t rows) const;
  void Close();

 private:
  struct State;
  // One row fetched and its values read: a failed value fails the row, or,
  // with `failedCells`, only its cell.
  int FetchRow(OdbcRow* row, std::size_t* failedCells, OdbcError* cellError, OdbcError* error);
  // One block of ReadBound into set `which`, and one row of it.
  static void FetchBoundSet(State& s, std::size_t which);
  static bool PackRow(State& s, std::size_t which, std::size_t arenaRow, std::size_t row, bool positioned);
  // Blocks read in place by the caller, without a worker.
  static bool StartInPlace(State& s, std::size_t count);
  static bool BindInPlace(State& s);
  static long long FetchInPlace(State& s, OdbcError* error);
  // The worker that fetches the blocks ahead of the caller.
  static void FetchAhead(State* state);
  // The bytes the values of set `which` hold.
  static std::size_t HeldBytes(const State& s, std::size_t which);
  std::unique_ptr<State> state_;
};

// Whether the text is one SELECT or WITH statement: after comments, string
// literals and quoted names are set aside, it starts with SELECT or WITH (or
// "(" before one) and holds no ";" other than one at its end. The text is
// read both by SQLite's rules and by PostgreSQL's (quotes, escapes, nested
// comments), and must be one query by both.
bool IsSingleQueryStatement(const std::string& sql);
// The first function the text calls that is not one of the plain SQL
// functions a link's query may call (texts, numbers, dates, aggregates,
// windows, PostGIS measures), as written, with its qualifier when it has
// one; "?" for a text that does not read; empty when it calls none. Read by
// both sets of rules as above. Over SQLite a call such as load_extension or
// the driver's blob_import and blob_export loads code or reaches files;
// over PostgreSQL pg_read_file, lo_import, dblink or query_to_xml do.
std::string FirstUnlistedSqlCall(const std::string& sql);
// Whether the function (its name in lower case, without a qualifier) is one
// of those plain SQL functions a link's query may call.
bool IsPlainSqlFunctionName(const std::string& lower);

}  // namespace plat
