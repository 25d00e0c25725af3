#include "foundation/qy_explode.h"

#include <algorithm>
#include <cstring>

#include "foundation/qy_file.h"

extern "C" {
#include <libdynamite.h>
}

namespace {

struct ExplodeRun {
  CFile* file = nullptr;
  std::int64_t left = 0;  // bytes the block may still give
  std::uint8_t* dest = nullptr;
  std::int64_t capacity = 0;
  std::int64_t produced = 0;
  int readsPastEnd = 0;  // reads answered with nothing
  bool overflow = false;
  bool readFailed = false;
  bool inputEnded = false;
};

// The decoder goes on reading zeros past the end of its input; a stream
// that has not met its end code a few reads after that is cut short.
constexpr int kReadsPastEnd = 4;

size_t ReadBlock(void* buffer, size_t size, void* cookie) {
  auto* run = static_cast<ExplodeRun*>(cookie);
  const size_t asked = static_cast<size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(size), run->left));
  if (asked == 0) {
    ++run->readsPastEnd;
    return 0;
  }
  unsigned got = 0;
  try {
    got = run->file->Read(buffer, static_cast<unsigned>(std::min<size_t>(asked, 1u << 20)));
  } catch (const CException&) {
    run->readFailed = true;
    return 0;
  }
  if (got == 0) ++run->readsPastEnd;
  run->left -= got;
  return got;
}

size_t WriteBlock(void* buffer, size_t size, void* cookie) {
  auto* run = static_cast<ExplodeRun*>(cookie);
  if (run->readsPastEnd > kReadsPastEnd) {
    run->inputEnded = true;
    return 0;  // the decoder stops with a write error
  }
  if (static_cast<std::int64_t>(size) > run->capacity - run->produced) {
    run->overflow = true;
    return 0;  // the decoder stops with a write error
  }
  std::memcpy(run->dest + run->produced, buffer, size);
  run->produced += static_cast<std::int64_t>(size);
  return size;
}

}  // namespace

std::int64_t QyExplodeFileToBuffer(CFile* source, std::int64_t stored, void* dest, std::int64_t capacity,
                                   QyProgress*, int* status) {
  if (status) *status = DYNAMITE_UNEXPECTED_ERROR;
  if (source == nullptr || dest == nullptr || capacity <= 0 || stored < 0) return 0;
  ExplodeRun run;
  run.file = source;
  const std::int64_t here = static_cast<std::int64_t>(source->GetPosition());
  const std::int64_t length = static_cast<std::int64_t>(source->GetLength());
  run.left = std::max<std::int64_t>(0, length - here);
  if (stored > 0) run.left = std::min(run.left, stored);
  run.dest = static_cast<std::uint8_t*>(dest);
  run.capacity = capacity;
  int result = dynamite_explode(&ReadBlock, &WriteBlock, &run);
  if (run.overflow) result = DYNAMITE_WRITE_ERROR;
  else if (run.readFailed || run.inputEnded) result = DYNAMITE_READ_ERROR;
  if (status) *status = result;
  return result == DYNAMITE_SUCCESS ? run.produced : 0;
}
