/*
 * Takes a photo's bytes, digests two parts of them and splices a segment holding both digests into
 * a copy. MarkerWalk steps through the header segments in three separate passes: for the
 * compressed data, for the insertion point and for the date text, which ExamineApp1 reads through
 * TiffView. JpegCheckSegment runs the passes in a fixed order and hands back the segment with its
 * offset. The in-memory and the file-to-file entry points both build on it and put out the same
 * three pieces: head, segment, rest. Failures come back as codes, and the out-parameters count
 * only with kWritten.
 */
#include "media/jpeg_check_values.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <utility>

#include "media/sha256.h"

namespace {

using namespace jpeg_check;

constexpr uint8_t kImageLabel[] = {0x89, 0xFC, 0x82, 0xB4, 0x82, 0xF1, 0x83, 0x60, 0x83, 0x46, 0x83, 0x62,
                                   0x83, 0x4E, 0x92, 0x6C, 0x81, 0x69, 0x89, 0xE6, 0x91, 0x9C, 0x81, 0x6A};
constexpr uint8_t kDateLabel[] = {0x89, 0xFC, 0x82, 0xB4, 0x82, 0xF1, 0x83, 0x60, 0x83, 0x46,
                                  0x83, 0x62, 0x83, 0x4E, 0x92, 0x6C, 0x81, 0x69, 0x8E, 0x42,
                                  0x89, 0x65, 0x93, 0xFA, 0x8E, 0x9E, 0x81, 0x6A};
constexpr size_t kUnknownDateSize = 20;
constexpr size_t kMaxDateCount = 20;
constexpr uint16_t kTagExifIfd = 0x8769, kTagDateTimeOriginal = 0x9003, kTagSubSecTimeOriginal = 0x9291;

// The segment with the two digests in place.
std::vector<uint8_t> BuildSegment(const std::string& imageDigest, const std::string& dateDigest) {
  // Zero-filled first, so each gap left below is already zero, such as byte 782 between the digest
  // at 718 (64 characters) and the one at 783.
  std::vector<uint8_t> s(kSegmentSize, 0);
  auto put = [&](size_t at, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) s[at++] = b;
  };
  auto copy = [&](size_t at, const void* bytes, size_t size) { std::memcpy(s.data() + at, bytes, size); };
  // The length 0x0D78 is 3448: the segment's 3450 bytes less the two of the marker, since a JPEG
  // length field counts itself but not the marker.
  put(0, {0xFF, 0xE5, 0x0D, 0x78});
  copy(4, "RMETA", 5);
  put(10, {0x4D, 0x4D, 0x01});
  s[19] = 0x0A;
  s[21] = 0x14;
  copy(22, "S-JIS", 5);
  put(31, {0x01, 0x02, 0xAA});
  copy(34, kImageLabel, sizeof kImageLabel);
  copy(59, kDateLabel, sizeof kDateLabel);
  put(715, {0x12, 0x0A, 0x2A});
  // Exactly 64 characters are copied without a check, so both texts must be full hex digests of
  // SHA-256.
  copy(kImageDigestAt, imageDigest.data(), 64);
  copy(kDateDigestAt, dateDigest.data(), 64);
  put(3319, {0x03, 0x00, 0x2A});
  put(3363, {0x10, 0x00, 0x52});
  return s;
}

// The marker walk over the bytes: FF fill bytes skipped before a marker,
// segments stepped over by their length.
class MarkerWalk {
 public:
  // Next only finds a marker and notes its place. The caller must then step over it, or the
  // following Next returns the same marker again.
  MarkerWalk(const uint8_t* bytes, size_t size) : b_(bytes), size_(size) {}
  // False when the file does not begin with FFD8; the walk then stands after it.
  bool Start() {
    if (size_ < 2 || b_[0] != 0xFF || b_[1] != 0xD8) return false;
    at_ = 2;
    return true;
  }
  // The next marker (fill bytes skipped); false at the end of the bytes.
  bool Next(uint16_t* marker) {
    while (at_ + 2 < size_ && b_[at_] == 0xFF && b_[at_ + 1] == 0xFF) ++at_;
    // Also ends the walk when a segment's length led past the bytes. If the last two bytes are
    // both FF, the marker comes out as FFFF; bytes that do not start with FF give a value below
    // FFC0. The callers stop at both.
    if (at_ + 2 > size_) return false;
    markerAt_ = at_;
    *marker = static_cast<uint16_t>(b_[at_] << 8 | b_[at_ + 1]);
    return true;
  }
  size_t MarkerAt() const { return markerAt_; }
  // Steps over the marker alone.
  void StepMarker() { at_ = markerAt_ + 2; }
  // Steps over the segment of the marker; false when its length is missing.
  bool StepSegment() {
    if (markerAt_ + 4 > size_) return false;
    // The length is not checked here. Lengths 0 and 1 land on the length field itself, which then
    // reads as a marker below FFC0 and stops the walk; a length that is too large puts at_ past
    // the end, where Next returns false.
    at_ = markerAt_ + 2 + (size_t{b_[markerAt_ + 2]} << 8 | b_[markerAt_ + 3]);
    return true;
  }
  // The segment's bytes after its length, cut to the bytes there are.
  void SegmentBody(const uint8_t** body, size_t* size) const {
    const size_t length = markerAt_ + 4 <= size_ ? (size_t{b_[markerAt_ + 2]} << 8 | b_[markerAt_ + 3]) : 0;
    const size_t from = std::min(markerAt_ + 4, size_);
    // A length below 2 is taken as 2, which gives an empty body. Length 10 gives 8 bytes, or fewer
    // if the file ends sooner.
    const size_t to = std::min(markerAt_ + 2 + std::max<size_t>(length, 2), size_);
    *body = b_ + from;
    *size = to > from ? to - from : 0;
  }

 private:
  const uint8_t* b_;
  size_t size_;
  size_t at_ = 0, markerAt_ = 0;
};

// FFC2 is not in this set, so the walks step over it by its length like any other segment.
bool IsImageReached(uint16_t m) { return m == 0xFFC0 || m == 0xFFC4 || m == 0xFFDA || m == 0xFFDB || m == 0xFFDD; }

// The TIFF data of an EXIF segment, read with its byte order; every read is
// checked against the data's end.
class TiffView {
 public:
  TiffView(const uint8_t* data, size_t size) : d_(data), size_(size) {}
  bool Open() {
    if (size_ < 8) return false;
    // Anything but "MM" is read as little-endian; the 42 that must follow then rejects data that
    // is not TIFF.
    big_ = d_[0] == 'M' && d_[1] == 'M';
    uint16_t magic = 0;
    return U16(2, &magic) && magic == 42;
  }
  bool U16(size_t at, uint16_t* out) const {
    // The first test keeps size_ - at from wrapping around, and the subtraction avoids an at + 2
    // that could overflow with an offset taken from the file.
    if (at > size_ || size_ - at < 2) return false;
    *out = big_ ? static_cast<uint16_t>(d_[at] << 8 | d_[at + 1]) : static_cast<uint16_t>(d_[at + 1] << 8 | d_[at]);
    return true;
  }
  bool U32(size_t at, uint32_t* out) const {
    if (at > size_ || size_ - at < 4) return false;
    const uint8_t* p = d_ + at;
    *out = big_ ? (uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3])
                : (uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0]);
    return true;
  }
  // The count bytes at the offset, when they lie wholly inside.
  bool Bytes(size_t at, size_t count, std::vector<uint8_t>* out) const {
    if (at > size_ || size_ - at < count) return false;
    out->assign(d_ + at, d_ + at + count);
    return true;
  }
  const uint8_t* Data() const { return d_; }

 private:
  const uint8_t* d_;
  size_t size_;
  bool big_ = false;
};

struct DateParts {
  bool haveDate = false, haveFraction = false;
  std::vector<uint8_t> date, fraction;
  bool Both() const { return haveDate && haveFraction; }
};

// Looks into one APP1 segment for the two parts; a segment that is not EXIF,
// has no Exif directory or a DateTimeOriginal longer than 20 bytes is passed
// over and leaves the parts as they were.
void ExamineApp1(const uint8_t* body, size_t size, DateParts* parts) {
  static constexpr uint8_t kExif[6] = {'E', 'x', 'i', 'f', 0, 0};
  if (size < 6 || std::memcmp(body, kExif, 6) != 0) return;
  TiffView tiff(body + 6, size - 6);
  uint32_t first = 0;
  if (!tiff.Open() || !tiff.U32(4, &first)) return;
  uint16_t entries = 0;
  if (!tiff.U16(first, &entries)) return;
  uint32_t exifIfd = 0;
  bool found = false;
  for (uint32_t n = 0; n < entries && !found; ++n) {
    // A directory is a 2-byte count followed by 12-byte entries: with the directory at 8, entry 1
    // starts at 8 + 2 + 12 = 22. Within an entry the tag is at 0, the count at 4 and the value or
    // its offset at 8.
    const size_t entry = size_t{first} + 2 + 12 * size_t{n};
    uint16_t tag = 0;
    if (!tiff.U16(entry, &tag)) return;
    if (tag == kTagExifIfd) found = tiff.U32(entry + 8, &exifIfd);
  }
  if (!found || !tiff.U16(exifIfd, &entries)) return;
  // Works on a copy that starts with what earlier APP1 segments gave, so the date and the fraction
  // may come from different segments. A return below drops all that this segment added, while a
  // break keeps it.
  DateParts here = *parts;
  bool dateSeen = false;
  for (uint32_t n = 0; n < entries && !here.Both(); ++n) {
    const size_t entry = size_t{exifIfd} + 2 + 12 * size_t{n};
    uint16_t tag = 0;
    uint32_t count = 0, offset = 0;
    if (!tiff.U16(entry, &tag) || !tiff.U32(entry + 4, &count) || !tiff.U32(entry + 8, &offset)) break;
    if (tag == kTagDateTimeOriginal && !dateSeen) {
      // Only the directory's first date entry counts, even if its bytes could not be read; a later
      // duplicate is ignored.
      dateSeen = true;
      if (count > kMaxDateCount) return;
      if (!here.haveDate) here.haveDate = tiff.Bytes(offset, count, &here.date);
    } else if (tag == kTagSubSecTimeOriginal && !here.haveFraction) {
      // TIFF keeps a value of up to 4 bytes in the entry itself: "12" with its zero byte has count
      // 3 and is read at entry + 8, while count 5 is read at the offset.
      here.haveFraction = tiff.Bytes(count <= 4 ? entry + 8 : offset, count, &here.fraction);
    }
  }
  *parts = std::move(here);
}

// Turns a failed allocation into false, so that JpegStampCheckValues can answer with a code
// instead of throwing.
bool MakeBuffer(std::vector<uint8_t>* out, size_t size) {
  try {
    out->resize(size);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace

// Segments are stepped over by length, so the scan of a thumbnail embedded in the EXIF data is not
// mistaken for the photo's own.
int JpegCheckImageData(const uint8_t* bytes, size_t size, size_t* begin, size_t* end) {
  MarkerWalk walk(bytes, size);
  if (!walk.Start()) return kNotJpeg;
  uint16_t m = 0;
  while (walk.Next(&m)) {
    if (m == 0xFFDA) {
      *begin = walk.MarkerAt();
      // Compressed data puts 00 after a literal FF, so FF D9 does not arise inside it. The end
      // lies behind that marker: a scan at 600 with FF D9 at 5000 gives 600 to 5002, 4402 bytes.
      for (size_t i = *begin + 2; i + 1 < size; ++i) {
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xD9) {
          *end = i + 2;
          return kWritten;
        }
      }
      return kNotJpeg;
    }
    if (m == 0xFFD9) return kNotJpeg;
    // Any APP5 segment ahead of the scan counts as a stamp; its content is not looked at.
    if (m == 0xFFE5) return kAlreadyStamped;
    if (m < 0xFFC0 || m == 0xFFD8 || m == 0xFFFF) return kNotJpeg;
    if (!walk.StepSegment()) return kNotJpeg;
  }
  return kNotJpeg;
}

std::vector<uint8_t> JpegCheckDateText(const uint8_t* bytes, size_t size) {
  DateParts parts;
  bool imageReached = false;
  MarkerWalk walk(bytes, size);
  if (walk.Start()) {
    uint16_t m = 0;
    while (!parts.Both() && walk.Next(&m)) {
      if (IsImageReached(m)) {
        imageReached = true;
        break;
      }
      if (m == 0xFFD8) {
        // FFD8 has no length field, so only the marker's two bytes are stepped over.
        walk.StepMarker();
        continue;
      }
      if (m < 0xFFC1 || m == 0xFFD9 || m == 0xFFFF) break;
      if (m == 0xFFE1) {
        const uint8_t* body = nullptr;
        size_t length = 0;
        walk.SegmentBody(&body, &length);
        ExamineApp1(body, length, &parts);
      }
      if (!walk.StepSegment()) break;
    }
  }
  std::vector<uint8_t> text;
  // A date without a fraction is replaced by the blanks once the walk has reached the image; it is
  // kept alone only if the walk ended some other way. A 20-byte date with a 3-byte fraction gives
  // 23 bytes, zero bytes included, and a fraction without a date follows the 20 bytes of the
  // unknown date.
  if (!parts.haveDate || (imageReached && !parts.Both())) {
    text.assign(kUnknownDateSize - 1, ' ');
    text.push_back(0);
  } else {
    text = parts.date;
  }
  if (parts.haveFraction) text.insert(text.end(), parts.fraction.begin(), parts.fraction.end());
  return text;
}

int JpegCheckInsertionPoint(const uint8_t* bytes, size_t size, size_t* at) {
  MarkerWalk walk(bytes, size);
  if (!walk.Start()) return kNotJpeg;
  uint16_t m = 0;
  while (walk.Next(&m)) {
    if (IsImageReached(m)) {
      *at = walk.MarkerAt();
      return kWritten;
    }
    if (m == 0xFFE5) return kAlreadyStamped;
    if (m < 0xFFC1 || m == 0xFFD8 || m == 0xFFD9 || m == 0xFFFF) return kNotJpeg;
    if (!walk.StepSegment()) return kNotJpeg;
  }
  return kNotJpeg;
}

int JpegCheckSegment(const uint8_t* bytes, size_t size, size_t* at, std::vector<uint8_t>* segment) {
  if (size == 0) return kSourceEmpty;
  size_t begin = 0, end = 0;
  // This pass goes on to the scan and so also finds an APP5 behind the first table, where the
  // insertion pass below has already stopped.
  if (const int code = JpegCheckImageData(bytes, size, &begin, &end); code != kWritten) return code;
  if (const int code = JpegCheckInsertionPoint(bytes, size, at); code != kWritten) return code;
  const std::vector<uint8_t> date = JpegCheckDateText(bytes, size);
  *segment = BuildSegment(Sha256Hex(bytes + begin, end - begin), Sha256Hex(date.data(), date.size()));
  return kWritten;
}

// The bytes must not lie in *stamped, because resizing it can move or free them before they are
// copied.
int JpegStampCheckValues(const uint8_t* bytes, size_t size, std::vector<uint8_t>* stamped) {
  size_t at = 0;
  std::vector<uint8_t> segment;
  if (const int code = JpegCheckSegment(bytes, size, &at, &segment); code != kWritten) return code;
  if (!MakeBuffer(stamped, size + segment.size())) return kOtherFailure;
  std::memcpy(stamped->data(), bytes, at);
  std::memcpy(stamped->data() + at, segment.data(), segment.size());
  std::memcpy(stamped->data() + at + segment.size(), bytes + at, size - at);
  return kWritten;
}

int JpegAddCheckValues(const char* source, const char* target) {
  if (source == nullptr || target == nullptr) return kPathMissing;
  // Compares the text only. Two spellings of one existing file get past this and end at
  // kTargetExists below.
  if (std::strcmp(source, target) == 0) return kSamePath;
  const int in = open(source, O_RDONLY | O_CLOEXEC);
  if (in < 0) return kSourceNotReadable;
  struct stat existing {};
  // lstat does not follow links, so even a link that points nowhere counts as an existing target.
  if (lstat(target, &existing) == 0) {
    close(in);
    return kTargetExists;
  }
  struct stat info {};
  // Asks the open descriptor rather than the path, so type and size belong to the file that is
  // read.
  if (fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(in);
    return kReadOrCreateFailed;
  }
  if (info.st_size == 0) {
    close(in);
    return kSourceEmpty;
  }
  if (static_cast<uint64_t>(info.st_size) > std::numeric_limits<uint32_t>::max()) {
    close(in);
    return kOtherFailure;
  }
  // The whole photo in one buffer, read once; the copy is written from it
  // and the segment in three pieces.
  const size_t size = static_cast<size_t>(info.st_size);
  std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[size]);
  if (!bytes) {
    close(in);
    return kOtherFailure;
  }
  size_t read = 0;
  while (read < size) {
    const ssize_t n = ::read(in, bytes.get() + read, size - read);
    if (n < 0 && errno == EINTR) continue;
    // A result of 0 means the file became shorter since fstat; the incomplete photo is then
    // refused below.
    if (n <= 0) break;
    read += static_cast<size_t>(n);
  }
  if (read < size) {
    close(in);
    return kReadOrCreateFailed;
  }
  size_t at = 0;
  std::vector<uint8_t> segment;
  int code = JpegCheckSegment(bytes.get(), size, &at, &segment);
  // The target is created only now, so a photo that was refused leaves no file behind.
  if (code == kWritten) {
    // Created exclusively: a file or a link that appeared at the target
    // since the check above is never written through.
    const int out = open(target, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (out < 0) {
      code = errno == EEXIST ? kTargetExists : kReadOrCreateFailed;
    } else {
      const std::pair<const uint8_t*, size_t> pieces[] = {
          {bytes.get(), at}, {segment.data(), segment.size()}, {bytes.get() + at, size - at}};
      bool whole = true;
      for (const auto& [data, length] : pieces) {
        size_t written = 0;
        while (written < length) {
          const ssize_t n = ::write(out, data + written, length - written);
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) break;
          written += static_cast<size_t>(n);
        }
        if (written < length) {
          whole = false;
          break;
        }
      }
      // Closing can report a write error that came late, so its result counts. A short write is
      // set after it and takes precedence.
      if (close(out) != 0) code = kCloseFailed;
      if (!whole) code = kWrittenShort;
    }
  }
  if (close(in) != 0 && code == kWritten) code = kCloseFailed;
  return code;
}
