#include "graphics/image_file_load.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/qy_codepage.h"
#include "foundation/qy_progress.h"
#include "platform/plat_utf8.h"

namespace {

ImageKitFileLoader g_kitLoader = nullptr;

struct FileCloser {
  void operator()(FILE* f) const {
    if (f) std::fclose(f);
  }
};

std::u16string LowerExtension(const std::u16string& path) {
  const size_t slash = path.find_last_of(u"/\\");
  const size_t dot = path.rfind(u'.');
  if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) return {};
  std::u16string extension = path.substr(dot);
  for (char16_t& c : extension)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return extension;
}

uint32_t ReadU32(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24; }

bool HasPath(const char16_t* path) { return path != nullptr && *path != 0; }

std::mutex g_hooksLock;
QyCodecHooks g_hooks;

QyCodecHooks Hooks() {
  std::lock_guard<std::mutex> hold(g_hooksLock);
  return g_hooks;
}

// The progress object of the call in progress, for QyCodecProgress.
struct ProgressScope {
  explicit ProgressScope(QyProgress* progress) {
    std::lock_guard<std::mutex> hold(g_hooksLock);
    g_hooks.progress = progress;
  }
  ~ProgressScope() {
    std::lock_guard<std::mutex> hold(g_hooksLock);
    g_hooks.progress = nullptr;
  }
};

// A path for the 8-bit hooks: the console code page, at most 259 bytes.
std::string NarrowPath(const char16_t* path) {
  const int needed = QyWideToAnsi(path, -1, nullptr, 0);
  if (needed <= 0) return {};
  std::string narrow(static_cast<size_t>(needed) + 1, '\0');
  const int written = QyWideToAnsi(path, -1, narrow.data(), needed + 1);
  narrow.resize(static_cast<size_t>(std::clamp(written, 0, 259)));
  return narrow;
}

}  // namespace

ImageKitFileLoader SetImageKitFileLoader(ImageKitFileLoader loader) {
  ImageKitFileLoader previous = g_kitLoader;
  g_kitLoader = loader;
  return previous;
}

PackedDib* DibReadFromBmpFile(FILE* file, uint32_t pixelOffset) {
  BITMAPINFOHEADER header;
  if (std::fread(&header, 1, sizeof header, file) != sizeof header) return nullptr;
  const int bits = header.biBitCount;
  if (header.biSize != kDibHeaderSize || header.biWidth <= 0 || header.biHeight <= 0 || header.biPlanes != 1 ||
      header.biCompression != 0 || (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32))
    return nullptr;
  if (header.biClrUsed == 0 && bits <= 8) header.biClrUsed = 1u << bits;
  if (header.biClrUsed > 256) return nullptr;
  const uint64_t stride = QyDibStride(static_cast<uint64_t>(header.biWidth) * bits);
  const uint64_t table = 4ull * header.biClrUsed;
  const uint64_t rows = stride * static_cast<uint64_t>(header.biHeight);
  // The colour table follows the header; the rows start where the file
  // header says, which must be past the table.
  const uint64_t tableEnd = 14 + kDibHeaderSize + table;
  if (pixelOffset < tableEnd) return nullptr;
  const long here = std::ftell(file);
  if (std::fseek(file, 0, SEEK_END) != 0) return nullptr;
  const uint64_t fileSize = static_cast<uint64_t>(std::ftell(file));
  if (pixelOffset > fileSize || rows > fileSize - pixelOffset) return nullptr;
  if (std::fseek(file, here, SEEK_SET) != 0) return nullptr;
  PackedDib* dib = QyDibAlloc(static_cast<size_t>(kDibHeaderSize + table + rows));
  if (dib == nullptr) return nullptr;
  std::memcpy(dib, &header, sizeof header);
  uint8_t* block = reinterpret_cast<uint8_t*>(dib);
  const bool ok = std::fread(block + kDibHeaderSize, 1, static_cast<size_t>(table), file) == table &&
                  std::fseek(file, static_cast<long>(pixelOffset), SEEK_SET) == 0 &&
                  std::fread(block + kDibHeaderSize + table, 1, static_cast<size_t>(rows), file) == rows;
  if (!ok) {
    QyDibFree(dib);
    return nullptr;
  }
  dib->biSizeImage = static_cast<uint32_t>(rows);
  return dib;
}

PackedDib* LoadImageFileAsDib(const std::u16string& path) {
  const std::u16string extension = LowerExtension(path);
  if (extension != u".bmp" && extension != u".dib") {
    const bool known = extension == u".gif" || extension == u".jpg" || extension == u".jpeg" || extension == u".pcx" ||
                       extension == u".tga" || extension == u".png" || extension == u".tif" || extension == u".tiff";
    return known && g_kitLoader != nullptr ? g_kitLoader(path, extension) : nullptr;
  }
  std::unique_ptr<FILE, FileCloser> file(std::fopen(plat::ToUtf8(path).c_str(), "rb"));
  if (!file) return nullptr;
  uint8_t fileHeader[14];
  if (std::fread(fileHeader, 1, sizeof fileHeader, file.get()) != sizeof fileHeader) return nullptr;
  if (fileHeader[0] != 'B' || fileHeader[1] != 'M') return nullptr;
  return DibReadFromBmpFile(file.get(), ReadU32(fileHeader + 10));
}

void QySetCodecHooks(const QyCodecHooks& hooks) {
  std::lock_guard<std::mutex> hold(g_hooksLock);
  QyProgress* progress = g_hooks.progress;
  g_hooks = hooks;
  g_hooks.progress = progress;
}

int QyCodecProgress(int percent) {
  QyProgress* progress = nullptr;
  {
    std::lock_guard<std::mutex> hold(g_hooksLock);
    progress = g_hooks.progress;
  }
  return progress ? progress->SetProgress(percent, 100) : 0;
}

namespace {

// A load through the wide hook, else the 8-bit one, with the call's progress:
// -1 without a path, -9 without either hook, else the hook's code.
template <class Wide, class Narrow>
PackedDib* LoadThroughHooks(const char16_t* path, int* code, QyProgress* progress, Wide wide, Narrow narrow) {
  if (!HasPath(path)) {
    if (code) *code = kQyCodecNoPath;
    return nullptr;
  }
  int answer = kQyCodecAbsent;
  PackedDib* image = nullptr;
  if (wide || narrow) {
    ProgressScope scope(progress);
    image = wide ? wide(path, &answer) : narrow(NarrowPath(path).c_str(), &answer);
  }
  if (code) *code = answer;
  return image;
}

}  // namespace

PackedDib* QyCodecLoadRegion(const char16_t* path, int32_t* rect, double scale, int* code, QyProgress* progress) {
  const QyCodecHooks hooks = Hooks();
  std::function<PackedDib*(const char16_t*, int*)> wide;
  std::function<PackedDib*(const char*, int*)> narrow;
  if (hooks.LoadRegionW) wide = [&](const char16_t* p, int* c) { return hooks.LoadRegionW(p, rect, scale, c); };
  if (hooks.LoadRegionA) narrow = [&](const char* p, int* c) { return hooks.LoadRegionA(p, rect, scale, c); };
  return LoadThroughHooks(path, code, progress, wide, narrow);
}

PackedDib* QyCodecLoad(const char16_t* path, QyCodecInfo* info, int* code, QyProgress* progress) {
  const QyCodecHooks hooks = Hooks();
  std::function<PackedDib*(const char16_t*, int*)> wide;
  std::function<PackedDib*(const char*, int*)> narrow;
  if (hooks.LoadW) wide = [&](const char16_t* p, int* c) { return hooks.LoadW(p, info, c); };
  if (hooks.LoadA) narrow = [&](const char* p, int* c) { return hooks.LoadA(p, info, c); };
  return LoadThroughHooks(path, code, progress, wide, narrow);
}

int QyCodecReadInfo(const char16_t* path, QyCodecInfo* info, BITMAPINFOHEADER* header) {
  if (!HasPath(path)) return 0;
  const QyCodecHooks hooks = Hooks();
  if (hooks.ReadInfoW) return hooks.ReadInfoW(path, info, header);
  if (hooks.ReadInfoA) return hooks.ReadInfoA(NarrowPath(path).c_str(), info, header);
  return 0;
}

int QyCodecSave(const char16_t* path, const PackedDib* image, const void* options, QyProgress* progress) {
  const QyCodecHooks hooks = Hooks();
  if (hooks.Save == nullptr) return kQyCodecAbsent;
  if (!HasPath(path)) return kQyCodecNoPath;
  ProgressScope scope(progress);
  return hooks.Save(path, image, options);
}
