#include "platform/plat_codepage.h"

#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

namespace plat {

namespace {

thread_local int tLastError = kErrorSuccess;

int Fail(int error) {
  tLastError = error;
  return 0;
}

constexpr char16_t kNoChar = 0xFFFF;       // table entry: no character here
constexpr char16_t kJapaneseDefaultWide = 0x30FB;  // "・", the 932 table's default
constexpr char16_t kReplacement = 0xFFFD;

const char* WideIconvName() {
  return std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
}

unsigned ResolveCodePage(unsigned codePage) {
  if (codePage == kCpAcp || codePage == kCpOemCp || codePage == kCpThreadAcp) return kCpShiftJis;
  return codePage;
}

// Output of a conversion: writes into the caller's buffer, or only counts.
template <typename T>
struct Sink {
  T* pos;
  T* end;
  bool countOnly;
  long long count = 0;

  bool Put(T value) {
    ++count;
    if (countOnly) return true;
    if (pos == end) return false;
    *pos++ = value;
    return true;
  }
};

// Result of a conversion core: 0 success, else the failure reason.
constexpr int kOk = 0;

inline bool IsHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool IsLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
// The standard variation selectors (U+FE00-U+FE0F) choose a glyph of the
// character before them; the Japanese code pages have none, so they are left
// out as the ideographic ones are, rather than written as a default byte.
inline bool IsStandardVariationSelector(char16_t u) { return u >= 0xFE00 && u <= 0xFE0F; }

bool PutCodePoint(Sink<char16_t>& out, char32_t cp) {
  if (cp < 0x10000) return out.Put(static_cast<char16_t>(cp));
  cp -= 0x10000;
  return out.Put(static_cast<char16_t>(0xD800 + (cp >> 10))) &&
         out.Put(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
}

// ---------------------------------------------------------------- UTF-8

int DecodeUtf8(const unsigned char* s, const unsigned char* e, bool strict, Sink<char16_t>& out) {
  while (s < e) {
    unsigned b = *s;
    if (b < 0x80) {
      if (!out.Put(static_cast<char16_t>(b))) return kErrorInsufficientBuffer;
      ++s;
      continue;
    }
    int need;
    char32_t cp;
    unsigned lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
      need = 1, cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2, cp = b & 0x0F;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;  // no encoded surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3, cp = b & 0x07;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      if (strict) return kErrorNoUnicodeTranslation;
      if (!out.Put(kReplacement)) return kErrorInsufficientBuffer;
      ++s;
      continue;
    }
    const unsigned char* q = s + 1;
    int got = 0;
    for (; got < need && q < e; ++got, ++q) {
      unsigned c = *q;
      if (c < (got == 0 ? lo : 0x80u) || c > (got == 0 ? hi : 0xBFu)) break;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (got < need) {
      // The lead and the continuation bytes that fitted form one bad sequence.
      if (strict) return kErrorNoUnicodeTranslation;
      if (!out.Put(kReplacement)) return kErrorInsufficientBuffer;
    } else if (!PutCodePoint(out, cp)) {
      return kErrorInsufficientBuffer;
    }
    s = q;
  }
  return kOk;
}

int EncodeUtf8(const char16_t* s, const char16_t* e, bool strict, Sink<char>& out) {
  auto put = [&out](unsigned v) { return out.Put(static_cast<char>(v)); };
  while (s < e) {
    char32_t u = *s++;
    if (u < 0x80) {
      if (!put(u)) return kErrorInsufficientBuffer;
      continue;
    }
    if (IsHigh(u) && s < e && IsLow(*s)) {
      u = 0x10000 + ((u - 0xD800) << 10) + (*s++ - 0xDC00);
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      if (strict) return kErrorNoUnicodeTranslation;
      u = kReplacement;
    }
    bool ok;
    if (u < 0x800) {
      ok = put(0xC0 | (u >> 6)) && put(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
      ok = put(0xE0 | (u >> 12)) && put(0x80 | ((u >> 6) & 0x3F)) && put(0x80 | (u & 0x3F));
    } else {
      ok = put(0xF0 | (u >> 18)) && put(0x80 | ((u >> 12) & 0x3F)) &&
           put(0x80 | ((u >> 6) & 0x3F)) && put(0x80 | (u & 0x3F));
    }
    if (!ok) return kErrorInsufficientBuffer;
  }
  return kOk;
}

// ---------------------------------------------------------------- UTF-16

int DecodeUtf16(const unsigned char* s, const unsigned char* e, bool bigEndian, bool strict,
                Sink<char16_t>& out) {
  for (; e - s >= 2; s += 2) {
    char16_t u = bigEndian ? static_cast<char16_t>(s[0] << 8 | s[1])
                           : static_cast<char16_t>(s[1] << 8 | s[0]);
    if (!out.Put(u)) return kErrorInsufficientBuffer;
  }
  if (s < e) {  // an odd byte left over
    if (strict) return kErrorNoUnicodeTranslation;
    if (!out.Put(kReplacement)) return kErrorInsufficientBuffer;
  }
  return kOk;
}

int EncodeUtf16(const char16_t* s, const char16_t* e, bool bigEndian, Sink<char>& out) {
  for (; s < e; ++s) {
    unsigned char hi = static_cast<unsigned char>(*s >> 8), lo = static_cast<unsigned char>(*s);
    bool ok = bigEndian ? out.Put(static_cast<char>(hi)) && out.Put(static_cast<char>(lo))
                        : out.Put(static_cast<char>(lo)) && out.Put(static_cast<char>(hi));
    if (!ok) return kErrorInsufficientBuffer;
  }
  return kOk;
}

// ---------------------------------------------------------------- tables asked of iconv

// The bytes of one character as an encoding table keeps them: their count in
// the top byte, then the bytes, first byte highest; 0 for a character the
// code page has no bytes for.
using PackedCode = uint32_t;

PackedCode PackCode(const unsigned char* bytes, size_t n) {
  PackedCode packed = 0;
  for (size_t i = 0; i < n; ++i) packed = packed << 8 | bytes[i];
  return static_cast<PackedCode>(n) << 24 | packed;
}

// The two iconv descriptors of one code page a table is built from, closed
// when the build ends.
class IconvTableSource {
 public:
  explicit IconvTableSource(const char* charset)
      : dec_(iconv_open(WideIconvName(), charset)), enc_(iconv_open(charset, WideIconvName())) {}
  ~IconvTableSource() {
    if (dec_ != kBad) iconv_close(dec_);
    if (enc_ != kBad) iconv_close(enc_);
  }
  IconvTableSource(const IconvTableSource&) = delete;
  IconvTableSource& operator=(const IconvTableSource&) = delete;

  bool Ok() const { return dec_ != kBad && enc_ != kBad; }

  // The one BMP character the n bytes stand for, kNoChar when they are not
  // exactly one.
  char16_t Decode(const unsigned char* bytes, size_t n) {
    char16_t outUnits[4];
    char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes));
    char* op = reinterpret_cast<char*>(outUnits);
    size_t inLeft = n, outLeft = sizeof outUnits;
    iconv(dec_, nullptr, nullptr, nullptr, nullptr);
    if (iconv(dec_, &in, &inLeft, &op, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) {
      return kNoChar;
    }
    return (sizeof outUnits - outLeft) == 2 ? outUnits[0] : kNoChar;
  }

  // Every BMP character's bytes (one to three of them), 0 for the surrogates
  // and the characters the code page lacks.
  void FillCodes(PackedCode* code) {
    for (unsigned u = 0; u < 0x10000; ++u) {
      code[u] = 0;
      if (u >= 0xD800 && u <= 0xDFFF) continue;
      char16_t unit = static_cast<char16_t>(u);
      unsigned char bytes[4];
      char* in = reinterpret_cast<char*>(&unit);
      char* op = reinterpret_cast<char*>(bytes);
      size_t inLeft = 2, outLeft = sizeof bytes;
      iconv(enc_, nullptr, nullptr, nullptr, nullptr);
      if (iconv(enc_, &in, &inLeft, &op, &outLeft) == static_cast<size_t>(-1)) continue;
      size_t n = sizeof bytes - outLeft;
      if (n >= 1 && n <= 3) code[u] = PackCode(bytes, n);
    }
  }

 private:
  static inline const iconv_t kBad = reinterpret_cast<iconv_t>(-1);
  iconv_t dec_;
  iconv_t enc_;
};

// A code page's tables, built on first use, once per process (a thread-safe
// static).
template <typename Tables, Tables* (*Build)()>
const Tables& BuiltOnce() {
  static Tables* tables = Build();
  return *tables;
}

// UTF-16 to a Japanese code page through its tables (Cp932Tables,
// EucJpTables): ASCII as it is, the standard variation selectors left out, a
// character the tables have no bytes for (and a supplementary one, which
// neither code page has) as the default byte.
template <typename Tables>
int EncodeJapanese(const Tables& t, const char16_t* s, const char16_t* e, bool strict,
                   char defaultByte, bool* usedDefault, Sink<char>& out) {
  if (!t.ok) return kErrorInvalidParameter;
  while (s < e) {
    char16_t u = *s++;
    if (u < 0x80) {
      if (!out.Put(static_cast<char>(u))) return kErrorInsufficientBuffer;
      continue;
    }
    if (IsStandardVariationSelector(u)) continue;
    PackedCode code = 0;
    if (IsHigh(u) && s < e && IsLow(*s)) {
      ++s;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      if (strict) return kErrorNoUnicodeTranslation;
    } else {
      code = t.code[u];
    }
    if (code == 0) {
      if (usedDefault) *usedDefault = true;
      if (!out.Put(defaultByte)) return kErrorInsufficientBuffer;
      continue;
    }
    for (int i = static_cast<int>(code >> 24) - 1; i >= 0; --i) {
      if (!out.Put(static_cast<char>((code >> (8 * i)) & 0xFF))) return kErrorInsufficientBuffer;
    }
  }
  return kOk;
}

// ---------------------------------------------------------------- 932 tables

// The Shift_JIS tables, asked of iconv once per process: every single byte,
// every lead/trail pair and every BMP character. Conversions then cost one
// table look-up per character.
struct Cp932Tables {
  char16_t single[256];     // kNoChar for lead bytes and unassigned bytes
  char16_t pair[65536];     // lead << 8 | trail -> character, kNoChar when unassigned
  PackedCode code[65536];   // character -> its one or two bytes
  bool ok = false;
};

Cp932Tables* BuildCp932() {
  static Cp932Tables tables;
  Cp932Tables& t = tables;
  std::fill(std::begin(t.single), std::end(t.single), kNoChar);
  std::fill(std::begin(t.pair), std::end(t.pair), kNoChar);
  IconvTableSource source("CP932");
  if (!source.Ok()) return &t;
  for (unsigned b = 0; b < 256; ++b) {
    if (IsDbcsLeadByte(static_cast<unsigned char>(b))) continue;
    const unsigned char one = static_cast<unsigned char>(b);
    t.single[b] = source.Decode(&one, 1);
  }
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsDbcsLeadByte(static_cast<unsigned char>(lead))) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      if (!IsDbcsTrailByte(static_cast<unsigned char>(trail))) continue;
      const unsigned char two[2] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
      t.pair[lead << 8 | trail] = source.Decode(two, 2);
    }
  }
  source.FillCodes(t.code);
  // The single bytes that the Windows table of 932 maps and iconv does not.
  const struct { unsigned char byte; char16_t unit; } extra[] = {
      {0x80, 0x0080}, {0xA0, 0xF8F0}, {0xFD, 0xF8F1}, {0xFE, 0xF8F2}, {0xFF, 0xF8F3}};
  for (const auto& x : extra) {
    if (t.single[x.byte] == kNoChar && t.code[x.unit] == 0) {
      t.single[x.byte] = x.unit;
      t.code[x.unit] = PackCode(&x.byte, 1);
    }
  }
  t.ok = true;
  return &t;
}

const Cp932Tables& Cp932() { return BuiltOnce<Cp932Tables, BuildCp932>(); }

// The character of the Shift_JIS bytes at s (one, or a lead and its trail),
// s moved past them; kNoChar for bytes no character has. A lead without a
// trail is one byte: the next one is read on its own.
char16_t NextCp932(const Cp932Tables& t, const unsigned char*& s, const unsigned char* e) {
  const unsigned b = *s;
  if (!IsDbcsLeadByte(static_cast<unsigned char>(b))) return t.single[*s++];
  if (s + 1 < e && IsDbcsTrailByte(s[1])) {
    const char16_t u = t.pair[b << 8 | s[1]];
    s += 2;
    return u;
  }
  ++s;
  return kNoChar;
}

// ---------------------------------------------------------------- iconv

// Character sets named by the C library's iconv that have no Windows code
// page number here, numbered from kFirstNamedCodePage on in the order they
// were first named; never forgotten, at most kNamedCodePages of them.
constexpr unsigned kFirstNamedCodePage = 0x10000;
constexpr size_t kNamedCodePages = 64;

struct NamedCodePages {
  std::mutex lock;
  std::vector<std::string> names;
};

NamedCodePages& Named() {
  static NamedCodePages named;
  return named;
}

std::string IconvName(unsigned codePage) {
  if (codePage >= kFirstNamedCodePage) {
    NamedCodePages& named = Named();
    std::lock_guard<std::mutex> hold(named.lock);
    const size_t index = codePage - kFirstNamedCodePage;
    return index < named.names.size() ? named.names[index] : std::string("NO-SUCH-CODE-PAGE");
  }
  if (codePage == kCpEucJp) return "EUC-JP";
  char name[16];
  // The ISO 8859 code pages by their iconv names.
  if ((codePage >= 28591 && codePage <= 28599) || codePage == 28603 || codePage == 28605) {
    std::snprintf(name, sizeof name, "ISO-8859-%u", codePage - 28590);
    return name;
  }
  std::snprintf(name, sizeof name, "CP%u", codePage);
  return name;
}

// Descriptors per thread (an iconv descriptor is not safe to share), opened on
// first use and kept until the thread ends; a code page iconv does not know is
// remembered as refused.
class IconvCache {
 public:
  ~IconvCache() {
    for (int i = 0; i < count_; ++i) {
      if (entries_[i].cd != kBad) iconv_close(entries_[i].cd);
    }
  }

  iconv_t Get(unsigned codePage, bool toWide) {
    for (int i = 0; i < count_; ++i) {
      if (entries_[i].codePage == codePage && entries_[i].toWide == toWide) return entries_[i].cd;
    }
    std::string name = IconvName(codePage);
    iconv_t cd = toWide ? iconv_open(WideIconvName(), name.c_str())
                        : iconv_open(name.c_str(), WideIconvName());
    int slot;
    if (count_ < kSlots) {
      slot = count_++;
    } else {
      slot = next_;
      next_ = (next_ + 1) % kSlots;
      if (entries_[slot].cd != kBad) iconv_close(entries_[slot].cd);
    }
    entries_[slot] = {codePage, toWide, cd};
    return cd;
  }

  static inline const iconv_t kBad = reinterpret_cast<iconv_t>(-1);

 private:
  static constexpr int kSlots = 8;
  struct Entry {
    unsigned codePage;
    bool toWide;
    iconv_t cd;
  };
  Entry entries_[kSlots] = {};
  int count_ = 0;
  int next_ = 0;
};

thread_local IconvCache tIconv;

// Bytes of the EUC-JP character at s: the whole character when its bytes are
// there, else one byte.
size_t InvalidSpan(unsigned codePage, const unsigned char* s, size_t left) {
  if (codePage != kCpEucJp || left < 2) return 1;
  auto upper = [](unsigned char c) { return c >= 0xA1 && c <= 0xFE; };
  if (s[0] == 0x8F) return left >= 3 && upper(s[1]) && upper(s[2]) ? 3 : 1;
  if (s[0] == 0x8E || upper(s[0])) return upper(s[1]) ? 2 : 1;
  return 1;
}

// ---------------------------------------------------------------- EUC-JP tables

// EUC-JP (20932) the same way, from iconv "EUC-JP": the JIS X 0208 square
// (two bytes A1-FE), half-width katakana (8E + A1-DF) and the JIS X 0212
// square (8F + two bytes A1-FE).
struct EucJpTables {
  char16_t jis0208[94 * 94];
  char16_t jis0212[94 * 94];
  char16_t kana[94];
  char16_t single[128];  // the bytes 80-FF standing alone (the C1 controls)
  PackedCode code[65536];  // character -> its one to three bytes
  bool ok = false;
};

constexpr unsigned kEucUpper = 0xA1;
inline bool IsEucUpper(unsigned char c) { return c >= 0xA1 && c <= 0xFE; }

EucJpTables* BuildEucJp() {
  static EucJpTables tables;
  EucJpTables& t = tables;
  std::fill(std::begin(t.jis0208), std::end(t.jis0208), kNoChar);
  std::fill(std::begin(t.jis0212), std::end(t.jis0212), kNoChar);
  std::fill(std::begin(t.kana), std::end(t.kana), kNoChar);
  std::fill(std::begin(t.single), std::end(t.single), kNoChar);
  IconvTableSource source("EUC-JP");
  if (!source.Ok()) return &t;
  for (unsigned b = 0x80; b < 0x100; ++b) {
    const unsigned char one = static_cast<unsigned char>(b);
    t.single[b - 0x80] = source.Decode(&one, 1);
  }
  for (unsigned a = 0; a < 94; ++a) {
    unsigned char k[2] = {0x8E, static_cast<unsigned char>(kEucUpper + a)};
    t.kana[a] = source.Decode(k, 2);
    for (unsigned b = 0; b < 94; ++b) {
      unsigned char two[2] = {static_cast<unsigned char>(kEucUpper + a),
                              static_cast<unsigned char>(kEucUpper + b)};
      unsigned char three[3] = {0x8F, two[0], two[1]};
      t.jis0208[a * 94 + b] = source.Decode(two, 2);
      t.jis0212[a * 94 + b] = source.Decode(three, 3);
    }
  }
  source.FillCodes(t.code);
  t.ok = true;
  return &t;
}

const EucJpTables& EucJp() { return BuiltOnce<EucJpTables, BuildEucJp>(); }

// The character of the EUC-JP bytes at s (half-width katakana, a JIS X 0212
// or a JIS X 0208 character, or a byte standing alone), s moved past them;
// kNoChar for bytes no character has.
char16_t NextEucJp(const EucJpTables& t, const unsigned char*& s, const unsigned char* e) {
  const unsigned b = *s;
  char16_t u = kNoChar;
  const size_t left = static_cast<size_t>(e - s);
  const size_t used = InvalidSpan(kCpEucJp, s, left);
  if (b == 0x8E && left >= 2 && IsEucUpper(s[1])) {
    u = t.kana[s[1] - kEucUpper];
  } else if (b == 0x8F && used == 3) {
    u = t.jis0212[(s[1] - kEucUpper) * 94 + (s[2] - kEucUpper)];
  } else if (IsEucUpper(static_cast<unsigned char>(b)) && used == 2) {
    u = t.jis0208[(b - kEucUpper) * 94 + (s[1] - kEucUpper)];
  }
  // A byte standing alone: a C1 control, as the encoder writes it.
  if (u == kNoChar && used == 1) u = t.single[b - 0x80];
  s += used;
  return u;
}

// A Japanese code page to UTF-16 through its tables: ASCII as it is, the
// other characters as next reads them (Cp932Tables, EucJpTables); bytes no
// character has are refused when strict, else the default character.
template <typename Tables, typename Next>
int DecodeJapanese(const Tables& t, Next next, const unsigned char* s, const unsigned char* e, bool strict,
                   Sink<char16_t>& out) {
  if (!t.ok) return kErrorInvalidParameter;
  while (s < e) {
    char16_t u = *s < 0x80 ? static_cast<char16_t>(*s++) : next(t, s, e);
    if (u == kNoChar) {
      if (strict) return kErrorNoUnicodeTranslation;
      u = kJapaneseDefaultWide;
    }
    if (!out.Put(u)) return kErrorInsufficientBuffer;
  }
  return kOk;
}

int IconvDecodeRun(iconv_t cd, const unsigned char* s, size_t n, bool strict,
                   char16_t replacement, Sink<char16_t>& out) {
  char* in = const_cast<char*>(reinterpret_cast<const char*>(s));
  size_t inLeft = n;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  while (inLeft > 0) {
    char16_t chunk[1024];
    char* op = reinterpret_cast<char*>(chunk);
    size_t outLeft = sizeof chunk;
    size_t r = iconv(cd, &in, &inLeft, &op, &outLeft);
    int saved = errno;
    size_t produced = (sizeof chunk - outLeft) / 2;
    for (size_t i = 0; i < produced; ++i) {
      if (!out.Put(chunk[i])) return kErrorInsufficientBuffer;
    }
    if (r != static_cast<size_t>(-1)) continue;
    if (saved == E2BIG) continue;
    if (saved != EILSEQ && saved != EINVAL) return kErrorInvalidParameter;
    if (strict) return kErrorNoUnicodeTranslation;
    in += 1;  // step over one byte and go on
    inLeft -= 1;
    if (!out.Put(replacement)) return kErrorInsufficientBuffer;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return kOk;
}

int IconvDecode(unsigned codePage, const unsigned char* s, const unsigned char* e, bool strict,
                Sink<char16_t>& out) {
  iconv_t cd = tIconv.Get(codePage, true);
  if (cd == IconvCache::kBad) return kErrorInvalidParameter;
  return IconvDecodeRun(cd, s, e - s, strict, u'?', out);
}

int IconvEncode(unsigned codePage, const char16_t* s, const char16_t* e, bool strict,
                char defaultByte, bool* usedDefault, Sink<char>& out) {
  iconv_t cd = tIconv.Get(codePage, false);
  if (cd == IconvCache::kBad) return kErrorInvalidParameter;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  const char16_t* pos = s;
  while (true) {
    char* in = const_cast<char*>(reinterpret_cast<const char*>(pos));
    size_t inLeft = static_cast<size_t>(e - pos) * 2;
    char chunk[2048];
    char* op = chunk;
    size_t outLeft = sizeof chunk;
    size_t r = inLeft > 0 ? iconv(cd, &in, &inLeft, &op, &outLeft)
                          : iconv(cd, nullptr, nullptr, &op, &outLeft);  // flush any shift state
    int saved = errno;
    for (char* p = chunk; p < op; ++p) {
      if (!out.Put(*p)) return kErrorInsufficientBuffer;
    }
    bool finished = pos == e;
    pos = reinterpret_cast<const char16_t*>(in);
    if (r != static_cast<size_t>(-1)) {
      if (finished) return kOk;
      continue;
    }
    if (saved == E2BIG) continue;
    if (finished || (saved != EILSEQ && saved != EINVAL)) return kErrorInvalidParameter;
    bool pair = IsHigh(*pos) && pos + 1 < e && IsLow(pos[1]);
    if (!pair && *pos >= 0xD800 && *pos <= 0xDFFF && strict) return kErrorNoUnicodeTranslation;
    pos += pair ? 2 : 1;
    if (usedDefault) *usedDefault = true;
    if (!out.Put(defaultByte)) return kErrorInsufficientBuffer;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
}

}  // namespace

int MultiByteToWide(unsigned codePage, unsigned flags, const char* bytes, int length,
                    char16_t* out, int capacity) {
  if (!bytes || length == 0 || length < -1 || capacity < 0 || (capacity > 0 && !out)) {
    return Fail(kErrorInvalidParameter);
  }
  size_t n = length == -1 ? std::strlen(bytes) + 1 : static_cast<size_t>(length);
  const auto* s = reinterpret_cast<const unsigned char*>(bytes);
  const unsigned char* e = s + n;
  bool strict = (flags & kMbErrInvalidChars) != 0;
  Sink<char16_t> sink{out, out + capacity, capacity == 0};
  unsigned cp = ResolveCodePage(codePage);
  int r;
  switch (cp) {
    case kCpUtf8: r = DecodeUtf8(s, e, strict, sink); break;
    case kCpShiftJis: r = DecodeJapanese(Cp932(), NextCp932, s, e, strict, sink); break;
    case kCpEucJp: r = DecodeJapanese(EucJp(), NextEucJp, s, e, strict, sink); break;
    case kCpUtf16Le: r = DecodeUtf16(s, e, false, strict, sink); break;
    case kCpUtf16Be: r = DecodeUtf16(s, e, true, strict, sink); break;
    default: r = IconvDecode(cp, s, e, strict, sink); break;
  }
  if (r != kOk) return Fail(r);
  if (sink.count > INT_MAX) return Fail(kErrorInsufficientBuffer);
  tLastError = kErrorSuccess;
  return static_cast<int>(sink.count);
}

int WideToMultiByte(unsigned codePage, unsigned flags, const char16_t* text, int length, char* out,
                    int capacity, const char* defaultChar, bool* usedDefaultChar) {
  if (usedDefaultChar) *usedDefaultChar = false;
  if (!text || length == 0 || length < -1 || capacity < 0 || (capacity > 0 && !out)) {
    return Fail(kErrorInvalidParameter);
  }
  size_t n = length;
  if (length == -1) {
    n = 0;
    while (text[n]) ++n;
    ++n;
  }
  const char16_t* e = text + n;
  bool strict = (flags & kWcErrInvalidChars) != 0;
  char defaultByte = defaultChar && *defaultChar ? *defaultChar : '?';
  Sink<char> sink{out, out + capacity, capacity == 0};
  unsigned cp = ResolveCodePage(codePage);
  int r;
  switch (cp) {
    case kCpUtf8: r = EncodeUtf8(text, e, strict, sink); break;
    case kCpShiftJis: r = EncodeJapanese(Cp932(), text, e, strict, defaultByte, usedDefaultChar, sink); break;
    case kCpEucJp: r = EncodeJapanese(EucJp(), text, e, strict, defaultByte, usedDefaultChar, sink); break;
    case kCpUtf16Le: r = EncodeUtf16(text, e, false, sink); break;
    case kCpUtf16Be: r = EncodeUtf16(text, e, true, sink); break;
    default: r = IconvEncode(cp, text, e, strict, defaultByte, usedDefaultChar, sink); break;
  }
  if (r != kOk) return Fail(r);
  if (sink.count > INT_MAX) return Fail(kErrorInsufficientBuffer);
  tLastError = kErrorSuccess;
  return static_cast<int>(sink.count);
}

int LastConversionError() { return tLastError; }

bool IsValidCodePage(unsigned codePage) {
  unsigned cp = ResolveCodePage(codePage);
  if (cp == kCpUtf8 || cp == kCpUtf16Le || cp == kCpUtf16Be) return true;
  if (cp == kCpShiftJis) return Cp932().ok;
  if (cp == kCpEucJp) return EucJp().ok;
  return tIconv.Get(cp, true) != IconvCache::kBad;
}

unsigned CodePageOfName(std::string_view name) {
  if (name.empty() || name.size() > 64) return 0;
  std::string upper(name);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_.:() ") != std::string::npos) return 0;
  // The names of the code pages this layer converts itself.
  if (upper == "UTF-8" || upper == "UTF8") return kCpUtf8;
  if (upper == "CP932" || upper == "MS932" || upper == "WINDOWS-31J" || upper == "SHIFT_JIS" || upper == "SJIS" ||
      upper == "SHIFT-JIS")
    return kCpShiftJis;
  if (upper == "EUC-JP" || upper == "EUCJP") return kCpEucJp;
  // ESRI's numbers of the ISO 8859 parts: 88591 is ISO-8859-1.
  if (upper.size() >= 5 && upper.size() <= 6 && upper.compare(0, 4, "8859") == 0 &&
      upper.find_first_not_of("0123456789") == std::string::npos)
    upper = "ISO-8859-" + upper.substr(4);
  // A Windows number, alone ("1252") or after CP, WINDOWS- or ANSI.
  for (const char* prefix : {"", "CP", "WINDOWS-", "ANSI ", "ANSI"}) {
    const size_t n = std::strlen(prefix);
    if (upper.compare(0, n, prefix) != 0 || upper.size() == n || upper.size() - n > 5) continue;
    const std::string digits = upper.substr(n);
    if (digits.find_first_not_of("0123456789") != std::string::npos) continue;
    const unsigned number = static_cast<unsigned>(std::stoul(digits));
    if (number > 0 && number < kFirstNamedCodePage && IsValidCodePage(number)) return number;
  }
  // A name iconv reads as Shift_JIS or EUC-JP is that code page, whichever
  // alias it is (MS_Kanji, csWindows31J, eucJP ...).
  if (const unsigned japanese = JapaneseCodePageOfCharset(upper.data(), upper.size())) return japanese;
  // Any other name iconv knows.
  iconv_t probe = iconv_open(WideIconvName(), upper.c_str());
  if (probe == IconvCache::kBad) return 0;
  iconv_close(probe);
  NamedCodePages& named = Named();
  std::lock_guard<std::mutex> hold(named.lock);
  for (size_t i = 0; i < named.names.size(); ++i)
    if (named.names[i] == upper) return kFirstNamedCodePage + static_cast<unsigned>(i);
  if (named.names.size() >= kNamedCodePages) return 0;
  named.names.push_back(upper);
  return kFirstNamedCodePage + static_cast<unsigned>(named.names.size() - 1);
}

unsigned GetACP() { return kCpShiftJis; }
unsigned GetOEMCP() { return kCpShiftJis; }
unsigned GetConsoleCP() { return kCpShiftJis; }

// Two characters, hiragana "a" and half-width katakana "a", in each
// encoding's bytes: only a decoder of that encoding gives both.
unsigned JapaneseCodePageOfCharset(const char* name, unsigned long length) {
  if (!name || length == 0 || length > 64) return 0;
  if (!((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) return 0;
  for (unsigned long i = 0; i < length; ++i) {
    const char c = name[i];
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
                    c == '-';
    if (!ok) return 0;
  }
  const std::string charset(name, length);
  iconv_t cd = iconv_open(WideIconvName(), charset.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
  auto decodes = [cd](const char* bytes, size_t count) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char in[8];
    std::memcpy(in, bytes, count);
    char16_t out[8] = {};
    char* from = in;
    char* to = reinterpret_cast<char*>(out);
    size_t inLeft = count, outLeft = sizeof out;
    if (iconv(cd, &from, &inLeft, &to, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) return false;
    return sizeof out - outLeft == 2 * sizeof(char16_t) && out[0] == 0x3042 && out[1] == 0xFF71;
  };
  unsigned page = 0;
  if (decodes("\x82\xA0\xB1", 3)) page = kCpShiftJis;
  else if (decodes("\xA4\xA2\x8E\xB1", 4)) page = kCpEucJp;
  iconv_close(cd);
  return page;
}

}  // namespace plat
