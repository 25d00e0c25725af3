// The library's queries of the machine and the process: the process-wide
// system information record filled once at start-up, memory status,
// elevation, the user's language, running programs by name, the text of a
// system error, a 64-bit random value and an owner of one heap block.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Every field is 0 or empty until QyCollectSystemInfo has run. The Windows
// version flags, WOW64, the shell version and the framework entries describe
// a Windows system and stay 0 or empty here. The browser version is the
// embedded web engine's own version text, which the program gives at
// start-up (QySetBrowserVersion; empty in a process without it); processor values come from /proc/cpuinfo, product and
// manufacturer from /sys/class/dmi/id.
struct QySystemInfo {
  uint8_t isVistaOrLater = 0, isWin7OrLater = 0, isWin8OrLater = 0, isWin81OrLater = 0, isWin10OrLater = 0;
  uint8_t isServer = 0, isWin11 = 0;
  int isWow64 = 0;
  int isElevated = 0;
  std::u16string browserVersion;
  unsigned processorCount = 0;
  std::u16string processorIdentifier, vendorIdentifier, processorName;
  uint32_t processorMhz = 0;
  uint16_t shellVersion[4] = {};
  // The managed-code framework entries v1.1, v2.0, v3.0, v3.5 and v4.
  uint32_t frameworkInstalled[5] = {}, frameworkServicePack[5] = {};
  std::u16string framework4Version;
  std::u16string systemProductName, systemManufacturer;
};

// The record of the process.
const QySystemInfo& QyGetSystemInfo();
// Fills it; start-up calls it once on the user-interface thread.
void QyCollectSystemInfo();
// The browser version of the record (the web engine's version text).
void QySetBrowserVersion(const std::u16string& version);

// 1 when the process runs with the administrator's rights.
int QyGetTokenElevation();
// A snapshot of the memory figures, taken when constructed.
class QyMemoryInfo {
 public:
  QyMemoryInfo();
  // Non-zero when the figures could be read.
  int IsFilled() const { return filled_; }
  uint64_t GetTotalPhysical() const { return totalPhysical_; }
  uint64_t GetAvailPhysical() const { return availPhysical_; }
  // The address space the process may still use.
  uint64_t GetAvailVirtual() const { return availVirtual_; }
  uint64_t GetWorkingSet() const { return workingSet_; }
  uint64_t GetPeakWorkingSet() const { return peakWorkingSet_; }

 private:
  int filled_ = 0;
  uint64_t totalPhysical_ = 0, availPhysical_ = 0, availVirtual_ = 0, workingSet_ = 0, peakWorkingSet_ = 0;
};

// Appends the ids of the running processes whose program path contains the
// name (case ignored); returns the list's size.
int QyFindProcesses(std::u16string_view name, std::vector<uint32_t>& ids);

// The system's text for an error number (0: the last error of this thread);
// empty when there is none.
std::u16string QyGetSystemErrorText(int code);

// A 64-bit value from the system's random source mixed with the clock.
uint64_t QyMakeRandom64();

// Keeps the embedded browser's emulation mode for this program in the
// settings store (section "Software\\Microsoft\\Internet Explorer\\Main\\
// FeatureControl\\FEATURE_BROWSER_EMULATION" of the application's own
// store, the program's file name as the key). Mode 0 is automatic: the
// browser version's leading number times 1000, else 11000 on Windows 10 or
// later, 10000 on Windows 8 or later, 9000 otherwise, replaced by the
// setting BROWSER2/VER when present. The old value is removed first; a mode
// of 0 or below leaves none. 1 on success. The web engine here has no
// emulation modes and nothing reads the value.
int QySetBrowserEmulation(int mode);

// A search of the top-level windows by title: the searched text, the
// application's main window (never taken) and the window found.
struct QyWindowTitleSearch {
  std::u16string text;
  uint64_t mainWindow = 0;
  uint64_t found = 0;
};
// A window enumeration's callback: skips the main window, owned windows and
// titles shorter than the text; a title that begins with the text (case
// ignored) or contains it (case kept) is stored, and 0 stops the walk.
// Otherwise 1, to go on.
int QyFindWindowByTitleProc(uint64_t window, const std::u16string& title, int owned, QyWindowTitleSearch* search);
// Runs the callback over the X server's top-level windows (DISPLAY); 1 when
// one was found.
int QyFindWindowByTitle(QyWindowTitleSearch* search);

// A filter callback that accepts every non-null item.
inline int QyAcceptAny(const void* item, ...) { return item != nullptr ? 1 : 0; }

// Owns one malloc'd block.
class QyHeapBuffer {
 public:
  QyHeapBuffer() = default;
  ~QyHeapBuffer();
  QyHeapBuffer(const QyHeapBuffer&) = delete;
  QyHeapBuffer& operator=(const QyHeapBuffer&) = delete;

  // Remembers the size and allocates it (zero-filled when asked); null for
  // size 0 or when there is no memory.
  void* Alloc(size_t size, int zero);
  // count x size bytes, zero-filled; null when the product overflows.
  void* AllocArray(size_t count, size_t size);
  // Resizes the block (null when that fails, the old block then freed);
  // with zero set the part added is zero-filled.
  void* Realloc(size_t size, int zero);
  void Free();
  void* Get() const { return data_; }
  size_t GetSize() const { return size_; }

 private:
  void* data_ = nullptr;
  size_t size_ = 0;
};
