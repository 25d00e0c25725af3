#include "foundation/qy_global_memory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace {

struct GlobalBlock {
  size_t size = 0;
  int locks = 0;
};

std::mutex& TableMutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<uintptr_t, GlobalBlock>& Table() {
  static std::map<uintptr_t, GlobalBlock> table;
  return table;
}

GlobalBlock* Find(QyGlobalHandle handle) {
  const auto found = Table().find(reinterpret_cast<uintptr_t>(handle));
  return found == Table().end() ? nullptr : &found->second;
}

void FreeLocked(uintptr_t address) {
  Table().erase(address);
  std::free(reinterpret_cast<void*>(address));
}

}  // namespace

QyGlobalHandle QyAllocGlobal(size_t size, int zero) {
  if (size == 0) return nullptr;
  void* block = zero ? std::calloc(1, size) : std::malloc(size);
  if (!block) return nullptr;
  std::lock_guard<std::mutex> lock(TableMutex());
  Table()[reinterpret_cast<uintptr_t>(block)] = GlobalBlock{size, 0};
  return block;
}

size_t QyGlobalSize(QyGlobalHandle handle) {
  std::lock_guard<std::mutex> lock(TableMutex());
  const GlobalBlock* block = Find(handle);
  return block ? block->size : 0;
}

void* QyLockGlobal(QyGlobalHandle handle) {
  std::lock_guard<std::mutex> lock(TableMutex());
  GlobalBlock* block = Find(handle);
  if (!block) return nullptr;
  ++block->locks;
  return handle;
}

int QyUnlockGlobal(QyGlobalHandle handle) {
  std::lock_guard<std::mutex> lock(TableMutex());
  GlobalBlock* block = Find(handle);
  if (!block || block->locks == 0) return 0;
  return --block->locks > 0 ? 1 : 0;
}

int QyIsValidGlobal(QyGlobalHandle handle) {
  if (!handle || reinterpret_cast<uintptr_t>(handle) % 4 != 0) return 0;
  std::lock_guard<std::mutex> lock(TableMutex());
  const GlobalBlock* block = Find(handle);
  return block && block->size > 0 ? 1 : 0;
}

QyGlobalHandle QyCopyGlobal(QyGlobalHandle handle) {
  if (!QyIsValidGlobal(handle)) return nullptr;
  const size_t size = QyGlobalSize(handle);
  QyGlobalHandle copy = QyAllocGlobal(size, 1);
  if (copy) std::memcpy(copy, handle, size);
  return copy;
}

void QyFreeGlobal(QyGlobalHandle handle) {
  if (!QyIsValidGlobal(handle)) return;
  std::lock_guard<std::mutex> lock(TableMutex());
  FreeLocked(reinterpret_cast<uintptr_t>(handle));
}

void QyFreeGlobalPtr(const void* pointer) {
  if (!pointer) return;
  const uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
  std::lock_guard<std::mutex> lock(TableMutex());
  // The block that starts at or below the pointer and reaches past it.
  auto at = Table().upper_bound(address);
  if (at == Table().begin()) return;
  --at;
  if (address - at->first >= at->second.size) return;
  FreeLocked(at->first);
}
