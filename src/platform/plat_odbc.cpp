#include "platform/plat_odbc.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/plat_machine_info.h"
#include "platform/plat_sqlite_guard.h"

namespace plat {

struct OdbcConnection::Handles {
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  bool connected = false;
  bool inTransaction = false;
  // A transaction begun by the engine's own BEGIN, with the driver left in
  // autocommit (ended by the engine's COMMIT or ROLLBACK).
  bool begunInSql = false;
  int loginTimeout = -1;
  int queryTimeout = 0;
  long long maxRows = 0;
  long long lastRowCount = -1;
  // The driver's SQLite database, when the driver is SQLite's, and the guard
  // of a linked table's reader on it.
  void* sqlite = nullptr;
  std::unique_ptr<SqliteLinkReader> reader;
};

namespace {

// The diagnostic records of the handle (the first also as the error's own
// code, state and message).
void TakeError(SQLSMALLINT kind, SQLHANDLE handle, OdbcError* error) {
  if (!error) return;
  *error = OdbcError{};
  for (SQLSMALLINT record = 1; handle != SQL_NULL_HANDLE && record <= 16; ++record) {
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLCHAR text[1024] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetDiagRec(kind, handle, record, state, &native, text, sizeof text, &length))) break;
    error->records.push_back(
        {static_cast<int>(native), reinterpret_cast<const char*>(state), reinterpret_cast<const char*>(text)});
  }
  if (error->records.empty()) {
    error->message = "ODBC call failed";
    return;
  }
  error->nativeCode = error->records.front().nativeCode;
  error->state = error->records.front().state;
  error->message = error->records.front().message;
}

void Refuse(OdbcError* error, const char* state, const char* message) {
  if (!error) return;
  *error = OdbcError{};
  error->state = state;
  error->message = message;
  error->records.push_back({0, state, message});
}

}  // namespace

OdbcError OdbcError::OutOfMemory() {
  OdbcError error;
  Refuse(&error, "HY001", "out of memory");
  return error;
}

namespace {

OdbcColumnClass ClassOf(SQLSMALLINT type) {
  switch (type) {
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_TINYINT:
    case SQL_BIT:
      return OdbcColumnClass::kInteger;
    case SQL_BIGINT:
      return OdbcColumnClass::kBigInteger;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_NUMERIC:
    case SQL_DECIMAL:
      return OdbcColumnClass::kReal;
    case SQL_TYPE_DATE:
    case SQL_DATE:
      return OdbcColumnClass::kDate;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
      return OdbcColumnClass::kTimestamp;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
      return OdbcColumnClass::kBinary;
    default:
      return OdbcColumnClass::kText;
  }
}

bool IsLong(SQLSMALLINT type) {
  return type == SQL_LONGVARCHAR || type == SQL_WLONGVARCHAR || type == SQL_LONGVARBINARY;
}

// The columns of the statement's result.
std::vector<OdbcColumn> DescribeColumns(SQLHSTMT statement) {
  std::vector<OdbcColumn> columns;
  SQLSMALLINT count = 0;
  SQLNumResultCols(statement, &count);
  for (SQLSMALLINT c = 1; c <= count; ++c) {
    SQLCHAR name[512] = {};
    SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = SQL_NULLABLE_UNKNOWN;
    SQLULEN size = 0;
    SQLDescribeCol(statement, static_cast<SQLUSMALLINT>(c), name, sizeof name, &nameLength, &type, &size, &digits,
                   &nullable);
    OdbcColumn column;
    column.name = reinterpret_cast<const char*>(name);
    column.sqlType = type;
    column.type = ClassOf(type);
    column.size = size;
    column.digits = digits;
    column.nullable = nullable != SQL_NO_NULLS;
    SQLLEN flag = 0;
    if (SQL_SUCCEEDED(SQLColAttribute(statement, static_cast<SQLUSMALLINT>(c), SQL_DESC_UNSIGNED, nullptr, 0,
                                      nullptr, &flag)))
      column.isUnsigned = flag == SQL_TRUE;
    flag = 0;
    if (SQL_SUCCEEDED(SQLColAttribute(statement, static_cast<SQLUSMALLINT>(c), SQL_DESC_FIXED_PREC_SCALE, nullptr,
                                      0, nullptr, &flag)))
      column.fixedPrecScale = flag == SQL_TRUE;
    columns.push_back(std::move(column));
  }
  return columns;
}

// Appends the column's value (text, or the bytes of a binary column) to
// `bytes`, the driver writing it straight into their end; `null` tells SQL
// NULL (nothing appended). False at a failed read, `bytes` as they were. A
// long value is read in one more call once the driver has told its length
// (in reads twice as large where it does not): drivers that copy a value
// from its start at each call make many small reads slow.
bool AppendValue(SQLHSTMT statement, SQLUSMALLINT column, bool binary, std::string* bytes, bool* null) {
  const size_t start = bytes->size();
  const SQLSMALLINT target = binary ? SQL_C_BINARY : SQL_C_CHAR;
  const size_t terminator = binary ? 0 : 1;
  *null = false;
  size_t room = 8192;
  for (;;) {
    const size_t at = bytes->size();
    bytes->resize(at + room);
    SQLLEN indicator = 0;
    const SQLRETURN r =
        SQLGetData(statement, column, target, bytes->data() + at, static_cast<SQLLEN>(room), &indicator);
    if (r == SQL_NO_DATA) {
      bytes->resize(at);
      break;
    }
    if (!SQL_SUCCEEDED(r) || indicator == SQL_NULL_DATA) {
      bytes->resize(start);
      *null = SQL_SUCCEEDED(r);
      return SQL_SUCCEEDED(r);
    }
    const size_t usable = room - terminator;
    const size_t got =
        indicator == SQL_NO_TOTAL || indicator > static_cast<SQLLEN>(usable) ? usable : static_cast<size_t>(indicator);
    bytes->resize(at + got);
    if (r == SQL_SUCCESS) break;
    room = indicator != SQL_NO_TOTAL && indicator > static_cast<SQLLEN>(got)
               ? static_cast<size_t>(indicator) - got + terminator
               : room * 2;
  }
  return true;
}

// The column's value on its own; false at a failed read.
bool ReadValue(SQLHSTMT statement, SQLUSMALLINT column, bool binary, std::optional<std::string>* value) {
  std::string text;
  bool null = false;
  if (!AppendValue(statement, column, binary, &text, &null)) return false;
  if (null) value->reset();
  else *value = std::move(text);
  return true;
}

// Binds the values to the statement's ? markers; the lengths live as long
// as the statement runs.
bool BindValues(SQLHSTMT statement, const OdbcValues& values, std::vector<SQLLEN>* lengths, OdbcError* error) {
  lengths->assign(values.size(), 0);
  for (size_t i = 0; i < values.size(); ++i) {
    const std::optional<std::string>& v = values[i];
    (*lengths)[i] = v ? static_cast<SQLLEN>(v->size()) : SQL_NULL_DATA;
    SQLPOINTER data = v ? const_cast<char*>(v->data()) : nullptr;
    const SQLULEN size = v && !v->empty() ? v->size() : 1;
    if (!SQL_SUCCEEDED(SQLBindParameter(statement, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, SQL_C_CHAR,
                                        SQL_VARCHAR, size, 0, data, v ? static_cast<SQLLEN>(v->size()) : 0,
                                        &(*lengths)[i]))) {
      TakeError(SQL_HANDLE_STMT, statement, error);
      return false;
    }
  }
  return true;
}

SQLHSTMT NewStatement(SQLHDBC dbc, int queryTimeout, long long maxRows = 0) {
  SQLHSTMT handle = SQL_NULL_HSTMT;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &handle))) return SQL_NULL_HSTMT;
  if (queryTimeout > 0)
    SQLSetStmtAttr(handle, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(queryTimeout)),
                   0);
  if (maxRows > 0)
    SQLSetStmtAttr(handle, SQL_ATTR_MAX_ROWS, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(maxRows)), 0);
  return handle;
}

// Prepares and runs the statement with its values bound.
bool Run(SQLHDBC dbc, SQLHSTMT statement, const std::string& sql, const OdbcValues& values,
         std::vector<SQLLEN>* lengths, OdbcError* error) {
  if (statement == SQL_NULL_HSTMT) {
    TakeError(SQL_HANDLE_DBC, dbc, error);
    return false;
  }
  if (!SQL_SUCCEEDED(SQLPrepare(statement, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS))) {
    TakeError(SQL_HANDLE_STMT, statement, error);
    return false;
  }
  if (!BindValues(statement, values, lengths, error)) return false;
  const SQLRETURN r = SQLExecute(statement);
  if (!SQL_SUCCEEDED(r) && r != SQL_NO_DATA) {
    TakeError(SQL_HANDLE_STMT, statement, error);
    return false;
  }
  return true;
}

}  // namespace

OdbcConnection::OdbcConnection() : handles_(std::make_unique<Handles>()) {}

OdbcConnection::~OdbcConnection() {
  Disconnect();
  if (handles_->dbc != SQL_NULL_HDBC) SQLFreeHandle(SQL_HANDLE_DBC, handles_->dbc);
  if (handles_->env != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, handles_->env);
}

void OdbcConnection::SetLoginTimeout(int seconds) { handles_->loginTimeout = seconds < 0 ? 0 : seconds; }

void OdbcConnection::SetQueryTimeout(int seconds) { handles_->queryTimeout = seconds < 0 ? 0 : seconds; }

int OdbcConnection::QueryTimeout() const { return handles_->queryTimeout; }

void OdbcConnection::SetMaxRows(long long rows) { handles_->maxRows = rows < 0 ? 0 : rows; }

bool OdbcConnection::SetReadOnly(bool readOnly, OdbcError* error) {
  Handles& h = *handles_;
  if (h.env == SQL_NULL_HENV) {
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h.env))) return false;
    SQLSetEnvAttr(h.env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  }
  if (h.dbc == SQL_NULL_HDBC && !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, h.env, &h.dbc))) {
    TakeError(SQL_HANDLE_ENV, h.env, error);
    return false;
  }
  const SQLULEN mode = readOnly ? SQL_MODE_READ_ONLY : SQL_MODE_READ_WRITE;
  if (!SQL_SUCCEEDED(SQLSetConnectAttr(h.dbc, SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(mode), 0))) {
    TakeError(SQL_HANDLE_DBC, h.dbc, error);
    return false;
  }
  return true;
}

bool OdbcConnection::Connect(const std::string& connect, OdbcError* error) {
  Handles& h = *handles_;
  if (h.connected) Disconnect();
  if (h.env == SQL_NULL_HENV) {
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h.env))) return false;
    SQLSetEnvAttr(h.env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  }
  if (h.dbc == SQL_NULL_HDBC && !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, h.env, &h.dbc))) {
    TakeError(SQL_HANDLE_ENV, h.env, error);
    return false;
  }
  const OdbcTextCheck check = RebuildOdbcConnectText(connect, SystemOdbcCatalog());
  if (!check.ok()) {
    // IM012: the driver manager's state of a malformed connection text.
    Refuse(error, "IM012", "the connection text was refused");
    if (error) {
      error->refusal = check.refusal;
      error->refused = check.subject;
    }
    return false;
  }
  if (h.loginTimeout >= 0) {
    const auto seconds = reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(h.loginTimeout));
    SQLSetConnectAttr(h.dbc, SQL_ATTR_LOGIN_TIMEOUT, seconds, 0);
    SQLSetConnectAttr(h.dbc, SQL_ATTR_CONNECTION_TIMEOUT, seconds, 0);
  }
  // The driver's SQLite (when it is one) is the one of this process.
  KeepSqliteFromLoadingCode();
  ForgetSqliteOpenedOnThisThread();
  std::string text = check.text;
  SQLCHAR out[1024];
  SQLSMALLINT outLength = 0;
  const SQLRETURN r = SQLDriverConnect(h.dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                                       static_cast<SQLSMALLINT>(text.size()), out, sizeof out, &outLength,
                                       SQL_DRIVER_NOPROMPT);
  std::memset(out, 0, sizeof out);  // the completed text holds the password
  if (!SQL_SUCCEEDED(r)) {
    TakeError(SQL_HANDLE_DBC, h.dbc, error);
    return false;
  }
  h.connected = true;
  // (The database a SQLite driver opened for this connection.)
  h.sqlite = TakeSqliteOpenedOnThisThread();
  return true;
}

bool OdbcConnection::IsOpen() const { return handles_->connected; }

void OdbcConnection::Disconnect() {
  Handles& h = *handles_;
  if (!h.connected) return;
  if (h.inTransaction) Rollback();
  SQLDisconnect(h.dbc);
  h.connected = false;
  h.sqlite = nullptr;
  h.reader.reset();
}

std::string OdbcConnection::DbmsName() const {
  char name[128] = {};
  SQLSMALLINT length = 0;
  if (handles_->connected) SQLGetInfo(handles_->dbc, SQL_DBMS_NAME, name, sizeof name, &length);
  return name;
}

char OdbcConnection::QuoteChar() const {
  char quote[4] = "\"";
  SQLSMALLINT length = 0;
  if (handles_->connected) SQLGetInfo(handles_->dbc, SQL_IDENTIFIER_QUOTE_CHAR, quote, sizeof quote, &length);
  return quote[0] == ' ' || quote[0] == 0 ? '"' : quote[0];
}

std::string OdbcConnection::QuoteIdentifier(const std::string& name) const {
  const char quote = QuoteChar();
  std::string out(1, quote);
  for (char c : name) {
    out += c;
    if (c == quote) out += c;
  }
  return out + quote;
}

bool OdbcConnection::Query(const std::string& sql, OdbcRows* rows, OdbcError* error) {
  return Query(sql, {}, rows, error);
}

bool OdbcConnection::Query(const std::string& sql, const OdbcValues& values, OdbcRows* rows, OdbcError* error) {
  rows->columns.clear();
  rows->rows.clear();
  OdbcCursor cursor;
  if (!cursor.Open(*this, sql, values, error)) return false;
  rows->columns = cursor.Columns();
  for (;;) {
    OdbcRow row;
    const int got = cursor.Next(&row, error);
    if (got < 0) return false;
    if (got == 0) return true;
    rows->rows.push_back(std::move(row));
  }
}

bool OdbcConnection::Execute(const std::string& sql, const OdbcValues& values, OdbcError* error) {
  handles_->lastRowCount = -1;
  if (!handles_->connected) {
    Refuse(error, "08003", "not connected");
    return false;
  }
  SQLHSTMT statement = NewStatement(handles_->dbc, handles_->queryTimeout, handles_->maxRows);
  std::vector<SQLLEN> lengths;
  const bool ok = Run(handles_->dbc, statement, sql, values, &lengths, error);
  if (ok) {
    SQLLEN count = -1;
    if (SQL_SUCCEEDED(SQLRowCount(statement, &count))) handles_->lastRowCount = count;
  }
  if (statement != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, statement);
  return ok;
}

long long OdbcConnection::LastRowCount() const { return handles_->lastRowCount; }

bool OdbcConnection::BeginTrans(OdbcError* error) {
  if (!handles_->connected) {
    Refuse(error, "08003", "not connected");
    return false;
  }
  if (!SQL_SUCCEEDED(SQLSetConnectAttr(handles_->dbc, SQL_ATTR_AUTOCOMMIT,
                                       reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0))) {
    TakeError(SQL_HANDLE_DBC, handles_->dbc, error);
    return false;
  }
  handles_->inTransaction = true;
  return true;
}

bool OdbcConnection::BeginReadOnlySnapshot(OdbcError* error) {
  const std::string dbms = DbmsName();
  // Set for the session before the transaction starts: a driver that
  // wraps each statement in a savepoint (psqlODBC) refuses a transaction's
  // own SET TRANSACTION there.
  if (dbms.find("SQLite") != std::string::npos) {
    // The SQLite driver reads every row of a statement into its memory
    // when it executes it inside a transaction of its own, and steps
    // through them as they are fetched only in autocommit: the transaction
    // is the engine's own BEGIN.
    if (!Execute("PRAGMA query_only = 1", {}, error) || !Execute("BEGIN", {}, error)) return false;
    handles_->inTransaction = true;
    handles_->begunInSql = true;
    return true;
  }
  if (dbms.find("PostgreSQL") != std::string::npos &&
      !Execute("SET SESSION CHARACTERISTICS AS TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY", {}, error))
    return false;
  return BeginTrans(error);
}

bool OdbcConnection::CommitTrans(OdbcError* error) {
  if (CommitOnly(error)) return true;
  if (handles_->connected) Rollback();
  return false;
}

bool OdbcConnection::CommitOnly(OdbcError* error) {
  if (!handles_->connected) {
    Refuse(error, "08003", "not connected");
    return false;
  }
  if (handles_->begunInSql) {
    if (!Execute("COMMIT", {}, error)) return false;
    handles_->begunInSql = false;
    handles_->inTransaction = false;
    return true;
  }
  if (!SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, handles_->dbc, SQL_COMMIT))) {
    TakeError(SQL_HANDLE_DBC, handles_->dbc, error);
    return false;
  }
  SQLSetConnectAttr(handles_->dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
  handles_->inTransaction = false;
  return true;
}

bool OdbcConnection::Rollback(OdbcError* error) {
  if (!handles_->connected) {
    Refuse(error, "08003", "not connected");
    return false;
  }
  if (handles_->begunInSql) {
    handles_->begunInSql = false;
    handles_->inTransaction = false;
    return Execute("ROLLBACK", {}, error);
  }
  const bool ok = SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, handles_->dbc, SQL_ROLLBACK));
  if (!ok) TakeError(SQL_HANDLE_DBC, handles_->dbc, error);
  SQLSetConnectAttr(handles_->dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
  handles_->inTransaction = false;
  return ok;
}

bool OdbcConnection::SupportsTransactions() const {
  SQLUSMALLINT capable = SQL_TC_NONE;
  SQLSMALLINT length = 0;
  if (!handles_->connected ||
      !SQL_SUCCEEDED(SQLGetInfo(handles_->dbc, SQL_TXN_CAPABLE, &capable, sizeof capable, &length)))
    return false;
  return capable != SQL_TC_NONE;
}

bool OdbcConnection::InTransaction() const { return handles_->inTransaction; }

bool OdbcConnection::GuardAsLinkReader(long long valueBytes, int seconds) {
  Handles& h = *handles_;
  if (!h.connected || h.sqlite == nullptr || DbmsName().find("SQLite") == std::string::npos) return false;
  h.reader = std::make_unique<SqliteLinkReader>();
  if (seconds > 0) h.reader->deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  GuardSqliteLinkReader(h.sqlite, valueBytes, h.reader.get());
  return true;
}

bool OdbcConnection::LinkReaderTimedOut() const { return handles_->reader && handles_->reader->timedOut; }

std::string OdbcConnection::LinkReaderRefused() const {
  return handles_->reader ? handles_->reader->refused : std::string();
}

// ---- cursor

namespace {
// The widest value of a column fetched in arrays, in bytes.
constexpr SQLULEN kArrayValueLimit = 16384;
// The buffer of a long, unbounded or wide text column in ReadBound, and of
// a number or date; longer values are read again on their own.
constexpr SQLLEN kBoundTextWidth = 1024;
constexpr SQLLEN kBoundOtherWidth = 128;
// The most buffer bound for one array fetch of ReadBound.
constexpr size_t kBoundArrayBytes = 4u << 20;
// The values ReadBound may hold fetched ahead of the caller, and the most
// sets they are held in (at least three: one read, one waiting, one being
// fetched).
constexpr size_t kBoundAheadBytes = 64u << 20;
// The most bytes of values one block fetched ahead holds: a block with more
// ends early (after the rows of the array that passed it).
constexpr size_t kBoundSetBytes = 64u << 20;
constexpr size_t kBoundAheadSets = 256;
// The buffers of values read in place: each column's first width, the
// bytes of a block's buffers, and the most bytes of values cut in them that
// one block holds (a block with more ends early).
constexpr SQLLEN kInPlaceFirstWidth = 64;
constexpr size_t kInPlaceBytes = 1u << 20;
constexpr size_t kInPlaceCutBytes = 64u << 20;

// Bytes rounded up to whole lengths (SQLLEN), so that the indicators after
// them are aligned.
size_t AlignedToLengths(size_t bytes) { return (bytes + sizeof(SQLLEN) - 1) / sizeof(SQLLEN) * sizeof(SQLLEN); }

// The SQLGetData extensions of the statement's driver.
SQLUINTEGER GetDataExtensions(SQLHDBC dbc) {
  SQLUINTEGER extensions = 0;
  SQLSMALLINT length = 0;
  if (!SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_GETDATA_EXTENSIONS, &extensions, sizeof extensions, &length))) return 0;
  return extensions;
}
}  // namespace

struct OdbcCursor::State {
  SQLHDBC dbc = SQL_NULL_HDBC;
  SQLHSTMT statement = SQL_NULL_HSTMT;
  std::vector<SQLLEN> parameterLengths;
  std::vector<OdbcColumn> columns;
  bool arrays = false;
  bool done = false;
  // The bound arrays: per column a buffer of `boundRows` values of
  // `widths[c]` bytes and their indicators.
  std::size_t boundRows = 0;
  std::vector<SQLLEN> widths;
  std::vector<std::vector<char>> buffers;
  std::vector<std::vector<SQLLEN>> indicators;
  SQLULEN fetched = 0;
  // ReadBound: rows per block; the buffers bound to the columns (a whole
  // block where the driver fetches arrays, else one row), each holding per
  // column its values (at valueAt, `widths[c]` bytes a row) and indicators
  // (at indicatorAt); and two sets of the values copied out of them, packed
  // column by column: the caller reads one while the next block is fetched
  // and packed into the other on a worker.
  struct Span {
    std::size_t at = 0;
    std::ptrdiff_t length = -1;  // -1 for SQL NULL
  };
  struct BoundSet {
    SQLULEN fetched = 0;
    // Per column its values in row order, and per column and row (column
    // times rows per block plus row) where its value lies.
    std::vector<std::string> bytes;
    std::vector<Span> spans;
    long long result = 0;  // of its fetch: rows, 0 at the end, -1 at an error
    OdbcError error;
  };
  bool boundRead = false;
  std::size_t fetchRows = 0;
  // The most bytes of values a block holds (it ends after the row that
  // passed them), and that the worker holds fetched ahead.
  std::size_t heldLimit = kBoundSetBytes;
  // Whether the driver fills a whole block in one fetch; else a block is
  // filled by fetches of one row each.
  bool arrayFetch = false;
  // A failed fetch after some rows of a block: those rows are given first,
  // the failure at the next read.
  bool failurePending = false;
  OdbcError pendingFailure;
  // The sets: the caller reads `current`; `queued` sets from `head` on are
  // fetched and wait for the caller; the worker fills `tail`. The sets the
  // caller has not yet let go hold `heldBytes`.
  std::vector<BoundSet> sets;
  std::size_t current = 0, head = 0, tail = 0, queued = 0, heldBytes = 0;
  bool stopWorker = false, workerEnded = false;
  std::mutex lock;
  std::condition_variable changed;
  std::thread worker;
  std::vector<SQLLEN> arena;
  std::size_t arenaRows = 0;
  std::vector<std::size_t> valueAt, indicatorAt;
  SQLULEN rowsFetched = 0;
  // Without a worker the caller reads the values in place, where the driver
  // put them: each row of a block fetched on its own into its row of
  // row-wise bound buffers (SQL_ATTR_ROW_BIND_OFFSET_PTR moves the binding
  // from row to row). A value cut in its buffer is read again whole at once
  // into `cutBytes`, at `cuts` under row times columns plus column (in that
  // order), and its column's buffer is widened for the blocks after it, up
  // to its limit.
  struct Place {
    bool on = false;
    SQLULEN offset = 0;
    std::size_t rows = 0, rowSize = 0, fetched = 0;
    std::vector<SQLLEN> widths, limits;
    std::vector<std::size_t> valueAt, indicatorAt;
    std::vector<SQLLEN> arena;
    std::string cutBytes;
    std::vector<std::pair<std::size_t, Span>> cuts;
    // The widths wanted from the next block on, when wider than now.
    std::vector<SQLLEN> wanted;
    bool widen = false;
    const char* Value(std::size_t column, std::size_t row) const {
      return reinterpret_cast<const char*>(arena.data()) + row * rowSize + valueAt[column];
    }
    SQLLEN Indicator(std::size_t column, std::size_t row) const {
      SQLLEN indicator;
      std::memcpy(&indicator, reinterpret_cast<const char*>(arena.data()) + row * rowSize + indicatorAt[column],
                  sizeof indicator);
      return indicator;
    }
    void SetIndicator(std::size_t column, std::size_t row, SQLLEN indicator) {
      std::memcpy(reinterpret_cast<char*>(arena.data()) + row * rowSize + indicatorAt[column], &indicator,
                  sizeof indicator);
    }
    bool Fits(std::size_t column, SQLLEN indicator) const {
      return indicator != SQL_NO_TOTAL && indicator >= 0 && indicator < widths[column];
    }
  };
  Place place;
  const char* Value(std::size_t column, std::size_t row) const {
    return reinterpret_cast<const char*>(arena.data()) + valueAt[column] +
           row * static_cast<std::size_t>(widths[column]);
  }
  SQLLEN& Indicator(std::size_t column, std::size_t row) {
    return *reinterpret_cast<SQLLEN*>(reinterpret_cast<char*>(arena.data()) + indicatorAt[column] +
                                      row * sizeof(SQLLEN));
  }
  // Whether the value's indicator says it lies whole in its buffer.
  bool Fits(std::size_t column, SQLLEN indicator) const {
    return indicator != SQL_NO_TOTAL && indicator >= 0 && indicator < widths[column];
  }
};

OdbcCursor::OdbcCursor() : state_(std::make_unique<State>()) {}

OdbcCursor::~OdbcCursor() { Close(); }

void OdbcCursor::Close() {
  if (state_->worker.joinable()) {
    {
      std::lock_guard<std::mutex> hold(state_->lock);
      state_->stopWorker = true;
    }
    state_->changed.notify_all();
    state_->worker.join();
  }
  if (state_->statement != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, state_->statement);
  state_ = std::make_unique<State>();
}

bool OdbcCursor::Open(OdbcConnection& db, const std::string& sql, const OdbcValues& values, OdbcError* error) {
  Close();
  if (!db.handles_->connected) {
    Refuse(error, "08003", "not connected");
    return false;
  }
  State& s = *state_;
  s.dbc = db.handles_->dbc;
  s.statement = NewStatement(s.dbc, db.handles_->queryTimeout, db.handles_->maxRows);
  if (!Run(s.dbc, s.statement, sql, values, &s.parameterLengths, error)) {
    Close();
    return false;
  }
  s.columns = DescribeColumns(s.statement);
  s.arrays = !s.columns.empty();
  for (const OdbcColumn& c : s.columns) {
    SQLLEN width = 0;
    if (c.type == OdbcColumnClass::kBinary || IsLong(static_cast<SQLSMALLINT>(c.sqlType))) {
      s.arrays = false;
    } else if (c.type == OdbcColumnClass::kText) {
      // Characters of up to four bytes each, and the terminating zero.
      if (c.size == 0 || c.size * 4 + 1 > kArrayValueLimit) s.arrays = false;
      width = static_cast<SQLLEN>(c.size * 4 + 1);
    } else {
      width = 128;
    }
    s.widths.push_back(width);
  }
  return true;
}

const std::vector<OdbcColumn>& OdbcCursor::Columns() const { return state_->columns; }

bool OdbcCursor::CanFetchArrays() const { return state_->arrays; }

int OdbcCursor::Next(OdbcRow* row, OdbcError* error) {
  State& s = *state_;
  row->clear();
  if (s.statement == SQL_NULL_HSTMT || s.done) return 0;
  if (s.boundRows > 0) {
    std::vector<OdbcRow> one;
    const long long got = NextBlock(1, &one, error);
    if (got <= 0) return static_cast<int>(got);
    *row = std::move(one.front());
    return 1;
  }
  return FetchRow(row, nullptr, nullptr, error);
}

int OdbcCursor::NextPastFailedCells(OdbcRow* row, std::size_t* failedCells, OdbcError* cellError, OdbcError* error) {
  State& s = *state_;
  *failedCells = 0;
  row->clear();
  if (s.statement == SQL_NULL_HSTMT || s.done) return 0;
  // (Rows of bound arrays come whole.)
  if (s.boundRows > 0) return Next(row, error);
  return FetchRow(row, failedCells, cellError, error);
}

int OdbcCursor::FetchRow(OdbcRow* row, std::size_t* failedCells, OdbcError* cellError, OdbcError* error) {
  State& s = *state_;
  const SQLRETURN r = SQLFetch(s.statement);
  if (r == SQL_NO_DATA) {
    s.done = true;
    return 0;
  }
  if (!SQL_SUCCEEDED(r)) {
    TakeError(SQL_HANDLE_STMT, s.statement, error);
    return -1;
  }
  row->resize(s.columns.size());
  for (size_t c = 0; c < s.columns.size(); ++c) {
    if (ReadValue(s.statement, static_cast<SQLUSMALLINT>(c + 1), s.columns[c].type == OdbcColumnClass::kBinary,
                  &(*row)[c]))
      continue;
    if (failedCells == nullptr) {
      TakeError(SQL_HANDLE_STMT, s.statement, error);
      return -1;
    }
    TakeError(SQL_HANDLE_STMT, s.statement, cellError);
    (*row)[c] = std::string();
    ++*failedCells;
  }
  return 1;
}

long long OdbcCursor::NextBlock(std::size_t count, std::vector<OdbcRow>* rows, OdbcError* error) {
  State& s = *state_;
  if (s.statement == SQL_NULL_HSTMT || s.done || count == 0) return 0;
  if (!s.arrays) {
    long long got = 0;
    for (; got < static_cast<long long>(count); ++got) {
      OdbcRow row;
      const int r = Next(&row, error);
      if (r < 0) return -1;
      if (r == 0) break;
      rows->push_back(std::move(row));
    }
    return got;
  }
  if (s.boundRows != count) {
    // (Re)binds the arrays for blocks of `count` rows.
    SQLSetStmtAttr(s.statement, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0);
    if (!SQL_SUCCEEDED(SQLSetStmtAttr(s.statement, SQL_ATTR_ROW_ARRAY_SIZE,
                                      reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(count)), 0))) {
      TakeError(SQL_HANDLE_STMT, s.statement, error);
      return -1;
    }
    SQLSetStmtAttr(s.statement, SQL_ATTR_ROWS_FETCHED_PTR, &s.fetched, 0);
    s.buffers.assign(s.columns.size(), {});
    s.indicators.assign(s.columns.size(), {});
    for (size_t c = 0; c < s.columns.size(); ++c) {
      s.buffers[c].assign(count * static_cast<size_t>(s.widths[c]), 0);
      s.indicators[c].assign(count, 0);
      if (!SQL_SUCCEEDED(SQLBindCol(s.statement, static_cast<SQLUSMALLINT>(c + 1), SQL_C_CHAR, s.buffers[c].data(),
                                    s.widths[c], s.indicators[c].data()))) {
        TakeError(SQL_HANDLE_STMT, s.statement, error);
        return -1;
      }
    }
    s.boundRows = count;
  }
  s.fetched = 0;
  const SQLRETURN r = SQLFetch(s.statement);
  if (r == SQL_NO_DATA) {
    s.done = true;
    return 0;
  }
  if (!SQL_SUCCEEDED(r)) {
    TakeError(SQL_HANDLE_STMT, s.statement, error);
    return -1;
  }
  for (SQLULEN i = 0; i < s.fetched; ++i) {
    OdbcRow row(s.columns.size());
    for (size_t c = 0; c < s.columns.size(); ++c) {
      const SQLLEN indicator = s.indicators[c][i];
      if (indicator == SQL_NULL_DATA) continue;
      if (indicator == SQL_NO_TOTAL || indicator >= s.widths[c]) {
        Refuse(error, "01004", "a value is longer than its column's size");
        return -1;
      }
      row[c] = std::string(s.buffers[c].data() + i * static_cast<size_t>(s.widths[c]), static_cast<size_t>(indicator));
    }
    rows->push_back(std::move(row));
  }
  if (s.fetched < count) s.done = true;
  return static_cast<long long>(s.fetched);
}

void OdbcCursor::LimitHeldBytes(std::size_t bytes) {
  if (!state_->boundRead) state_->heldLimit = std::clamp<std::size_t>(bytes, 1, kBoundSetBytes);
}

bool OdbcCursor::CanReadBound() const {
  const State& s = *state_;
  if (s.statement == SQL_NULL_HSTMT || s.columns.empty()) return false;
  for (const OdbcColumn& c : s.columns)
    if (c.type == OdbcColumnClass::kBinary) return false;
  return (GetDataExtensions(s.dbc) & SQL_GD_BOUND) != 0;
}

// Copies the values of row `arenaRow` of the bound buffers into row `row`
// of the set, reading again whole the values cut in their buffers (the row
// is the cursor's current one once positioned); false at a failed read.
bool OdbcCursor::PackRow(State& s, std::size_t which, std::size_t arenaRow, std::size_t row, bool positioned) {
  State::BoundSet& set = s.sets[which];
  for (size_t c = 0; c < s.columns.size(); ++c) {
    State::Span& span = set.spans[c * s.fetchRows + row];
    std::string& bytes = set.bytes[c];
    const SQLLEN indicator = s.Indicator(c, arenaRow);
    span.at = bytes.size();
    if (indicator == SQL_NULL_DATA) {
      span.length = -1;
      continue;
    }
    if (s.Fits(c, indicator)) {
      bytes.append(s.Value(c, arenaRow), static_cast<size_t>(indicator));
      span.length = static_cast<std::ptrdiff_t>(indicator);
      continue;
    }
    // Cut in its buffer: the value is read again whole.
    if (!positioned && !SQL_SUCCEEDED(SQLSetPos(s.statement, static_cast<SQLSETPOSIROW>(arenaRow + 1), SQL_POSITION,
                                                SQL_LOCK_NO_CHANGE))) {
      TakeError(SQL_HANDLE_STMT, s.statement, &set.error);
      return false;
    }
    positioned = true;
    bool null = false;
    if (!AppendValue(s.statement, static_cast<SQLUSMALLINT>(c + 1), false, &bytes, &null)) {
      TakeError(SQL_HANDLE_STMT, s.statement, &set.error);
      return false;
    }
    span.length = null ? -1 : static_cast<std::ptrdiff_t>(bytes.size() - span.at);
  }
  return true;
}

// One block into a set: one fetch of the whole block where the driver
// fetches arrays, else one fetch per row; each row's values are packed into
// the set as it comes.
namespace {
// The bytes of the values packed into a set.
template <typename Set>
std::size_t PackedBytes(const Set& set) {
  std::size_t bytes = 0;
  for (const std::string& values : set.bytes) bytes += values.size();
  return bytes;
}
}  // namespace

void OdbcCursor::FetchBoundSet(State& s, std::size_t which) {
  State::BoundSet& set = s.sets[which];
  set.fetched = 0;
  set.result = 0;
  set.bytes.resize(s.columns.size());
  // A column that held values longer than its buffers gives their room
  // back: each of the many sets would keep it.
  for (size_t c = 0; c < set.bytes.size(); ++c) {
    if (set.bytes[c].capacity() > 2 * s.fetchRows * static_cast<size_t>(s.widths[c])) std::string().swap(set.bytes[c]);
    else set.bytes[c].clear();
  }
  set.spans.resize(s.columns.size() * s.fetchRows);
  if (s.failurePending) {
    s.failurePending = false;
    s.done = true;
    set.error = s.pendingFailure;
    set.result = -1;
    return;
  }
  if (s.done) return;
  if (s.arrayFetch) {
    // Arrays of up to arenaRows rows until the block is full.
    while (set.fetched < s.fetchRows) {
      s.rowsFetched = 0;
      const SQLRETURN r = SQLFetch(s.statement);
      if (r == SQL_NO_DATA) {
        s.done = true;
        break;
      }
      if (!SQL_SUCCEEDED(r)) {
        TakeError(SQL_HANDLE_STMT, s.statement, &set.error);
        if (set.fetched == 0) {
          set.result = -1;
          return;
        }
        s.failurePending = true;
        s.pendingFailure = set.error;
        break;
      }
      // (Some drivers leave the count of single rows unset.)
      const SQLULEN fetched = s.arenaRows == 1 ? 1 : std::min<SQLULEN>(s.rowsFetched, s.arenaRows);
      for (SQLULEN i = 0; i < fetched; ++i)
        if (!PackRow(s, which, i, set.fetched + i, s.arenaRows == 1)) {
          if (set.fetched + i == 0) {
            set.result = -1;
            return;
          }
          s.failurePending = true;
          s.pendingFailure = set.error;
          set.fetched += i;
          set.result = static_cast<long long>(set.fetched);
          return;
        }
      set.fetched += fetched;
      if (fetched < s.arenaRows) {
        s.done = true;
        break;
      }
      if (PackedBytes(set) > s.heldLimit) break;
    }
    set.result = static_cast<long long>(set.fetched);
    return;
  }
  for (SQLULEN i = 0; i < s.fetchRows; ++i) {
    const SQLRETURN r = SQLFetch(s.statement);
    if (r == SQL_NO_DATA) {
      s.done = true;
      break;
    }
    if (!SQL_SUCCEEDED(r) || !PackRow(s, which, 0, i, true)) {
      if (!SQL_SUCCEEDED(r)) TakeError(SQL_HANDLE_STMT, s.statement, &set.error);
      if (i == 0) {
        set.result = -1;
        return;
      }
      // The rows before it come first.
      s.failurePending = true;
      s.pendingFailure = set.error;
      break;
    }
    set.fetched = i + 1;
    if (PackedBytes(set) > s.heldLimit) break;
  }
  set.result = static_cast<long long>(set.fetched);
}

long long OdbcCursor::ReadBound(std::size_t count, OdbcError* error) {
  State& s = *state_;
  if (s.statement == SQL_NULL_HSTMT || count == 0) return 0;
  if (!s.boundRead) {
    // Arrays need a driver that reads one value of an array on its own;
    // other drivers fill a block one row a fetch.
    const SQLUINTEGER extensions = GetDataExtensions(s.dbc);
    s.fetchRows = count;
    s.arrayFetch = (extensions & SQL_GD_BLOCK) != 0 || count == 1;
    s.widths.assign(s.columns.size(), 0);
    for (size_t c = 0; c < s.columns.size(); ++c) {
      const OdbcColumn& column = s.columns[c];
      SQLLEN width = kBoundOtherWidth;
      if (column.type == OdbcColumnClass::kText)
        width = column.size > 0 && !IsLong(static_cast<SQLSMALLINT>(column.sqlType)) &&
                        column.size * 4 + 1 <= static_cast<SQLULEN>(kBoundTextWidth)
                    ? static_cast<SQLLEN>(column.size * 4 + 1)
                    : kBoundTextWidth;
      s.widths[c] = width;
    }
    // On one processor a worker would only take turns with the caller (and
    // single rows need none): the caller fetches, and reads the values
    // where the driver put them.
    if ((count == 1 || UsableProcessors() < 2) && StartInPlace(s, count)) {
      s.boundRead = true;
      return FetchInPlace(s, error);
    }
    // An array of at most kBoundArrayBytes of buffers.
    size_t rowWidth = 0;
    for (size_t c = 0; c < s.columns.size(); ++c) rowWidth += static_cast<size_t>(s.widths[c]) + sizeof(SQLLEN);
    s.arenaRows = s.arrayFetch ? std::clamp<size_t>(kBoundArrayBytes / rowWidth, 1, s.fetchRows) : 1;
    // A block is a whole number of arrays.
    s.fetchRows = s.fetchRows / s.arenaRows * s.arenaRows;
    SQLSetStmtAttr(s.statement, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0);
    if (s.arenaRows > 1 &&
        !SQL_SUCCEEDED(SQLSetStmtAttr(s.statement, SQL_ATTR_ROW_ARRAY_SIZE,
                                      reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(s.arenaRows)), 0))) {
      s.arrayFetch = false;  // the driver fetches one row at a time
      s.arenaRows = 1;
      s.fetchRows = count;
    }
    s.valueAt.assign(s.columns.size(), 0);
    s.indicatorAt.assign(s.columns.size(), 0);
    size_t at = 0;
    for (size_t c = 0; c < s.columns.size(); ++c) {
      s.valueAt[c] = at;
      at += AlignedToLengths(s.arenaRows * static_cast<size_t>(s.widths[c]));
      s.indicatorAt[c] = at;
      at += s.arenaRows * sizeof(SQLLEN);
    }
    s.arena.assign(at / sizeof(SQLLEN), 0);
    SQLSetStmtAttr(s.statement, SQL_ATTR_ROWS_FETCHED_PTR, &s.rowsFetched, 0);
    for (size_t c = 0; c < s.columns.size(); ++c)
      if (!SQL_SUCCEEDED(SQLBindCol(s.statement, static_cast<SQLUSMALLINT>(c + 1), SQL_C_CHAR,
                                    const_cast<char*>(s.Value(c, 0)), s.widths[c], &s.Indicator(c, 0)))) {
        TakeError(SQL_HANDLE_STMT, s.statement, error);
        return -1;
      }
    s.boundRead = true;
    {
      // One set for single rows; for blocks, sets enough to let the worker
      // run ahead of the caller by up to kBoundAheadBytes of values.
      // A set keeps the room its values took, so the sets are as many as
      // blocks of values as wide as their buffers fit into kBoundAheadBytes.
      size_t setBytes = 0;
      for (size_t c = 0; c < s.columns.size(); ++c)
        setBytes += s.fetchRows * (sizeof(State::Span) + static_cast<size_t>(s.widths[c]));
      s.sets.resize(s.fetchRows > 1 ? std::clamp<size_t>(kBoundAheadBytes / std::max<size_t>(setBytes, 1), 3,
                                                         kBoundAheadSets)
                                    : 1);
      s.current = s.sets.size() - 1;
      if (s.fetchRows > 1) {
        try {
          s.worker = std::thread(FetchAhead, &s);
        } catch (const std::system_error&) {
          // No worker to be had: each block is fetched when asked for.
          s.sets.resize(2);
          s.current = 1;
        }
      }
    }
  }
  if (s.place.on) return FetchInPlace(s, error);
  if (!s.worker.joinable()) {
    s.current = (s.current + 1) % s.sets.size();  // (the set the caller read stays as it was)
    FetchBoundSet(s, s.current);
  } else {
    std::unique_lock<std::mutex> hold(s.lock);
    // The set read before goes back to the worker.
    s.heldBytes -= std::min(s.heldBytes, HeldBytes(s, s.current));
    s.changed.notify_all();
    s.changed.wait(hold, [&s] { return s.queued > 0 || s.workerEnded; });
    if (s.queued == 0) {
      // Past the end: an empty set.
      s.current = s.tail;
      s.sets[s.current].fetched = 0;
      s.sets[s.current].result = 0;
    } else {
      s.current = s.head;
      s.head = (s.head + 1) % s.sets.size();
      --s.queued;
    }
  }
  State::BoundSet& set = s.sets[s.current];
  const long long result = set.result;
  if (result < 0) {
    if (error) *error = set.error;
    return -1;
  }
  return result;
}

// The buffers of the values read in place laid out row by row at their
// widths, and bound; false when the driver takes no such binding.
bool OdbcCursor::BindInPlace(State& s) {
  State::Place& p = s.place;
  p.valueAt.assign(s.columns.size(), 0);
  p.indicatorAt.assign(s.columns.size(), 0);
  size_t at = 0;
  for (size_t c = 0; c < s.columns.size(); ++c) {
    p.indicatorAt[c] = at;
    at += sizeof(SQLLEN);
    p.valueAt[c] = at;
    at += AlignedToLengths(static_cast<size_t>(p.widths[c]));
  }
  p.rowSize = at;
  p.arena.assign(p.rows * p.rowSize / sizeof(SQLLEN), 0);
  if (!SQL_SUCCEEDED(SQLSetStmtAttr(s.statement, SQL_ATTR_ROW_BIND_TYPE,
                                    reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(p.rowSize)), 0)))
    return false;
  char* base = reinterpret_cast<char*>(p.arena.data());
  for (size_t c = 0; c < s.columns.size(); ++c)
    if (!SQL_SUCCEEDED(SQLBindCol(s.statement, static_cast<SQLUSMALLINT>(c + 1), SQL_C_CHAR, base + p.valueAt[c],
                                  p.widths[c], reinterpret_cast<SQLLEN*>(base + p.indicatorAt[c]))))
      return false;
  return true;
}

// Sets the cursor up to read blocks of up to `count` rows in place: narrow
// buffers at first (most values are short), rows enough to fill
// kInPlaceBytes. False, nothing bound, where the driver cannot move a
// binding by an offset.
bool OdbcCursor::StartInPlace(State& s, std::size_t count) {
  State::Place& p = s.place;
  p.offset = 0;
  if (!SQL_SUCCEEDED(SQLSetStmtAttr(s.statement, SQL_ATTR_ROW_BIND_OFFSET_PTR, &p.offset, 0))) return false;
  p.limits = s.widths;
  p.widths.resize(s.widths.size());
  for (size_t c = 0; c < s.widths.size(); ++c) p.widths[c] = std::min(s.widths[c], kInPlaceFirstWidth);
  size_t rowSize = 0;
  for (SQLLEN width : p.widths) rowSize += static_cast<size_t>(width) + 2 * sizeof(SQLLEN);
  p.rows = std::clamp<size_t>(kInPlaceBytes / rowSize, 1, count);
  p.wanted = p.widths;
  if (!BindInPlace(s)) {
    SQLSetStmtAttr(s.statement, SQL_ATTR_ROW_BIND_OFFSET_PTR, nullptr, 0);
    SQLSetStmtAttr(s.statement, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0);
    SQLFreeStmt(s.statement, SQL_UNBIND);
    p = State::Place{};
    return false;
  }
  p.on = true;
  return true;
}

// One block read in place: each row fetched into its row of the buffers,
// the values cut there read again whole while the row is the current one.
// At the end of the rows the statement's result is let go; a failure after
// some rows of the block comes at the next read.
long long OdbcCursor::FetchInPlace(State& s, OdbcError* error) {
  State::Place& p = s.place;
  p.fetched = 0;
  p.cuts.clear();
  p.cutBytes.clear();
  if (s.failurePending) {
    s.failurePending = false;
    s.done = true;
    if (error) *error = s.pendingFailure;
    return -1;
  }
  if (s.done) return 0;
  if (p.widen) {
    p.widths = p.wanted;
    p.widen = false;
    if (!BindInPlace(s)) {
      s.done = true;
      TakeError(SQL_HANDLE_STMT, s.statement, error);
      return -1;
    }
  }
  const size_t columns = s.columns.size();
  for (size_t row = 0; row < p.rows; ++row) {
    p.offset = static_cast<SQLULEN>(row * p.rowSize);
    const SQLRETURN r = SQLFetch(s.statement);
    if (r == SQL_NO_DATA) {
      s.done = true;
      SQLFreeStmt(s.statement, SQL_CLOSE);
      break;
    }
    OdbcError failure;
    bool failed = !SQL_SUCCEEDED(r);
    if (failed) TakeError(SQL_HANDLE_STMT, s.statement, &failure);
    for (size_t c = 0; c < columns && !failed; ++c) {
      const SQLLEN indicator = p.Indicator(c, row);
      if (indicator == SQL_NULL_DATA || p.Fits(c, indicator)) continue;
      // (A driver may write what is left of the value into the column's
      // bound indicator as it reads it in parts, without the row's offset:
      // both are kept as they were.)
      const SQLLEN first = p.Indicator(c, 0);
      State::Span span;
      span.at = p.cutBytes.size();
      bool null = false;
      const bool read = AppendValue(s.statement, static_cast<SQLUSMALLINT>(c + 1), false, &p.cutBytes, &null);
      p.SetIndicator(c, 0, first);
      p.SetIndicator(c, row, indicator);
      if (!read) {
        TakeError(SQL_HANDLE_STMT, s.statement, &failure);
        failed = true;
        break;
      }
      if (!null) {
        const size_t length = p.cutBytes.size() - span.at;
        span.length = static_cast<std::ptrdiff_t>(length);
        // The column's buffer from the next block on: the next power of
        // two that holds the value, within its limit.
        SQLLEN width = p.widths[c];
        while (width <= static_cast<SQLLEN>(length) && width < p.limits[c]) width *= 2;
        width = std::min(width, p.limits[c]);
        if (width > p.wanted[c]) {
          p.wanted[c] = width;
          p.widen = true;
        }
      }
      p.cuts.emplace_back(row * columns + c, span);
    }
    if (!failed && p.cutBytes.size() > std::min(kInPlaceCutBytes, s.heldLimit)) {
      // Long values enough for one block: the block ends with this row.
      p.fetched = row + 1;
      break;
    }
    if (failed) {
      if (row == 0) {
        s.done = true;
        if (error) *error = failure;
        return -1;
      }
      s.failurePending = true;
      s.pendingFailure = failure;
      break;
    }
    p.fetched = row + 1;
  }
  return static_cast<long long>(p.fetched);
}

std::size_t OdbcCursor::HeldBytes(const State& s, std::size_t which) {
  const State::BoundSet& set = s.sets[which];
  std::size_t bytes = set.spans.capacity() * sizeof(State::Span);
  for (const std::string& values : set.bytes) bytes += values.capacity();
  return bytes;
}

// The worker: blocks fetched into the free sets, in turn, while the values
// held stay within kBoundAheadBytes (at least one block waits for the
// caller). At the end of the rows the statement's result is let go at once.
void OdbcCursor::FetchAhead(State* state) {
  State& s = *state;
  bool closed = false;
  for (;;) {
    {
      std::unique_lock<std::mutex> hold(s.lock);
      s.changed.wait(hold, [&s] {
        return s.stopWorker ||
               (s.queued + 1 < s.sets.size() && (s.queued == 0 || s.heldBytes < std::min(kBoundAheadBytes, s.heldLimit)));
      });
      if (s.stopWorker) break;
    }
    State::BoundSet& set = s.sets[s.tail];
    try {
      FetchBoundSet(s, s.tail);
    } catch (const std::bad_alloc&) {
      set.fetched = 0;
      set.result = -1;
      set.error = OdbcError::OutOfMemory();
      s.done = true;
    }
    if (s.done && !s.failurePending && !closed && set.result >= 0) {
      SQLFreeStmt(s.statement, SQL_CLOSE);
      closed = true;
    }
    const bool last = set.result <= 0;
    {
      std::lock_guard<std::mutex> hold(s.lock);
      s.heldBytes += HeldBytes(s, s.tail);
      s.tail = (s.tail + 1) % s.sets.size();
      ++s.queued;
    }
    s.changed.notify_all();
    if (last) break;
  }
  {
    std::lock_guard<std::mutex> hold(s.lock);
    s.workerEnded = true;
  }
  s.changed.notify_all();
}

bool OdbcCursor::BoundValue(std::size_t row, std::size_t column, std::string_view* value) const {
  const State& s = *state_;
  if (s.place.on) {
    const State::Place& p = s.place;
    if (row >= p.fetched || column >= s.columns.size()) return false;
    const SQLLEN indicator = p.Indicator(column, row);
    if (indicator == SQL_NULL_DATA) return false;
    if (p.Fits(column, indicator)) {
      *value = std::string_view(p.Value(column, row), static_cast<size_t>(indicator));
      return true;
    }
    const std::size_t key = row * s.columns.size() + column;
    const auto cut = std::lower_bound(p.cuts.begin(), p.cuts.end(), key,
                                      [](const auto& entry, std::size_t k) { return entry.first < k; });
    if (cut == p.cuts.end() || cut->first != key || cut->second.length < 0) return false;
    *value = std::string_view(p.cutBytes.data() + cut->second.at, static_cast<size_t>(cut->second.length));
    return true;
  }
  const State::BoundSet& set = s.sets[s.current];
  if (row >= set.fetched || column >= s.columns.size()) return false;
  const State::Span& span = set.spans[column * s.fetchRows + row];
  if (span.length < 0) return false;
  *value = std::string_view(set.bytes[column].data() + span.at, static_cast<size_t>(span.length));
  return true;
}

void OdbcCursor::BoundColumn(std::size_t column, std::size_t from, std::size_t to,
                             std::vector<std::optional<std::string_view>>* values) const {
  values->assign(to > from ? to - from : 0, std::nullopt);
  const State& s = *state_;
  if (column >= s.columns.size() || to <= from) return;
  if (!s.place.on) {
    for (std::size_t row = from; row < to; ++row) {
      std::string_view value;
      if (BoundValue(row, column, &value)) (*values)[row - from] = value;
    }
    return;
  }
  // In place: straight from the row-wise buffers, the cut values from the
  // block's whole reads.
  const State::Place& p = s.place;
  const std::size_t end = std::min(to, p.fetched);
  for (std::size_t row = from; row < end; ++row) {
    const SQLLEN indicator = p.Indicator(column, row);
    if (indicator == SQL_NULL_DATA) continue;
    if (p.Fits(column, indicator)) {
      (*values)[row - from] = std::string_view(p.Value(column, row), static_cast<size_t>(indicator));
      continue;
    }
    std::string_view value;
    if (BoundValue(row, column, &value)) (*values)[row - from] = value;
  }
}

std::size_t OdbcCursor::BoundBytes(std::size_t rows) const {
  const State& s = *state_;
  std::size_t bytes = 0;
  std::string_view value;
  if (!s.place.on) {
    for (std::size_t row = 0; row < rows; ++row)
      for (std::size_t c = 0; c < s.columns.size(); ++c)
        if (BoundValue(row, c, &value)) bytes += value.size();
    return bytes;
  }
  const State::Place& p = s.place;
  const std::size_t end = std::min(rows, p.fetched);
  for (std::size_t row = 0; row < end; ++row)
    for (std::size_t c = 0; c < s.columns.size(); ++c) {
      const SQLLEN indicator = p.Indicator(c, row);
      if (indicator == SQL_NULL_DATA) continue;
      if (p.Fits(c, indicator)) bytes += static_cast<std::size_t>(indicator);
      else if (BoundValue(row, c, &value)) bytes += value.size();
    }
  return bytes;
}

}  // namespace plat
