/*
 * Keeps the grid for Tokyo and JGD2000 conversions loaded and tallies the outcome of each
 * converted point. LoadParameterFile has to succeed before the two conversion methods have a grid
 * to work with; both pass their result code through Count. The time of the last failed load is
 * static, so it is shared by all instances.
 */
#include "crs/convert2000.h"

#include <chrono>
#include <filesystem>
#include <system_error>

#include "foundation/qy_file.h"
#include "foundation/qy_path.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_resolve_path.h"
#include "foundation/qy_wait_cursor.h"
#include "platform/plat_utf8.h"

namespace {

// A steady clock, so that setting the system time cannot stretch or cut the pause after a failed
// load.
uint64_t SteadyMilliseconds() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

// The file's modification time in nanoseconds of the file clock; 0 when it
// cannot be read.
int64_t ModificationTime(const std::u16string& path) {
  std::error_code error;
  auto time = std::filesystem::last_write_time(std::filesystem::path(plat::ToUtf8(path)), error);
  if (error) return 0;
  return static_cast<int64_t>(time.time_since_epoch().count());
}

// Keeps the closing separator: "a/b.ini" gives "a/", and a bare file name gives an empty text.
std::u16string FolderOf(const std::u16string& path) {
  size_t slash = path.find_last_of(u"/\\");
  return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash + 1);
}

}  // namespace

uint64_t (*Convert2000::TickCount)() = SteadyMilliseconds;
uint64_t Convert2000::LastLoadFailure = 0;

Convert2000& GetConvert2000() {
  static Convert2000 instance;
  return instance;
}

int Convert2000::Count(int code) {
  // A point that could not be converted at all is never counted as converted.
  if (code > 0 || (CountAll && code != kTokyoJgdInvalidPoint)) {
    ++Converted;
    // Codes outside 0 to 9 still count as converted but have no slot here.
    if (code >= 0 && code < 10) ++ResultCounts[code];
  } else {
    ++Failed;
  }
  return code;
}

int Convert2000::TokyoToJgd(const _FPOINT& in, _FPOINT& out, int) {
  return Count(TokyoToJgd2000(in, &out, Grid));
}

int Convert2000::JgdToTokyo(const _FPOINT& in, _FPOINT& out, int) {
  return Count(Jgd2000ToTokyo(in, &out, Grid));
}

void Convert2000::LoadSettings() {
  CoordQP = QyGetProfileInt(u"Convert2000", u"CoordQP", 0);
  Keta = QyGetProfileInt(u"Convert2000", u"Keta", 6);
  DegKeta = QyGetProfileInt(u"Convert2000", u"DegKeta", 5);
  PrintInfo = QyGetProfileInt(u"Convert2000", u"PrintInfo", 0);
  CountAll = 0;
  Converted = 0;
  Failed = 0;
  for (int& c : ResultCounts) c = 0;
}

int Convert2000::LoadParameterFile(const std::u16string& given) {
  // Also sets the counters and CountAll back to 0, even when the loaded grid is then kept.
  LoadSettings();
  // Answers 0 during the pause even if an earlier grid is still held.
  if (LastLoadFailure != 0 && TickCount() <= LastLoadFailure + 5000) return 0;
  std::u16string path = given;
  if (path.empty()) {
    path = QyGetModulePath(u"TKY2JGD", u".par", 0);
    if (!QyFileExists(path)) path = QyResolvePath(u"TKY2JGD.par", FolderOf(QyGetProfileFileName()));
  }
  int64_t time = ModificationTime(path);
  // Path and modification time must both match, so an edited file is read again.
  if (!Grid.records.empty() && path == LoadedPath && time == LoadedTime) return 1;
  std::u16string version;
  int count;
  {
    QyWaitCursorScope wait;
    count = ReadTokyoJgdParameterFile(path, Grid, &version);
  }
  if (count <= 0) {
    LastLoadFailure = TickCount();
    // 0 means "no failure", so a failure at tick 0 is stored as 1.
    if (LastLoadFailure == 0) LastLoadFailure = 1;
    return 0;
  }
  Version = version;
  LoadedPath = path;
  LoadedTime = time;
  LastLoadFailure = 0;
  return 1;
}
