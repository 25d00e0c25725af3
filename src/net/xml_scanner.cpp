#include "net/xml_scanner.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The first unit at or after p that equals unit, or end.
const char16_t* FindUnit(const char16_t* p, const char16_t* end, char16_t unit) {
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi16(static_cast<short>(unit));
  for (; end - p >= 8; p += 8) {
    const int mask =
        _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), wanted));
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask)) / 2;
  }
#endif
  while (p < end && *p != unit) ++p;
  return p;
}

// The first unit at or after p that is one of the count (1 to 4) ASCII
// units of stops, or end.
const char16_t* FindAnyUnit(const char16_t* p, const char16_t* end, const char* stops, size_t count) {
#if defined(__SSE2__)
  __m128i wanted[4];
  for (size_t i = 0; i < 4; ++i)
    wanted[i] = _mm_set1_epi16(static_cast<short>(static_cast<unsigned char>(stops[i < count ? i : count - 1])));
  for (; end - p >= 8; p += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, wanted[0]), _mm_cmpeq_epi16(v, wanted[1])),
                                     _mm_or_si128(_mm_cmpeq_epi16(v, wanted[2]), _mm_cmpeq_epi16(v, wanted[3])));
    const int mask = _mm_movemask_epi8(hit);
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask)) / 2;
  }
#endif
  for (; p < end; ++p)
    for (size_t i = 0; i < count; ++i)
      if (*p == static_cast<unsigned char>(stops[i])) return p;
  return p;
}

}  // namespace

XmlScanner::XmlScanner() : buffer_(new char16_t[kCapacity + 8]) { Reset(nullptr); }

void XmlScanner::Reset(XmlCharSource* source) {
  source_ = source;
  cur_ = end_ = buffer_.get();
  source_done_ = source == nullptr;
  drop_lf_ = false;
  stopped_ = false;
  base_ = 0;
  counted_ = buffer_.get();
  line_ = 1;
  line_start_ = 0;
}

void XmlScanner::CountLines(const char16_t* upto) {
  const char16_t* p = counted_;
  const char16_t* last_lf = nullptr;
  int lines = 0;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi16(u'\n');
  for (; upto - p >= 8; p += 8) {
    const unsigned mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), lf)));
    if (mask == 0) continue;
    lines += __builtin_popcount(mask) / 2;
    last_lf = p + (31 - __builtin_clz(mask)) / 2;
  }
#endif
  for (; p < upto; ++p) {
    if (*p == u'\n') {
      ++lines;
      last_lf = p;
    }
  }
  if (last_lf) {
    line_ += lines;
    line_start_ = base_ + static_cast<uint64_t>(last_lf + 1 - buffer_.get());
  }
  counted_ = upto;
}

void XmlScanner::Position(int* line, int* column) {
  if (cur_ > counted_) CountLines(cur_);
  *line = line_;
  *column = static_cast<int>(Offset() - line_start_) + 1;
}

size_t XmlScanner::Normalise(char16_t* start, size_t count) {
  char16_t* read = start;
  char16_t* end = start + count;
  if (drop_lf_ && read < end) {
    if (*read == u'\n') ++read;
    drop_lf_ = false;
  }
  char16_t* first_cr = const_cast<char16_t*>(FindUnit(read, end, u'\r'));
  if (first_cr == end) {
    if (read != start) std::memmove(start, read, (end - read) * sizeof(char16_t));
    return static_cast<size_t>(end - read);
  }
  char16_t* write = start;
  if (read != start) {
    std::memmove(start, read, (first_cr - read) * sizeof(char16_t));
    write = start + (first_cr - read);
  } else {
    write = first_cr;
  }
  read = first_cr;
  // read is at a CR: it becomes an LF, and an LF right after it goes; the
  // units up to the next CR move down as they are.
  while (read < end) {
    *write++ = u'\n';
    ++read;
    if (read == end) {
      drop_lf_ = true;  // an LF at the start of the next piece belongs to this CR
      break;
    }
    if (*read == u'\n') ++read;
    const char16_t* next = FindUnit(read, end, u'\r');
    const size_t run = static_cast<size_t>(next - read);
    if (run) std::memmove(write, read, run * sizeof(char16_t));
    write += run;
    read += run;
  }
  return static_cast<size_t>(write - start);
}

bool XmlScanner::Refill(size_t n) {
  if (stopped_) return false;
  if (source_done_) return static_cast<size_t>(end_ - cur_) >= n;
  CountLines(cur_);
  size_t kept = static_cast<size_t>(end_ - cur_);
  base_ += static_cast<uint64_t>(cur_ - buffer_.get());
  if (kept && cur_ != buffer_.get()) std::memmove(buffer_.get(), cur_, kept * sizeof(char16_t));
  cur_ = buffer_.get();
  end_ = cur_ + kept;
  counted_ = cur_;
  while (static_cast<size_t>(end_ - cur_) < n && !source_done_) {
    size_t room = kCapacity - static_cast<size_t>(end_ - buffer_.get());
    if (room == 0) break;
    size_t got = source_->Fill(end_, room);
    if (got == 0) {
      source_done_ = true;
      break;
    }
    end_ += Normalise(end_, got);
  }
  return static_cast<size_t>(end_ - cur_) >= n;
}

bool XmlScanner::LookingAt(const char* literal, size_t length) {
  if (!Ensure(length)) return false;
  for (size_t i = 0; i < length; ++i)
    if (cur_[i] != static_cast<unsigned char>(literal[i])) return false;
  return true;
}

bool XmlScanner::Consume(const char* literal, size_t length) {
  if (!LookingAt(literal, length)) return false;
  cur_ += length;
  return true;
}

void XmlScanner::SkipSpace() {
  for (;;) {
    while (cur_ < end_ && IsSpace(*cur_)) ++cur_;
    if (cur_ < end_ || !Refill(1)) return;
  }
}

static inline bool IsNameStop(char16_t c) {
  return c <= 32 || c == u'/' || c == u'>' || c == u'=' || c == u'<' || c == u'"' ||
         c == u'\'' || c == u'?';
}

void XmlScanner::ReadName(std::u16string& out) {
  out.clear();
  for (;;) {
    char16_t* p = cur_;
    while (p < end_ && !IsNameStop(*p)) ++p;
    out.append(cur_, p);
    cur_ = p;
    if (p < end_ || !Refill(1)) return;
  }
}

bool XmlScanner::ReadUntil(const char* delimiter, size_t length, std::u16string& out) {
  const char16_t first = static_cast<unsigned char>(delimiter[0]);
  for (;;) {
    char16_t* p = cur_;
    while (p < end_ && *p != first) ++p;
    out.append(cur_, p);
    cur_ = p;
    if (p == end_) {
      if (!Refill(1)) return false;
      continue;
    }
    if (!Ensure(length)) {
      out.append(cur_, end_);
      cur_ = end_;
      return false;
    }
    if (LookingAt(delimiter, length)) {
      cur_ += length;
      return true;
    }
    out.push_back(*cur_++);
  }
}

bool XmlScanner::ReadCDataSections(std::u16string& out) {
  for (;;) {
    if (!ReadUntil("]]>", 3, out)) return false;
    while (LookingAt("&#13;<![CDATA[", 14)) {
      out.push_back(u'\r');
      cur_ += 5;
    }
    if (!Consume("<![CDATA[", 9)) return true;
  }
}

void XmlScanner::ReadUntilAny(const char* stops, std::u16string& out) {
  const size_t count = std::strlen(stops);
  for (;;) {
    char16_t* p = const_cast<char16_t*>(FindAnyUnit(cur_, end_, stops, count));
    out.append(cur_, p);
    cur_ = p;
    if (p < end_ || !Refill(1)) return;
  }
}

// Value of a numeric reference text ("#123" or "#x1F"), or -1.
static long NumericReference(const std::u16string& name) {
  size_t i = 1;
  int base = 10;
  if (name.size() > 1 && (name[1] == u'x' || name[1] == u'X')) base = 16, i = 2;
  if (i >= name.size()) return -1;
  long value = 0;
  for (; i < name.size(); ++i) {
    char16_t c = name[i];
    int digit;
    if (c >= u'0' && c <= u'9') digit = c - u'0';
    else if (base == 16 && c >= u'a' && c <= u'f') digit = c - u'a' + 10;
    else if (base == 16 && c >= u'A' && c <= u'F') digit = c - u'A' + 10;
    else return -1;
    value = value * base + digit;
    if (value > 0x10FFFF) return -1;
  }
  if (value == 0 || (value >= 0xD800 && value <= 0xDFFF)) return -1;
  return value;
}

int XmlScanner::ReadReference(std::u16string& out, std::u16string& name) {
  name.clear();
  for (;;) {
    if (AtEnd()) return 2;
    char16_t c = *cur_;
    if (c == u';') break;
    if (IsSpace(c) || c == u'<' || c == u'&' || c == u'"' || c == u'\'' || c == u'>' ||
        name.size() >= 32)
      return 2;
    name.push_back(c);
    ++cur_;
  }
  ++cur_;  // ';'
  if (!name.empty() && name[0] == u'#') {
    long value = NumericReference(name);
    if (value < 0) return 1;
    if (value >= 0x10000) {
      value -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (value >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (value & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(value));
    }
    return 0;
  }
  if (name == u"lt") out.push_back(u'<');
  else if (name == u"gt") out.push_back(u'>');
  else if (name == u"amp") out.push_back(u'&');
  else if (name == u"apos") out.push_back(u'\'');
  else if (name == u"quot") out.push_back(u'"');
  else return 1;
  return 0;
}
