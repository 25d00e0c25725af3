#include "foundation/qy_path.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>

#include "foundation/qy_split_path.h"
#include "foundation/qy_tokenize.h"
#include "platform/plat_fs.h"

namespace {

std::atomic<int> g_searchOptions{255};
std::atomic<int> g_resolveOptions{0};
std::u16string g_homePath;

struct DriveSlot {
  std::atomic<uint32_t> tick{0};
  std::atomic<int> answer{0};
};
std::array<DriveSlot, 26> g_driveCache;

uint32_t TickCount() {
  using namespace std::chrono;
  return static_cast<uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool StartsWithIgnoreCase(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && plat::EqualIgnoreCase(text.substr(0, prefix.size()), prefix);
}

bool IsParentStep(std::u16string_view part) {
  return part == u".." || part == u"\\.." || part == u"/..";
}

}  // namespace

bool QyIsRelativePath(std::u16string_view path) {
  if (path.empty()) return true;
  if (QyIsPathSeparator(path[0])) return false;
  return !(path.size() >= 2 && path[1] == u':');
}

std::u16string QyJoinFolderSteps(std::u16string_view baseFolder, std::u16string_view nameFolder) {
  std::vector<std::u16string> baseParts, nameParts;
  QySplitFolderParts(baseFolder, baseParts);
  if (!baseParts.empty()) baseParts.pop_back();
  QySplitFolderParts(nameFolder, nameParts);
  for (size_t i = nameParts.size(); i > 0 && !baseParts.empty(); --i) {
    if (IsParentStep(nameParts[i - 1])) {
      nameParts.erase(nameParts.begin() + static_cast<long>(i - 1));
      baseParts.pop_back();
    }
  }
  std::u16string joined;
  for (const auto& p : baseParts) joined += p;
  // A name folder such as data\ would otherwise be glued to the last base
  // folder (\projdata\).
  if (!joined.empty() && !nameParts.empty() && !nameParts.front().empty() &&
      !QyIsPathSeparator(nameParts.front().front())) {
    joined.push_back(QyPathSeparatorFor(baseFolder));
  }
  for (const auto& p : nameParts) joined += p;
  return joined;
}

std::u16string QyMakeAbsolutePath(std::u16string_view name, std::u16string_view base) {
  if (name.empty()) return {};
  if (base.empty() || plat::EqualIgnoreCase(name, base) || !QyIsRelativePath(name)) {
    return std::u16string(name);
  }
  std::u16string nd, nf, nn, ne;
  QyStdSplitPath(name, &nd, &nf, &nn, &ne);
  if (!nd.empty() && !nf.empty()) return std::u16string(name);
  std::u16string bd, bf;
  QyStdSplitPath(base, &bd, &bf, nullptr, nullptr);
  if (bd.empty() && bf.empty()) return std::u16string(name);
  std::u16string joined = bd + bf + std::u16string(name);
  if (nd.empty() && bd.empty() && !nf.empty() && !bf.empty()) {
    joined = QyJoinFolderSteps(bf, nf) + nn + ne;
  }
  return QyToLongPath(joined);
}

std::u16string QyMakeRelativePath(std::u16string_view base, bool baseIsFolder,
                                  std::u16string_view path, bool /*pathIsFolder*/) {
  if (path.empty()) return {};
  if (base.empty()) return std::u16string(path);
  const auto relative = plat::RelativePathTo(base, baseIsFolder, path);
  if (!relative) return std::u16string(path);
  std::u16string_view text = *relative;
  while (text.size() >= 2 && text[0] == u'.' && QyIsPathSeparator(text[1])) text.remove_prefix(2);
  return std::u16string(text);
}

std::u16string QyToLongPath(std::u16string_view path) {
  if (path.empty()) return {};
  if (path.starts_with(u"\\\\?") || path.starts_with(u"\\\\UNC")) return std::u16string(path);
  constexpr size_t kLongPath = 260;
  constexpr size_t kBuffer = 4096;
  std::u16string full(path);
  if (path.size() < kLongPath || !plat::IsWindowsFormPath(path)) {
    full = plat::GetFullPathName(path);
    if (full.empty() || full.size() >= kBuffer) return std::u16string(path);
    if (full.size() < kLongPath || !plat::IsWindowsFormPath(full)) return full;
  }
  if (full.starts_with(u"\\\\")) return u"\\\\?\\UNC" + full.substr(1);
  return u"\\\\?\\" + full;
}

int QyGetPathKind(std::u16string_view text) {
  if (text.empty()) return 0;
  auto has = [text](std::u16string_view prefix) {
    return text.size() > prefix.size() && StartsWithIgnoreCase(text, prefix);
  };
  if (has(u"http:")) return 2;
  if (has(u"ftp:")) return 3;
  if (has(u"file:")) return 4;
  return 1;
}

int QyIsDriveReady(std::u16string_view path) {
  if (path.empty()) return 0;
  const char16_t letter =
      (path[0] >= u'a' && path[0] <= u'z') ? static_cast<char16_t>(path[0] - 0x20) : path[0];
  if (!(letter >= u'A' && letter <= u'Z' && path.size() >= 2 && path[1] == u':')) return 1;
  DriveSlot& slot = g_driveCache[letter - u'A'];
  const uint32_t now = TickCount();
  const uint32_t then = slot.tick.load();
  const uint32_t age = now >= then ? now - then : then - now;
  if (age < 1000) return slot.answer.load();
  const int answer = plat::IsDriveReady(letter) ? 1 : 0;
  slot.answer.store(answer);
  slot.tick.store(now);
  return answer;
}

int QyPathExists(std::u16string_view path) {
  return QyIsDriveReady(path) && plat::PathExists(path) ? 1 : 0;
}

int QyIsSameFile(std::u16string_view path1, std::u16string_view path2) {
  return plat::IsSameFile(path1, path2) ? 1 : 0;
}

std::u16string QyGetModulePath(const char16_t* name, const char16_t* ext, int useProgramPath) {
  const std::u16string program =
      (g_homePath.empty() || useProgramPath) ? plat::GetModuleFileName() : g_homePath;
  std::u16string drive, folder, ownName;
  QySplitPathParts(program, &drive, &folder, &ownName, nullptr);
  std::u16string out = drive + folder + (name ? std::u16string(name) : ownName);
  if (ext) out += ext;
  return out;
}

void QySetSearchOptions(int options) { g_searchOptions = options; }
void QySetResolveOptions(int options) { g_resolveOptions = options; }
void QySetHomeFolder(const char16_t* path) { g_homePath = path ? path : u""; }
int QyGetSearchOptions() { return g_searchOptions; }
int QyGetResolveOptions() { return g_resolveOptions; }
int QyIsRelativeOnlySearch() { return g_searchOptions == 256 ? 1 : 0; }

void QySplitFolderParts(std::u16string_view folder, std::vector<std::u16string>& parts) {
  parts.clear();
  const size_t n = folder.size();
  size_t start = 0;
  while (start < n) {
    size_t i = start + 1;
    if (folder[start] >= 0xD800 && folder[start] <= 0xDBFF) ++i;
    while (i < n && !QyIsPathSeparator(folder[i])) {
      i += (folder[i] >= 0xD800 && folder[i] <= 0xDBFF) ? 2 : 1;
    }
    if (i > n) i = n;
    parts.emplace_back(folder.substr(start, i - start));
    start = i;
  }
}

const std::u16string& QyExpandEnvironment(std::u16string_view text, std::u16string& out) {
  out = text.empty() ? std::u16string() : plat::ExpandEnvironmentStrings(text);
  return out;
}

char16_t* QyAddBackslashBuf(char16_t* buffer) {
  if (!buffer || !buffer[0]) return buffer;
  const std::u16string_view text(buffer);
  if (QyIsPathSeparator(text.back())) return buffer;
  const size_t n = text.size();
  buffer[n] = QyPathSeparatorFor(text);
  buffer[n + 1] = 0;
  return buffer;
}

int QySplitPathList(std::u16string_view path, std::vector<std::u16string>& list) {
  std::u16string work(path);
  char16_t* cursor = nullptr;
  int mode = 0;
  for (char16_t* token = QyNextToken(work.data(), u"\\", &cursor, &mode); token;
       token = QyNextToken(nullptr, u"\\", &cursor, &mode)) {
    list.emplace_back(token);
    mode = 0;
  }
  return static_cast<int>(list.size());
}
