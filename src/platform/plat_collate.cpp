#include "platform/plat_collate.h"

#include <unicode/ucol.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace plat {
namespace {

std::mutex g_localeMutex;
std::string g_locale;
bool g_localeRead = false;
std::atomic<unsigned> g_generation{1};

// The POSIX locale name without its code set and modifier ("ja_JP.UTF-8"
// gives "ja_JP"); "C" and "POSIX" give the root.
std::string LocaleFromEnvironment() {
  const char* names[] = {"LC_ALL", "LC_COLLATE", "LANG"};
  for (const char* name : names) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    std::string id(value);
    const size_t cut = id.find_first_of(".@");
    if (cut != std::string::npos) id.resize(cut);
    if (id == "C" || id == "POSIX") return std::string();
    return id;
  }
  return std::string();
}

// One collator per thread: ICU collators are opened per locale and used
// without locks.
struct ThreadCollator {
  UCollator* collator = nullptr;
  unsigned generation = 0;
  ~ThreadCollator() {
    if (collator) ucol_close(collator);
  }
};

UCollator* Collator() {
  thread_local ThreadCollator local;
  const unsigned generation = g_generation.load(std::memory_order_acquire);
  if (local.collator && local.generation == generation) return local.collator;
  if (local.collator) ucol_close(local.collator);
  local.collator = nullptr;
  const std::string locale = CollationLocale();
  UErrorCode status = U_ZERO_ERROR;
  local.collator = ucol_open(locale.c_str(), &status);
  if (U_FAILURE(status)) {
    if (local.collator) ucol_close(local.collator);
    status = U_ZERO_ERROR;
    local.collator = ucol_open("", &status);
    if (U_FAILURE(status)) local.collator = nullptr;
  }
  local.generation = generation;
  return local.collator;
}

const UChar* Units(const char16_t* t) { return reinterpret_cast<const UChar*>(t ? t : u""); }

}  // namespace

std::string CollationLocale() {
  std::lock_guard<std::mutex> lock(g_localeMutex);
  if (!g_localeRead) {
    g_locale = LocaleFromEnvironment();
    g_localeRead = true;
  }
  return g_locale;
}

unsigned CollationGeneration() { return g_generation.load(std::memory_order_acquire); }

void ReloadCollationLocale() {
  {
    std::lock_guard<std::mutex> lock(g_localeMutex);
    g_locale = LocaleFromEnvironment();
    g_localeRead = true;
  }
  g_generation.fetch_add(1, std::memory_order_acq_rel);
}

int CollateCompare(const char16_t* a, const char16_t* b) {
  UCollator* c = Collator();
  if (!c) return 0;
  switch (ucol_strcoll(c, Units(a), -1, Units(b), -1)) {
    case UCOL_LESS: return -1;
    case UCOL_GREATER: return 1;
    default: return 0;
  }
}

size_t CollationKeyPrefix(const char16_t* text, uint8_t* out, size_t size) {
  std::memset(out, 0, size);
  UCollator* c = Collator();
  if (!c) return 0;
  // A key longer than the buffer is cut to the buffer's bytes.
  const int32_t length = ucol_getSortKey(c, Units(text), -1, out, static_cast<int32_t>(size));
  if (length <= 0) return 0;
  if (static_cast<size_t>(length) < size) std::memset(out + length, 0, size - static_cast<size_t>(length));
  return static_cast<size_t>(length);
}

}  // namespace plat
