#include "net/xml_char_source.h"

#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/plat_utf8.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

size_t XmlMemoryBytes::Read(void* dst, size_t n) {
  if (n > left_) n = left_;
  if (n) std::memcpy(dst, data_, n);
  data_ += n;
  left_ -= n;
  return n;
}

XmlPathBytes::~XmlPathBytes() { Close(); }

bool XmlPathBytes::Open(const std::u16string& path) {
  Close();
  if (path.empty()) return false;
  fd_ = ::open(plat::ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC);
  position_ = 0;
  return fd_ >= 0;
}

void XmlPathBytes::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  position_ = 0;
}

uint64_t XmlPathBytes::Size() const {
  struct stat info;
  if (fd_ < 0 || ::fstat(fd_, &info) != 0) return 0;
  return static_cast<uint64_t>(info.st_size);
}

bool XmlPathBytes::Rewind() {
  if (fd_ < 0 || ::lseek(fd_, 0, SEEK_SET) != 0) return false;
  position_ = 0;
  return true;
}

size_t XmlPathBytes::Read(void* dst, size_t n) {
  if (fd_ < 0) return 0;
  size_t total = 0;
  while (total < n) {
    ssize_t got = ::read(fd_, static_cast<unsigned char*>(dst) + total, n - total);
    if (got <= 0) break;
    total += static_cast<size_t>(got);
  }
  position_ += total;
  return total;
}

size_t XmlWideTextSource::Fill(char16_t* dst, size_t cap) {
  if (!text_) return 0;
  size_t n = 0;
  while (n < cap && text_[n]) {
    dst[n] = text_[n];
    ++n;
  }
  text_ = text_[n] ? text_ + n : nullptr;
  return n;
}

XmlDecodingSource::XmlDecodingSource(XmlByteReader* reader, XmlByteEncoding encoding, unsigned code_page)
    : reader_(reader), encoding_(encoding), code_page_(code_page), bytes_(new unsigned char[kBufferSize]) {}

bool XmlDecodingSource::RefillBytes() {
  if (reader_done_ || !reader_) return false;
  if (pos_ < fill_) std::memmove(bytes_.get(), bytes_.get() + pos_, fill_ - pos_);
  fill_ -= pos_;
  pos_ = 0;
  size_t got = reader_->Read(bytes_.get() + fill_, kBufferSize - fill_);
  if (got == 0) {
    reader_done_ = true;
    return false;
  }
  fill_ += got;
  read_ += got;
  if (refill_callback_) refill_callback_(refill_user_, read_);
  return true;
}

size_t XmlDecodingSource::Fill(char16_t* dst, size_t cap) {
  if (ended_ || cap == 0) return 0;
  for (;;) {
    if (fill_ - pos_ < 8 && !reader_done_) RefillBytes();
    if (first_) {
      // A UTF-8 byte-order mark is not part of the text.
      if (encoding_ == XmlByteEncoding::Utf8 && fill_ - pos_ >= 3 && bytes_[pos_] == 0xEF &&
          bytes_[pos_ + 1] == 0xBB && bytes_[pos_ + 2] == 0xBF) {
        pos_ += 3;
        decoded_ += 3;
      }
      first_ = false;
    }
    if (pos_ >= fill_) return 0;
    size_t n = 0;
    size_t before = pos_;
    switch (encoding_) {
      case XmlByteEncoding::Utf8: n = DecodeUtf8(dst, cap); break;
      case XmlByteEncoding::Utf16Le: n = DecodeUtf16(dst, cap, false); break;
      case XmlByteEncoding::Utf16Be: n = DecodeUtf16(dst, cap, true); break;
      default: n = DecodeMultiByte(dst, cap); break;
    }
    if (n || ended_) return n;
    if (pos_ != before) continue;  // bytes that gave no characters
    // Nothing decodable yet: an incomplete sequence waits for more bytes.
    if (reader_done_) {
      // Incomplete tail at the end of the input.
      if (encoding_ == XmlByteEncoding::Utf8 && pos_ < fill_) {
        dst[0] = 0xFFFD;
        ++pos_;
        ++decoded_;
        return 1;
      }
      pos_ = fill_;
      return 0;
    }
    if (!RefillBytes() && pos_ >= fill_) return 0;
  }
}

size_t XmlDecodingSource::DecodeUtf8(char16_t* dst, size_t cap) {
  const unsigned char* p = bytes_.get() + pos_;
  const unsigned char* end = bytes_.get() + fill_;
  char16_t* out = dst;
  char16_t* out_end = dst + cap;
  while (p < end && out < out_end) {
    // Runs of ASCII bytes with no zero among them, sixteen or eight at a time.
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    while (end - p >= 16 && out_end - out >= 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      if (_mm_movemask_epi8(_mm_or_si128(bytes, _mm_cmpeq_epi8(bytes, zero))) != 0) break;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(bytes, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(bytes, zero));
      p += 16;
      out += 16;
    }
#endif
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    while (end - p >= 8 && out_end - out >= 8) {
      uint64_t word;
      std::memcpy(&word, p, sizeof word);
      if (((word | ((word - kOnes) & ~word)) & kHighs) != 0) break;
      for (int k = 0; k < 8; ++k) out[k] = static_cast<char16_t>(p[k]);
      p += 8;
      out += 8;
    }
    if (p >= end || out >= out_end) break;
    unsigned c = *p;
    if (c < 0x80) {
      if (c == 0) {
        ended_ = true;
        break;
      }
      *out++ = static_cast<char16_t>(c);
      ++p;
      continue;
    }
    size_t need;
    unsigned code;
    unsigned min;
    if (c >= 0xC2 && c <= 0xDF) {
      need = 1, code = c & 0x1F, min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
      need = 2, code = c & 0x0F, min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
      need = 3, code = c & 0x07, min = 0x10000;
    } else {
      *out++ = 0xFFFD;
      ++p;
      continue;
    }
    if (static_cast<size_t>(end - p) <= need) {
      // The sequence may continue in the next piece of the file.
      if (!reader_done_) break;
    }
    size_t i = 1;
    for (; i <= need && p + i < end; ++i) {
      if ((p[i] & 0xC0) != 0x80) break;
      code = (code << 6) | (p[i] & 0x3F);
    }
    if (i <= need || code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      *out++ = 0xFFFD;
      ++p;
      continue;
    }
    if (code >= 0x10000) {
      if (out_end - out < 2) break;
      code -= 0x10000;
      *out++ = static_cast<char16_t>(0xD800 + (code >> 10));
      *out++ = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
      *out++ = static_cast<char16_t>(code);
    }
    p += need + 1;
  }
  size_t used = static_cast<size_t>(p - (bytes_.get() + pos_));
  pos_ += used;
  decoded_ += used;
  return static_cast<size_t>(out - dst);
}

size_t XmlDecodingSource::DecodeUtf16(char16_t* dst, size_t cap, bool big_endian) {
  const unsigned char* p = bytes_.get() + pos_;
  size_t pairs = (fill_ - pos_) / 2;
  if (pairs == 0 && reader_done_) {
    pos_ = fill_;  // an odd last byte is dropped
    return 0;
  }
  if (pairs > cap) pairs = cap;
  size_t n = 0;
  for (; n < pairs; ++n) {
    char16_t unit = big_endian ? static_cast<char16_t>(p[2 * n] << 8 | p[2 * n + 1])
                               : static_cast<char16_t>(p[2 * n + 1] << 8 | p[2 * n]);
    if (unit == 0) {
      ended_ = true;
      break;
    }
    dst[n] = unit;
  }
  pos_ += 2 * n;
  decoded_ += 2 * n;
  return n;
}

// Double-byte input: whole characters are collected (a lead byte takes its
// trail bytes with it) and converted with the code-page conversions.
size_t XmlDecodingSource::DecodeMultiByte(char16_t* dst, size_t cap) {
  const unsigned char* start = bytes_.get() + pos_;
  const unsigned char* end = bytes_.get() + fill_;
  const unsigned char* p = start;
  const bool euc = encoding_ == XmlByteEncoding::EucJp;
  const bool single = encoding_ == XmlByteEncoding::SingleByte;
  size_t limit = cap < 32768 ? cap : 32768;
  while (p < end && static_cast<size_t>(p - start) < limit) {
    unsigned c = *p;
    if (c == 0) {
      ended_ = true;
      break;
    }
    size_t width = 1;
    if (euc) {
      if (c == 0x8F) width = 3;
      else if (c >= 0x80) width = 2;
    } else if (!single && ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC))) {
      width = 2;
    }
    if (static_cast<size_t>(end - p) < width) {
      if (!reader_done_) break;
      width = static_cast<size_t>(end - p);
    }
    p += width;
  }
  size_t count = static_cast<size_t>(p - start);
  if (count == 0) return 0;
  pos_ += count;
  decoded_ += count;
  return XmlConvertMultiByte(single ? code_page_ : euc ? 20932u : 932u, start, count, dst, cap);
}
