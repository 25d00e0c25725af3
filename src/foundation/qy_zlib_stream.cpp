#include "foundation/qy_zlib_stream.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "foundation/qy_file.h"
#include "foundation/qy_progress.h"

namespace {

// Every 1,001st read reports (consumed, total) and asks whether the user
// cancelled; a cancel ends the input.
bool ReadMayGoOn(QyStreamContext* context) {
  if (context->cancelled) return false;
  if (context->progress == nullptr || context->total == 0) return true;
  if (++context->reportCounter <= 1000) return true;
  context->reportCounter = 0;
  context->progress->SetProgress(context->consumed, context->total);
  if (context->progress->QueryCancel() != 0) context->cancelled = true;
  return !context->cancelled;
}

void HandOver(QyStreamWrite write, std::uint8_t* out, unsigned count, QyStreamContext* context) {
  if (count == 0) return;
  unsigned size = count;
  write(out, &size, context);
}

}  // namespace

unsigned QyReadFromFile(std::uint8_t* buffer, unsigned* size, QyStreamContext* context) {
  if (!ReadMayGoOn(context) || context->sourceFile == nullptr) return 0;
  unsigned n = 0;
  try {
    n = context->sourceFile->Read(buffer, *size);
  } catch (const CException&) {
    context->readFailed = true;
    return 0;
  }
  context->consumed += n;
  return n;
}

void QyWriteToFile(std::uint8_t* buffer, unsigned* size, QyStreamContext* context) {
  if (context->writeFailed || context->destFile == nullptr) {
    context->writeFailed = true;
    return;
  }
  QyFile::ThrowException throwing(1);
  try {
    context->destFile->Write(buffer, *size);
    context->produced += *size;
  } catch (const CException&) {
    context->writeFailed = true;
  }
}

unsigned QyReadFromBuffer(std::uint8_t* buffer, unsigned* size, QyStreamContext* context) {
  if (!ReadMayGoOn(context)) return 0;
  const std::int64_t left = std::max<std::int64_t>(context->total - context->consumed, 0);
  const unsigned n = static_cast<unsigned>(std::min<std::int64_t>(*size, left));
  if (n > 0) std::memcpy(buffer, context->sourceBuffer + context->consumed, n);
  context->consumed += n;
  return n;
}

void QyWriteToBuffer(std::uint8_t* buffer, unsigned* size, QyStreamContext* context) {
  const std::int64_t room = std::max<std::int64_t>(context->capacity - context->produced, 0);
  const std::int64_t n = std::min<std::int64_t>(*size, room);
  if (n > 0) std::memcpy(context->destBuffer + context->produced, buffer, static_cast<std::size_t>(n));
  context->produced += *size;
}

int QyInflateStream(QyStreamRead read, QyStreamWrite write, QyStreamContext* context) {
  std::uint8_t in[kQyStreamStep];
  std::uint8_t out[kQyStreamStep];
  z_stream z{};
  int status = inflateInit(&z);
  if (status != Z_OK) return status;
  z.next_out = out;
  z.avail_out = kQyStreamStep;
  for (;;) {
    if (z.avail_in == 0) {
      unsigned ask = kQyStreamStep;
      z.next_in = in;
      z.avail_in = read(in, &ask, context);
      if (context->readFailed) {
        inflateEnd(&z);
        return Z_ERRNO;
      }
      if (context->cancelled) {
        inflateEnd(&z);
        return Z_BUF_ERROR;
      }
    }
    status = inflate(&z, Z_NO_FLUSH);
    if (status == Z_STREAM_END) break;
    if (status != Z_OK) {
      inflateEnd(&z);
      return status;
    }
    if (z.avail_out == 0) {
      HandOver(write, out, kQyStreamStep, context);
      if (context->writeFailed) {
        inflateEnd(&z);
        return Z_ERRNO;
      }
      z.next_out = out;
      z.avail_out = kQyStreamStep;
    }
  }
  HandOver(write, out, kQyStreamStep - z.avail_out, context);
  status = inflateEnd(&z);
  return context->writeFailed ? Z_ERRNO : status;
}

int QyDeflateStream(QyStreamRead read, QyStreamWrite write, int level, QyStreamContext* context) {
  std::uint8_t in[kQyStreamStep];
  std::uint8_t out[kQyStreamStep];
  z_stream z{};
  int status = deflateInit(&z, level);
  if (status != Z_OK) return status;
  z.next_out = out;
  z.avail_out = kQyStreamStep;
  int flush = Z_NO_FLUSH;
  for (;;) {
    if (z.avail_in == 0 && flush == Z_NO_FLUSH) {
      unsigned ask = kQyStreamStep;
      z.next_in = in;
      z.avail_in = read(in, &ask, context);
      if (context->readFailed) {
        deflateEnd(&z);
        return Z_ERRNO;
      }
      if (context->cancelled) {
        // The data read so far is not the whole input: no stream end is
        // written, so the output can never pass for the complete data.
        deflateEnd(&z);
        return Z_BUF_ERROR;
      }
      if (z.avail_in < kQyStreamStep) flush = Z_FINISH;
    }
    status = deflate(&z, flush);
    if (status != Z_OK && status != Z_STREAM_END) {
      deflateEnd(&z);
      return status;
    }
    if (z.avail_out == 0) {
      HandOver(write, out, kQyStreamStep, context);
      if (context->writeFailed) {
        deflateEnd(&z);
        return Z_ERRNO;
      }
      z.next_out = out;
      z.avail_out = kQyStreamStep;
    }
    if (status == Z_STREAM_END) break;
  }
  HandOver(write, out, kQyStreamStep - z.avail_out, context);
  status = deflateEnd(&z);
  return context->writeFailed ? Z_ERRNO : status;
}

namespace {

std::int64_t Finish(int result, const QyStreamContext& context, int* status) {
  if (status != nullptr) *status = result;
  return result == Z_OK ? context.produced : 0;
}

QyStreamContext BufferContext(const void* source, std::int64_t length, void* dest,
                              std::int64_t capacity, QyProgress* progress) {
  QyStreamContext context;
  context.sourceBuffer = static_cast<const std::uint8_t*>(source);
  context.destBuffer = static_cast<std::uint8_t*>(dest);
  context.total = source != nullptr && length > 0 ? length : 0;
  context.capacity = dest != nullptr && capacity > 0 ? capacity : 0;
  context.progress = progress;
  return context;
}

}  // namespace

std::int64_t QyInflateBuffer(const void* source, std::int64_t length, void* dest,
                             std::int64_t capacity, QyProgress* progress, int* status) {
  QyStreamContext context = BufferContext(source, length, dest, capacity, progress);
  return Finish(QyInflateStream(QyReadFromBuffer, QyWriteToBuffer, &context), context, status);
}

std::int64_t QyDeflateBuffer(const void* source, std::int64_t length, void* dest,
                             std::int64_t capacity, QyProgress* progress, int* status) {
  QyStreamContext context = BufferContext(source, length, dest, capacity, progress);
  return Finish(QyDeflateStream(QyReadFromBuffer, QyWriteToBuffer, kQyDefaultLevel, &context),
                context, status);
}

std::int64_t QyInflateBytes(void* dest, const void* source, std::int64_t length,
                            std::int64_t capacity, QyProgress* progress) {
  return QyInflateBuffer(source, length, dest, capacity, progress, nullptr);
}

std::int64_t QyDeflateBytes(void* dest, const void* source, std::int64_t length,
                            QyProgress* progress) {
  return QyDeflateBuffer(source, length, dest, length + 256, progress, nullptr);
}

namespace {

std::int64_t FileLength(QyFile* file) {
  return file != nullptr ? static_cast<std::int64_t>(file->GetLength()) : 0;
}

}  // namespace

std::int64_t QyInflateFileToBuffer(QyFile* source, void* dest, std::int64_t capacity,
                                   QyProgress* progress, int* status) {
  QyStreamContext context = BufferContext(nullptr, 0, dest, capacity, progress);
  context.sourceFile = source;
  context.total = FileLength(source);
  return Finish(QyInflateStream(QyReadFromFile, QyWriteToBuffer, &context), context, status);
}

std::int64_t QyDeflateBufferToFile(const void* source, std::int64_t length, QyFile* dest,
                                   QyProgress* progress, int* status) {
  QyStreamContext context = BufferContext(source, length, nullptr, 0, progress);
  context.destFile = dest;
  return Finish(QyDeflateStream(QyReadFromBuffer, QyWriteToFile, kQyDefaultLevel, &context),
                context, status);
}

std::int64_t QyInflateFileToFile(QyFile* dest, QyFile* source, QyProgress* progress, int* status) {
  QyStreamContext context = BufferContext(nullptr, 0, nullptr, 0, progress);
  context.sourceFile = source;
  context.destFile = dest;
  context.total = FileLength(source);
  if (context.total == 0) return Finish(Z_OK, context, status);
  return Finish(QyInflateStream(QyReadFromFile, QyWriteToFile, &context), context, status);
}

std::int64_t QyDeflateFileToFile(QyFile* dest, QyFile* source, QyProgress* progress, int* status) {
  QyStreamContext context = BufferContext(nullptr, 0, nullptr, 0, progress);
  context.sourceFile = source;
  context.destFile = dest;
  context.total = FileLength(source);
  if (context.total == 0) return Finish(Z_OK, context, status);
  return Finish(QyDeflateStream(QyReadFromFile, QyWriteToFile, kQyDefaultLevel, &context),
                context, status);
}

std::int64_t QyInflateFile(QyFile* dest, QyFile* source, QyProgress* progress) {
  if (dest == nullptr || source == nullptr) return 0;
  return QyInflateFileToFile(dest, source, progress, nullptr);
}

std::int64_t QyDeflateFile(QyFile* dest, QyFile* source, QyProgress* progress) {
  if (dest == nullptr || source == nullptr) return 0;
  return QyDeflateFileToFile(dest, source, progress, nullptr);
}
