// File paths and programs: the parts of a path, a name found beside the
// table, its project or layer, the program that opens a document, the
// expansion of listed environment names and the pages of an image file.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "attrdb/expr_builtin_args.h"
#include "attrdb/expr_table.h"
#include "attrdb/expr_page_count.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_resolve_path.h"
#include "foundation/qy_split_path.h"
#include "platform/plat_fs.h"
#include "platform/plat_default_program.h"
#include "platform/plat_system_names.h"
#include "platform/plat_utf8.h"

namespace {
OrvCalcPageCounters page_counters;
}  // namespace

OrvCalcPageCounters OrvCalcSetPageCounters(OrvCalcPageCounters counters) {
  const OrvCalcPageCounters previous = page_counters;
  page_counters = counters;
  return previous;
}

namespace expr_fn {
namespace {

namespace fs = std::filesystem;

bool IsFile(const std::u16string& path) {
  std::error_code error;
  return !path.empty() && fs::is_regular_file(fs::path(plat::ToUtf8(path)), error);
}
bool Exists(const std::u16string& path) {
  std::error_code error;
  return !path.empty() && fs::exists(fs::path(plat::ToUtf8(path)), error);
}

template <std::u16string (*F)(const QySplitPath&)>
int PathPart(OrvCalcContext& c) {
  const int i = c.Top();
  return Text(c, 1, F(QySplitPath(std::u16string(c.Text(i)))), c.Number(i), true);
}
std::u16string Title(const QySplitPath& path) { return path.Name(); }
std::u16string FileName(const QySplitPath& path) { return path.GetFileName(); }
std::u16string Extension(const QySplitPath& path) { return path.Ext(); }
std::u16string Folder(const QySplitPath& path) { return path.GetFolder(); }

std::u16string FullPath(const std::u16string& name) {
  std::error_code error;
  const fs::path full = fs::absolute(fs::path(plat::ToUtf8(name)), error);
  return error ? name : plat::FromUtf8(full.lexically_normal().string());
}

// An existing file as its full path; otherwise the name resolved against the
// folders of the table's file, its layer's and its project's, the first that
// exists; the name itself when none does.
int SearchPath(OrvCalcContext& c) {
  const int i = c.Top();
  const std::u16string name = c.Text(i);
  std::u16string found = name;
  if (IsFile(name)) {
    found = FullPath(name);
  } else if (!name.empty()) {
    for (int level : {kOrvParamTable, kOrvParamLayer, kOrvParamProject}) {
      const std::u16string file = c.Table().GetCalcFilePath(level);
      if (file.empty()) continue;
      const std::u16string resolved = QyResolvePath(name, QySplitPath(file).GetFolder());
      if (Exists(resolved)) {
        found = resolved;
        break;
      }
    }
  }
  return Text(c, 1, found, c.Number(i));
}

// The long and the short form of an existing path are the path itself here.
int ExistingPath(OrvCalcContext& c) {
  const int i = c.Top();
  const std::u16string path = c.Text(i);
  return Text(c, 1, Exists(path) ? path : std::u16string(), c.Number(i));
}

int FindExe(OrvCalcContext& c) {
  const int i = c.Top();
  const std::u16string document = c.Text(i);
  const std::u16string program =
      Exists(document) ? plat::FromUtf8(plat::DefaultProgramFor(plat::ToUtf8(document))) : std::u16string();
  return Text(c, 1, program, c.Number(i));
}

// The value of an environment name the setting lists: the user's and the
// computer's names under their Windows and their POSIX names, any other
// listed name from the environment. False for a name not listed.
bool ListedValue(const std::u16string& name, const std::vector<std::u16string>& listed, std::u16string* value) {
  bool isListed = false;
  for (const std::u16string& entry : listed) isListed = isListed || plat::EqualIgnoreCase(entry, name);
  if (!isListed) return false;
  if (plat::EqualIgnoreCase(name, u"USERNAME") || plat::EqualIgnoreCase(name, u"USER")) {
    *value = plat::FromUtf8(plat::UserName());
  } else if (plat::EqualIgnoreCase(name, u"COMPUTERNAME") || plat::EqualIgnoreCase(name, u"HOSTNAME")) {
    *value = plat::FromUtf8(plat::HostName());
  } else {
    const char* text = std::getenv(plat::ToUtf8(name).c_str());
    if (text == nullptr) return false;
    *value = plat::FromUtf8(text);
  }
  return true;
}

std::vector<std::u16string> ListedNames() {
  const std::u16string setting =
      QyGetProfileString(u"SystemEnvMgr", u"EnvStrNames", u"USERNAME,COMPUTERNAME,USER,HOSTNAME");
  std::vector<std::u16string> names;
  std::u16string name;
  for (char16_t u : setting + u",") {
    if (u == u',' || u == u';' || u == u' ') {
      if (!name.empty()) names.push_back(name);
      name.clear();
    } else {
      name += u;
    }
  }
  return names;
}

// %NAME% of a listed name is replaced by its value; other text, and names
// not listed, stay as they are. A result over 1023 characters leaves the
// text unchanged.
int EnvStr(OrvCalcContext& c) {
  constexpr size_t kLongestResult = 1023;
  const int i = c.Top();
  const std::u16string text = c.Text(i);
  const std::vector<std::u16string> listed = ListedNames();
  std::u16string result;
  size_t from = 0;
  while (from < text.size()) {
    const size_t open = text.find(u'%', from);
    const size_t close = open == std::u16string::npos ? open : text.find(u'%', open + 1);
    if (close == std::u16string::npos) break;
    std::u16string value;
    result.append(text, from, open - from);
    if (ListedValue(text.substr(open + 1, close - open - 1), listed, &value)) {
      result += value;
      from = close + 1;
    } else {
      result += u'%';
      from = open + 1;
    }
  }
  result.append(text, from, std::u16string::npos);
  return Text(c, 1, result.size() > kLongestResult ? text : result, c.Number(i));
}

// The page count of the image file named by the text's first item.
int NumOfPage(OrvCalcContext& c) {
  const std::u16string text = c.Text(c.Top());
  const std::u16string path = text.substr(0, text.find_first_of(u", "));
  const std::u16string extension = QySplitPath(path).Ext();
  int pages = 0;
  if (!path.empty() && (plat::EqualIgnoreCase(extension, u".tif") || plat::EqualIgnoreCase(extension, u".tiff"))) {
    if (page_counters.tiff != nullptr) pages = page_counters.tiff(path);
  } else if (!path.empty() && plat::EqualIgnoreCase(extension, u".nai")) {
    if (page_counters.image_file != nullptr) pages = page_counters.image_file(path);
  }
  return Number(c, 1, pages > 0 ? pages : 0);
}

constexpr OrvCalcFunctionEntry kFunctions[] = {
    {u"filetitle", 0, PathPart<Title>},
    {u"filename", 0, PathPart<FileName>},
    {u"fileext", 0, PathPart<Extension>},
    {u"filedir", 0, PathPart<Folder>},
    {u"SearchPath", 0, SearchPath},
    {u"LongPathName", 0, ExistingPath},
    {u"ShortPathName", 0, ExistingPath},
    {u"FindExe", 0, FindExe},
    {u"EnvStr", 0, EnvStr},
    {u"NumOfPage", 0, NumOfPage},
};

}  // namespace

std::span<const OrvCalcFunctionEntry> PathFunctions() { return kFunctions; }

}  // namespace expr_fn
