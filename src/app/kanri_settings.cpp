/*
 * Converts between stored settings and what the pages show, sorts a typed port into number or
 * device, and looks after the update backups. The COM functions share one numbering: list position
 * i stands for COM i + 1, and the n-th serial device counts as COM n. A change to that numbering
 * has to be made in all of them together.
 */
#include "app/kanri_settings.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

#include "foundation/qy_folder_tree.h"
#include "foundation/qy_split_path.h"
#include "gps/gps_ctrl.h"
#include "platform/plat_utf8.h"

int KanriBaudIndex(int baudRate) {
  switch (baudRate) {
    case 9600: return 1;
    case 19200: return 2;
    case 38400: return 3;
    default: return 0;
  }
}

int KanriBaudOfIndex(int index) {
  switch (index) {
    case 1: return 9600;
    case 2: return 19200;
    case 3: return 38400;
    default: return 4800;
  }
}

std::vector<std::u16string> KanriComPortEntries(const std::vector<int>& presentPorts, int previousSelection) {
  const std::set<int> present(presentPorts.begin(), presentPorts.end());
  // A previous selection of 120 stretches the list to COM 120, so that number still has an entry;
  // otherwise it ends at 99.
  const int last = std::max(99, previousSelection);
  std::vector<std::u16string> entries;
  for (int number = 1; number <= last; ++number) {
    std::u16string entry = u"COM " + plat::FromUtf8(std::to_string(number));
    if (!present.count(number)) entry += u" デバイスなし";
    entries.push_back(std::move(entry));
  }
  return entries;
}

// An empty list gives min(selection, -1), which is negative, and the outer max turns it into 0.
int KanriClampSelection(int selection, int count) { return std::max(0, std::min(selection, count - 1)); }

std::vector<int> KanriPresentComPorts() {
  std::vector<int> ports;
  const size_t count = GpsListSerialDevices().size();
  for (size_t i = 1; i <= count; ++i) ports.push_back(static_cast<int>(i));
  return ports;
}

std::vector<std::u16string> KanriSerialDevicePaths(const char* byIdFolder) {
  std::vector<std::u16string> paths;
  std::error_code error;
  std::vector<std::string> stable;
  // With the error code passed, a folder that cannot be opened yields no entries instead of an
  // exception, and the list then holds only the devices added below.
  for (const auto& entry : std::filesystem::directory_iterator(byIdFolder, error)) stable.push_back(entry.path().string());
  // Directory iteration has no defined order; sorting keeps the offered order steady between
  // calls.
  std::sort(stable.begin(), stable.end());
  for (const std::string& path : stable) paths.push_back(plat::FromUtf8(path));
  for (const std::string& device : GpsListSerialDevices()) paths.push_back(plat::FromUtf8(device));
  return paths;
}

KanriPortChoice KanriChoosePort(const std::u16string& text, const std::vector<std::u16string>& comEntries) {
  KanriPortChoice choice;
  std::u16string trimmed = text;
  while (!trimmed.empty() && trimmed.back() == u' ') trimmed.pop_back();
  while (!trimmed.empty() && trimmed.front() == u' ') trimmed.erase(0, 1);
  for (std::size_t i = 0; i < comEntries.size(); ++i) {
    const std::u16string& entry = comEntries[i];
    const std::u16string number = u"COM " + plat::FromUtf8(std::to_string(i + 1));
    // For the third entry, its full text, "COM 3" and "COM3" all give port 3.
    if (trimmed == entry || trimmed == number || trimmed == u"COM" + number.substr(4)) {
      choice.port = static_cast<int>(i) + 1;
      return choice;
    }
  }
  // Blank text ends here too, as port 0 with an empty device.
  choice.device = trimmed;
  return choice;
}

std::u16string KanriFormatFactor(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  std::string text = buffer;
  // Zeros are cut only when there is a point, and the cut stops at it: 1.50 becomes 1.5, and
  // 100.00 becomes 100, not 1.
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  // A small negative such as -0.001 prints as -0.00 and arrives here as -0.
  if (text == "-0") text = "0";
  return plat::FromUtf8(text);
}

// The other bits pass through: 7 checked gives 3, and 3 unchecked gives 7.
int KanriGestureWithCheck(int gesture, bool noRotation) { return noRotation ? gesture & ~4 : gesture | 4; }

int KanriSearchPointValue(bool search, bool speech) { return search ? (speech ? 2 : 1) : 0; }

int KanriSerialValue(bool nmea, bool freePortSearch) { return nmea ? (freePortSearch ? 2 : 1) : 0; }

int KanriCountBackupFiles(const std::u16string& programFolder) {
  if (programFolder.empty()) return 0;
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::path(programFolder) / "bak";
  int count = 0;
  // A missing folder sets error and leaves the count at 0; subfolders count as one entry each and
  // are not entered.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) ++count;
  return count;
}

std::u16string KanriBackupStatusText(int count) {
  if (count <= 0) return u"バックアップファイルはありません";
  return u"プログラム更新に伴う " + plat::FromUtf8(std::to_string(count)) + u" のバックアップファイルを削除します";
}

void KanriDeleteBackups(const std::u16string& programFolder) {
  // Without a program folder "bak" would name a folder of the working one.
  if (programFolder.empty()) return;
  std::u16string folder = programFolder;
  QyAddBackslash(folder);
  QyDeleteFolder(folder + u"bak", kQyDeleteAtRestart);
}
