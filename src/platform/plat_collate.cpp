#include "platform/plat_collate.h"

#include <unicode/ucol.h>

#include <unicode/uset.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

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

// The ranks of the ASCII characters in a collation that orders texts of
// them by one weight a character (see CollationAsciiKey).
struct AsciiRanks {
  bool usable = false;
  uint8_t primary[128] = {};   // 0: completely ignorable
  uint8_t tertiary[128] = {};  // the rank among the characters of one primary
};

UCollationResult Collate(const UCollator* c, const UChar* a, int32_t na, const UChar* b, int32_t nb) {
  return ucol_strcoll(c, a, na, b, nb);
}

// Whether a set of characters and strings holds an ASCII character or a
// string of ASCII characters alone (one with another character in it never
// matches within an ASCII text).
bool TouchesAscii(const USet* set) {
  UErrorCode status = U_ZERO_ERROR;
  const int32_t items = uset_getItemCount(set);
  for (int32_t i = 0; i < items; ++i) {
    UChar32 start = 0, end = 0;
    UChar text[64];
    status = U_ZERO_ERROR;
    const int32_t length = uset_getItem(set, i, &start, &end, text, 64, &status);
    if (U_FAILURE(status)) return true;
    if (length == 0) {
      if (start < 0x80) return true;
      continue;
    }
    bool ascii = true;
    for (int32_t k = 0; k < length; ++k)
      if (text[k] >= 0x80) ascii = false;
    if (ascii) return true;
  }
  return false;
}

// The ranks, read from the collator itself: its attributes must leave
// ASCII texts ordered level by level by one weight a character, and no
// contraction, expansion or prefix rule may take an ASCII character.
AsciiRanks ReadAsciiRanks(const UCollator* c) {
  AsciiRanks ranks;
  UErrorCode status = U_ZERO_ERROR;
  auto attribute = [&](UColAttribute a) { return ucol_getAttribute(c, a, &status); };
  const UColAttributeValue strength = attribute(UCOL_STRENGTH);
  if (attribute(UCOL_ALTERNATE_HANDLING) != UCOL_NON_IGNORABLE || attribute(UCOL_CASE_FIRST) != UCOL_OFF ||
      attribute(UCOL_CASE_LEVEL) != UCOL_OFF || attribute(UCOL_NUMERIC_COLLATION) != UCOL_OFF ||
      (strength != UCOL_TERTIARY && strength != UCOL_QUATERNARY) || U_FAILURE(status))
    return ranks;
  USet* contractions = uset_openEmpty();
  USet* expansions = uset_openEmpty();
  ucol_getContractionsAndExpansions(c, contractions, expansions, true, &status);
  const bool touched = U_FAILURE(status) || TouchesAscii(contractions) || TouchesAscii(expansions);
  uset_close(contractions);
  uset_close(expansions);
  if (touched) return ranks;
  // Characters that equal the empty text are left out; one that equals it
  // on the first level only would weigh on a later level alone.
  UCollator* primary = ucol_clone(c, &status);
  UCollator* secondary = ucol_clone(c, &status);
  if (U_FAILURE(status) || !primary || !secondary) {
    if (primary) ucol_close(primary);
    if (secondary) ucol_close(secondary);
    return ranks;
  }
  ucol_setStrength(primary, UCOL_PRIMARY);
  ucol_setStrength(secondary, UCOL_SECONDARY);
  std::vector<UChar> weighed;
  bool usable = true;
  for (UChar ch = 1; ch < 0x80; ++ch) {
    if (Collate(c, &ch, 1, nullptr, 0) == UCOL_EQUAL) continue;
    if (Collate(primary, &ch, 1, nullptr, 0) == UCOL_EQUAL) usable = false;
    weighed.push_back(ch);
  }
  std::stable_sort(weighed.begin(), weighed.end(),
                   [c](UChar a, UChar b) { return Collate(c, &a, 1, &b, 1) == UCOL_LESS; });
  // Runs equal on the first level share a rank; within a run the characters
  // must be equal on the second level and apart on the third.
  int rank = 1;
  for (size_t i = 0; usable && i < weighed.size(); ++i) {
    const UChar ch = weighed[i];
    const bool sameRun = i > 0 && Collate(primary, &weighed[i - 1], 1, &ch, 1) == UCOL_EQUAL;
    if (!sameRun) {
      ++rank;
      ranks.tertiary[ch] = 0;
    } else {
      if (Collate(secondary, &weighed[i - 1], 1, &ch, 1) != UCOL_EQUAL ||
          Collate(c, &weighed[i - 1], 1, &ch, 1) != UCOL_LESS || ranks.tertiary[weighed[i - 1]] >= 1)
        usable = false;
      ranks.tertiary[ch] = static_cast<uint8_t>(ranks.tertiary[weighed[i - 1]] + 1);
    }
    ranks.primary[ch] = static_cast<uint8_t>(rank);
  }
  // A run is told apart from the one before it on the first level.
  for (size_t i = 1; usable && i < weighed.size(); ++i)
    if (ranks.primary[weighed[i]] != ranks.primary[weighed[i - 1]] &&
        Collate(primary, &weighed[i - 1], 1, &weighed[i], 1) != UCOL_LESS)
      usable = false;
  ucol_close(primary);
  ucol_close(secondary);
  ranks.usable = usable && rank < 0x80;
  return ranks;
}

// One collator per thread: ICU collators are opened per locale and used
// without locks.
struct ThreadCollator {
  UCollator* collator = nullptr;
  unsigned generation = 0;
  bool ranksRead = false;
  AsciiRanks ranks;
  ~ThreadCollator() {
    if (collator) ucol_close(collator);
  }
};

ThreadCollator& Local() {
  thread_local ThreadCollator local;
  return local;
}

UCollator* Collator() {
  ThreadCollator& local = Local();
  const unsigned generation = g_generation.load(std::memory_order_acquire);
  if (local.collator && local.generation == generation) return local.collator;
  if (local.collator) ucol_close(local.collator);
  local.collator = nullptr;
  local.ranksRead = false;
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

const AsciiRanks* Ranks() {
  UCollator* c = Collator();
  if (!c) return nullptr;
  ThreadCollator& local = Local();
  if (!local.ranksRead) {
    local.ranks = ReadAsciiRanks(c);
    local.ranksRead = true;
  }
  return local.ranks.usable ? &local.ranks : nullptr;
}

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

bool CollationHasAsciiKeys() { return Ranks() != nullptr; }

size_t CollationAsciiKey(const char16_t* text, uint8_t* out, size_t size) {
  const AsciiRanks* ranks = Ranks();
  if (!ranks) return 0;
  if (!text) text = u"";
  // The first level, then the third's bits seven a byte.
  size_t length = 0;
  auto put = [&](uint8_t byte) {
    if (length < size) out[length] = byte;
    ++length;
  };
  for (const char16_t* p = text; *p; ++p) {
    if (*p >= 0x80) return 0;
    const uint8_t rank = ranks->primary[*p];
    if (!rank) continue;
    put(rank);
  }
  put(1);
  uint8_t bits = 0;
  size_t held = 0;
  for (const char16_t* p = text; *p; ++p) {
    if (!ranks->primary[*p]) continue;
    bits = static_cast<uint8_t>((bits << 1) | ranks->tertiary[*p]);
    if (++held == 7) {
      put(static_cast<uint8_t>(0x80 | bits));
      bits = 0;
      held = 0;
    }
  }
  if (held) put(static_cast<uint8_t>(0x80 | (bits << (7 - held))));
  put(0);
  if (length < size) std::memset(out + length, 0, size - length);
  return length;
}

}  // namespace plat
