#include "attrdb/orv_db_export_odbc.h"

#include <algorithm>

#include "attrdb/odbc_access.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_error_info.h"
#include "attrdb/orv_db_export_dao.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_db_odbc_link.h"
#include "attrdb/orv_db_odbc_link_dialect.h"
#include "attrdb/orv_field_types.h"
#include "foundation/qy_wait_cursor.h"
#include "platform/plat_odbc.h"
#include "platform/plat_utf8.h"

namespace {

constexpr int kExportValueLength = 8192;

// The SQL type class of a field: its storage type, 0 for a hexadecimal or
// currency display, dates and degree values by their own code.
int32_t ExportTypeClass(const OrvDbField& field, int formatting) {
  if (field.Type == kOrvFieldDateTime || field.Type == 6) return field.Type;
  if (formatting && field.Type == 32) return 32;
  if (field.DispFlags & (kOrvDispHex | kOrvDispCurrency)) return 0;
  return field.GetTypeStorage();
}

std::u16string ExportCellText(OrvDb* table, int field, int32_t record, uint32_t options) {
  char16_t buffer[kExportValueLength] = {};
  const int ok = (options & kOrvExportJoinedLinks)
                     ? table->GetCellTextJoined(field, record, buffer, kExportValueLength, 10)
                     : table->GetCellText(field, record, buffer, kExportValueLength,
                                          (options & kOrvExportThroughLinks) ? 10 : 0);
  if (!ok) return {};
  return buffer;
}

// A double-quoted identifier, each double quote doubled.
std::string ExportQuotedName(const std::u16string& name) {
  std::string out = "\"";
  for (char c : plat::ToUtf8(name)) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

void ExportStatementError(const plat::OdbcError& failure, const std::string& statement, OrvDbErrorInfo* error) {
  if (error == nullptr) return;
  error->Clear();
  error->kind = 3;
  error->code = failure.nativeCode != 0 ? failure.nativeCode : -1;
  error->description = plat::FromUtf8(failure.message);
  error->source = plat::FromUtf8(failure.state + " " + std::to_string(failure.nativeCode) + " ODBC");
  error->message = plat::FromUtf8(statement);
}

// The error record from the access object's last error: its code, error
// text and state text, with the connection text (its password cut) or the
// statement.
void AccessError(const CODBCAccess& access, const std::u16string& what, OrvDbErrorInfo* error) {
  if (error == nullptr) return;
  error->Clear();
  error->kind = 3;
  error->code = access.returnCode != 0 ? access.returnCode : -1;
  error->description = access.errorText;
  error->source = access.stateText;
  error->message = what;
}

}  // namespace

std::vector<int> OrvDbExportFields(OrvDb* table, uint32_t options, const std::vector<int>* fields) {
  std::vector<int> list;
  if (fields != nullptr) {
    list = *fields;
  } else {
    for (int i = 0; i < table->GetFieldCount(); ++i) list.push_back(i);
  }
  std::vector<int> out;
  for (int index : list) {
    const OrvDbField* field = table->GetField(index);
    if (field == nullptr) continue;
    if ((options & kOrvExportNoHidden) && field->Hide[0]) continue;
    out.push_back(index);
  }
  return out;
}

bool OrvDbSqlTypeIsText(OrvDb* table, int field, int formatting) {
  const OrvDbField* f = table->GetField(field);
  if (f == nullptr) return true;
  switch (ExportTypeClass(*f, formatting)) {
    case 1: case 2: case 3: case 4: case 16: case kOrvFieldDateTime: return false;
    default: return true;
  }
}

int OrvDb::ExportToDatabase(const std::u16string& databasePath, const std::u16string& connect,
                            const std::u16string& tableName, int linkSwitch, uint32_t options,
                            const std::vector<int>* fields, OrvDbErrorInfo* error) {
  if (databasePath.empty()) return ExportOdbc(connect, tableName, linkSwitch, options, fields, error);
  OrvDbErrorInfo first;
  int answer = ExportDao(databasePath, connect, tableName, linkSwitch, options, fields, &first);
  if (answer == 0 && first.code == kOrvDaoTooManyFields) {
    OrvDbErrorInfo second;
    answer = ExportDao(databasePath, connect, tableName, linkSwitch, options | kOrvExportKeepTable, fields, &second);
  }
  if (error != nullptr) *error = first;
  return answer;
}

int OrvDb::ExportOdbc(const std::u16string& connect, const std::u16string& tableName, int linkSwitch,
                      uint32_t options, const std::vector<int>* fields, OrvDbErrorInfo* error) {
  const size_t dot = tableName.rfind(u'.');
  const std::u16string name = dot == std::u16string::npos ? tableName : tableName.substr(dot + 1);
  const std::string quoted = ExportQuotedName(name);
  // The access object holds the connection and its transaction for this
  // call and closes it on every path. A kept table is written over the
  // direct driver connection, which never prompts.
  CODBCAccess access;
  const int opened = (options & kOrvExportKeepTable) ? access.DriverConnect(connect) : access.Open(connect);
  if (!opened) {
    AccessError(access, OrvStripConnectPassword(connect), error);
    return 0;
  }
  access.BeginTrans();
  plat::OdbcConnection& db = access.Database();
  plat::OdbcError failure;
  auto fail = [&](const std::string& statement) {
    ExportStatementError(failure, statement, error);
    access.Rollback();
    return 0;
  };
  if (!(options & kOrvExportKeepTable)) {
    // IF EXISTS: a failed statement ends a PostgreSQL transaction, so a drop
    // of a table that is not there would make every later statement fail.
    db.Execute("DROP TABLE IF EXISTS " + quoted, {}, nullptr);
    std::string create;
    bool created = false;
    {
      // The column list measures every value: the wait cursor shows while
      // it is built and the table made.
      QyWaitCursorScope wait;
      const std::u16string columns = OrvDbSqlTypeOf(this, linkSwitch, options, fields);
      create = "CREATE TABLE " + quoted + " (\r\n " + plat::ToUtf8(columns) + ")";
      created = db.Execute(create, {}, &failure);
    }
    if (!created) return fail(create);
  } else {
    // A failed TRUNCATE ends a PostgreSQL transaction, whose engine has one:
    // the engines without it (SQLite) keep theirs open for the DELETE.
    const std::string truncate = "TRUNCATE TABLE " + quoted;
    const std::string remove = "DELETE FROM " + quoted;
    if (!db.Execute(truncate, {}, nullptr) && !db.Execute(remove, {}, &failure)) return fail(remove);
  }
  const uint32_t insertOptions = options | (linkSwitch ? kOrvExportThroughLinks : 0);
  if (!InsertRecordsOdbc(access, name, insertOptions, fields, error)) {
    access.Rollback();
    return 0;
  }
  // A driver without transactions has written each row as it went; a
  // failed commit is an export that did not happen.
  if (access.InTransaction() && !access.CommitTrans()) {
    AccessError(access, u"COMMIT", error);
    return 0;
  }
  return 1;
}

int OrvDb::InsertRecordsOdbc(CODBCAccess& access, const std::u16string& tableName, uint32_t options,
                             const std::vector<int>* fields, OrvDbErrorInfo* error) {
  plat::OdbcConnection& db = access.Database();
  RefreshFieldStates(0xFFFF);
  const bool selected = (options & kOrvExportSelected) != 0;
  const int32_t rows = selected ? CountValidSelected() : GetCount(2);
  const std::vector<int> list = OrvDbExportFields(this, options, fields);
  const int formatting = (options & kOrvExportThroughLinks) ? 1 : 0;
  std::vector<bool> text(list.size());
  for (size_t i = 0; i < list.size(); ++i)
    text[i] = (options & kOrvExportJoinedLinks) || OrvDbSqlTypeIsText(this, list[i], formatting);
  std::string statement = "INSERT INTO " + ExportQuotedName(tableName) + " VALUES (";
  for (size_t i = 0; i < list.size(); ++i) statement += i == 0 ? "?" : ", ?";
  statement += ")";
  plat::OdbcValues values(list.size());
  plat::OdbcError failure;
  for (int32_t row = 0; row < rows; ++row) {
    int32_t record = 0;
    if (selected ? !GetSelectedRecord(row, &record) : !GetRowRecord(row, &record)) continue;
    for (size_t i = 0; i < list.size(); ++i) {
      const std::u16string value = ExportCellText(this, list[i], record, options);
      if (value.empty() && !text[i]) values[i].reset();
      else values[i] = plat::ToUtf8(value);
    }
    if (!db.Execute(statement, values, &failure)) {
      ExportStatementError(failure, statement, error);
      return 0;
    }
  }
  return 1;
}
