#include "foundation/qy_replace_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "foundation/qy_folder.h"
#include "foundation/qy_numbered_name.h"
#include "foundation/qy_run_program.h"
#include "foundation/qy_trace.h"
#include "platform/plat_fs.h"

namespace {

// A deletion that fails for another reason than a missing file is tried
// again this many times, never without end.
constexpr int kDeleteAttempts = 16;

bool DeleteOld(const std::u16string& path) {
  const std::string os = plat::ToOsPath(path);
  for (int attempt = 0; attempt < kDeleteAttempts; ++attempt) {
    struct stat info {};
    if (::lstat(os.c_str(), &info) != 0) return errno == ENOENT;
    if (S_ISDIR(info.st_mode)) return false;
    ::chmod(os.c_str(), info.st_mode | S_IWUSR);
    if (::unlink(os.c_str()) == 0 || errno == ENOENT) return true;
  }
  return false;
}

}  // namespace

int QyWriteReplaceScript(const std::vector<std::u16string>& paths, const char16_t* finalCommand, int backup) {
  return QyWriteReplaceScriptEx(paths, backup ? kQyReplaceStaged | kQyReplaceBackup : kQyReplaceStaged,
                                finalCommand);
}

int QyWriteReplaceScriptEx(const std::vector<std::u16string>& paths, int flags, const char16_t* finalCommand) {
  for (const std::u16string& path : paths) {
    // Without its staged copy the old file stays where it is.
    if ((flags & kQyReplaceStaged) && !plat::PathExists(path + u"-")) {
      QyTrace(u"replace: %s has no staged copy", path.c_str());
      return 0;
    }
    if ((flags & kQyReplaceBackup) && plat::PathExists(path) &&
        !QyMoveFile(path, QyMakeNumberedName(path, QyNextNumberedName(path)))) {
      QyTrace(u"replace: %s could not be kept as a generation", path.c_str());
      return 0;
    }
    // A staged copy is renamed over the old file in one step, so that the
    // path holds the old or the new file at every moment; without one, what
    // is left of the old file is deleted.
    if (!(flags & kQyReplaceStaged) && !DeleteOld(path)) {
      QyTrace(u"replace: %s could not be deleted", path.c_str());
      return 0;
    }
    if ((flags & kQyReplaceStaged) && !QyMoveFile(path + u"-", path)) {
      QyTrace(u"replace: %s- could not take its place", path.c_str());
      return 0;
    }
  }
  if (finalCommand != nullptr && *finalCommand != 0) return QyRunHiddenIdle(finalCommand);
  return 1;
}
