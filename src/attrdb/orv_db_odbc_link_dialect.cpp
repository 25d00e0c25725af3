/*
 * Turns table names, SQL texts and procedure names into open record sets on a caller's ODBC
 * connection, and ODBC failures into error records. The open functions build their SQL with the
 * quoting helpers and meet in one local helper, which hands back an owned record set or null with
 * the driver's error. That error is then wrapped in a temporary record set, because the error
 * writer takes its code and query text from one. The time-out setters change state on the
 * connection, so they must run before the statement or login they are to limit.
 */
#include "attrdb/orv_db_odbc_link_dialect.h"

#include <cctype>

#include "attrdb/orv_db_error_info.h"
#include "attrdb/orv_db_odbc_link.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_utf8.h"

namespace {

constexpr const char16_t* kDialectSection = u"SystemEnvMgr";

std::string Lower(std::string text) {
  // The cast matters: tolower is undefined for a negative char, which a UTF-8 byte can be.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

std::unique_ptr<OrvAdoRecordset> Open(OrvAdoConnection& connection, const std::string& sql,
                                      const plat::OdbcValues& values, plat::OdbcError* failure) {
  auto recordset = std::make_unique<OrvAdoRecordset>();
  recordset->query = sql;
  recordset->values = values;
  // The cursor writes its error into the record set, which is destroyed on the null return, so the
  // error is copied out first.
  if (!recordset->cursor.Open(connection.db, sql, values, &recordset->last)) {
    *failure = recordset->last;
    return nullptr;
  }
  return recordset;
}

std::u16string Report(const plat::OdbcError& e, const std::string& tail) {
  std::string text = "Code = " + std::to_string(e.nativeCode) + "\nSQLState = " + e.state + "\n";
  // One Description line per diagnostic record; the single message stands in only when the driver
  // gave no records.
  for (const plat::OdbcDiagnostic& d : e.records) text += "Description = " + d.message + "\n";
  if (e.records.empty()) text += "Description = " + e.message + "\n";
  return plat::FromUtf8(text + tail);
}

}  // namespace

int OrvAdoEngineCode(const std::u16string& connect) {
  // The searches respect case and the first match wins: a text holding both "PostgreSQL" and
  // "Access" gives 2.
  if (connect.find(u"PostgreSQL") != std::u16string::npos) return 2;
  if (connect.find(u"Access") != std::u16string::npos) return 3;
  if (connect.find(u"Excel") != std::u16string::npos) return 0;
  if (connect.find(u"SQL Server") != std::u16string::npos) return 4;
  return QyGetProfileInt(kDialectSection, u"ADONoQuot", 0);
}

std::string OrvQuoteOdbcName(const plat::OdbcConnection& db, const std::string& name, bool schema) {
  const size_t dot = schema ? name.find('.') : std::string::npos;
  if (dot == std::string::npos) return db.QuoteIdentifier(name);
  // Only the first dot splits: "a.b.c" becomes schema a and table b.c, each quoted separately.
  return db.QuoteIdentifier(name.substr(0, dot)) + "." + db.QuoteIdentifier(name.substr(dot + 1));
}

std::string OrvDbQuotePgTableName(const plat::OdbcConnection& db, const std::u16string& name) {
  return OrvQuoteOdbcName(db, plat::ToUtf8(name), true);
}

std::string OrvQuoteOdbcKeyList(const plat::OdbcConnection& db, const std::u16string& keys) {
  const std::string text = plat::ToUtf8(keys);
  std::string out;
  size_t at = 0;
  // The last name has no comma, so the text's end stands for one. For "tableoid, ctid" (14
  // characters) the commas fall at 8 and 14, and the next start, 15, ends the loop. Blank items
  // are skipped, so an empty list gives an empty result.
  while (at <= text.size()) {
    size_t comma = text.find(',', at);
    if (comma == std::string::npos) comma = text.size();
    const std::string name = Trimmed(text.substr(at, comma - at));
    if (!name.empty()) out += (out.empty() ? "" : ", ") + db.QuoteIdentifier(name);
    at = comma + 1;
  }
  return out;
}

std::unique_ptr<OrvAdoRecordset> OrvDbQuoteIdentifier(OrvAdoConnection& connection, const std::u16string& name,
                                                      OrvDbErrorInfo* error) {
  if (name.empty()) return nullptr;
  // The DBMS name reported over the connection covers a connection text that doesn't name
  // PostgreSQL, such as one giving only a data source name.
  const bool schema = OrvAdoEngineCode(connection.connect) == 2 ||
                      connection.db.DbmsName().find("PostgreSQL") != std::string::npos;
  const std::string text = plat::ToUtf8(name);
  OrvDbSetAdoCommandTimeout(connection, 0);
  plat::OdbcError failure;
  // "Orders" is tried as written, then as "orders"; a name already in lower case is tried once.
  // Each failure overwrites the error record, and a second try that succeeds leaves the first
  // failure in it, so success is told by the returned pointer.
  for (const std::string& tried : {text, Lower(text)}) {
    auto recordset = Open(connection, "SELECT * FROM " + OrvQuoteOdbcName(connection.db, tried, schema), {}, &failure);
    if (recordset) {
      connection.last = {};
      return recordset;
    }
    OrvAdoRecordset failed;
    failed.last = failure;
    failed.query = "SELECT * FROM " + OrvQuoteOdbcName(connection.db, tried, schema);
    OrvDbErrorFromAdoRecordset(failed, error);
    if (tried == Lower(text)) break;
  }
  return nullptr;
}

std::unique_ptr<OrvAdoRecordset> OrvDbOpenAdoQuery(OrvAdoConnection& connection, const std::string& sql,
                                                   OrvDbErrorInfo* error) {
  return OrvDbOpenAdoQueryWith(connection, sql, {}, error);
}

std::unique_ptr<OrvAdoRecordset> OrvDbOpenAdoQueryWith(OrvAdoConnection& connection, const std::string& sql,
                                                       const plat::OdbcValues& values, OrvDbErrorInfo* error) {
  plat::OdbcError failure;
  auto recordset = Open(connection, sql, values, &failure);
  if (!recordset) {
    OrvAdoRecordset failed;
    failed.last = failure;
    failed.query = sql;
    OrvDbErrorFromAdoRecordset(failed, error);
  }
  return recordset;
}

std::unique_ptr<OrvAdoRecordset> OrvDbOpenAdoProcedure(OrvAdoConnection& connection, const std::u16string& name,
                                                       OrvDbErrorInfo* error) {
  return OrvDbOpenAdoQuery(connection, "{CALL " + OrvQuoteOdbcName(connection.db, plat::ToUtf8(name), true) + "}",
                           error);
}

void OrvDbErrorFromAdoRecordset(const OrvAdoRecordset& recordset, OrvDbErrorInfo* error) {
  if (!error) return;
  error->Clear();
  error->kind = 4;
  // A native code of 0 becomes -1, so a failure never carries the code 0.
  error->code = recordset.last.nativeCode != 0 ? recordset.last.nativeCode : -1;
  error->description = Report(recordset.last, "Query = " + recordset.query);
  error->source = u"AdoRecordset";
  error->message = error->description;
}

void OrvDbErrorFromAdoDatabase(const OrvAdoConnection& connection, OrvDbErrorInfo* error) {
  if (!error) return;
  error->Clear();
  error->kind = 3;
  error->code = connection.last.nativeCode != 0 ? connection.last.nativeCode : -1;
  error->description = plat::FromUtf8(connection.last.message);
  // Both the source and the report use this stripped text, never the raw connection text.
  const std::u16string shown = OrvStripConnectPassword(connection.connect);
  error->source = shown;
  error->message = Report(connection.last, "Connection = " + plat::ToUtf8(shown));
}

int OrvDbSetAdoCommandTimeout(OrvAdoConnection& connection, int seconds) {
  if (seconds <= 0) seconds = QyGetProfileInt(kDialectSection, u"ADOTimeOut", -1);
  // Without a setting the -1 default ends here and the connection keeps its time-out. A setting of
  // 0 is still passed on, though the result is 0 as well.
  if (seconds < 0) return 0;
  connection.db.SetQueryTimeout(seconds);
  return seconds;
}

int OrvDbSetAdoConnectionTimeout(OrvAdoConnection& connection, int seconds) {
  if (seconds <= 0) seconds = QyGetProfileInt(kDialectSection, u"ADOTimeOut", -1);
  if (seconds < 0) return 0;
  connection.db.SetLoginTimeout(seconds);
  return 1;
}

int OrvDbSetPostgreSqlTimeout(OrvAdoConnection& connection, int seconds) {
  // Unlike the setters above, 0 is not replaced by the setting: it is sent, and PostgreSQL takes
  // it as no limit.
  if (seconds < 0) seconds = QyGetProfileInt(kDialectSection, u"PostgreSQLTimeout", -1);
  if (seconds < 0) return 0;
  // Widened before multiplying, since from 2147484 seconds on the milliseconds would overflow a
  // 32-bit int; 30 seconds gives 30000.
  const std::string sql = "SET statement_timeout = " + std::to_string(static_cast<long long>(seconds) * 1000) + ";";
  return connection.db.Execute(sql, {}, &connection.last) ? 1 : -1;
}
