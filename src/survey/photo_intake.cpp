/*
 * Finds new camera files in a folder, checks whether they are still being written, moves them, and
 * adds position, time and check values to photos. A scan fills a map that the recursive calls
 * share, and the busy check and the move then work on single paths. Both tagging functions go
 * through one process-wide services pointer, which has to be installed first; while it is null
 * they return false and leave the photo alone. The remaining functions start the outside camera
 * program and supply the folder and notice for when it does not start.
 */
#include "survey/photo_intake.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "foundation/qy_folder.h"
#include "foundation/qy_split_path.h"
#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"

namespace {

// Not owned: nothing here deletes it, so whoever installs an object must keep it alive until
// another pointer, or null, replaces it.
PhotoServices* g_photoServices = nullptr;

int64_t ToMs(const struct statx_timestamp& t) { return t.tv_sec * 1000 + t.tv_nsec / 1000000; }

// A format with fewer than six fields ignores the surplus arguments, so a time of day can pass
// just three numbers.
std::u16string Format(const char* format, int a, int b, int c, int d = 0, int e = 0, int f = 0) {
  char text[64];
  std::snprintf(text, sizeof text, format, a, b, c, d, e, f);
  return plat::FromUtf8(text);
}

}  // namespace

bool IsCameraFileExtension(const std::u16string& ext) {
  for (const char16_t* known : {u".jpg", u".jpeg", u".png", u".tif", u".mp4", u".avi", u".mov", u".mts"})
    if (plat::EqualIgnoreCase(ext, known)) return true;
  return false;
}

bool IsCameraVideoExtension(const std::u16string& ext) {
  return plat::EqualIgnoreCase(ext, u".mp4") || plat::EqualIgnoreCase(ext, u".avi");
}

bool IsJpegExtension(const std::u16string& ext) {
  return plat::EqualIgnoreCase(ext, u".jpg") || plat::EqualIgnoreCase(ext, u".jpeg");
}

// Every level adds to the same map, so the result is the total gathered so far, not the count of
// this folder. That is why the recursive call's result can be dropped. An unreadable folder adds
// nothing and does not stop the scan.
int ScanCameraFolder(const std::u16string& folder, CameraFileMap& files, int64_t boundMs, int depth, int maxDepth) {
  if (depth == 0) files.clear();
  if (depth > maxDepth) return static_cast<int>(files.size());
  const std::string base = plat::ToUtf8(folder);
  DIR* dir = opendir(base.c_str());
  if (!dir) return static_cast<int>(files.size());
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string full = base + "/" + name;
    struct statx info {};
    if (statx(AT_FDCWD, full.c_str(), AT_STATX_SYNC_AS_STAT, STATX_TYPE | STATX_MTIME | STATX_BTIME, &info) != 0)
      continue;
    if (S_ISDIR(info.stx_mode)) {
      ScanCameraFolder(plat::FromUtf8(full), files, boundMs, depth + 1, maxDepth);
      continue;
    }
    if (!S_ISREG(info.stx_mode)) continue;
    const int64_t written = ToMs(info.stx_mtime);
    // Without a birth time the write time stands for it.
    const int64_t created = (info.stx_mask & STATX_BTIME) ? ToMs(info.stx_btime) : written;
    // Skipped only when both times are before the bound. With bound 5000, a file written at 1000
    // but created here at 6000, such as an old picture just copied in, is still taken, and the map
    // records 1000.
    if (written < boundMs && created < boundMs) continue;
    const std::u16string path = plat::FromUtf8(full);
    if (!IsCameraFileExtension(QySplitPath(path).Ext())) continue;
    files[path] = written;
  }
  closedir(dir);
  return static_cast<int>(files.size());
}

// A file that cannot be opened counts as busy too. A lease refused for another reason, such as a
// file system without leases, counts as not busy.
bool IsCameraFileBusy(const std::u16string& path) {
  const int fd = open(plat::ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;
  // A write lease is granted only while nobody else has the file open.
  const int leased = fcntl(fd, F_SETLEASE, F_WRLCK);
  // Read at once, because the later fcntl and close calls may overwrite errno.
  const int error = errno;
  if (leased == 0) fcntl(fd, F_SETLEASE, F_UNLCK);
  close(fd);
  return leased != 0 && (error == EAGAIN || error == EBUSY);
}

// Milliseconds are dropped, so two files of the same second get the same stamp.
std::u16string CameraTimeStamp(int64_t timeMs) {
  const time_t seconds = static_cast<time_t>(timeMs / 1000);
  struct tm local {};
  localtime_r(&seconds, &local);
  return Format("%04d%02d%02d-%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                local.tm_min, local.tm_sec);
}

bool MoveCameraFile(const std::u16string& from, const std::u16string& to, int tries,
                    const std::function<void()>& pause) {
  for (int attempt = 0; attempt < tries; ++attempt) {
    // The pause comes before each retry, not after a failure, so three tries pause at most twice
    // and the last failure returns at once.
    if (attempt > 0 && pause) pause();
    if (QyMoveFile(from, to)) return true;
  }
  return false;
}

PhotoServices* SetPhotoServices(PhotoServices* services) {
  PhotoServices* previous = g_photoServices;
  g_photoServices = services;
  return previous;
}

PhotoServices* GetPhotoServices() { return g_photoServices; }

bool StampPhotoCheckValues(const std::u16string& path) {
  PhotoServices* services = g_photoServices;
  if (!services || path.empty()) return false;
  const QySplitPath parts(path);
  // For "a.jpg" the stamped copy is "a--.jpg"; the original is replaced only after the stamping
  // has reported 0.
  const std::u16string target = parts.GetFolder() + parts.Name() + u"--" + parts.Ext();
  if (services->AddCheckValues(path, target) != 0) return false;
  return QyMoveFile(target, path) != 0;
}

bool ApplyPhotoSideValues(const std::u16string& path, int64_t nowMs, bool upright) {
  PhotoServices* services = g_photoServices;
  if (!services) return false;
  PhotoExifState state;
  // The result can be ignored: an unreadable photo is treated as one with no position and
  // orientation 0, so it may still receive a fix.
  services->ReadPhotoExif(path, &state);
  if (state.hasPosition && state.orientation <= 1) return false;
  PhotoGpsFix fix;
  // The fix is requested only for a photo without a position. An age of 29999 ms is accepted,
  // 30000 is not.
  const bool usable = !state.hasPosition && services->GetGpsFix(&fix) && fix.ageMs < photo_intake::kMaxFixAgeMs;
  // With no fix to add and no turned picture, the file is not rewritten just for its times.
  if (!usable && state.orientation <= 1) return false;

  const time_t seconds = static_cast<time_t>(nowMs / 1000);
  struct tm local {}, utc {};
  localtime_r(&seconds, &local);
  gmtime_r(&seconds, &utc);
  const std::u16string measured = Format("%04d:%02d:%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                                         local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  const std::u16string gpsUtc = Format("%02d:%02d:%02d", utc.tm_hour, utc.tm_min, utc.tm_sec);
  return services->WritePhotoSideValues(path, usable ? &fix : nullptr, gpsUtc, measured,
                                       upright && state.orientation > 1);
}

bool StartCameraProgram(const std::u16string& commandLine) {
  QStringList words;
  QString word;
  // `any` records that a word has begun even if it is still empty, so "" yields an empty argument
  // while a run of blanks yields none. The line "/opt/my cam/run" -x "" gives the program /opt/my
  // cam/run and two arguments, -x and an empty one.
  bool quoted = false, any = false;
  for (const QChar c : QString::fromStdU16String(commandLine)) {
    if (c == u'"') {
      quoted = !quoted;
      any = true;
    } else if (!quoted && (c == u' ' || c == u'\t')) {
      if (any) words.append(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  // The last word has no blank after it to close it; an unclosed quote also ends here.
  if (any) words.append(word);
  if (words.isEmpty()) return false;
  const QString program = words.takeFirst();
  // Only a program named by its full path is started: no search of the
  // path and no shell, so that the setting names exactly one program.
  const QFileInfo info(program);
  if (!info.isAbsolute() || !info.isFile() || !info.isExecutable()) return false;
  return QProcess::startDetached(program, words, QDir::tempPath());
}

std::u16string DefaultCameraRollFolder() {
  QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  if (pictures.isEmpty()) pictures = QDir::homePath() + QStringLiteral("/Pictures");
  return (pictures + QStringLiteral("/Camera Roll/")).toStdU16String();
}

std::u16string CameraNotStartedNotice(const std::u16string& rollFolder) {
  return u"カメラアプリを起動できませんでした。カメラアプリで撮影し、画像を " + rollFolder +
         u" に保存すると、このデータの写真として登録されます。";
}
