#include "app/kanri_settings.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <set>

#include "gps/gps_ctrl.h"

namespace {

std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::filesystem::path PathOf(const std::u16string& text) {
  return std::filesystem::path(std::u16string(text.begin(), text.end()));
}

}  // namespace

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
  const int last = std::max(99, previousSelection);
  std::vector<std::u16string> entries;
  for (int number = 1; number <= last; ++number) {
    std::u16string entry = u"COM " + Widen(std::to_string(number));
    if (!present.count(number)) entry += u" デバイスなし";
    entries.push_back(std::move(entry));
  }
  return entries;
}

int KanriClampSelection(int selection, int count) { return std::max(0, std::min(selection, count - 1)); }

std::vector<int> KanriPresentComPorts() {
  std::vector<int> ports;
  const size_t count = GpsListSerialDevices().size();
  for (size_t i = 1; i <= count; ++i) ports.push_back(static_cast<int>(i));
  return ports;
}

std::u16string KanriFormatFactor(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  std::string text = buffer;
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  if (text == "-0") text = "0";
  return Widen(text);
}

int KanriGestureWithCheck(int gesture, bool noRotation) { return noRotation ? gesture & ~4 : gesture | 4; }

int KanriSearchPointValue(bool search, bool speech) { return search ? (speech ? 2 : 1) : 0; }

int KanriSerialValue(bool nmea, bool freePortSearch) { return nmea ? (freePortSearch ? 2 : 1) : 0; }

int KanriCountBackupFiles(const std::u16string& programFolder) {
  if (programFolder.empty()) return 0;
  std::error_code error;
  const std::filesystem::path folder = PathOf(programFolder) / "bak";
  int count = 0;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) ++count;
  return count;
}

std::u16string KanriBackupStatusText(int count) {
  if (count <= 0) return u"バックアップファイルはありません";
  return u"プログラム更新に伴う " + Widen(std::to_string(count)) + u" のバックアップファイルを削除します";
}

void KanriDeleteBackups(const std::u16string& programFolder) {
  // Without a program folder "bak" would name a folder of the working one.
  if (programFolder.empty()) return;
  std::error_code error;
  std::filesystem::remove_all(PathOf(programFolder) / "bak", error);
}

long long AboutBuildNumber(long long writeTimeSeconds) {
  // Both ends are wall-clock times of the local zone: the write time is
  // broken down locally and both are counted as if they were UTC, so a
  // summer-time offset does not shift the number.
  const std::time_t written = static_cast<std::time_t>(writeTimeSeconds);
  std::tm local{};
  localtime_r(&written, &local);
  std::tm origin{};
  origin.tm_year = 2006 - 1900;
  origin.tm_mday = 1;
  const long long seconds = static_cast<long long>(timegm(&local)) - static_cast<long long>(timegm(&origin));
  return seconds / 60 / 15;
}

long long AboutBuildNumberOf(const std::u16string& executablePath) {
  struct stat info {};
  const std::string path = PathOf(executablePath).string();
  if (stat(path.c_str(), &info) != 0) return -1;
  return AboutBuildNumber(static_cast<long long>(info.st_mtime));
}
