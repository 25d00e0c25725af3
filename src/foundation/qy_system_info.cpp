#include "foundation/qy_system_info.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>

#include "platform/plat_compare_string.h"
#include "platform/plat_machine_info.h"
#include "platform/plat_process.h"
#include "platform/plat_shell_folders.h"
#include "platform/plat_utf8.h"

namespace {

QySystemInfo& Record() {
  static QySystemInfo info;
  return info;
}

std::u16string Folded(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) c = plat::FoldCase(c);
  return out;
}

}  // namespace

const QySystemInfo& QyGetSystemInfo() { return Record(); }

void QyCollectSystemInfo() {
  QySystemInfo& info = Record();
  info.isElevated = QyGetTokenElevation();
  const plat::ProcessorInfo processor = plat::ReadProcessorInfo();
  info.processorCount = processor.count;
  info.processorIdentifier = plat::FromUtf8(processor.identifier);
  info.vendorIdentifier = plat::FromUtf8(processor.vendor);
  info.processorName = plat::FromUtf8(processor.name);
  info.processorMhz = processor.mhz;
  info.systemProductName = plat::FromUtf8(plat::ReadSystemProductName());
  info.systemManufacturer = plat::FromUtf8(plat::ReadSystemManufacturer());
}

int QyGetTokenElevation() { return plat::IsProcessElevated() ? 1 : 0; }

QyMemoryInfo::QyMemoryInfo() {
  const plat::MemoryFigures figures = plat::ReadMemoryFigures();
  filled_ = figures.valid ? 1 : 0;
  totalPhysical_ = figures.totalPhysical;
  availPhysical_ = figures.availablePhysical;
  availVirtual_ = figures.availableVirtual;
  workingSet_ = figures.workingSet;
  peakWorkingSet_ = figures.peakWorkingSet;
}

int QyFindProcesses(std::u16string_view name, std::vector<uint32_t>& ids) {
  if (!name.empty()) {
    const std::u16string wanted = Folded(name);
    for (const plat::RunningProgram& program : plat::ListRunningPrograms())
      if (Folded(plat::FromUtf8(program.path)).find(wanted) != std::u16string::npos) ids.push_back(program.pid);
  }
  return static_cast<int>(ids.size());
}

std::u16string QyGetSystemErrorText(int code) {
  const int error = code != 0 ? code : errno;
  if (error == 0) return {};
  return plat::FromUtf8(plat::ErrorText(error));
}

uint64_t QyMakeRandom64() {
  std::random_device device;
  const uint64_t drawn = (static_cast<uint64_t>(device()) << 32) ^ device();
  const auto ticks = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  return drawn ^ (ticks * 0x9E3779B97F4A7C15ULL);
}

QyHeapBuffer::~QyHeapBuffer() { Free(); }

void* QyHeapBuffer::Alloc(size_t size, int zero) {
  Free();
  size_ = size;
  if (size == 0) return nullptr;
  data_ = zero ? std::calloc(1, size) : std::malloc(size);
  return data_;
}

void* QyHeapBuffer::AllocArray(size_t count, size_t size) {
  if (size != 0 && count > SIZE_MAX / size) {
    Free();
    return nullptr;
  }
  return Alloc(count * size, 1);
}

void* QyHeapBuffer::Realloc(size_t size, int zero) {
  void* grown = std::realloc(data_, size);
  if (grown == nullptr && size != 0) {
    Free();
    return nullptr;
  }
  if (zero && grown && size > size_) std::memset(static_cast<char*>(grown) + size_, 0, size - size_);
  data_ = size == 0 ? nullptr : grown;
  size_ = size;
  return data_;
}

void QyHeapBuffer::Free() {
  std::free(data_);
  data_ = nullptr;
  size_ = 0;
}
