#include "foundation/qy_text_coder.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/qy_codepage.h"
#include "platform/plat_file.h"
#include "foundation/qy_letter_code.h"
#include "foundation/qy_scrambler.h"
#include "foundation/qy_zlib_stream.h"

namespace {

using Bytes = std::basic_string<uint8_t>;

// Runs a zlib stream driver from a buffer into a growing buffer. Deflating
// has a known bound; inflating starts from a guess and runs once more with
// the produced count when the output did not fit.
bool RunStream(bool deflate, const uint8_t* source, size_t length, Bytes& out) {
  const int64_t n = static_cast<int64_t>(length);
  int64_t capacity = deflate ? static_cast<int64_t>(compressBound(static_cast<uLong>(length)))
                             : std::max<int64_t>(4 * n, 4096);
  for (int attempt = 0; attempt < 2; ++attempt) {
    out.assign(static_cast<size_t>(capacity), 0);
    int status = 0;
    const int64_t produced =
        deflate ? QyDeflateBuffer(source, n, out.data(), capacity, nullptr, &status)
                : QyInflateBuffer(source, n, out.data(), capacity, nullptr, &status);
    if (status != 0) return false;
    if (produced <= capacity) {
      out.resize(static_cast<size_t>(produced));
      return true;
    }
    capacity = produced;
  }
  return false;
}

char* DuplicateKey(const char* key) {
  const size_t n = std::strlen(key);
  char* copy = static_cast<char*>(std::malloc(n + 1));
  if (copy) std::memcpy(copy, key, n + 1);
  return copy;
}

template <typename Char>
Char* EmptyText() {
  Char* text = static_cast<Char*>(std::malloc(sizeof(Char)));
  if (text) *text = 0;
  return text;
}

}  // namespace

QyTextCoder::~QyTextCoder() { std::free(key); }

void QyTextCoder::SetKey(const char* text) {
  std::free(key);
  key = nullptr;
  keyed = 0;
  if (text && *text) {
    key = DuplicateKey(text);
    keyed = key ? 1 : 0;
  }
}

void QyTextCoder::SetKey(const char16_t* text) {
  if (!text || !*text) {
    SetKey(static_cast<const char*>(nullptr));
    return;
  }
  SetKey(QyWideToMultiByteStr(text, 0).c_str());
}

bool QyTextCoder::Prepare(const uint8_t* bytes, int count, Bytes& out) const {
  if (compress) {
    if (!RunStream(true, bytes, static_cast<size_t>(count), out)) return false;
  } else {
    out.assign(bytes, bytes + count);
  }
  if (keyed && key) QyScrambleBytes(out.data(), out.size(), key, std::strlen(key));
  return true;
}

char16_t* QyTextCoder::Encode(const uint8_t* bytes, int count, int line_width) const {
  Bytes data;
  if (!bytes || count <= 0 || !Prepare(bytes, count, data)) return EmptyText<char16_t>();
  const int n = static_cast<int>(data.size());
  const int size = QyEncodeLetters(data.data(), n, nullptr, line_width);
  char16_t* text = static_cast<char16_t*>(std::malloc(static_cast<size_t>(size) * sizeof(char16_t)));
  if (text) QyEncodeLetters(data.data(), n, text, line_width);
  return text;
}

char* QyTextCoder::EncodeA(const uint8_t* bytes, int count, int line_width) const {
  Bytes data;
  if (!bytes || count <= 0 || !Prepare(bytes, count, data)) return EmptyText<char>();
  const int n = static_cast<int>(data.size());
  const int size = QyEncodeLettersA(data.data(), n, nullptr, line_width);
  char* text = static_cast<char*>(std::malloc(static_cast<size_t>(size)));
  if (text) QyEncodeLettersA(data.data(), n, text, line_width);
  return text;
}

uint8_t* QyTextCoder::Decode(const char16_t* text, int* count) const {
  if (count) *count = 0;
  if (!text || !*text) return nullptr;
  const int n = QyDecodeLetters(text, nullptr);
  Bytes data(static_cast<size_t>(n), 0);
  QyDecodeLetters(text, data.data());
  if (keyed && key) QyUnscrambleBytes(data.data(), data.size(), key, std::strlen(key));
  if (compress) {
    Bytes inflated;
    if (!RunStream(false, data.data(), data.size(), inflated)) return nullptr;
    data.swap(inflated);
  }
  uint8_t* out = static_cast<uint8_t*>(std::malloc(data.size() ? data.size() : 1));
  if (!out) return nullptr;
  if (!data.empty()) std::memcpy(out, data.data(), data.size());
  if (count) *count = static_cast<int>(data.size());
  return out;
}

int QyTextCoder::EncodeToFile(const uint8_t* bytes, int count, CFile& file, int line_width) const {
  std::u16string text;
  if (!EncodeToString(bytes, count, text, line_width)) return 0;
  Bytes le;
  le.reserve(text.size() * 2);
  for (char16_t c : text) {
    le.push_back(static_cast<uint8_t>(c & 0xFF));
    le.push_back(static_cast<uint8_t>(c >> 8));
  }
  file.Write(le.data(), static_cast<unsigned>(le.size()));
  return 1;
}

int QyTextCoder::EncodeToFileA(const uint8_t* bytes, int count, CFile& file, int line_width) const {
  char* text = EncodeA(bytes, count, line_width);
  const size_t n = text ? std::strlen(text) : 0;
  if (n > 0) file.Write(text, static_cast<unsigned>(n));
  std::free(text);
  return n > 0 ? 1 : 0;
}

int QyTextCoder::EncodeToString(const uint8_t* bytes, int count, std::u16string& text,
                                int line_width) const {
  char16_t* encoded = Encode(bytes, count, line_width);
  text = encoded ? encoded : u"";
  std::free(encoded);
  return text.empty() ? 0 : 1;
}

std::u16string QyEncodeScrambledText(const char16_t* text, const char* key) {
  if (!text || !key) return std::u16string();
  Bytes le;
  for (const char16_t* p = text; *p; ++p) {
    le.push_back(static_cast<uint8_t>(*p & 0xFF));
    le.push_back(static_cast<uint8_t>(*p >> 8));
  }
  QyScrambleBytes(le.data(), le.size(), key, std::strlen(key));
  std::u16string letters;
  QyEncodeLettersStr(le.data(), static_cast<int>(le.size()), letters, 0);
  return letters;
}

std::u16string QyDecodeScrambledText(const char16_t* letters, const char* key) {
  if (!letters || !key) return std::u16string();
  const int n = QyDecodeLetters(letters, nullptr);
  if (n <= 0) return std::u16string();
  Bytes le(static_cast<size_t>(n), 0);
  QyDecodeLetters(letters, le.data());
  QyUnscrambleBytes(le.data(), le.size(), key, std::strlen(key));
  std::u16string text;
  for (size_t i = 0; i + 1 < le.size(); i += 2)
    text.push_back(static_cast<char16_t>(le[i] | (le[i + 1] << 8)));
  return text;
}
