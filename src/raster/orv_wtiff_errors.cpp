/*
 * Collects libtiff's error messages in one process-wide map from handle address to text, guarded
 * by a mutex. OpenTiffFile attaches ErrorHandler to each file it opens; the handler formats a
 * message and passes it to Append, which joins and trims. The get, clear and set functions take
 * the same lock, so files may report from several threads.
 */
#include "raster/orv_wtiff_errors.h"

#include <tiffio.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>

#include "foundation/qy_codepage.h"
#include "platform/plat_utf8.h"
#include "raster/orv_geotiff.h"

namespace {

struct ErrorRegister {
  std::mutex lock;
  std::map<uintptr_t, std::u16string> texts;
};

// The static is built on the first call, and the language makes that initialization thread-safe.
ErrorRegister& Register() {
  static ErrorRegister instance;
  return instance;
}

void Append(uintptr_t key, const std::u16string& message) {
  ErrorRegister& reg = Register();
  std::lock_guard<std::mutex> guard(reg.lock);
  std::u16string& text = reg.texts[key];
  if (!text.empty()) text += u"\r\n";
  text += message;
  // The front is cut so that the newest messages stay. With 4000 characters kept and a message of
  // 200, the CR LF makes 4202, and the first 106 go.
  if (text.size() > kTiffErrorTextLimit) text.erase(0, text.size() - kTiffErrorTextLimit);
}

int ErrorHandler(TIFF* handle, void*, const char*, const char* format, va_list arguments) {
  char buffer[1024];
  // A message longer than the buffer is cut to 1023 characters; its larger return value is not an
  // error.
  const int length = std::vsnprintf(buffer, sizeof buffer, format, arguments);
  if (length < 0) return 1;  // a message that cannot be formatted is dropped
  std::u16string message;
  QyAnsiToCString(message, buffer);
  Append(reinterpret_cast<uintptr_t>(handle), message);
  // A nonzero answer tells libtiff that the message is dealt with, so the process-wide handler is
  // not called as well.
  return 1;
}

int WarningHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// The process-wide handlers stay silent: every message of our files reaches
// the register through the handle's own handler.
void QuietHandler(const char*, const char*, va_list) {}

}  // namespace

tiff* OpenTiffFile(const std::u16string& path, const char* mode) {
  TIFFSetWarningHandler(nullptr);
  TIFFSetErrorHandler(QuietHandler);
  RegisterGeoTiffTags();
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) return nullptr;
  TIFFOpenOptionsSetErrorHandlerExtR(options, ErrorHandler, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, WarningHandler, nullptr);
  TIFF* handle = TIFFOpenExt(plat::ToUtf8(path).c_str(), mode, options);
  // The opened handle has its own copy of the handler settings, so the options can go whether or
  // not the open succeeded.
  TIFFOpenOptionsFree(options);
  return handle;
}

std::u16string OrvWTiffGetErrors() {
  ErrorRegister& reg = Register();
  std::lock_guard<std::mutex> guard(reg.lock);
  std::u16string all;
  for (const auto& [key, text] : reg.texts) {
    if (!all.empty()) all += u"\r\n";
    all += text;
  }
  return all;
}

void OrvWTiffClearErrors() {
  ErrorRegister& reg = Register();
  std::lock_guard<std::mutex> guard(reg.lock);
  reg.texts.clear();
}

void OrvWTiffSetHandleError(const tiff* handle, const std::u16string& text) {
  ErrorRegister& reg = Register();
  std::lock_guard<std::mutex> guard(reg.lock);
  const uintptr_t key = reinterpret_cast<uintptr_t>(handle);
  reg.texts.erase(key);
  // Unlike Append, this keeps the beginning of a text that is too long.
  if (!text.empty()) reg.texts[key] = text.substr(0, kTiffErrorTextLimit);
}
