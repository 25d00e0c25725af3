// Sorting records by key fields, applying a new record order to the cells,
// and finding the next record whose field text matches a search text.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "attrdb/orv_value_bytes.h"
#include "foundation/qy_text_search.h"
#include "platform/plat_big_buffer.h"
#include "platform/plat_big_memory.h"
#include "platform/plat_collate.h"
#include "platform/plat_machine_info.h"

using namespace orv_value;

namespace {

constexpr int kMaxSortKeys = 20;
constexpr int kTextUnits = 8192;

bool IsComputed(const OrvDbField* f) { return f->CalcMode != 0 && f->Stored == 0; }

template <typename T>
int Sign(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// How a key field's values compare.
enum class KeyKind { kEqual, kInt, kDouble, kText, kRaw };

// The comparison class of a field (the rules of OrvDb::CompareField): a
// computed or linked field compares its computed values by the storage of its
// type; a stored field by the storage of its setter type.
KeyKind KindOf(const OrvDbField* f, bool* computed) {
  *computed = IsComputed(f) || f->DbLinkStatus != 0;
  const int storage = OrvFieldStorageType(*computed ? f->Type : f->GetSetterType());
  switch (storage) {
    case 0: return KeyKind::kText;
    case 1: case 3: return KeyKind::kInt;
    case 4: case 16: case 8: return KeyKind::kDouble;
    case 30: case 31: return KeyKind::kEqual;
    default: return *computed ? KeyKind::kEqual : KeyKind::kRaw;
  }
}

constexpr size_t kPrefixBytes = 20;

// A text's collation key in one of two forms: ICU's, or, for a column of
// ASCII texts alone, the collation's own ASCII key (the same order, a
// fraction of the work; 0 for a text outside ASCII). The keys of one sort
// are all of one form.
size_t KeyBytes(bool ascii, const char16_t* text, uint8_t* out, size_t size) {
  return ascii ? plat::CollationAsciiKey(text, out, size) : plat::CollationKeyPrefix(text, out, size);
}

// Whole collation keys of records, each zero-terminated (a key holds no zero
// byte before its end, so two compare as C strings of unsigned bytes in the
// collation's order). They sit in chunks that never move, filled by pools
// (one per worker, each writing the entries of its own records); at most
// kKeyBytes are taken, and a record without a key then compares by the
// collation.
class FullKeys {
 public:
  static constexpr size_t kKeyBytes = size_t(512) << 20;
  static constexpr size_t kChunk = size_t(1) << 20;

  struct Pool {
    std::vector<std::unique_ptr<uint8_t[]>> chunks;
    size_t used = kChunk;
  };

  void Reset(size_t records, bool ascii) {
    ascii_ = ascii;
    // Zero reads as no key: fresh memory is zero already and is touched only
    // where a key is kept.
    records_ = at_.Assign(records * sizeof(const uint8_t*)) ? records : 0;
    adopted_.clear();
    own_ = Pool();
    total_ = 0;
  }
  // Keeps the key of record r (its length with the terminator) in the pool;
  // false when the memory is spent.
  bool Put(int32_t r, const uint8_t* key, size_t length, Pool* pool) {
    if (length == 0 || static_cast<size_t>(r) >= records_) return false;
    if (total_.fetch_add(length, std::memory_order_relaxed) + length > kKeyBytes) {
      total_.fetch_sub(length, std::memory_order_relaxed);
      return false;
    }
    if (pool->used + length > kChunk) {
      pool->chunks.emplace_back(new uint8_t[std::max(kChunk, length)]);
      pool->used = 0;
    }
    uint8_t* to = pool->chunks.back().get() + pool->used;
    std::memcpy(to, key, length);
    to[length - 1] = 0;
    pool->used += length;
    At()[static_cast<size_t>(r)] = to;
    return true;
  }
  // The chunks of a worker's pool, once the worker is done.
  void Adopt(Pool* pool) {
    for (auto& chunk : pool->chunks) adopted_.push_back(std::move(chunk));
    pool->chunks.clear();
  }
  // The record's key, collated now when it has none yet.
  const uint8_t* Get(int32_t r, const char16_t* text) {
    if (static_cast<size_t>(r) >= records_) return nullptr;
    if (const uint8_t* key = At()[static_cast<size_t>(r)]) return key;
    if (total_.load(std::memory_order_relaxed) >= kKeyBytes) return nullptr;
    uint8_t small[256];
    const size_t length = KeyBytes(ascii_, text, small, sizeof small);
    if (length == 0) return nullptr;
    std::vector<uint8_t> big;
    if (length > sizeof small) {
      big.resize(length);
      if (KeyBytes(ascii_, text, big.data(), length) != length) return nullptr;
    }
    // The workers of a sort each ask for the keys of their own records; the
    // pool these go to is shared.
    std::lock_guard<std::mutex> lock(ownMutex_);
    return Put(r, big.empty() ? small : big.data(), length, &own_) ? At()[static_cast<size_t>(r)] : nullptr;
  }

 private:
  const uint8_t** At() { return reinterpret_cast<const uint8_t**>(at_.Data()); }

  // The key of each record, null for none yet.
  PlatBigBuffer at_;
  size_t records_ = 0;
  bool ascii_ = false;
  Pool own_;
  std::mutex ownMutex_;
  std::vector<std::unique_ptr<uint8_t[]>> adopted_;
  std::atomic<size_t> total_{0};
};

// The values of one sort key for records 1 to n, taken once before sorting.
struct SortKey {
  KeyKind kind = KeyKind::kEqual;
  bool descending = false;
  int rawSize = 0;
  // Big arrays for big tables: on huge pages, filled whole when taken.
  PlatScratch<int64_t> ints;
  PlatScratch<double> doubles;
  PlatScratch<const char16_t*> texts;
  // The first 16 bytes of each text's collation key (the first byte
  // highest): two texts of different prefixes are ordered by them, and
  // equal prefixes that hold the key's terminator are equal texts.
  PlatScratch<uint64_t> prefixes;  // key bytes 0 to 7
  PlatScratch<uint64_t> prefixes2;  // key bytes 8 to 15
  PlatScratch<uint32_t> tails;      // key bytes 16 to 19
  std::vector<std::u16string> ownedTexts;
  std::vector<const uint8_t*> raw;
  // The whole collation keys of texts whose key is longer than the prefix
  // words, taken with them; the others are collated when a comparison
  // first needs them, while the keys' memory lasts.
  mutable FullKeys full;

  // Texts whose prefix words are equal and hold no key end: their keys
  // decide, compared as bytes, or the collation itself once the keys'
  // memory is spent.
  int CompareRest(int32_t a, int32_t b) const {
    const uint8_t* x = full.Get(a, texts[a]);
    const uint8_t* y = x ? full.Get(b, texts[b]) : nullptr;
    if (!x || !y) return OrvDb::CompareText(texts[a], texts[b]);
    const int c = std::strcmp(reinterpret_cast<const char*>(x), reinterpret_cast<const char*>(y));
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }

  int Compare(int32_t a, int32_t b) const {
    switch (kind) {
      case KeyKind::kInt: return Sign(ints[a], ints[b]);
      case KeyKind::kDouble: return Sign(doubles[a], doubles[b]);
      case KeyKind::kText:
        if (!prefixes.empty()) {
          const uint64_t x = prefixes[a], y = prefixes[b];
          if (x != y) return x < y ? -1 : 1;
          if ((x & 0xFF) == 0) return 0;  // both keys ended within the prefix
          const uint64_t x2 = prefixes2[a], y2 = prefixes2[b];
          if (x2 != y2) return x2 < y2 ? -1 : 1;
          if ((x2 & 0xFF) == 0) return 0;
          const uint32_t t = tails[a], u = tails[b];
          if (t != u) return t < u ? -1 : 1;
          if ((t & 0xFF) == 0) return 0;
          return CompareRest(a, b);
        }
        return OrvDb::CompareText(texts[a], texts[b]);
      case KeyKind::kRaw: {
        if (!raw[a] || !raw[b]) return 0;
        const int c = std::memcmp(raw[a], raw[b], static_cast<size_t>(rawSize));
        return c < 0 ? -1 : c > 0 ? 1 : 0;
      }
      default: return 0;
    }
  }
};

const char16_t kEmptyText[] = u"";

// The workers that share a sort or the collation of many records.
size_t SortWorkers(size_t records) {
  constexpr size_t kRecordsForWorkers = 20000;
  const unsigned cores = plat::UsableProcessors();
  return records < kRecordsForWorkers ? 1 : std::min<size_t>(cores, 4);
}

// The words of a key's first 20 bytes (zero after the key's end), the
// first byte highest: bytes 0 to 7, 8 to 15 and 16 to 19.
void WordsOfKey(const uint8_t* bytes, uint64_t* prefix, uint64_t* prefix2, uint32_t* tail) {
  uint64_t p = 0, p2 = 0;
  uint32_t p3 = 0;
  for (int k = 0; k < 8; ++k) p = (p << 8) | bytes[k];
  for (int k = 8; k < 16; ++k) p2 = (p2 << 8) | bytes[k];
  for (int k = 16; k < 20; ++k) p3 = (p3 << 8) | bytes[k];
  *prefix = p;
  *prefix2 = p2;
  *tail = p3;
}

// Collates the text of record r once: its prefix words, and its whole key
// when that is longer than the words. False when the ASCII form was asked
// for and the text is not ASCII.
bool CollateRecord(SortKey* key, int32_t r, FullKeys::Pool* pool, bool ascii) {
  const char16_t* text = key->texts[r];
  // An ASCII key has about a byte a character: its buffer is kept short,
  // since the bytes after the key are cleared.
  uint8_t small[256];
  const size_t room = ascii ? 64 : sizeof small;
  const size_t length = KeyBytes(ascii, text, small, room);
  if (ascii && length == 0) return false;
  WordsOfKey(small, &key->prefixes[r], &key->prefixes2[r], &key->tails[r]);
  if (length <= kPrefixBytes) return true;
  if (length <= room) {
    key->full.Put(r, small, length, pool);
    return true;
  }
  std::vector<uint8_t> big(length);
  if (KeyBytes(ascii, text, big.data(), length) == length) key->full.Put(r, big.data(), length, pool);
  return true;
}

// One pass of TextKeyWordsOf in one key form; false when the ASCII form
// met a text outside ASCII (the words are then to be taken again in ICU's).
// With a field, its kept words are used and kept.
bool CollateTexts(OrvDbField* f, int32_t n, SortKey* key, bool ascii, unsigned form) {
  const size_t size = static_cast<size_t>(n) + 1;
  key->prefixes.assign(size, 0);
  key->prefixes2.assign(size, 0);
  key->tails.assign(size, 0);
  key->full.Reset(size, ascii);
  OrvDbField::TextKeyWords* kept = f ? f->KeptTextKeys(n + 1, form) : nullptr;
  // The records to collate: all of them, or those without kept words.
  std::vector<uint32_t> handles;
  std::vector<int32_t> todo;
  if (kept) {
    handles.assign(size, OrvDbField::kStaleTextKey);
    for (int32_t r = 1; r <= n; ++r) {
      // Only a text that is the cell's own text in the store is kept.
      uint32_t handle = OrvDbField::kStaleTextKey;
      const uint8_t* cell = f->CellWordPtr(r);
      if (cell) std::memcpy(&handle, cell, 4);
      if (!cell || f->CellPtr(r) != key->texts[r]) handle = OrvDbField::kStaleTextKey;
      handles[static_cast<size_t>(r)] = handle;
      const OrvDbField::TextKeyWords& entry = kept[r];
      if (handle != OrvDbField::kStaleTextKey && entry.handle == handle) {
        key->prefixes[r] = entry.word[0];
        key->prefixes2[r] = entry.word[1];
        key->tails[r] = entry.tail;
        continue;
      }
      todo.push_back(r);
    }
  }
  const size_t records = kept ? todo.size() : static_cast<size_t>(n);
  auto recordAt = [&](size_t i) { return kept ? todo[i] : static_cast<int32_t>(i + 1); };
  const size_t workers = SortWorkers(records);
  std::vector<FullKeys::Pool> pools(workers);
  std::atomic<bool> outside{false};
  auto work = [&](size_t w) {
    const size_t begin = records * w / workers, end = records * (w + 1) / workers;
    for (size_t i = begin; i < end && !outside.load(std::memory_order_relaxed); ++i)
      if (!CollateRecord(key, recordAt(i), &pools[w], ascii)) outside.store(true, std::memory_order_relaxed);
  };
  std::vector<std::thread> threads;
  for (size_t w = 1; w < workers; ++w) threads.emplace_back(work, w);
  work(0);
  for (std::thread& t : threads) t.join();
  for (FullKeys::Pool& pool : pools) key->full.Adopt(&pool);
  if (outside.load()) return false;
  if (!kept) return true;
  for (int32_t r : todo) {
    const uint32_t handle = handles[static_cast<size_t>(r)];
    if (handle != OrvDbField::kStaleTextKey)
      kept[r] = OrvDbField::TextKeyWords{{key->prefixes[r], key->prefixes2[r]}, key->tails[r], handle};
  }
  return true;
}

// The collation keys of a text key for records 1 to n: the leading words of
// each, and the whole keys that are longer. Each text is collated once,
// among a few workers for many records (each collator is its thread's own).
// A stored field keeps ICU's words from sort to sort while its texts and the
// collation stay the same: a kept entry holds the words of the text at its
// offset in the field's store, and such a record's whole key is collated
// only when a comparison needs it. The ASCII form's words are not kept:
// taken again from texts read in order, they cost less than keeping them in
// step with every reorder of the rows.
void TextKeyWordsOf(OrvDbField* f, int32_t n, SortKey* key) {
  // The kept words of a field are of one key form, told by the collation
  // number they were kept under.
  const unsigned generation = plat::CollationGeneration();
  auto formNumber = [generation](bool ascii) { return generation * 2 + (ascii ? 1u : 0u); };
  // The ASCII form is tried first unless the field's kept words say that
  // its texts needed ICU's.
  // A column whose first texts already leave ASCII goes to ICU's at once.
  auto leadingTextsAscii = [key, n] {
    for (int32_t r = 1; r <= std::min<int32_t>(n, 4096); ++r)
      for (const char16_t* p = key->texts[r]; *p; ++p)
        if (*p >= 0x80) return false;
    return true;
  };
  const bool ascii = plat::CollationHasAsciiKeys() && !(f && f->KeptTextKeysCollation() == formNumber(false)) &&
                     leadingTextsAscii();
  if (ascii && CollateTexts(nullptr, n, key, true, formNumber(true))) {
    if (f) f->DropTextKeys();
    return;
  }
  CollateTexts(f, n, key, false, formNumber(false));
}

void Extract(OrvDb& db, int field, int32_t n, SortKey* key) {
  OrvDbField* f = db.GetField(field);
  if (!f) return;
  bool computed = false;
  key->kind = KindOf(f, &computed);
  const size_t size = static_cast<size_t>(n) + 1;
  const int storage = OrvFieldStorageType(computed ? f->Type : f->GetSetterType());
  switch (key->kind) {
    case KeyKind::kInt:
      key->ints.assign(size, 0);
      for (int32_t r = 1; r <= n; ++r) {
        if (computed || storage == 3) {
          key->ints[r] = storage == 3 ? db.GetCellInt64(field, r, 10) : db.GetCellInt(field, r, 10);
        } else {
          const void* cell = db.GetCellString(field, r, 1, nullptr);
          key->ints[r] = cell ? I32(static_cast<const uint8_t*>(cell), 0) : 0;
        }
      }
      break;
    case KeyKind::kDouble:
      key->doubles.assign(size, 0);
      for (int32_t r = 1; r <= n; ++r) {
        const void* cell = computed || storage == 8 ? nullptr : db.GetCellString(field, r, 1, nullptr);
        key->doubles[r] = cell ? F64(static_cast<const uint8_t*>(cell), 0) : db.GetCellDouble(field, r, 10);
      }
      break;
    case KeyKind::kText:
      key->texts.assign(size, kEmptyText);
      if (computed) {
        key->ownedTexts.assign(size, std::u16string());
        std::vector<char16_t> buffer(4096);
        for (int32_t r = 1; r <= n; ++r) {
          db.GetCellText(field, r, buffer.data(), 4096, 1);
          key->ownedTexts[r] = buffer.data();
          key->texts[r] = key->ownedTexts[r].c_str();
        }
      } else {
        for (int32_t r = 1; r <= n; ++r) {
          const void* cell = db.GetCellString(field, r, 1, nullptr);
          if (cell) key->texts[r] = static_cast<const char16_t*>(cell);
        }
      }
      TextKeyWordsOf(computed ? nullptr : f, n, key);
      break;
    case KeyKind::kRaw:
      key->rawSize = f->GetValueSize();
      key->raw.assign(size, nullptr);
      for (int32_t r = 1; r <= n; ++r) key->raw[r] = static_cast<const uint8_t*>(db.GetCellString(field, r, 1, nullptr));
      break;
    default: break;
  }
}

// Ordered 64-bit words of a key's values: an unsigned comparison of two
// words orders them as the key does, and equal words are equal values.
uint64_t OrderedWord(int64_t v) { return static_cast<uint64_t>(v) ^ 0x8000000000000000ull; }
uint64_t OrderedWord(double v) {
  if (v == 0) v = 0;  // -0 equals 0
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  return (bits & 0x8000000000000000ull) ? ~bits : bits | 0x8000000000000000ull;
}

// A record to sort with the leading keys' values beside it, so that most
// comparisons read only the two entries.
struct SortEntry {
  uint64_t word[2];
  uint32_t tail;  // a text key's collation key bytes 16 to 19, else 0
  int32_t record;
};

constexpr int kEntryBytes = 20;  // the bytes of the words and the tail

// The byte of an entry's words at a depth (0: the highest byte of the first
// word, 15: the lowest of the second, 16 to 19 the tail's from the highest),
// after the masks of the words and of the tail are applied.
unsigned ByteAt(const SortEntry& e, int depth, const uint64_t* mask) {
  if (depth >= 16)
    return static_cast<unsigned>(((e.tail ^ static_cast<uint32_t>(mask[2])) >> (24 - 8 * (depth - 16))) & 0xFF);
  const int w = depth >> 3;
  return static_cast<unsigned>(((e.word[w] ^ mask[w]) >> (56 - 8 * (depth & 7))) & 0xFF);
}

// The depths (a bit each) whose byte differs among the entries' words.
uint32_t VaryingDepths(const SortEntry* first, const SortEntry* last) {
  uint64_t allOnes[3] = {~0ull, ~0ull, ~0ull}, anyOnes[3] = {0, 0, 0};
  for (const SortEntry* e = first; e != last; ++e)
    for (int w = 0; w < 3; ++w) {
      const uint64_t v = w < 2 ? e->word[w] : e->tail;
      allOnes[w] &= v;
      anyOnes[w] |= v;
    }
  uint32_t varying = 0;
  for (int depth = 0; depth < kEntryBytes; ++depth) {
    const int w = depth >> 3;
    const int shift = w < 2 ? 56 - 8 * (depth & 7) : 24 - 8 * (depth - 16);
    if ((((allOnes[w] ^ anyOnes[w]) >> shift) & 0xFF) != 0) varying |= 1u << depth;
  }
  return varying;
}

// Room to deal out the entries of one bucket at a time (see BucketSort).
struct SortRoom {
  SortEntry* entries = nullptr;
  size_t size = 0;
};

// Sorts entries whose order starts with their masked words taken as one
// unsigned number: a bucket sort on the words' bytes from the highest that
// leaves a run of equal words, or a short run, to `less` (a strict order
// that orders different words as their masked values do, and equal ones by
// the rest of the keys). Bytes that no entry varies in (`varying` has a bit
// per depth) split nothing and are passed over.
// A long run whose words are equal and hold no key end is handed to `next`,
// which may fill the run's words with the next bytes of the keys (equal
// leading bytes leave the order to the following ones) and answer true;
// the run is then sorted on those from the first byte again.
// A run that fits the room is dealt out into it and copied back, each entry
// on its own; a longer one is sorted in place, along cycles of entries that
// each wait for the one before.
template <class Less, class Next>
void BucketSort(SortEntry* first, SortEntry* last, int depth, const uint64_t* mask, uint32_t varying,
                const Less& less, const Next& next, const SortRoom& room, size_t workers = 1) {
  constexpr ptrdiff_t kShortRun = 48;
  while (depth < kEntryBytes && !((varying >> depth) & 1)) ++depth;
  if (depth >= kEntryBytes && last - first > kShortRun && next(first, last)) {
    BucketSort(first, last, 0, mask, VaryingDepths(first, last), less, next, room, workers);
    return;
  }
  if (last - first <= kShortRun || depth >= kEntryBytes) {
    std::sort(first, last, less);
    return;
  }
  size_t count[256] = {};
  for (const SortEntry* e = first; e != last; ++e) ++count[ByteAt(*e, depth, mask)];
  const size_t size = static_cast<size_t>(last - first);
  if (size <= room.size) {
    size_t at[256];
    size_t sum = 0;
    for (int b = 0; b < 256; ++b) {
      at[b] = sum;
      sum += count[b];
    }
    for (const SortEntry* e = first; e != last; ++e) room.entries[at[ByteAt(*e, depth, mask)]++] = *e;
    std::memcpy(static_cast<void*>(first), room.entries, size * sizeof(SortEntry));
  } else {
    SortEntry* place[256];
    SortEntry* end[256];
    SortEntry* at = first;
    for (int b = 0; b < 256; ++b) {
      place[b] = at;
      at += count[b];
      end[b] = at;
    }
    // Each entry is carried along the cycle of the places it displaces until
    // one belongs where the cycle began.
    for (int b = 0; b < 256; ++b) {
      while (place[b] != end[b]) {
        SortEntry carried = *place[b];
        unsigned d = ByteAt(carried, depth, mask);
        while (d != static_cast<unsigned>(b)) {
          std::swap(carried, *place[d]++);
          d = ByteAt(carried, depth, mask);
        }
        *place[b]++ = carried;
      }
    }
  }
  // Buckets hold records of their own: for many records they are shared
  // among a few workers (each with room of its own), the biggest first.
  if (workers > 1) {
    std::vector<std::pair<SortEntry*, SortEntry*>> buckets;
    SortEntry* start = first;
    for (int b = 0; b < 256; ++b) {
      SortEntry* stop = start + count[b];
      if (stop - start > 1) buckets.emplace_back(start, stop);
      start = stop;
    }
    if (buckets.size() > 1) {
      std::sort(buckets.begin(), buckets.end(),
                [](const auto& x, const auto& y) { return x.second - x.first > y.second - y.first; });
      std::atomic<size_t> taken{0};
      auto work = [&] {
        PlatScratch<SortEntry> own(room.size);
        const SortRoom mine{own.data(), own.size()};
        for (size_t i = taken++; i < buckets.size(); i = taken++)
          BucketSort(buckets[i].first, buckets[i].second, depth + 1, mask, varying, less, next, mine);
      };
      std::vector<std::thread> threads;
      for (size_t w = 1; w < std::min(workers, buckets.size()); ++w) threads.emplace_back(work);
      work();
      for (std::thread& t : threads) t.join();
      return;
    }
  }
  SortEntry* start = first;
  for (int b = 0; b < 256; ++b) {
    SortEntry* stop = start + count[b];
    if (stop - start > 1) BucketSort(start, stop, depth + 1, mask, varying, less, next, room, workers);
    start = stop;
  }
}

// Records 1 to n in key order, records of equal keys in their old order.
PlatScratch<int32_t> SortedOrder(const std::vector<SortKey>& keys, int32_t n) {
  PlatScratch<int32_t> order(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) order[i] = i + 1;
  if (keys.empty() || n < 2) return order;
  // A NaN compares equal to every number, which no strict order can hold:
  // such keys keep the plain stable sort of record numbers.
  for (const SortKey& key : keys) {
    if (key.kind != KeyKind::kDouble) continue;
    for (int32_t r = 1; r <= n; ++r)
      if (std::isnan(key.doubles[r])) {
        std::stable_sort(order.begin(), order.end(), [&keys](int32_t a, int32_t b) {
          for (const SortKey& k : keys) {
            int c = k.Compare(a, b);
            if (k.descending) c = -c;
            if (c) return c < 0;
          }
          return false;
        });
        return order;
      }
  }
  // The words: a text key fills both and the tail with the first 20 bytes
  // of its collation key; number keys take one word each (at most the first two keys).
  const bool textFirst = keys[0].kind == KeyKind::kText;
  size_t numberWords = 0;
  if (!textFirst)
    while (numberWords < 2 && numberWords < keys.size() &&
           (keys[numberWords].kind == KeyKind::kInt || keys[numberWords].kind == KeyKind::kDouble))
      ++numberWords;
  PlatScratch<SortEntry> entries(static_cast<size_t>(n));  // each entry is written below
  // A descending key's words are turned over for the bucket sort, so that
  // its ascending order of words is the key's order.
  uint64_t mask[3] = {0, 0, 0};
  if (textFirst && keys[0].descending) mask[0] = mask[1] = mask[2] = ~0ull;
  for (size_t k = 0; k < numberWords; ++k)
    if (keys[k].descending) mask[k] = ~0ull;
  bool longKeys = false;  // a text key goes on past the words
  for (int32_t r = 1; r <= n; ++r) {
    SortEntry& e = entries[r - 1];
    e.record = r;
    e.word[0] = e.word[1] = 0;
    e.tail = 0;
    if (textFirst) {
      e.word[0] = keys[0].prefixes[r];
      e.word[1] = keys[0].prefixes2[r];
      e.tail = keys[0].tails[r];
      longKeys |= (e.tail & 0xFF) != 0;
    }
    for (size_t k = 0; k < numberWords; ++k)
      e.word[k] = keys[k].kind == KeyKind::kInt ? OrderedWord(keys[k].ints[r]) : OrderedWord(keys[k].doubles[r]);
  }
  const uint32_t varying = VaryingDepths(entries.data(), entries.data() + entries.size());
  const size_t firstSlowKey = textFirst ? 1 : numberWords;
  // A run of texts whose first key bytes are equal goes on with the next 20
  // bytes of their whole keys (the window each entry's words hold), while
  // every text of the run has its key.
  // (Taken only when some key goes on past its words.)
  std::vector<uint16_t> window;
  if (longKeys) window.assign(static_cast<size_t>(n) + 1, 1);
  auto nextBytes = [&keys, textFirst, &window](SortEntry* first, SortEntry* last) {
    if (!textFirst || (first->tail & 0xFF) == 0 || window[first->record] == UINT16_MAX) return false;
    const SortKey& key = keys[0];
    for (SortEntry* e = first; e != last; ++e)
      if (!key.full.Get(e->record, key.texts[e->record])) return false;
    for (SortEntry* e = first; e != last; ++e) {
      const uint8_t* bytes = key.full.Get(e->record, nullptr) + kPrefixBytes * window[e->record]++;
      uint8_t next[kPrefixBytes] = {};
      for (size_t k = 0; k < kPrefixBytes && bytes[k]; ++k) next[k] = bytes[k];
      WordsOfKey(next, &e->word[0], &e->word[1], &e->tail);
    }
    return true;
  };
  // The record number breaks ties, which gives the stable order.
  // The room holds an eighth of the entries: the first bytes split the
  // whole in place, and their buckets are dealt out.
  PlatScratch<SortEntry> roomEntries(std::min<size_t>(entries.size(), std::max<size_t>(4096, entries.size() / 8)));
  const SortRoom room{roomEntries.data(), roomEntries.size()};
  BucketSort(entries.data(), entries.data() + entries.size(), 0, mask, varying,
             [&keys, textFirst, numberWords, firstSlowKey](const SortEntry& a, const SortEntry& b) {
    if (textFirst) {
      int c = 0;
      if (a.word[0] != b.word[0]) c = a.word[0] < b.word[0] ? -1 : 1;
      else if ((a.word[0] & 0xFF) == 0) c = 0;  // both keys ended within the prefix
      else if (a.word[1] != b.word[1]) c = a.word[1] < b.word[1] ? -1 : 1;
      else if ((a.word[1] & 0xFF) == 0) c = 0;
      else if (a.tail != b.tail) c = a.tail < b.tail ? -1 : 1;
      else if ((a.tail & 0xFF) == 0) c = 0;
      else c = keys[0].CompareRest(a.record, b.record);
      if (keys[0].descending) c = -c;
      if (c) return c < 0;
    }
    for (size_t k = 0; k < numberWords; ++k)
      if (a.word[k] != b.word[k]) return (a.word[k] < b.word[k]) != keys[k].descending;
    for (size_t k = firstSlowKey; k < keys.size(); ++k) {
      int c = keys[k].Compare(a.record, b.record);
      if (keys[k].descending) c = -c;
      if (c) return c < 0;
    }
    return a.record < b.record;
  }, nextBytes, room, SortWorkers(entries.size()));
  for (int32_t i = 0; i < n; ++i) order[i] = entries[i].record;
  return order;
}

constexpr int32_t kGatherAhead = 16;

// The cells of rows permutation[0 .. d - 1] of a run of cells side by side
// (`run` holds row `first`), in that order into `out`; each is asked for some
// rows ahead, so that the reads overlap. Width is the cells' size, or 0 for
// one given at run time.
template <int Width>
void GatherRun(uint8_t* out, const uint8_t* run, const int32_t* permutation, int32_t first, int32_t d,
               int width = Width) {
  const size_t w = Width ? static_cast<size_t>(Width) : static_cast<size_t>(width);
  for (int32_t m = 0; m < d; ++m) {
    if (m + kGatherAhead < d) __builtin_prefetch(run + static_cast<size_t>(permutation[m + kGatherAhead] - first) * w);
    std::memcpy(out + static_cast<size_t>(m) * w, run + static_cast<size_t>(permutation[m] - first) * w, w);
  }
}

// Backslash escapes of a search text: \n, \r, \t and a doubled backslash.
std::u16string Unescape(const char16_t* text) {
  std::u16string out;
  for (const char16_t* p = text; *p; ++p) {
    if (*p == u'\\' && p[1]) {
      const char16_t next = p[1];
      if (next == u'n') { out += u'\n'; ++p; continue; }
      if (next == u'r') { out += u'\r'; ++p; continue; }
      if (next == u't') { out += u'\t'; ++p; continue; }
      if (next == u'\\') { out += u'\\'; ++p; continue; }
    }
    out += *p;
  }
  return out;
}

// The text stores of the fields rebuilt in row order: each field's on its
// own, so that for many rows the fields are shared among a few workers
// (each touching only the stores of its fields).
void RebuildTextStores(const std::vector<OrvDbField*>& fields, int32_t rows) {
  constexpr int32_t kRowsForWorkers = 20000;
  const unsigned cores = plat::UsableProcessors();
  const size_t workers = rows < kRowsForWorkers ? 1 : std::min<size_t>({fields.size(), cores, 4});
  if (workers <= 1) {
    for (OrvDbField* f : fields) f->RebuildTextStoreInRowOrder();
    return;
  }
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i = next++; i < fields.size(); i = next++) fields[i]->RebuildTextStoreInRowOrder();
  };
  std::vector<std::thread> threads;
  for (size_t w = 1; w < workers; ++w) threads.emplace_back(work);
  work();
  for (std::thread& t : threads) t.join();
}

}  // namespace

int OrvDb::CompareText(const char16_t* a, const char16_t* b) { return OrvCompareText(a, b); }

int OrvDb::CompareField(int32_t a, int32_t b, int field) {
  OrvDbField* f = GetField(field);
  if (!f) return 0;
  bool computed = false;
  const KeyKind kind = KindOf(f, &computed);
  const int storage = OrvFieldStorageType(computed ? f->Type : f->GetSetterType());
  switch (kind) {
    case KeyKind::kInt:
      if (storage == 3) return Sign(GetCellInt64(field, a, 10), GetCellInt64(field, b, 10));
      return Sign(GetCellInt(field, a, 10), GetCellInt(field, b, 10));
    case KeyKind::kDouble: return Sign(GetCellDouble(field, a, 10), GetCellDouble(field, b, 10));
    case KeyKind::kText: {
      if (!computed) {
        const void* x = GetCellString(field, a, 1, nullptr);
        const void* y = GetCellString(field, b, 1, nullptr);
        if (!x || !y) return 0;
        return CompareText(static_cast<const char16_t*>(x), static_cast<const char16_t*>(y));
      }
      std::vector<char16_t> x(4096), y(4096);
      GetCellText(field, a, x.data(), 4096, 1);
      GetCellText(field, b, y.data(), 4096, 1);
      return CompareText(x.data(), y.data());
    }
    case KeyKind::kRaw: {
      const void* x = GetCellString(field, a, 1, nullptr);
      const void* y = GetCellString(field, b, 1, nullptr);
      if (!x || !y) return 0;
      const int c = std::memcmp(x, y, static_cast<size_t>(f->GetValueSize()));
      return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    default: return 0;
  }
}

int OrvDb::SortRecords(const int* fields, const int* descending, int keyCount) {
  // Rows that carry states (tracked tables, tables of tracking layers) keep
  // their order: their states and serials are what peers match them by.
  if (SortNeedsRowStates()) return 0;
  int count = keyCount & 0xFFFFFF;
  if (count > kMaxSortKeys) count = kMaxSortKeys;
  if (count > 0 && !fields) return 0;
  const int32_t n = recordCount_;
  // The keys' values are taken once; the sort then moves record numbers only.
  std::vector<SortKey> keys(static_cast<size_t>(count));
  for (int k = 0; k < count; ++k) {
    keys[k].descending = descending && descending[k];
    Extract(*this, fields[k], n, &keys[k]);
  }
  PlatScratch<int32_t> order = SortedOrder(keys, n);
  if (ownerLayer_) {
    if (objectKind_ >= 1 && objectKind_ <= 4 && n > 0) {
      // The layer reorders its objects and, through ApplyRecordOrder, this
      // table; a layer that cannot keeps both as they are.
      if (!layerLink_ || !layerLink_->ReorderObjects(objectKind_, 1, n, order.data())) return 0;
    }
    // The project's undo buffer is the project's to clear (it is not kept here).
    ClearUndoHistory();
  } else if (n > 0) {
    ReorderRecords(1, n, order.data());
  }
  RefreshFieldStates(65535);
  return 1;
}

int OrvDb::ReorderRecords(int32_t first, int32_t last, const int32_t* permutation) {
  if (first < 0 || last < 0 || first >= capacity_ || last >= capacity_ || last < first) return 0;
  if (ownerLayer_) return 1;
  return ApplyRecordOrder(first, last, permutation);
}

int OrvDb::ApplyRecordOrder(int32_t first, int32_t last, const int32_t* permutation) {
  if (first < 0 || last < 0 || first >= capacity_ || last >= capacity_ || last < first || !permutation) return 0;
  const int32_t d = last - first + 1;
  // The permutation must name each record of the run once: anything else
  // would duplicate cells (and their pool handles) or read outside the run.
  // A bit a record of the run tells it named (a table of bits stays in the
  // processor's caches where one of numbers would not).
  std::vector<uint64_t> named((static_cast<size_t>(d) + 63) / 64, 0);
  for (int32_t m = 0; m < d; ++m) {
    const int32_t old = permutation[m];
    if (old < first || old > last) return 0;
    const size_t at = static_cast<size_t>(old - first);
    const uint64_t bit = uint64_t{1} << (at & 63);
    if (named[at >> 6] & bit) return 0;
    named[at >> 6] |= bit;
  }
  // newNumber[old - first] is the old record's new number, taken when a
  // list names a record of the run.
  std::vector<int32_t, PlatBigAllocator<int32_t>> newNumber;
  auto renumber = [&](std::vector<int32_t>& list) {
    for (int32_t& r : list) {
      if (r < first || r > last) continue;
      if (newNumber.empty()) {
        newNumber.resize(static_cast<size_t>(d));
        for (int32_t m = 0; m < d; ++m) newNumber[permutation[m] - first] = first + m;
      }
      r = newNumber[r - first];
    }
    std::sort(list.begin(), list.end());
  };
  renumber(selection_);
  ++selectionGeneration_;
  for (OrvDbRecordList& list : recordLists.lists) renumber(list.records);
  PlatScratch<uint8_t> buffer;  // written whole before it is read
  PlatScratch<uint8_t> flags;
  std::vector<OrvDbField*> scattered;
  for (OrvDbField* f : fields_) {
    const int width = f->GetValueSize();
    if (width <= 0) continue;
    buffer.resize(static_cast<size_t>(d) * width);
    // The cells are gathered in the new order. The cells of the run lie
    // side by side when its first and last row have one.
    uint8_t* cells = f->CellWordPtr(first);
    if (cells && f->CellWordPtr(last)) {
      if (width == 4)
        GatherRun<4>(buffer.data(), cells, permutation, first, d);
      else if (width == 8)
        GatherRun<8>(buffer.data(), cells, permutation, first, d);
      else
        GatherRun<0>(buffer.data(), cells, permutation, first, d, width);
      std::memcpy(cells, buffer.data(), static_cast<size_t>(d) * width);
    } else {
      for (int32_t m = 0; m < d; ++m) {
        if (m + kGatherAhead < d) __builtin_prefetch(f->CellWordPtr(permutation[m + kGatherAhead]));
        std::memcpy(&buffer[static_cast<size_t>(m) * width], f->CellWordPtr(permutation[m]), width);
      }
      for (int32_t m = 0; m < d; ++m)
        std::memcpy(f->CellWordPtr(first + m), &buffer[static_cast<size_t>(m) * width], width);
    }
    if (f->HasNullFlags()) {
      flags.resize(static_cast<size_t>(d));
      uint8_t* run = f->NullFlagsPtr(first);
      if (run && f->NullFlagsPtr(last)) {
        GatherRun<1>(flags.data(), run, permutation, first, d);
        std::memcpy(run, flags.data(), static_cast<size_t>(d));
      } else {
        for (int32_t m = 0; m < d; ++m) flags[m] = static_cast<uint8_t>(f->IsNull(permutation[m]));
        for (int32_t m = 0; m < d; ++m) f->SetNullFlag(first + m, flags[m]);
      }
    }
    f->PermuteTextKeys(first, last, permutation);
    // A reorder of most of the rows leaves their texts scattered in the
    // store; rebuilding it in the new order keeps later scans sequential.
    if (f->HasTextStore() && static_cast<int64_t>(d) * 2 >= recordCount_ && d > 1) scattered.push_back(f);
    // The link-index entries belong to the rows and move with them.
    if (static_cast<int32_t>(f->linkIndex.size()) > last) {
      std::vector<int32_t> moved(static_cast<size_t>(d));
      for (int32_t m = 0; m < d; ++m) moved[m] = f->linkIndex[permutation[m]];
      std::copy(moved.begin(), moved.end(), f->linkIndex.begin() + first);
    }
  }
  RebuildTextStores(scattered, d);
  // Tracked rows: each record's state moves with its cells.
  if (HasRowStates() && rowStates_.size() > static_cast<size_t>(last)) {
    std::vector<OrvDbRowState> moved(static_cast<size_t>(d));
    for (int32_t m = 0; m < d; ++m) moved[m] = rowStates_[static_cast<size_t>(permutation[m])];
    std::copy(moved.begin(), moved.end(), rowStates_.begin() + first);
    if (!(ownerLayer_ && layerLink_)) CollectLiveRows(&rows_, &selection_);
  }
  SetModified(1);
  return 1;
}

int OrvDb::FindRecord(int32_t* record, int field, int forward, const char16_t* text, int flags) {
  if (!record || !text) return 0;
  OrvDbField* f = GetField(field);
  if (!f) return 0;
  int type;
  if (flags & 1) {
    OrvDbCellRef ref;
    ResolveCellField(field, &ref, 10);
    type = ref.field->Type;
  } else {
    type = f->GetSetterType();
  }
  const int storage = OrvFieldStorageType(type);
  int whole = (flags & 8) ? 1 : 0;
  if (storage == 1 || storage == 3 || storage == 4 || storage == 16) whole = 1;
  else if (storage != 0) return 0;
  const std::u16string pattern = (flags & 32) ? std::u16string(text) : Unescape(text);
  const int caseMode = (flags & 16) ? 2 : (flags & 4) ? 1 : 0;
  std::unique_ptr<char16_t[]> buffer(new char16_t[kTextUnits]);
  std::vector<OrvDbCellRef> refs;
  const int step = forward ? 1 : -1;
  int32_t r = *record;
  // Stored plain fields are read in place: a text field's text is its value
  // text, and an integer field's value text ("%d") equals a whole search
  // text only when that text is the canonical form of the same number.
  const bool plain = !(flags & 1) && f->CalcMode == 0 && f->DbLinkStatus == 0 && f->GetValueSize() > 0;
  const bool plainText = plain && f->Type == 0;
  const bool plainInteger = plain && (f->Type == 1 || f->Type == 32) && caseMode != 2;
  int32_t sought = 0;
  bool canonical = false;
  if (plainInteger) {
    const char16_t* p = pattern.c_str();
    const bool negative = *p == u'-';
    if (negative) ++p;
    int64_t v = 0;
    const char16_t* digits = p;
    for (; *p >= u'0' && *p <= u'9' && v <= 0x80000000LL; ++p) v = v * 10 + (*p - u'0');
    const size_t count = static_cast<size_t>(p - digits);
    canonical = !*p && count > 0 && (count == 1 || *digits != u'0') && !(negative && v == 0) &&
                (negative ? v <= 0x80000000LL : v <= 0x7FFFFFFFLL);
    sought = static_cast<int32_t>(negative ? -v : v);
  }
  for (; forward ? r <= recordCount_ : r > 0; r += step) {
    if ((flags & 2) && !IsRecordSelected(r)) continue;
    if (!IsRecordLive(r)) continue;
    bool found = false;
    if (plainInteger) {
      if (!canonical) continue;
      const uint8_t* cell = f->CellWordPtr(r);
      found = cell && !f->IsNull(r) && I32(cell, 0) == sought;
    } else if (plainText) {
      const char16_t* value = f->IsNull(r) ? u"" : static_cast<const char16_t*>(f->CellPtr(r));
      const char16_t* at = value ? QyFindText(value, pattern.c_str(), whole, caseMode) : nullptr;
      // The value text is cut to the buffer's length: a match that reaches
      // past it is decided on the cut text.
      if (value && (!at || static_cast<size_t>(at - value) + pattern.size() < kTextUnits)) {
        found = at != nullptr;
      } else {
        GetCellText(field, r, buffer.get(), kTextUnits, 0);
        found = QyFindText(buffer.get(), pattern.c_str(), whole, caseMode) != nullptr;
      }
    } else if (!(flags & 1)) {
      GetCellText(field, r, buffer.get(), kTextUnits, 0);
      found = QyFindText(buffer.get(), pattern.c_str(), whole, caseMode) != nullptr;
    } else {
      refs.clear();
      EvaluateCell(field, r, &refs, 10);
      for (const OrvDbCellRef& ref : refs) {
        ref.field->ValueText(ref.value, buffer.get(), kTextUnits);
        if (buffer[0] && QyFindText(buffer.get(), pattern.c_str(), whole, caseMode)) {
          found = true;
          break;
        }
      }
    }
    if (found) {
      *record = r;
      return 1;
    }
  }
  *record = r;
  return 0;
}
