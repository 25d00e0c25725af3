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
// version flags, the browser, shell and framework versions describe a
// Windows system and stay 0 or empty here.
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
  std::u16string systemProductName, systemManufacturer;
};

// The record of the process.
const QySystemInfo& QyGetSystemInfo();
// Fills it; start-up calls it once on the user-interface thread.
void QyCollectSystemInfo();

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
