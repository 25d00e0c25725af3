#include "foundation/qy_system_info.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>

#include "foundation/qy_profile_values.h"
#include "platform/plat_compare_string.h"
#include "platform/plat_fs.h"
#include "platform/plat_keyboard_device.h"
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

void QySetBrowserVersion(const std::u16string& version) { Record().browserVersion = version; }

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

int QySetBrowserEmulation(int mode) {
  static const char16_t kSection[] =
      u"Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION";
  static const char16_t kStore[] = u"@Reg";
  std::u16string program = plat::GetModuleFileName();
  const size_t slash = program.find_last_of(u'/');
  if (slash != std::u16string::npos) program.erase(0, slash + 1);
  if (program.empty()) return 0;
  if (mode == 0) {
    const QySystemInfo& info = QyGetSystemInfo();
    int leading = 0;
    for (char16_t c : info.browserVersion) {
      if (c < u'0' || c > u'9' || leading > 100000) break;
      leading = leading * 10 + (c - u'0');
    }
    mode = leading * 1000;
    if (leading == 0) mode = info.isWin10OrLater ? 11000 : info.isWin8OrLater ? 10000 : 9000;
    mode = QyGetProfileInt(u"BROWSER2", u"VER", mode);
  }
  QyWriteProfileString(kSection, program.c_str(), nullptr, kStore);
  if (mode <= 0) return 1;
  return QyWriteProfileInt(kSection, program.c_str(), mode, kStore) ? 1 : 0;
}

int QyFindWindowByTitleProc(uint64_t window, const std::u16string& title, int owned, QyWindowTitleSearch* search) {
  if (!search) return 0;
  if (window == search->mainWindow || owned || title.size() < search->text.size()) return 1;
  const bool begins = Folded(std::u16string_view(title).substr(0, search->text.size())) == Folded(search->text);
  if (begins || title.find(search->text) != std::u16string::npos) {
    search->found = window;
    return 0;
  }
  return 1;
}

int QyFindWindowByTitle(QyWindowTitleSearch* search) {
  if (!search) return 0;
  search->found = 0;
  std::unique_ptr<plat::KeyboardDevice> x = plat::OpenXKeyboard();
  if (!x) return 0;
  for (const plat::TopLevelWindow& window : x->ListTopLevelWindows())
    if (!QyFindWindowByTitleProc(window.id, window.title, window.owned ? 1 : 0, search)) return 1;
  return 0;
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
