// zlib stream drivers: inflate and deflate between files and memory buffers
// through read and write callbacks, in 4,096-byte steps, with progress and
// cancel. Streams are in the zlib format (RFC 1950). Every entry point reports
// the zlib status through its status argument (0 for success; may be null)
// and returns the count of bytes produced when the status is 0, else 0.
//
// A cancel (the progress object's QueryCancel, asked on every 1,001st read)
// ends the input: the run then fails with Z_BUF_ERROR, when inflating and
// when deflating alike, and what was written is not a complete stream.
#pragma once
#include <cstdint>

class QyFile;
class QyProgress;

// The context handed to the stream callbacks.
struct QyStreamContext {
  const std::uint8_t* sourceBuffer = nullptr;
  std::uint8_t* destBuffer = nullptr;
  QyFile* sourceFile = nullptr;
  QyFile* destFile = nullptr;
  std::int64_t total = 0;     // input size, 0 when unknown (no progress then)
  std::int64_t consumed = 0;  // bytes read
  std::int64_t produced = 0;  // bytes handed to the write callback
  std::int64_t capacity = 0;  // room in destBuffer
  QyProgress* progress = nullptr;
  std::uint32_t reportCounter = 0;
  bool cancelled = false;    // set by a reader when the user cancelled
  bool readFailed = false;   // set by a reader whose file failed
  bool writeFailed = false;  // set by a writer that could not write
};

// read (buffer, byte count asked, context) -> bytes delivered; fewer than
// asked means the input has ended. write (buffer, byte count, context).
using QyStreamRead = unsigned (*)(std::uint8_t* buffer, unsigned* size, QyStreamContext* context);
using QyStreamWrite = void (*)(std::uint8_t* buffer, unsigned* size, QyStreamContext* context);

inline constexpr unsigned kQyStreamStep = 4096;
inline constexpr int kQyDefaultLevel = -1;

int QyInflateStream(QyStreamRead read, QyStreamWrite write, QyStreamContext* context);
int QyDeflateStream(QyStreamRead read, QyStreamWrite write, int level, QyStreamContext* context);

unsigned QyReadFromFile(std::uint8_t* buffer, unsigned* size, QyStreamContext* context);
unsigned QyReadFromBuffer(std::uint8_t* buffer, unsigned* size, QyStreamContext* context);
void QyWriteToFile(std::uint8_t* buffer, unsigned* size, QyStreamContext* context);
// Copies up to the capacity and drops the rest, but counts every byte, so a
// produced count above the capacity tells that the output did not fit.
void QyWriteToBuffer(std::uint8_t* buffer, unsigned* size, QyStreamContext* context);

// Files are read from their current position; the total for progress is the
// source file's length. A read or write failure of a file gives Z_ERRNO.
std::int64_t QyInflateFileToBuffer(QyFile* source, void* dest, std::int64_t capacity,
                                   QyProgress* progress, int* status);
std::int64_t QyDeflateBufferToFile(const void* source, std::int64_t length, QyFile* dest,
                                   QyProgress* progress, int* status);
// An empty source gives 0 at once (status 0).
std::int64_t QyInflateFileToFile(QyFile* dest, QyFile* source, QyProgress* progress, int* status);
std::int64_t QyDeflateFileToFile(QyFile* dest, QyFile* source, QyProgress* progress, int* status);
// The file-to-file forms without status; 0 when a file is null.
std::int64_t QyInflateFile(QyFile* dest, QyFile* source, QyProgress* progress);
std::int64_t QyDeflateFile(QyFile* dest, QyFile* source, QyProgress* progress);

// Deflate cannot pack more than about 1032 bytes into one (its longest
// match, 258 bytes, in its shortest code): a reader sizes what it inflates
// from a count read from a file no larger than that many times the packed
// bytes, and the header's few bytes besides.
inline constexpr std::int64_t kQyDeflateMostInflation = 1032;
inline constexpr std::int64_t kQyDeflateInflationSlack = 64;

std::int64_t QyInflateBuffer(const void* source, std::int64_t length, void* dest,
                             std::int64_t capacity, QyProgress* progress, int* status);
std::int64_t QyDeflateBuffer(const void* source, std::int64_t length, void* dest,
                             std::int64_t capacity, QyProgress* progress, int* status);
std::int64_t QyInflateBytes(void* dest, const void* source, std::int64_t length,
                            std::int64_t capacity, QyProgress* progress);
// Deflates into a destination of length + 256 bytes.
std::int64_t QyDeflateBytes(void* dest, const void* source, std::int64_t length,
                            QyProgress* progress);
