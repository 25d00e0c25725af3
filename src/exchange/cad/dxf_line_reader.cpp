/*
 * Serves a drawing's bytes line by line from one buffer, refilled in pieces, and turns lines into
 * UTF-16. The constructor loads the first piece and settles the byte-order mark before any line is
 * taken. ReadLine takes a line from ReadRawLine, which calls Refill until a line feed turns up or
 * nothing more comes, and passes it to DecodeLine. Once file_ is null, at the end, after a failed
 * read or after a UTF-16 conversion, only the bytes already held are served.
 */
#include "exchange/cad/dxf_line_reader.h"

#include <algorithm>
#include <cstring>

#include "foundation/qy_codepage.h"
#include "platform/plat_exception.h"
#include "platform/plat_file.h"
#include "platform/plat_utf8.h"

namespace {


// Appends the UTF-8 sequence to out; false (out unchanged) when it is not
// valid UTF-8.
bool AppendUtf8(std::string_view line, std::u16string& out) {
  const size_t start = out.size();
  const auto* p = reinterpret_cast<const unsigned char*>(line.data());
  const size_t n = line.size();
  size_t i = 0;
  while (i < n) {
    const unsigned c = p[i];
    if (c < 0x80) {
      out.push_back(static_cast<char16_t>(c));
      ++i;
      continue;
    }
    int extra = 0;
    uint32_t code = 0;
    // Lead bytes 0xC0 and 0xC1 could only start overlong forms, so they are refused here and
    // two-byte codes need no range check later.
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
      code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      code = c & 0x07;
    } else {
      out.resize(start);
      return false;
    }
    for (int k = 1; k <= extra; ++k) {
      if (i + k >= n || (p[i + k] & 0xC0) != 0x80) {
        out.resize(start);
        return false;
      }
      code = (code << 6) | (p[i + k] & 0x3F);
    }
    // Refuses overlong forms, surrogate codes and values beyond Unicode, which the bit patterns
    // alone would let through.
    if ((extra == 2 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
        (extra == 3 && (code < 0x10000 || code > 0x10FFFF))) {
      out.resize(start);
      return false;
    }
    // Codes beyond 16 bits become a surrogate pair: 0x1F600 less 0x10000 is 0xF600, which gives
    // 0xD83D and 0xDE00.
    if (code >= 0x10000) {
      code -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
    i += extra + 1;
  }
  return true;
}

// UTF-16 bytes (little-endian unless big) into UTF-8 bytes.
std::string Utf16ToUtf8(const std::string& bytes, size_t start, bool big) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  // A single byte left over at the end is dropped.
  for (size_t i = start; i + 1 < bytes.size(); i += 2)
    units.push_back(static_cast<char16_t>(big ? (p[i] << 8 | p[i + 1]) : (p[i] | p[i + 1] << 8)));
  return plat::ToUtf8(units);
}

}  // namespace

namespace {

// The bytes read from the file at a time.
constexpr size_t kPieceBytes = size_t(1) << 20;

}  // namespace

DxfLineReader::DxfLineReader(std::unique_ptr<CFile> file) : file_(std::move(file)) {
  length_ = file_->GetLength();
  file_->Seek(0, CFile::begin);
  Refill();
  const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data());
  const bool utf16 = bytes_.size() >= 2 && ((p[0] == 0xFF && p[1] == 0xFE) || (p[0] == 0xFE && p[1] == 0xFF));
  // TakeMark converts the whole buffer at once and then lets go of the file, so everything must be
  // loaded before it runs.
  if (utf16)
    while (Refill()) {
    }
  TakeMark();
}

DxfLineReader::~DxfLineReader() = default;

void DxfLineReader::TakeMark() {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data());
  if (bytes_.size() >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
    next_ = position_ = 3;
  } else if (bytes_.size() >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
    bytes_ = Utf16ToUtf8(bytes_, 2, false);
    file_.reset();
  } else if (bytes_.size() >= 2 && p[0] == 0xFE && p[1] == 0xFF) {
    bytes_ = Utf16ToUtf8(bytes_, 2, true);
    file_.reset();
  }
}

// Erasing and resizing move the buffer, so views and pointers into it are void after this call. A
// null file_ makes further calls return false at once.
bool DxfLineReader::Refill() {
  if (!file_) return false;
  // What is left unread moves to the front; the piece read goes behind it.
  bytes_.erase(0, next_);
  next_ = 0;
  const uint64_t left = fetched_ < length_ ? length_ - fetched_ : 0;
  if (left == 0) {
    file_.reset();
    return false;
  }
  const size_t want = static_cast<size_t>(std::min<uint64_t>(left, kPieceBytes));
  const size_t held = bytes_.size();
  bytes_.resize(held + want);
  unsigned got = 0;
  try {
    got = file_->Read(bytes_.data() + held, static_cast<unsigned>(want));
  } catch (const CFileException&) {
    got = 0;
  }
  // A short read is fine: the buffer is cut to what came, and the next call asks for the rest.
  bytes_.resize(held + got);
  fetched_ += got;
  // The stated length has not been reached here, so no bytes, or an exception, counts as a
  // failure; what is already held can still be read.
  if (got == 0) {
    failed_ = true;
    file_.reset();
    return false;
  }
  return true;
}

bool DxfLineReader::ReadRawLine(std::string_view& out) {
  size_t searched = next_;
  const void* lf = nullptr;
  for (;;) {
    lf = std::memchr(bytes_.data() + searched, '\n', bytes_.size() - searched);
    if (lf) break;
    // Taken before Refill, which sets next_ to 0. Searching on from there avoids scanning a long
    // line's earlier bytes again.
    const size_t unread = bytes_.size() - next_;
    if (!Refill()) break;
    searched = unread;  // Refill moved the unread bytes to the front
  }
  // Data ending in a line feed gives no extra empty line, while a last line without one is still
  // returned.
  if (next_ >= bytes_.size()) return false;
  const char* begin = bytes_.data() + next_;
  const size_t left = bytes_.size() - next_;
  size_t length = lf ? static_cast<size_t>(static_cast<const char*>(lf) - begin) : left;
  // For "AB\r\n" length is 3 and taken is 4; the carriage return is then cut, so out is "AB".
  const size_t taken = lf ? length + 1 : length;
  next_ += taken;
  position_ += taken;
  if (length > 0 && begin[length - 1] == '\r') --length;
  out = std::string_view(begin, length);
  return true;
}

// No code page is passed on, so lines that are not valid UTF-8 are read in the default one, 932.
// For another code page, pair ReadRawLine with DecodeLine.
bool DxfLineReader::ReadLine(std::u16string& out) {
  std::string_view line;
  if (!ReadRawLine(line)) return false;
  DecodeLine(line, out);
  return true;
}

void DxfLineReader::DecodeLine(std::string_view line, std::u16string& out, unsigned codePage) {
  // An ASCII line (nearly every one) is widened in place as it is looked at.
  out.resize(line.size());
  size_t i = 0;
  for (; i < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (c >= 0x80) break;
    out[i] = static_cast<char16_t>(c);
  }
  if (i == line.size()) return;
  out.clear();
  if (AppendUtf8(line, out)) return;
  out.resize(line.size() + 1);
  const int n = QyMultiByteToWide(line.data(), static_cast<int>(line.size()), out.data(),
                                  static_cast<int>(out.size()), codePage);
  // A conversion that yields nothing leaves an empty line, not the filler units from the resize.
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
}
