#include "foundation/qy_text_file.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstring>
#include <string>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "foundation/qy_codepage.h"
#include "foundation/qy_encoding_detect.h"
#include "foundation/qy_file.h"
#include "platform/plat_codepage.h"
#include "platform/plat_wformat.h"

namespace {

constexpr unsigned kSniffBytes = 16384;
constexpr uint8_t kCtrlZ = 0x1A;

std::array<bool, 256> MakeByteTable(bool (*test)(unsigned char)) {
  std::array<bool, 256> table{};
  for (int b = 0; b < 0x100; ++b) table[b] = test(static_cast<unsigned char>(b));
  return table;
}

// Built on first use, so that a reader running during start-up finds them.
const std::array<bool, 256>& LeadBytes() {
  static const std::array<bool, 256> table = MakeByteTable(plat::IsDbcsLeadByte);
  return table;
}
const std::array<bool, 256>& TrailBytes() {
  static const std::array<bool, 256> table = MakeByteTable(plat::IsDbcsTrailByte);
  return table;
}

// The first line feed, double quote or backslash in [p, end), or end.
const uint8_t* FindSpecialByteScalar(const uint8_t* p, const uint8_t* end) {
  while (p < end && *p != '\n' && *p != '"' && *p != '\\') ++p;
  return p;
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) const uint8_t* FindSpecialByteAvx2(const uint8_t* p, const uint8_t* end) {
  const __m256i lineFeed = _mm256_set1_epi8('\n');
  const __m256i quote = _mm256_set1_epi8('"');
  const __m256i backslash = _mm256_set1_epi8('\\');
  for (; end - p >= 32; p += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i found = _mm256_or_si256(
        _mm256_or_si256(_mm256_cmpeq_epi8(v, lineFeed), _mm256_cmpeq_epi8(v, quote)),
        _mm256_cmpeq_epi8(v, backslash));
    if (const unsigned mask = static_cast<unsigned>(_mm256_movemask_epi8(found))) return p + __builtin_ctz(mask);
  }
  return FindSpecialByteScalar(p, end);
}

const uint8_t* FindSpecialByteSse2(const uint8_t* p, const uint8_t* end) {
  const __m128i lineFeed = _mm_set1_epi8('\n');
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  for (; end - p >= 16; p += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i found = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lineFeed), _mm_cmpeq_epi8(v, quote)),
                                       _mm_cmpeq_epi8(v, backslash));
    if (const int mask = _mm_movemask_epi8(found)) return p + __builtin_ctz(static_cast<unsigned>(mask));
  }
  return FindSpecialByteScalar(p, end);
}

const uint8_t* FindSpecialByte(const uint8_t* p, const uint8_t* end) {
  using Proc = const uint8_t* (*)(const uint8_t*, const uint8_t*);
  static const Proc proc = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? FindSpecialByteAvx2 : FindSpecialByteSse2;
  }();
  return proc(p, end);
}
#else
const uint8_t* FindSpecialByte(const uint8_t* p, const uint8_t* end) { return FindSpecialByteScalar(p, end); }
#endif

// Whether the byte before `at` is a lead byte still waiting for its trail
// byte, for the bytes [from, at) that begin on a character boundary. A byte
// that cannot be a lead byte ends a character, so the character boundary
// lies after the last such byte; the lead-range bytes from there on pair up
// (every lead byte is also a trail byte), and an odd count leaves the last one
// waiting.
bool LeadBytePending(const uint8_t* from, const uint8_t* at) {
  const std::array<bool, 256>& leadBytes = LeadBytes();
  const uint8_t* p = at;
  while (p > from && leadBytes[p[-1]]) --p;
  return ((at - p) & 1) != 0;
}

}  // namespace

QyTextFile::QyTextFile(CFile* file) : m_buffer(new uint8_t[kBufferSize]) {
  if (file) Attach(file);
}

QyTextFile::~QyTextFile() {
  if (!m_file) return;
  // A destructor cannot throw: a failed last write is recorded instead.
  try {
    Flush();
  } catch (const CFileException& e) {
    QyFileLastError.path = m_file->GetFilePath();
    QyFileLastError.error = static_cast<int>(e.m_lOsError);
    QyGetCurrentTime(&QyFileLastError.time);
  }
  delete m_file;
}

CFile* QyTextFile::Attach(CFile* file) {
  if (m_file) Flush();  // waiting bytes belong to the file attached before
  CFile* previous = m_file;
  m_file = file;
  m_readFill = m_readPos = m_writeCount = 0;
  if (!file) return previous;
  try {
    if (file->GetLength() == 0 || file->GetPosition() != 0) return previous;
    uint8_t mark[3] = {};
    bool marked = false;
    if (file->Read(mark, 2) == 2) {
      if (mark[0] == 0xFF && mark[1] == 0xFE) {
        m_encoding = kUtf16Le;
        marked = true;
      } else if (mark[0] == 0xFE && mark[1] == 0xFF) {
        m_encoding = kUtf16Be;
        marked = true;
      } else if (mark[0] == 0xEF && mark[1] == 0xBB && file->Read(mark + 2, 1) == 1 && mark[2] == 0xBF) {
        m_encoding = kUtf8;
        marked = true;
      }
    }
    if (marked) return previous;  // positioned after the mark
    if (QyFileUtf8Check == 1) {
      std::unique_ptr<char[]> head(new char[kSniffBytes]);
      file->Seek(0, CFile::begin);
      const unsigned sniffed = file->Read(head.get(), kSniffBytes);
      m_encoding = QyIsUtf8Text(head.get(), static_cast<int>(sniffed));
    }
    // Without a mark the text starts at the first byte, whatever encoding an
    // earlier file left behind.
    file->Seek(0, CFile::begin);
  } catch (const CFileException&) {
  }
  return previous;
}

CFile* QyTextFile::Detach() {
  if (m_file) Flush();
  CFile* file = m_file;
  m_file = nullptr;
  m_readFill = m_readPos = 0;
  return file;
}

bool QyTextFile::Refill() {
  m_readPos = 0;
  m_readFill = 0;
  try {
    m_readFill = m_file->Read(m_buffer.get(), m_readSize);
  } catch (const CFileException&) {
    m_readFill = 0;  // a read error ends the text like its end
  }
  return m_readFill > 0;
}

int QyTextFile::ReadLineBytes(char* out, int capacity) {
  m_lineLength = 0;
  if (!m_file || capacity < 2) return 0;
  const bool doubleByte = m_encoding == kUnknown || m_encoding == kShiftJis;
  const size_t limit = static_cast<size_t>(capacity) - 2;
  size_t count = 0;
  bool inQuotes = false;
  bool escaped = false;
  auto finish = [&](size_t length) {
    out[length] = '\0';
    m_lineLength = length;
    return 1;
  };
  // Each pass takes what the buffer holds (up to the room left in the line);
  // inside it only line feeds, double quotes and backslashes are looked at,
  // and the bytes go over in one copy when the pass ends.
  for (;;) {
    if (count >= limit) return finish(count);  // the rest of the line comes next time
    if (m_readPos >= m_readFill && !Refill()) break;
    const uint8_t* start = m_buffer.get() + m_readPos;
    const uint8_t* stop = m_buffer.get() + m_readFill;
    if (static_cast<size_t>(stop - start) > limit - count) stop = start + (limit - count);
    const uint8_t* p = start;  // always on a character boundary
    const uint8_t* hit;
    while ((hit = FindSpecialByte(p, stop)) != stop) {
      const bool afterOthers = hit > p;  // bytes in between clear the escape
      const uint8_t byte = *hit;
      if (byte == '\n') {
        if (!inQuotes || !m_quoteMode) {
          const size_t length = static_cast<size_t>(hit - start);
          std::memcpy(out + count, start, length);
          count += length;
          m_readPos += static_cast<unsigned>(length + 1);
          if (count > 0 && out[count - 1] == '\r') --count;
          return finish(count);
        }
        escaped = false;
      } else if (byte == '\\') {
        // Only the backslash can be the trail byte of a pair, which is not
        // looked at.
        if (doubleByte && afterOthers && LeadBytePending(p, hit)) {
          escaped = false;
        } else {
          escaped = afterOthers ? true : !escaped;
        }
      } else {  // a double quote
        if (afterOthers || !escaped) inQuotes = !inQuotes;
        escaped = false;
      }
      p = hit + 1;
    }
    const size_t length = static_cast<size_t>(stop - start);
    std::memcpy(out + count, start, length);
    count += length;
    m_readPos += static_cast<unsigned>(length);
    if (stop > p) {
      escaped = false;
      // A lead byte at the end of the pass takes its trail byte with it,
      // from the next refill if need be.
      if (doubleByte && LeadBytePending(p, stop) && (m_readPos < m_readFill || Refill()) &&
          TrailBytes()[m_buffer[m_readPos]]) {
        out[count++] = static_cast<char>(m_buffer[m_readPos++]);
      }
    }
  }
  out[count] = '\0';
  if (count == 1 && static_cast<uint8_t>(out[0]) == kCtrlZ) {
    out[0] = '\0';
    return 0;
  }
  m_lineLength = count;
  return count > 0 ? 1 : 0;
}

bool QyTextFile::NextUnit(char16_t* unit) {
  uint8_t bytes[2];
  for (uint8_t& b : bytes) {
    if (m_readPos >= m_readFill && !Refill()) return false;
    b = m_buffer[m_readPos++];
  }
  *unit = m_encoding == kUtf16Be ? static_cast<char16_t>(bytes[0] << 8 | bytes[1])
                                 : static_cast<char16_t>(bytes[1] << 8 | bytes[0]);
  return true;
}

int QyTextFile::ReadLineUtf16(char16_t* out, int capacity) {
  if (!m_file || capacity < 2) return 0;
  const int limit = capacity - 1;
  int count = 0;
  char16_t unit = 0;
  while (count < limit) {
    if (!NextUnit(&unit)) {
      out[count] = u'\0';
      if (count == 1 && out[0] == 0x001A) {
        out[0] = u'\0';
        return 0;
      }
      return count > 0 ? 1 : 0;
    }
    if (unit == u'\n') {
      if (count > 0 && out[count - 1] == u'\r') --count;
      out[count] = u'\0';
      return 1;
    }
    out[count++] = unit;
  }
  out[count] = u'\0';
  return 1;
}

void QyTextFile::GrowLineBytes(size_t wanted, size_t newCapacity) {
  if (m_lineBytesCapacity >= wanted) return;
  m_lineBytes.reset(new char[newCapacity]);
  m_lineBytesCapacity = newCapacity;
}

int QyTextFile::ReadLine(char16_t* out, int capacity) {
  if (capacity <= 0) return 1;
  if (m_encoding == kUtf16Le || m_encoding == kUtf16Be) return ReadLineUtf16(out, capacity);
  const size_t wanted = static_cast<size_t>(capacity);
  GrowLineBytes(wanted, wanted + 2 * m_lineBytesCapacity);
  char* bytes = m_lineBytes.get();
  if (!ReadLineBytes(bytes, capacity)) {
    out[0] = u'\0';
    return 0;
  }
  const int length = static_cast<int>(m_lineLength);
  if (length == 0) {
    out[0] = u'\0';
    return 1;
  }
  // ASCII is the same in every encoding read here, and a leading run of it
  // holds no part of a double-byte character: it is widened here.
  int ascii = 0;
  while (ascii < length && static_cast<unsigned char>(bytes[ascii]) < 0x80) {
    out[ascii] = static_cast<char16_t>(bytes[ascii]);
    ++ascii;
  }
  if (ascii == length) {
    out[length] = u'\0';
    return 1;
  }
  const char* rest = bytes + ascii;
  const int restLength = length - ascii;
  char16_t* restOut = out + ascii;
  int units = 0;
  if (m_encoding == kUtf8) {
    units = QyMultiByteToWide(rest, restLength, restOut, capacity - ascii, plat::kCpUtf8);
  } else {
    units = plat::MultiByteToWide(plat::kCpOemCp, plat::kMbErrInvalidChars, rest, restLength, restOut,
                                  capacity - 1 - ascii);
    if (units == 0 && plat::LastConversionError() == plat::kErrorNoUnicodeTranslation) {
      units = QyMultiByteToWide(rest, restLength, restOut, capacity - ascii, plat::kCpUtf8);
    }
  }
  units = ascii + std::max(units, 0);
  out[std::clamp(units, 0, capacity - 1)] = u'\0';
  return 1;
}

int QyTextFile::ReadBytes(void* buffer, unsigned n) {
  auto* out = static_cast<uint8_t*>(buffer);
  unsigned done = 0;
  while (done < n) {
    if (m_readPos >= m_readFill && (!m_file || !Refill())) return 0;
    const unsigned take = std::min(n - done, m_readFill - m_readPos);
    std::memcpy(out + done, m_buffer.get() + m_readPos, take);
    m_readPos += take;
    done += take;
  }
  return 1;
}

void QyTextFile::AppendBytes(const char* bytes, unsigned count) {
  while (count > 0) {
    const unsigned take = std::min(count, m_writeSize - m_writeCount);
    std::memcpy(m_buffer.get() + m_writeCount, bytes, take);
    m_writeCount += take;
    bytes += take;
    count -= take;
    if (m_writeCount >= m_writeSize) Flush();
  }
}

int QyTextFile::WriteString(const char16_t* text) {
  if (!text) return 0;
  const size_t length = std::char_traits<char16_t>::length(text);
  if (length == 0) return 1;
  GrowLineBytes(5 * length + 5, 5 * length + 2 * m_lineBytesCapacity + 5);
  const unsigned codePage = m_encoding == kUtf8 ? plat::kCpUtf8 : plat::kCpOemCp;
  const int bytes = QyWideToMultiByte(text, static_cast<int>(length), m_lineBytes.get(),
                                      static_cast<int>(m_lineBytesCapacity), codePage);
  if (bytes > 0) AppendBytes(m_lineBytes.get(), static_cast<unsigned>(bytes));
  return 1;
}

int QyTextFile::Printf(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  const std::u16string text = plat::FormatV(format, args);
  va_end(args);
  return WriteString(text.c_str());
}

void QyTextFile::Flush() {
  if (m_writeCount == 0 || !m_file) return;
  const unsigned count = m_writeCount;
  m_writeCount = 0;
  m_file->Write(m_buffer.get(), count);
}

uint64_t QyTextFile::Seek(int64_t offset, unsigned origin) {
  if (!m_file) return static_cast<uint64_t>(-1);
  Flush();
  const uint64_t position = m_file->Seek(offset, origin);
  m_readFill = m_readPos = m_writeCount = 0;
  return position;
}

uint64_t QyTextFile::GetPosition() const {
  if (!m_file) return 0;
  const uint64_t position = m_file->GetPosition();
  if (m_writeCount > 0) return position + m_writeCount;
  return position - (m_readFill - m_readPos);
}
