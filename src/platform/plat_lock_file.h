// Lock files across processes. A lock file exists on disk while its holder
// keeps it: it is made under a scratch name, locked (flock) and filled, then
// linked to its name, which fails when the name exists, so a name never
// appears unlocked. A file left by a holder that ended (a stale file) is
// unlocked and is deleted and replaced by the next taker; a file whose holder
// lives cannot be taken. The holder deletes its file when it lets go.
#pragma once
#include <memory>
#include <string>
#include <string_view>

namespace plat {

class LockFile {
 public:
  // Takes the lock file at `path` holding `content`; null when a living holder
  // has it or the file cannot be made (folder missing or not writable, disk
  // full, something else of that name).
  static std::unique_ptr<LockFile> Take(std::u16string_view path, std::string_view content);

  // Deletes the file (when it is still this holder's) and lets go.
  ~LockFile();
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;

 private:
  LockFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  int fd_;
  std::string path_;
};

}  // namespace plat
