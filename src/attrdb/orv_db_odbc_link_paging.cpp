// The load of a table through its ADO link, in pages for a large table.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <string>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_error_info.h"
#include "attrdb/orv_db_import_program.h"
#include "attrdb/orv_db_link_consent.h"
#include "attrdb/orv_db_links.h"
#include "attrdb/orv_db_odbc_link.h"
#include "attrdb/orv_db_odbc_link_guard.h"
#include "attrdb/orv_db_odbc_link_import.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_progress.h"
#include "platform/plat_utf8.h"

namespace {

constexpr const char16_t* kPagingSection = u"SystemEnvMgr";
constexpr int kPagedTableLink = 1, kPagedSqlLink = 2, kPagedProcedureLink = 3;
// Off in the import program itself, which must not hand a link on again.
bool g_importProgramFallback = true;
OrvImportSchemaApplier g_schemaApplier = nullptr;

void Refuse(OrvDbErrorInfo* error, int kind, const std::u16string& message) {
  if (!error) return;
  error->Clear();
  error->kind = kind;
  error->code = -1;
  error->description = message;
  error->message = message;
}

// The import program's failure: kind 3 with the program's text, its last
// line end dropped.
void ProgramFailed(OrvDbErrorInfo* error, std::u16string message) {
  while (!message.empty() && (message.back() == u'\n' || message.back() == u'\r')) message.pop_back();
  if (error) {
    error->kind = 3;
    error->description = message;
  }
}

// Where the direct connection of an ADO link fails, the link (with its
// connection text made reachable) goes to the import program, whose own
// process reads it. The table keeps its own link and title; when the
// program fails too the error record holds kind 3 and its message.
int ImportThroughTheProgram(OrvDb* table, const OrvAdoLink& link, const std::u16string& connect,
                            OrvDbErrorInfo* error) {
  if (!g_importProgramFallback) return 0;
  const OrvImportProgram program;
  OrvAdoLink copy = link;
  copy.Connect = connect;
  const std::u16string title = table->GetTitle();
  std::u16string message;
  if (ImportThroughAdo(program, copy, table, &message)) {
    OrvDbApplyStoredImportSchema(table);
    table->SetAdoLink(link, 1, 1);
    table->SetTitle(title.c_str());
    if (error) error->Clear();
    return 1;
  }
  ProgramFailed(error, message);
  return 0;
}

// A procedure name that calls a function of the database itself rather
// than one of its users' procedures: PostgreSQL's system functions (pg_...,
// lo_..., or qualified by pg_catalog or information_schema) and the SQL
// functions that load code or reach files or other servers.
bool IsSystemProcedureName(const std::u16string& name) {
  std::string lower = plat::ToUtf8(name);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  lower.erase(std::remove_if(lower.begin(), lower.end(), [](char c) { return c == '"' || c == ' '; }), lower.end());
  for (const char* prefix : {"pg_", "lo_", "information_schema.", "dblink", "load_extension", "blob_", "query_to_xml",
                             "set_config", "sqlite_"})
    if (lower.rfind(prefix, 0) == 0) return true;
  return lower.find("pg_catalog.") != std::string::npos || lower.find(".pg_") != std::string::npos ||
         lower.find(".lo_") != std::string::npos;
}

// Rows fetched from the server's cursor of a checked SQL text: the first
// block, the most in a block, and the bytes (as the caps count them) a
// later block is sized to hold by the rows before it.
constexpr long long kPgFirstBlockRows = 1000;
constexpr long long kPgBlockRows = 10000;
constexpr long long kPgBlockBytes = 32ll << 20;

// The rows of the server's cursor read block by block into the table, as
// one read: the first block replaces the records, the others are appended
// (the rows to skip are skipped in the first only). 1, or 0 (the error
// record filled), or -1 when the user cancelled.
int ReadPgQueryBlocks(OrvDb* table, OrvAdoConnection& connection, QyProgress* progress, OrvDbErrorInfo* error,
                      OrvColumnTypes types) {
  const int skip = table->GetParamInt(u"@ADOSkipRecNum", 0);
  int result = 1;
  long long rows = kPgFirstBlockRows;
  for (int block = 0;; ++block) {
    auto recordset = OrvDbFetchPgQueryRows(connection, rows, error);
    if (!recordset) {
      result = 0;
      break;
    }
    if (block == 1 && skip > 0) table->SetParamInt(u"@ADOSkipRecNum", 0);
    const int32_t before = block == 0 ? 0 : table->GetCount(0);
    bool cancelled = false;
    const int imported = OrvDbImportAdo(table, connection, {}, *recordset, progress, error, block == 0 ? 0 : 2,
                                        &cancelled, types);
    if (!imported) {
      result = cancelled ? -1 : 0;
      break;
    }
    if (table->GetCount(0) - before < rows - (block == 0 ? skip : 0)) break;
    if (connection.caps != nullptr && connection.caps->rows > 0)
      rows = std::clamp(kPgBlockBytes / std::max(1ll, connection.caps->bytes / connection.caps->rows), 1ll,
                        kPgBlockRows);
    else
      rows = kPgBlockRows;
  }
  if (skip > 0) table->SetParamInt(u"@ADOSkipRecNum", skip);
  return result;
}

}  // namespace

void OrvDbSetImportProgramFallback(bool on) { g_importProgramFallback = on; }

OrvImportSchemaApplier OrvSetImportSchemaApplier(OrvImportSchemaApplier applier) {
  std::swap(applier, g_schemaApplier);
  return applier;
}

int OrvDbApplyStoredImportSchema(OrvDb* table) {
  if (table == nullptr || table->memoryBlock.empty() || g_schemaApplier == nullptr) return 0;
  // A copy: applying the schema may change the table and its block.
  std::vector<uint8_t> text = table->memoryBlock;
  QyMemFile file(text.data(), text.size(), 0, false);
  file.SeekToBegin();
  return g_schemaApplier(&file, table) ? 1 : 0;
}

int OrvDbLoadDaoLink(OrvDb* table, OrvDbErrorInfo* error) {
  OrvDbErrorInfo own;
  if (error == nullptr) error = &own;
  if (OrvDbOpenDaoLink(table, 1, error)) return 1;
  // A link refused here (its text, its query, the user's no) is not handed
  // to the import program, which would take it as the user's to connect.
  if (error->refused) return 0;
  const OrvDaoLink link = table->GetDaoLink();
  if (link.Connect.empty() && link.Path.empty() && link.SQL.empty()) return 0;
  if (!g_importProgramFallback || !table->IsDaoLinked() || table->IsAdoLinked()) return 0;
  const OrvImportProgram program;
  const std::u16string title = table->GetTitle();
  std::u16string message;
  if (ImportThroughDao(program, link, table, &message)) {
    table->SetDaoLinkLoaded(1);
    OrvDbApplyStoredImportSchema(table);
    table->SetTitle(title.c_str());
    if (error) error->Clear();
    return 1;
  }
  ProgramFailed(error, message);
  return 0;
}

int OrvDbLoadAdoLink(OrvDb* table, int force, QyProgress* progress, OrvDbErrorInfo* error) {
  if (!table->IsAdoLinked()) return 0;
  if (table->IsAdoLinkLoaded(force & 1)) return 1;
  const int result = OrvDbSelectPaged(table, table->GetAdoLink(), progress, error);
  if (result != 0) table->SetAdoLinkLoaded(1);
  return result;
}

int OrvDbGetBigDataPaging(std::u16string* key) {
  const int on = QyGetProfileInt(kPagingSection, u"ADOBigData", 0);
  std::u16string uniq = QyGetProfileString(kPagingSection, u"ADOBigDataUniqKey", u"");
  if (uniq.empty()) uniq = u"tableoid, ctid";
  if (key) *key = uniq;
  if (on == 0) return 0;
  const int step = QyGetProfileInt(kPagingSection, u"ADOBigDataStep", 1000000);
  return step < 10001 ? 10000 : step;
}

long long OrvDbCountAdoRows(OrvAdoConnection& connection, const std::string& tableExpression) {
  OrvDbSetAdoCommandTimeout(connection, 0);
  auto recordset = OrvDbOpenAdoQuery(connection, "SELECT COUNT(*) AS RowCount FROM " + tableExpression, nullptr);
  if (!recordset) return -1;
  plat::OdbcRow row;
  plat::OdbcError failure;
  if (recordset->cursor.Next(&row, &failure) != 1 || row.empty() || !row[0]) return -1;
  try {
    return std::stoll(*row[0]);
  } catch (...) {
    return -1;
  }
}

int OrvDbSelectPaged(OrvDb* table, const OrvAdoLink& link, QyProgress* progress, OrvDbErrorInfo* error,
                     bool* loginRefused, bool daoTypes) {
  const OrvColumnTypes types = daoTypes ? OrvColumnTypes::kDao : OrvColumnTypes::kAdo;
  if (error) error->Clear();
  if (loginRefused) *loginRefused = false;
  if (link.Mode == 0) return 0;
  std::u16string linkName = table->GetTitle();
  if (linkName.empty()) linkName = link.TableName.empty() ? link.ProcName : link.TableName;
  if (link.Mode == kPagedTableLink && link.TableName.empty()) {
    Refuse(error, 3, u"「" + linkName + u"」のデータベースリンクはテーブルを指定していません。");
    return 0;
  }
  // A link's SQL text comes from its file: one query, no other statement,
  // and no function that reads files, loads code or runs another statement.
  std::u16string query;
  if (link.Mode == kPagedSqlLink) {
    const std::string sql = plat::ToUtf8(link.SQL);
    if (!plat::IsSingleQueryStatement(sql)) {
      Refuse(error, 4,
             OrvDbReportRefusal(u"「" + linkName + u"」のデータベースリンクのSQLは1つのSELECT文ではないため実行しませんでした。"));
      if (error) error->refused = true;
      return 0;
    }
    const std::string call = plat::FirstUnlistedSqlCall(sql);
    if (!call.empty()) {
      const std::u16string message = u"「" + linkName + u"」のデータベースリンクのSQLは使用できない関数(" +
                                     plat::FromUtf8(call) + u")を呼び出すため実行しませんでした。";
      Refuse(error, 4, OrvDbReportRefusal(message));
      if (error) error->refused = true;
      return 0;
    }
    query = link.SQL;
  } else if (link.Mode == kPagedProcedureLink) {
    if (IsSystemProcedureName(link.ProcName)) {
      const std::u16string message = u"「" + linkName + u"」のデータベースリンクのプロシージャ(" + link.ProcName +
                                     u")はデータベースの組み込み関数のため実行しませんでした。";
      Refuse(error, 4, OrvDbReportRefusal(message));
      if (error) error->refused = true;
      return 0;
    }
    query = u"{CALL " + link.ProcName + u"}";
  }

  OrvAdoLink resolved = link;
  resolved.Connect = OrvResolveConnectFile(link.Connect, table, {});
  // The stored text is rebuilt from its allowed parts, and the file the
  // link came from must have the user's yes, before any driver is loaded.
  const plat::OdbcTextCheck check =
      plat::RebuildOdbcConnectText(OrvOdbcConnectText(resolved), plat::SystemOdbcCatalog());
  if (!check.ok()) {
    Refuse(error, 3, OrvDbReportRefusedLink(linkName, check.refusal, check.subject));
    if (error) {
      error->source = u"IM012";
      error->refused = true;
    }
    return 0;
  }
  if (!OrvDbMayConnectLink(OrvDbLinkOrigin(table), linkName, check.shown, query, check.text)) {
    Refuse(error, 3, u"「" + linkName + u"」のデータベースリンクには接続しませんでした。");
    if (error) error->refused = true;
    return 0;
  }

  OrvAdoConnection connection;
  connection.connect = resolved.Connect;
  OrvLinkLoadCaps caps = OrvDbLinkLoadCaps();
  connection.caps = &caps;
  OrvDbSetAdoConnectionTimeout(connection, 0);
  // An SQL text or a procedure runs with the user's rights: on a connection
  // and in a transaction that cannot write.
  if (link.Mode != kPagedTableLink) connection.db.SetReadOnly(true, nullptr);
  // (One row past the cap tells that the cap was met.)
  if (caps.maxRows > 0) connection.db.SetMaxRows(caps.maxRows + 1);
  if (!connection.db.Connect(check.text, &connection.last)) {
    OrvDbErrorFromAdoDatabase(connection, error);
    if (loginRefused) *loginRefused = connection.last.IsLoginRefused();
    return daoTypes ? 0 : ImportThroughTheProgram(table, link, resolved.Connect, error);
  }
  const bool postgreSql = connection.db.DbmsName().find("PostgreSQL") != std::string::npos;
  // The time limit: over PostgreSQL the server's statement_timeout (which
  // psqlODBC also uses for a command time-out), over SQLite the reader's
  // progress handler, elsewhere the command time-out.
  const bool sqlite = connection.db.DbmsName().find("SQLite") != std::string::npos;
  if (OrvDbSetAdoCommandTimeout(connection, 0) == 0 && caps.seconds > 0 && !postgreSql && !sqlite)
    connection.db.SetQueryTimeout(caps.seconds);
  if (postgreSql) {
    int timeout = OrvDbSetPostgreSqlTimeout(connection, -1);
    if (timeout != 0) caps.seconds = QyGetProfileInt(kPagingSection, u"PostgreSQLTimeout", -1);
    if (timeout == 0 && caps.seconds > 0) timeout = OrvDbSetPostgreSqlTimeout(connection, caps.seconds);
    if (timeout < 0) {
      OrvDbErrorFromAdoDatabase(connection, error);
      return 0;
    }
  }
  // Every page of one load sees the same snapshot.
  if (!connection.db.BeginReadOnlySnapshot(&connection.last)) {
    OrvDbErrorFromAdoDatabase(connection, error);
    return 0;
  }
  // Over SQLite the engine holds the reader to reading and to the listed
  // functions, no value over a sixteenth of the byte cap (over PostgreSQL the
  // server's cursor no row), and the time limit.
  connection.db.GuardAsLinkReader(caps.maxBytes / kOrvLinkValueShare, caps.seconds);
  // A text from the file never runs as a superuser of PostgreSQL.
  if (postgreSql && link.Mode != kPagedTableLink) {
    std::u16string role;
    const int super = OrvDbPgRoleIsSuperuser(connection, &role);
    if (super != 0) {
      const std::u16string message =
          super > 0 ? u"「" + linkName + u"」のデータベースリンクはスーパーユーザーのロール(" + role +
                          u")で接続するため実行しませんでした。\r\nスーパーユーザーではないロールで接続してください。"
                    : u"「" + linkName + u"」のデータベースリンクは接続したロールの権限を確認できないため実行しませんでした。";
      Refuse(error, 4, OrvDbReportRefusal(message));
      if (error) error->refused = true;
      return 0;
    }
  }
  // A load a cap stopped keeps no records and says which cap it was; one
  // the SQLite reader's guard stopped names what it refused.
  OrvDbErrorInfo ownError;
  if (error == nullptr) error = &ownError;
  auto capStopped = [&] {
    const std::string refused = connection.db.LinkReaderRefused();
    if (!refused.empty()) {
      table->SetRecordCount(0);
      const std::u16string engine = error->description;
      Refuse(error, 4,
             OrvDbReportRefusal(u"「" + linkName + u"」のデータベースリンクのSQLは使用できない関数または操作(" +
                                plat::FromUtf8(refused) + u")を含むため実行しませんでした。"));
      if (!engine.empty()) error->message += u"\r\n" + engine;
      error->refused = true;
      return true;
    }
    caps.stop = OrvDbLinkStopOfFailure(connection, error);
    if (caps.stop == OrvLinkLoadCaps::Stop::kNone) return false;
    table->SetRecordCount(0);
    const std::u16string engine = error->description;
    Refuse(error, 4, OrvDbReportRefusal(OrvDbLinkCapText(linkName, caps)));
    // (The engine's own words stay in the record.)
    if (!engine.empty()) error->message += u"\r\n" + engine;
    return true;
  };

  // The cells a load left empty for values their fields cannot hold (a
  // text that is no date, a NaN), named to the user (also in the trace log).
  auto tellUnreadCells = [&] {
    if (connection.unreadCells.Count() > 0) OrvDbReportRefusal(connection.unreadCells.Message(linkName));
  };

  std::u16string key;
  long long pageSize = OrvDbGetBigDataPaging(&key);
  long long rowCount = 0;
  const std::string quoted = OrvDbQuotePgTableName(connection.db, link.TableName);
  const std::string order = OrvQuoteOdbcKeyList(connection.db, key);
  if (pageSize > 1) {
    rowCount = link.Mode == kPagedTableLink ? OrvDbCountAdoRows(connection, quoted) : -1;
    if (rowCount <= pageSize) pageSize = 0;
  }
  if (postgreSql && link.Mode == kPagedSqlLink) {
    // The server reads the text and checks its plan; its rows come from the
    // server's cursor, block by block.
    const int opened = OrvDbOpenCheckedPgQuery(connection, check.text, plat::ToUtf8(link.SQL),
                                               caps.maxBytes / kOrvLinkValueShare, caps.maxBytes / 2, linkName, error);
    if (opened <= 0) {
      if (opened < 0) capStopped();
      return 0;
    }
    if (!table->memoryBlock.empty()) table->DeleteAllFields();
    const int result = ReadPgQueryBlocks(table, connection, progress, error, types);
    connection.db.Rollback();
    if (result == 0) {
      capStopped();
      OrvDbApplyStoredImportSchema(table);
      return 0;
    }
    table->ClearMarks();
    tellUnreadCells();
    OrvDbApplyStoredImportSchema(table);
    return result;
  }
  std::unique_ptr<OrvAdoRecordset> recordset;
  if (link.Mode == kPagedTableLink && pageSize > 0)
    recordset = OrvDbOpenAdoQuery(connection,
                                  "SELECT * FROM " + quoted + " ORDER BY " + order + " LIMIT " + std::to_string(pageSize),
                                  error);
  else if (link.Mode == kPagedTableLink)
    recordset = OrvDbQuoteIdentifier(connection, link.TableName, error);
  else if (link.Mode == kPagedSqlLink)
    recordset = OrvDbOpenAdoQuery(connection, plat::ToUtf8(link.SQL), error);
  else if (link.Mode == kPagedProcedureLink)
    recordset = OrvDbOpenAdoProcedure(connection, link.ProcName, error);
  if (!recordset) {
    capStopped();
    return 0;
  }

  // A table that holds an import schema takes its fields from the columns
  // again; the schema then maps them (below).
  if (!table->memoryBlock.empty()) table->DeleteAllFields();
  const std::u16string sourceName = link.Mode == kPagedTableLink ? link.TableName : std::u16string();
  int result = 0;
  if (pageSize < 2) {
    result = OrvDbImportAdo(table, connection, sourceName, *recordset, progress, error, 0, nullptr, types);
  } else {
    QyProgress silent;
    QyProgress* shown = progress ? progress : &silent;
    long long offset = 0;
    for (;;) {
      char16_t text[128];
      const std::string line = std::to_string(offset) + " / " + std::to_string(rowCount) + " records  ( ";
      char percent[32];
      std::snprintf(percent, sizeof percent, "%.2f", static_cast<double>(offset) / static_cast<double>(rowCount) * 100);
      const std::u16string report = plat::FromUtf8(line + percent + "  % )");
      report.copy(text, 127);
      text[std::min<size_t>(report.size(), 127)] = 0;
      shown->SetText(text);
      if (shown->SetProgress(offset, rowCount) || shown->CheckCancel()) {
        result = 0;
        break;
      }
      // (The first page empties the table before it reads.)
      const int32_t before = offset == 0 ? 0 : table->GetCount(0);
      bool cancelled = false;
      const int imported =
          OrvDbImportAdo(table, connection, sourceName, *recordset, shown, error, offset == 0 ? 1 : 2, &cancelled, types);
      recordset.reset();
      if (!imported) {
        result = cancelled ? -1 : 0;
        break;
      }
      if (shown->CheckCancel()) {
        result = -1;
        break;
      }
      if (table->GetCount(0) - before < pageSize) {
        result = 1;
        break;
      }
      offset += pageSize;
      recordset = OrvDbOpenAdoQuery(connection,
                                    "SELECT * FROM " + quoted + " ORDER BY " + order + " LIMIT " +
                                        std::to_string(pageSize) + " OFFSET " + std::to_string(offset),
                                    error);
      if (!recordset) {
        if (error) error->Clear();
        result = 1;
        break;
      }
    }
  }
  recordset.reset();
  connection.db.Rollback();
  if (result == 0 && capStopped()) return 0;
  if (result != 0) {
    table->ClearMarks();
    const std::u16string file = OrvGetConnectFile(resolved.Connect);
    if (!file.empty()) table->SetPathName(file.c_str());
    tellUnreadCells();
  }
  OrvDbApplyStoredImportSchema(table);
  return result;
}
