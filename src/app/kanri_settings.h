// The rules of the management tool's settings pages that do not need a
// window: the baud-rate and COM-port lists, the number texts, and how the
// check boxes combine into the stored values.
#pragma once
#include <string>
#include <vector>

// List index of a stored baud rate: 9600 → 1, 19200 → 2, 38400 → 3, anything
// else 0 (4800); and the rate an index stands for.
int KanriBaudIndex(int baudRate);
int KanriBaudOfIndex(int index);

// The entries of the COM-port list: "COM n" for 1 up to 99, or up to the
// previous selection when that is larger, with " デバイスなし" after every
// number not among the present ports.
std::vector<std::u16string> KanriComPortEntries(const std::vector<int>& presentPorts, int previousSelection);
// The selection kept after refilling: clamped to the last entry and to 0.
int KanriClampSelection(int selection, int count);
// The ports present on this machine: COM n is the n-th serial device.
std::vector<int> KanriPresentComPorts();

// The serial device paths present, offered after the COM entries: the stable
// names of /dev/serial/by-id, then the devices that the COM numbers count
// (USB adapters, USB modems, built-in ports).
std::vector<std::u16string> KanriSerialDevicePaths(const char* byIdFolder = "/dev/serial/by-id");
// What the port box's text stores: a COM entry of the list (its text, or
// "COM n" typed) gives its number and no device; any other non-empty text is
// a device path kept with the number unchanged (port 0).
struct KanriPortChoice {
  int port = 0;
  std::u16string device;
};
KanriPortChoice KanriChoosePort(const std::u16string& text, const std::vector<std::u16string>& comEntries);

// A factor shown with at most two decimals, trailing zeros and point removed.
std::u16string KanriFormatFactor(double value);
// Gesture with the "no rotation by touch" check applied: checked clears the
// bit value 4, unchecked sets it.
int KanriGestureWithCheck(int gesture, bool noRotation);
// SearchPoint from its two checks: 0, 1 with the search, 2 with speech too
// (speech alone gives 0).
int KanriSearchPointValue(bool search, bool speech);
// GpsCtrl/Serial from the NMEA and free-port checks: 0, 1 or 2.
int KanriSerialValue(bool nmea, bool freePortSearch);

// The backup files left by program updates: the pattern "<folder>bak/*", the
// count of the files there, and the text of the page's status line.
int KanriCountBackupFiles(const std::u16string& programFolder);
std::u16string KanriBackupStatusText(int count);
// Deletes the "bak" folder of the program folder with everything in it.
void KanriDeleteBackups(const std::u16string& programFolder);
