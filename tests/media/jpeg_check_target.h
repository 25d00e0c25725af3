// One pass of the check-value stamp over arbitrary bytes: the image data,
// the date text, the insertion point and the stamped copy. Shared by the
// fuzzer and by the test that replays the inputs it found.
#pragma once
#include <cstdint>
#include <vector>

#include "media/jpeg_check_values.h"

namespace media_test {

inline void RunJpegCheck(const uint8_t* data, size_t size) {
  size_t begin = 0, end = 0, at = 0;
  if (JpegCheckImageData(data, size, &begin, &end) == jpeg_check::kWritten && (begin >= end || end > size)) __builtin_trap();
  if (JpegCheckInsertionPoint(data, size, &at) == jpeg_check::kWritten && at >= size) __builtin_trap();
  const std::vector<uint8_t> date = JpegCheckDateText(data, size);
  if (date.size() > 20 + size) __builtin_trap();
  std::vector<uint8_t> stamped;
  if (JpegStampCheckValues(data, size, &stamped) == jpeg_check::kWritten &&
      stamped.size() != size + jpeg_check::kSegmentSize)
    __builtin_trap();
}

}  // namespace media_test
