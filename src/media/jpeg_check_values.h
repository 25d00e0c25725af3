// The check-value segment stamped on survey photos: an APP5 segment "RMETA"
// of 3,450 bytes in front of the photo's first table, frame or scan, holding
// the SHA-256 digests of the compressed image data and of the shooting
// date-time kept in the EXIF data, so that a later checker can tell whether
// either was changed. Every photo read here is taken as hostile: each marker,
// length and offset is checked against the bytes that are there.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace jpeg_check {
inline constexpr int kWritten = 0;
inline constexpr int kPathMissing = -101;
inline constexpr int kSamePath = -102;
inline constexpr int kSourceNotReadable = -201;
inline constexpr int kTargetExists = -202;
inline constexpr int kReadOrCreateFailed = -203;
inline constexpr int kSourceEmpty = -204;
inline constexpr int kWrittenShort = -205;
inline constexpr int kCloseFailed = -206;
inline constexpr int kNotJpeg = -301;
inline constexpr int kAlreadyStamped = -302;
inline constexpr int kOtherFailure = -900;
inline constexpr size_t kSegmentSize = 3450;
// Offsets of the two digest texts in the segment.
inline constexpr size_t kImageDigestAt = 718, kDateDigestAt = 783;
}  // namespace jpeg_check

// What the segment digests, cut out of the photo's bytes: the compressed
// image data (from the start-of-scan marker to the first FF D9 after it) and
// the date text (DateTimeOriginal's bytes followed by SubSecTimeOriginal's,
// the unknown date of 19 blanks and a zero byte standing in). kWritten (0)
// when the image data was found, else kNotJpeg or kAlreadyStamped.
int JpegCheckImageData(const uint8_t* bytes, size_t size, size_t* begin, size_t* end);
std::vector<uint8_t> JpegCheckDateText(const uint8_t* bytes, size_t size);
// The place the segment goes: the first FFC0, FFC4, FFDA, FFDB or FFDD.
int JpegCheckInsertionPoint(const uint8_t* bytes, size_t size, size_t* at);

// The segment for the photo's bytes and where it goes; a code of the table.
int JpegCheckSegment(const uint8_t* bytes, size_t size, size_t* at, std::vector<uint8_t>* segment);
// The stamped copy of the photo's bytes in memory; a code of the table.
int JpegStampCheckValues(const uint8_t* bytes, size_t size, std::vector<uint8_t>* stamped);

// Writes the stamped copy of the source photo to the target, which must not
// exist and is created exclusively (never opened over a file or a link that
// appeared in between). Both paths are UTF-8. A code of the table; the source
// is never changed.
int JpegAddCheckValues(const char* source, const char* target);
