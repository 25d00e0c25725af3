#include "platform/plat_clipboard.h"

#include <mutex>
#include <utility>

#include "platform/plat_utf8.h"

namespace plat {
namespace {

class ProcessClipboard : public ClipboardBackend {
 public:
  bool Open() override {
    if (open_) return false;
    open_ = true;
    return true;
  }
  void Close() override { open_ = false; }
  bool Empty() override {
    if (!open_) return false;
    data_.clear();
    return true;
  }
  bool SetData(unsigned format, ClipboardBlock block) override {
    if (!open_) return false;
    data_[format] = std::move(block);
    return true;
  }
  bool GetData(unsigned format, ClipboardBlock& block) override {
    if (!open_) return false;
    const auto it = data_.find(format);
    if (it == data_.end()) return false;
    block = it->second;
    return true;
  }

 private:
  bool open_ = false;
  std::map<unsigned, ClipboardBlock> data_;
};

std::mutex g_lock;
std::unique_ptr<ClipboardBackend> g_backend;

std::mutex g_namesLock;
std::vector<std::u16string>& RegisteredNames() {
  static std::vector<std::u16string> names;
  return names;
}

ClipboardBackend& Backend() {
  if (!g_backend) g_backend = std::make_unique<ProcessClipboard>();
  return *g_backend;
}

}  // namespace

std::unique_ptr<ClipboardBackend> SetClipboardBackend(std::unique_ptr<ClipboardBackend> backend) {
  std::lock_guard lock(g_lock);
  std::swap(g_backend, backend);
  return backend;
}

unsigned RegisterClipboardFormat(std::u16string_view name) {
  if (name.empty()) return 0;
  std::lock_guard lock(g_namesLock);
  std::vector<std::u16string>& names = RegisteredNames();
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return kCfFirstRegistered + static_cast<unsigned>(i);
  names.emplace_back(name);
  return kCfFirstRegistered + static_cast<unsigned>(names.size() - 1);
}

std::u16string GetClipboardFormatName(unsigned format) {
  std::lock_guard lock(g_namesLock);
  const std::vector<std::u16string>& names = RegisteredNames();
  if (format < kCfFirstRegistered || format - kCfFirstRegistered >= names.size()) return {};
  return names[format - kCfFirstRegistered];
}

std::string ClipboardFormatMimeType(std::u16string_view name) { return "application/x-velunor-" + ToUtf8(name); }

bool OpenClipboard() {
  std::lock_guard lock(g_lock);
  return Backend().Open();
}

void CloseClipboard() {
  std::lock_guard lock(g_lock);
  Backend().Close();
}

bool EmptyClipboard() {
  std::lock_guard lock(g_lock);
  return Backend().Empty();
}

bool SetClipboardData(unsigned format, ClipboardBlock block) {
  std::lock_guard lock(g_lock);
  return Backend().SetData(format, std::move(block));
}

bool GetClipboardData(unsigned format, ClipboardBlock& block) {
  std::lock_guard lock(g_lock);
  return Backend().GetData(format, block);
}

}  // namespace plat
