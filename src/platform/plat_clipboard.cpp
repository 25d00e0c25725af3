#include "platform/plat_clipboard.h"

#include <mutex>
#include <utility>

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
