#include "survey/record_relations.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "foundation/qy_folder.h"
#include "foundation/qy_folder_tree.h"
#include "foundation/qy_path.h"
#include "foundation/qy_resolve_path.h"
#include "foundation/qy_shell.h"
#include "foundation/qy_split_path.h"
#include "foundation/qy_tokenize.h"
#include "platform/plat_fs.h"
#include "platform/plat_process.h"
#include "platform/plat_utf8.h"

namespace {

constexpr char16_t kFirstTokenSet[] = u" \t,;\r\n[]()";
constexpr char16_t kListSet[] = u" \t,;\r\n";
constexpr char16_t kBlankSet[] = u" ";
constexpr size_t kRelationTextLength = 8191;
constexpr size_t kDocumentsOpened = 4;
constexpr int kMultiLinkMode = 2;

constexpr std::array<std::u16string_view, 13> kPictureExtensions = {
    u".nai", u".bmp", u".pcx", u".gif", u".tif", u".tiff", u".jpg", u".jpeg", u".tga", u".png", u".ecw", u".sid",
    u".hdp"};
constexpr std::array<std::u16string_view, 2> kScriptExtensions = {u".vbs", u".js"};

using Words = std::vector<std::u16string>;

bool OneOf(const std::u16string& extension, const auto& list) {
  return std::any_of(list.begin(), list.end(),
                     [&](std::u16string_view e) { return plat::EqualIgnoreCase(extension, e); });
}

std::u16string ExtensionOf(const std::u16string& token) { return QySplitPath(token).Ext(); }
std::u16string FolderOf(const std::u16string& path) {
  std::u16string folder = QySplitPath(path).GetFolder();
  while (folder.size() > 1 && (folder.back() == u'/' || folder.back() == u'\\')) folder.pop_back();
  return folder;
}

// The words of a relation text, cut with the delimiter set each call names;
// a quoted word keeps its blanks and gives its doubled quotes as one. The
// cursor is the reader's own, so that a relation run from within another
// one reads its own text.
class RelationWords {
 public:
  explicit RelationWords(const std::u16string& text) : buffer_(text.begin(), text.end()) {
    buffer_.push_back(0);
    cursor_ = buffer_.data();
  }
  bool Next(const char16_t* delimiters, std::u16string* word) {
    int mode = 0;
    const char16_t* token = QyNextToken(nullptr, delimiters, &cursor_, &mode);
    if (token == nullptr) return false;
    *word = token;
    return true;
  }

 private:
  std::vector<char16_t> buffer_;
  char16_t* cursor_ = nullptr;
};

// Joins words by single blanks, a word with a blank in double quotes: the
// parameter text the desktop's opener takes for a document.
std::u16string JoinQuoted(const Words& words) {
  std::u16string out;
  for (const std::u16string& word : words) {
    if (word.empty()) continue;
    if (!out.empty()) out += u' ';
    out += word.find(u' ') != std::u16string::npos ? u"\"" + word + u"\"" : word;
  }
  return out;
}

// A word in double quotes, a quote inside doubled.
std::u16string QuotedWord(const std::u16string& word) {
  std::u16string out = u"\"";
  for (char16_t c : word) {
    out += c;
    if (c == u'"') out += c;
  }
  return out + u"\"";
}

Words NonEmpty(const Words& words) {
  Words out;
  for (const std::u16string& word : words)
    if (!word.empty()) out.push_back(word);
  return out;
}

bool StartsWithKeyword(const std::u16string& token, std::u16string_view keyword) {
  return plat::EqualIgnoreCase(token, keyword);
}

class RelationRun {
 public:
  RelationRun(const OrvDb* table, int field, const RelationContext& context, bool followShortcuts)
      : table_(table), field_(field), context_(context), desktop_(*context.desktop),
        followShortcuts_(followShortcuts) {}

  int Run(const std::u16string& whole);

 private:
  bool Resolve(const std::u16string& token, std::u16string* path) const {
    return ResolveRelationPath(token, table_, context_.projectPath, path);
  }
  int RunSingle(const std::u16string& first, RelationWords& words);
  int RunMulti(const std::u16string& first, RelationWords& words);
  int RunTarget(const std::u16string& target, const Words& arguments);
  // A program: started in its folder, else handed to the desktop.
  int StartOrOpen(const std::u16string& program, const Words& arguments) {
    if (LaunchProgram(desktop_, program, NonEmpty(arguments))) return 1;
    return desktop_.ShellOpen(program, JoinQuoted(arguments), u"") ? 1 : 0;
  }
  // The documents matching the path, each with the program the desktop
  // opens it with; else each handed to the desktop. The number opened.
  int OpenDocuments(const std::u16string& path, const std::u16string& parameter);
  // A shortcut the desktop refused is followed once: its target runs with
  // its arguments, and a shortcut met on the way opens nothing.
  int FollowShortcut(const std::u16string& entry);

  const OrvDb* table_;
  int field_;
  const RelationContext& context_;
  RelationDesktop& desktop_;
  bool followShortcuts_;
};

int RelationRun::Run(const std::u16string& whole) {
  if (whole.empty()) return 0;
  std::u16string text = whole.substr(0, kRelationTextLength);
  // A text quoted whole is one word.
  bool stripped = false;
  while (text.size() >= 2 && text.front() == u'"' && text.back() == u'"' &&
         text.find(u'"', 1) == text.size() - 1) {
    text = text.substr(1, text.size() - 2);
    stripped = true;
  }
  RelationWords words(stripped ? std::u16string() : text);
  std::u16string first;
  if (stripped) {
    first = text;
  } else if (!words.Next(kFirstTokenSet, &first)) {
    return 0;
  }
  if (first.empty()) return 0;
  const OrvDbField* f = table_ != nullptr ? table_->GetField(field_) : nullptr;
  bool multi = f != nullptr && (f->DbLinkMode & kMultiLinkMode) != 0;
  if (StartsWithKeyword(first, u"@Multi")) {
    multi = true;
    if (!words.Next(kFirstTokenSet, &first)) return 0;
  }
  if (StartsWithKeyword(first, u"Relation") || StartsWithKeyword(first, u"DoRelation")) return 0;
  auto rest = [&] {
    std::u16string after = text.size() > first.size() + 1 ? text.substr(first.size() + 1) : std::u16string();
    const size_t start = after.find_first_not_of(u' ');
    return start == std::u16string::npos ? std::u16string() : after.substr(start);
  };
  if (StartsWithKeyword(first, u"COMMAND:")) {
    desktop_.RunMapCommandString(rest());
    return 1;
  }
  if (StartsWithKeyword(first, u"SHELL:")) {
    const std::u16string target = rest();
    if (desktop_.ShellOpen(target, u"", u"")) return 1;
    // Refused: the rest is a file target; its further words are read from
    // the text after the keyword.
    first = target;
    RelationWords after(target);
    std::u16string skipped;
    after.Next(kFirstTokenSet, &skipped);
    if (target.empty()) return 0;
    return multi ? RunMulti(first, after) : RunSingle(first, after);
  }
  return multi ? RunMulti(first, words) : RunSingle(first, words);
}

int RelationRun::RunSingle(const std::u16string& first, RelationWords& words) {
  std::u16string path;
  Resolve(first, &path);
  if (IsRelationProgram(path)) {
    Words arguments;
    std::u16string word;
    while (words.Next(kFirstTokenSet, &word)) arguments.push_back(word);
    return StartOrOpen(path, arguments);
  }
  std::u16string parameter;
  words.Next(kBlankSet, &parameter);
  return OpenDocuments(path, parameter);
}

int RelationRun::OpenDocuments(const std::u16string& path, const std::u16string& parameter) {
  Words entries;
  QyListFiles(path, entries, 1);
  if (entries.size() > kDocumentsOpened) entries.resize(kDocumentsOpened);
  if (entries.empty()) return 0;
  int started = 0;
  for (const std::u16string& entry : entries) {
    std::u16string program;
    Words arguments;
    if (!desktop_.FindExecutable(entry, &program, &arguments)) continue;
    arguments.push_back(entry);
    if (LaunchProgram(desktop_, program, arguments)) ++started;
  }
  if (started > 0) return started;
  const std::u16string folder = FolderOf(path);
  int opened = 0;
  for (const std::u16string& entry : entries) {
    if (desktop_.ShellOpen(entry, parameter, folder)) {
      ++opened;
    } else if (FollowShortcut(entry) > 0) {
      ++opened;
    }
  }
  return opened;
}

int RelationRun::FollowShortcut(const std::u16string& entry) {
  std::u16string target, arguments;
  if (!QyResolveShortcut(entry, &target, &arguments)) return -1;
  if (!followShortcuts_) return 0;
  // The shortcut's words, each quoted as a relation text quotes.
  std::vector<std::string> words;
  if (!arguments.empty()) plat::SplitShellWords(plat::ToUtf8(arguments), &words);
  std::u16string text = QuotedWord(target);
  for (const std::string& word : words) text += u" " + QuotedWord(plat::FromUtf8(word));
  return RelationRun(table_, field_, context_, false).Run(text);
}

int RelationRun::RunMulti(const std::u16string& first, RelationWords& words) {
  Words pictures, programs, arguments, files;
  std::u16string token = first;
  bool more = true;
  while (more) {
    const std::u16string extension = ExtensionOf(token);
    if (OneOf(extension, kPictureExtensions)) {
      pictures.push_back(token);
    } else if (OneOf(extension, kScriptExtensions)) {
      programs.push_back(token);
      std::u16string word;
      while (words.Next(kListSet, &word)) arguments.push_back(word);
      break;
    } else if (!token.empty() && token.front() == u'-') {
      arguments.push_back(token);
      files.push_back(token);
    } else if (!extension.empty()) {
      files.push_back(token);
    } else if (!pictures.empty()) {
      std::u16string path;
      if (Resolve(token, &path) && QyIsDirectory(path)) {
        programs.push_back(path);
      } else {
        arguments.push_back(token);
      }
      files.push_back(token);
    } else {
      programs.push_back(token);
    }
    more = words.Next(kListSet, &token);
  }
  int result = 0;
  for (const std::u16string& picture : pictures) result |= RunTarget(picture, arguments);
  for (const std::u16string& program : programs) result |= RunTarget(program, arguments);
  if (files.empty()) return result;
  std::u16string path;
  Resolve(files.front(), &path);
  const Words others(files.begin() + 1, files.end());
  if (IsRelationProgram(path)) return StartOrOpen(path, others);
  if (desktop_.ShellOpen(path, JoinQuoted(others), FolderOf(path))) return 1;
  const int followed = FollowShortcut(path);
  return followed > 0 ? followed : 0;
}

int RelationRun::RunTarget(const std::u16string& target, const Words& arguments) {
  std::u16string path;
  Resolve(target, &path);
  if (IsRelationProgram(path)) return StartOrOpen(path, arguments);
  return OpenDocuments(path, u"");
}

}  // namespace

bool IsRelationProgram(const std::u16string& path) {
  const std::u16string extension = ExtensionOf(path);
  if (plat::EqualIgnoreCase(extension, u".exe")) return true;
  struct stat status {};
  const std::string os = plat::ToOsPath(path);
  return !os.empty() && ::stat(os.c_str(), &status) == 0 && S_ISREG(status.st_mode) && ::access(os.c_str(), X_OK) == 0;
}

bool ResolveRelationPath(const std::u16string& token, const OrvDb* table, const std::u16string& projectPath,
                         std::u16string* path) {
  if (token.find_first_of(u"*?") != std::u16string::npos) {
    *path = token;
    return false;
  }
  std::u16string expanded;
  QyExpandEnvironment(token, expanded);
  Words bases;
  if (table != nullptr) {
    OrvDb* own = const_cast<OrvDb*>(table);
    const std::u16string tablePath = own->GetPathName();
    bases.push_back(tablePath);
    if (OrvBase* owner = own->GetOwnerProject()) bases.push_back(QyMakeAbsolutePath(tablePath, owner->GetPathName()));
    if (OrvBase* layer = own->GetOwnerLayer()) {
      const std::u16string layerPath = layer->GetPathName();
      bases.push_back(layerPath);
      OrvBase* layerProject = layer->GetOwnerProject();
      if (layerProject != nullptr) {
        bases.push_back(QyMakeAbsolutePath(layerPath, layerProject->GetPathName()));
        bases.push_back(layerProject->GetPathName());
      }
    }
  }
  bases.push_back(projectPath);
  bases.push_back(QyGetModulePath(u"", u"", 0));
  std::erase(bases, std::u16string());
  if (QyResolveInFolders(expanded, bases, *path)) return true;
  *path = expanded;
  return false;
}

bool LaunchProgram(RelationDesktop& desktop, const std::u16string& program, const Words& arguments) {
  if (program.empty()) {
    if (arguments.empty()) return false;
    const Words rest(arguments.begin() + 1, arguments.end());
    return desktop.StartProgram(arguments.front(), rest, u"");
  }
  // A working folder that is no folder is dropped.
  std::u16string folder = FolderOf(program);
  if (!folder.empty() && !QyIsDirectory(folder)) folder.clear();
  return desktop.StartProgram(program, arguments, folder);
}

int RunRelation(const std::u16string& text, const OrvDb* table, int field, const RelationContext& context) {
  if (context.desktop == nullptr) return 0;
  return RelationRun(table, field, context, true).Run(text);
}
