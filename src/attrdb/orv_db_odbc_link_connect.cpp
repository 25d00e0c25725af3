// The connection texts of database links: their password parts, the data
// file they name, and the ODBC text made from a DAO link to a file.
#include <string>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_links.h"
#include "attrdb/orv_db_odbc_link.h"
#include "foundation/qy_file.h"
#include "foundation/qy_resolve_path.h"
#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"

namespace {

std::u16string Upper(std::u16string text) {
  for (char16_t& c : text)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  return text;
}

// The items of a text split at every ";", empty items kept.
std::vector<std::u16string> Items(const std::u16string& text) {
  std::vector<std::u16string> items;
  size_t at = 0;
  for (;;) {
    const size_t semicolon = text.find(u';', at);
    items.push_back(text.substr(at, semicolon == std::u16string::npos ? std::u16string::npos : semicolon - at));
    if (semicolon == std::u16string::npos) return items;
    at = semicolon + 1;
  }
}

// Where the value of the first of "Data Source=" and "Dbq=" (ignoring case)
// that a ";" follows starts and ends.
bool FindDataFile(const std::u16string& connect, size_t* begin, size_t* end) {
  const std::u16string upper = Upper(connect);
  for (const std::u16string key : {u"DATA SOURCE=", u"DBQ="}) {
    const size_t at = upper.find(key);
    if (at == std::u16string::npos) continue;
    const size_t semicolon = connect.find(u';', at + key.size());
    if (semicolon == std::u16string::npos) continue;
    *begin = at + key.size();
    *end = semicolon;
    return true;
  }
  return false;
}

}  // namespace

std::u16string OrvDbPasswordPart(const std::u16string& connect) {
  if (connect.empty()) return {};
  std::u16string part;
  for (const std::u16string& item : Items(connect))
    if (item.rfind(u"PWD=", 0) == 0) part = item;
  return u";" + part;
}

bool OrvConnectTextHoldsPassword(const std::u16string& connect) {
  for (const std::u16string& item : Items(connect)) {
    const size_t equals = item.find(u'=');
    if (equals == std::u16string::npos) continue;
    std::u16string key = Upper(item.substr(0, equals));
    key.erase(0, key.find_first_not_of(u" \t"));
    key.erase(key.find_last_not_of(u" \t") + 1);
    if (key.rfind(u"ODBC;", 0) == 0) key.erase(0, 5);
    const bool blank = item.find_first_not_of(u" \t{}", equals + 1) == std::u16string::npos;
    if ((key == u"PWD" || key == u"PASSWORD" || key == u"JET OLEDB:DATABASE PASSWORD") && !blank) return true;
  }
  return false;
}

std::u16string OrvStripConnectPassword(const std::u16string& connect) {
  if (connect.empty()) return {};
  std::u16string out;
  bool first = true;
  for (const std::u16string& item : Items(connect)) {
    if (item.rfind(u"PWD=", 0) == 0) continue;
    if (!first) out += u';';
    out += item;
    first = false;
  }
  return out;
}

std::u16string OrvResolveConnectFile(const std::u16string& connect, OrvDb* table, const std::u16string& folder) {
  // Only the data files' values are expanded: the rest of a text from a file
  // never takes the user's environment to a server the file names.
  std::u16string text = connect;
  // Bases as QyResolvePath takes them: a file for its folder, a folder
  // ending with its separator. The table's file, its project's, the folder.
  std::vector<std::u16string> folders;
  if (table && !table->GetPathName().empty()) folders.push_back(table->GetPathName());
  if (table) {
    OrvBase* project = table->GetOwnerProject();
    if (project && project != table && !project->GetPathName().empty()) folders.push_back(project->GetPathName());
  }
  if (!folder.empty()) folders.push_back(folder.back() == u'/' ? folder : folder + u'/');
  for (const std::u16string key : {u"DATA SOURCE=", u"DBQ="}) {
    const size_t at = Upper(text).find(key);
    if (at == std::u16string::npos) continue;
    const size_t begin = at + key.size();
    const size_t end = text.find(u';', begin);
    if (end == std::u16string::npos) continue;
    const std::u16string name = plat::ExpandEnvironmentStrings(text.substr(begin, end - begin));
    // A file found keeps its value; a name found nowhere leaves the text as it was.
    if (const std::u16string found = QyFindInFolders(name, folders); !found.empty())
      text.replace(begin, end - begin, found);
  }
  return text;
}

std::u16string OrvGetConnectFile(const std::u16string& connect) {
  size_t begin = 0, end = 0;
  if (!FindDataFile(connect, &begin, &end)) return {};
  return plat::ExpandEnvironmentStrings(connect.substr(begin, end - begin));
}

std::u16string OrvGetConnectValue(const std::u16string& connect, const std::u16string& key) {
  const size_t at = connect.find(key);
  if (at == std::u16string::npos) return {};
  const size_t from = at + key.size();
  const size_t semicolon = connect.find(u';', from);
  return connect.substr(from, semicolon == std::u16string::npos ? std::u16string::npos : semicolon - from);
}

int OrvDbBuildOdbcConnect(const OrvDaoLink& dao, OrvAdoLink* ado) {
  if (dao.Mode != 1 || dao.Path.empty()) return 0;
  const std::u16string ext = OrvDbLinkFileExtension(dao.Path);
  // No ODBC driver reads workbooks here: they are read directly.
  if (ext != u".mdb" && ext != u".accdb") return 0;
  ado->Connect = u"Driver={MDBTools};DBQ=" + dao.Path + u";";
  ado->Mode = 1;
  ado->TableName = dao.TableName;
  return 1;
}

std::u16string OrvDbLinkFileExtension(const std::u16string& path) {
  const size_t dot = path.find_last_of(u'.');
  const size_t slash = path.find_last_of(u"/\\");
  if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) return {};
  std::u16string ext = path.substr(dot);
  for (char16_t& c : ext)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return ext;
}
