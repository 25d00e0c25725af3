#include "platform/plat_folder_case_index.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/plat_compare_string.h"
#include "platform/plat_utf8.h"

namespace plat {

namespace {

// A listing is kept only when it was read this long after the folder's last
// change: a change within the same tick of the file system's clock leaves the
// folder's time as it was, so a listing read within that tick could miss it.
constexpr int64_t kSettledNs = 100'000'000;
// Folders kept at most; the oldest is dropped first.
constexpr size_t kMaxFolders = 64;

int64_t Ns(const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

int64_t NowNs() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return Ns(now);
}

struct Stamp {
  dev_t dev = 0;
  ino_t ino = 0;
  int64_t mtime = 0;
  int64_t ctime = 0;
  bool operator==(const Stamp&) const = default;
};

std::u16string Folded(std::u16string_view name) {
  std::u16string out(name);
  for (char16_t& c : out) c = FoldCase(c);
  return out;
}

struct Index {
  Stamp stamp;
  std::unordered_map<std::u16string, std::string> byFoldedName;
};

// Reads the folder into an index; false when it cannot be opened.
bool ReadIndex(const std::string& folder, Index* index) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return false;
  std::vector<std::string> names;
  while (dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  index->byFoldedName.reserve(names.size());
  for (std::string& name : names) index->byFoldedName.try_emplace(Folded(FromUtf8(name)), std::move(name));
  return true;
}

std::optional<std::string> Lookup(const Index& index, std::u16string_view wanted) {
  const auto it = index.byFoldedName.find(Folded(wanted));
  if (it == index.byFoldedName.end()) return std::nullopt;
  return it->second;
}

class Cache {
 public:
  std::optional<std::string> Find(const std::string& folder, std::u16string_view wanted) {
    struct stat st;
    if (::stat(folder.empty() ? "." : folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    const Stamp stamp{st.st_dev, st.st_ino, Ns(st.st_mtim), Ns(st.st_ctim)};
    // A relative name stands for different folders as the current folder
    // moves; the stamp's device and inode tell them apart.
    const std::string& key = folder;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      const auto it = indexes_.find(key);
      if (it != indexes_.end()) {
        if (it->second->stamp == stamp) return Lookup(*it->second, wanted);
        order_.remove(key);
        indexes_.erase(it);
      }
    }
    auto index = std::make_unique<Index>();
    index->stamp = stamp;
    const int64_t readAt = NowNs();
    if (!ReadIndex(folder, index.get())) return std::nullopt;
    std::optional<std::string> found = Lookup(*index, wanted);
    if (readAt - std::max(stamp.mtime, stamp.ctime) > kSettledNs) Keep(key, std::move(index));
    return found;
  }

  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    indexes_.clear();
    order_.clear();
  }

 private:
  void Keep(const std::string& key, std::unique_ptr<Index> index) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (indexes_.count(key)) return;
    if (indexes_.size() >= kMaxFolders) {
      indexes_.erase(order_.front());
      order_.pop_front();
    }
    order_.push_back(key);
    indexes_.emplace(key, std::move(index));
  }

  std::mutex mutex_;
  std::unordered_map<std::string, std::unique_ptr<Index>> indexes_;
  std::list<std::string> order_;
};

Cache& TheCache() {
  static Cache* cache = new Cache();  // outlives every static user
  return *cache;
}

}  // namespace

std::optional<std::string> FindNameInFolderIgnoreCase(const std::string& folder, std::u16string_view wanted) {
  return TheCache().Find(folder, wanted);
}

void ForgetFolderCaseIndexes() { TheCache().Clear(); }

}  // namespace plat
