#include "attrdb/orv_db_odbc_link.h"

#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_error_info.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_db_link_consent.h"
#include "attrdb/orv_db_links.h"
#include "attrdb/orv_field_types.h"
#include "core/orv_error_codes.h"
#include "foundation/qy_file.h"
#include "foundation/qy_resolve_path.h"
#include "platform/plat_odbc.h"
#include "platform/plat_utf8.h"

namespace {

constexpr int kTableLink = 1;
// The record sets of a link that names no table: reported as not found.
constexpr int32_t kNoTable = 3078;

void Fail(OrvDbErrorInfo* error, const plat::OdbcError& odbc) {
  if (!error) return;
  error->Clear();
  error->kind = 3;
  error->code = odbc.nativeCode != 0 ? odbc.nativeCode : -1;
  error->source = plat::FromUtf8(odbc.state);
  error->description = plat::FromUtf8(odbc.message);
  error->message = error->description;
}

bool HasKey(const std::string& connect, const char* key) {
  std::string upper;
  for (char c : connect) upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  const std::string wanted = std::string(key) + "=";
  size_t at = 0;
  while ((at = upper.find(wanted, at)) != std::string::npos) {
    if (at == 0 || upper[at - 1] == ';' || upper[at - 1] == ' ') return true;
    ++at;
  }
  return false;
}

// A value as a connection text holds it: in braces (a closing brace doubled)
// when it holds a character that would end or open one.
std::string Braced(const std::string& value) {
  if (value.find_first_of(";{}=") == std::string::npos && value.front() != ' ' && value.back() != ' ') return value;
  std::string out = "{";
  for (char c : value) {
    out += c;
    if (c == '}') out += c;
  }
  return out + "}";
}

// The file a link names, or, when none is there, the one of its name found
// beside the table's file, its project's, or the file the table was last
// opened from (the last tried when none is).
std::u16string ResolvedLinkFile(OrvDb* table, const std::u16string& name) {
  std::u16string path = name;
  for (const std::u16string& base : {table->GetPathName(), OrvDbLinkOrigin(table), table->GetOpenedFileName()}) {
    if (QyFileExists(path) || base.empty()) continue;
    path = QyResolvePath(name, base);
  }
  return path;
}

}  // namespace

std::string OrvOdbcConnectText(const OrvAdoLink& link) {
  std::string text = plat::ToUtf8(link.Connect);
  if (text.rfind("ODBC;", 0) == 0) text.erase(0, 5);
  auto add = [&text](const char* key, const std::u16string& value) {
    if (value.empty() || HasKey(text, key)) return;
    if (!text.empty() && text.back() != ';') text += ';';
    text += std::string(key) + "=" + Braced(plat::ToUtf8(value)) + ";";
  };
  add("UID", link.User);
  add("PWD", link.Password);
  return text;
}

int OrvDbOdbcRefreshAdo(OrvDb* table, const OrvAdoLink& link, OrvDbErrorInfo* error) {
  return OrvDbSelectPaged(table, link, nullptr, error) == 0 ? 0 : 1;
}

int OrvDbOdbcRefreshDao(OrvDb* table, const OrvDaoLink& link, OrvDbErrorInfo* error) {
  if (error) error->Clear();
  // The record set of the link's mode: its stored query (a view) or its
  // table, or its SQL text for any other mode.
  OrvAdoLink ado;
  if (link.Mode == 0 || link.Mode == kTableLink) {
    ado.Mode = kTableLink;
    ado.TableName = link.Mode == 0 ? link.QueryName : link.TableName;
  } else {
    ado.Mode = 2;
    ado.SQL = link.SQL;
  }
  bool loginRefused = false;
  if (plat::ToUtf8(link.Connect).rfind("ODBC;", 0) == 0) {
    // Over ODBC, the password part of the text.
    ado.Connect = link.Connect;
    const int loaded = OrvDbSelectPaged(table, ado, nullptr, error, &loginRefused, true);
    // A login the server refused stands for DAO's wrong password.
    if (!loaded && loginRefused && error) error->code = kOrvDaoErrorBadPassword;
    return loaded == 0 ? 0 : 1;
  }
  const std::u16string ext = OrvDbLinkFileExtension(link.Path);
  if (ext != u".mdb" && ext != u".accdb") {
    plat::OdbcError refused;
    refused.nativeCode = kNoTable;
    refused.message = "no ODBC source for this link";
    Fail(error, refused);
    return 0;
  }
  // An Access file through the MDBTools driver, found beside the table or
  // its project when it is not where the link says; a missing file is no
  // error to report.
  const std::u16string path = ResolvedLinkFile(table, link.Path);
  if (!QyFileExists(path)) return 0;
  const std::u16string password = OrvDbPasswordPart(link.Connect);
  ado.Connect = u"Driver={MDBTools};DBQ=" + path + (password.size() > 1 ? password : u"") + u";";
  int loaded = OrvDbSelectPaged(table, ado, nullptr, error, &loginRefused, true);
  if (!loaded && password.size() > 1) {
    // Once more without the password items.
    ado.Connect = u"Driver={MDBTools};DBQ=" + path + u";";
    OrvDbErrorInfo again;
    loaded = OrvDbSelectPaged(table, ado, nullptr, &again, nullptr, true);
    if (!loaded && error) *error = again;
  }
  if (!loaded) {
    if (loginRefused && error) error->code = kOrvDaoErrorBadPassword;
    return 0;
  }
  OrvDaoLink resolved = link;
  resolved.Path = path;
  table->SetDaoLink(resolved, 1, 1);
  return 1;
}

int OrvDbOpenDaoLink(OrvDb* table, int force, OrvDbErrorInfo* error) {
  // (A table with an ADO link is not DAO-linked.)
  if (!table->IsDaoLinked()) return 0;
  if (table->IsDaoLinkLoaded(force)) return 1;
  if (!OrvDbOdbcRefreshDao(table, table->GetDaoLink(), error)) return 0;
  // (The refresh has cleared the record marks.)
  std::vector<int32_t> selection;
  table->GetSelectionVector(&selection);
  if (!selection.empty() && selection.back() > table->GetCount(0)) table->ResetSelection();
  table->SetDaoLinkLoaded(1);
  return 1;
}

namespace {

OrvWorkbookSheetReader g_workbookReader = nullptr;

// The workbook's sheet read into the table's records, field by field index.
bool ReadWorkbook(OrvDb* table, const OrvDaoLink& dao) {
  if (!g_workbookReader) return false;
  OrvDb* read = g_workbookReader(ResolvedLinkFile(table, dao.Path), dao.TableName, OrvDbPasswordPart(dao.Connect));
  if (!read) return false;
  const int32_t count = read->GetCount(0);
  const int32_t first = table->GetCount(0) + 1;
  if (count > 0) table->AppendRecords(count, -9999);
  for (int32_t r = 1; r <= count; ++r) table->CopyRecordFrom(first + r - 1, r, read);
  delete read;
  return true;
}

}  // namespace

OrvWorkbookSheetReader OrvSetWorkbookSheetReader(OrvWorkbookSheetReader reader) {
  const OrvWorkbookSheetReader previous = g_workbookReader;
  g_workbookReader = reader;
  return previous;
}

int OrvDbLoadLinkedRecords(OrvDb* table, int* code, QyProgress* progress) {
  OrvDbErrorInfo error;
  if (table->IsDaoLinked()) {
    const OrvDaoLink dao = table->GetDaoLink();
    if (OrvDbOpenDaoLink(table, 1, &error)) {
      table->SetModified(0);
      *code = 0;
      return 1;
    }
    *code = error.code == kOrvDaoErrorBadPassword ? kOrvErrorPassword : kOrvErrorLinkedSource;
    if (error.code == kOrvDaoErrorBadPassword) return 0;
    OrvAdoLink ado;
    if (OrvDbBuildOdbcConnect(dao, &ado)) {
      table->SetAdoLink(ado, 1, 1);
      OrvDbErrorInfo adoError;
      if (OrvDbLoadAdoLink(table, 1, progress, &adoError) != 0) {
        table->SetModified(0);
        *code = 0;
        return 1;
      }
      table->SetAdoLink(OrvAdoLink{}, 1, 1);
      table->SetDaoLink(dao, 1, 1);
      *code = kOrvErrorLinkedSource;
    } else {
      const std::u16string ext = OrvDbLinkFileExtension(dao.Path);
      if ((ext == u".xls" || ext == u".xlsx") && ReadWorkbook(table, dao)) {
        table->SetDaoLinkLoaded(1);
        table->SetModified(0);
        *code = 0;
        return 1;
      }
    }
    table->SetModified(0);
    return 0;
  }
  if (table->IsAdoLinked()) {
    const int loaded = OrvDbLoadAdoLink(table, 1, progress, &error);
    table->SetModified(0);
    if (loaded == 0) {
      *code = kOrvErrorLinkedSource;
      return 0;
    }
  }
  *code = 0;
  return 1;
}
