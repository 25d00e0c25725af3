/*
 * Runs the process's GDI+ session and hands out drawing contexts with their quality modes set.
 * Startup loads the profile settings and opens the session, nested calls are only counted, and the
 * last matching Shutdown closes it. A new context first receives the process-wide modes and then
 * the numbered parameters, so a parameter wins where both apply. The parameters live in a map with
 * an array copy for quick reading, and NumberParams must follow each change to the map.
 */
#include "graphics/qy_gdi_lib.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "graphics/qy_gdi_graphics.h"
#include "platform/plat_gdiplus.h"

namespace {

QyGdiLib* g_instance = nullptr;
QyGdiLib::TraceHook g_trace = nullptr;

// Library-wide values, one copy for the process.
int g_copyFirst = 1;
int g_smoothing = SmoothingModeAntiAlias;
int g_textHint = TextRenderingHintAntiAliasGridFit;
int g_compositing = CompositingQualityHighQuality;
int g_interpolation = InterpolationModeHighQualityBicubic;

// Stands for a missing ParamN key, so a key that really holds this number is treated as missing.
constexpr int kAbsent = -9999999;

void Trace(const char* text) {
  if (g_trace != nullptr) g_trace(text);
}

}  // namespace

QyGdiLib::QyGdiLib() {
  params_ = {{10, 0}, {30, 3}, {31, 1}, {32, 1}, {40, 1}, {41, 0}, {42, 24}, {43, 128}, {44, 1}};
  NumberParams();
}

QyGdiLib::~QyGdiLib() {
  // Zeroing the count makes Shutdown close the session at once, even when several Startup calls
  // are still open.
  startCount_ = 0;
  Shutdown();
  startCount_ = 0;
  params_.clear();
  NumberParams();
}

QyGdiLib* QyGdiLib::Instance() {
  if (g_instance == nullptr) CreateInstance();
  return g_instance;
}

QyGdiLib* QyGdiLib::CreateInstance() {
  if (g_instance == nullptr) g_instance = new QyGdiLib;
  return g_instance;
}

// A later Instance call makes a fresh object with default parameters and no session, so Startup
// has to run again.
void QyGdiLib::DestroyInstance() {
  delete g_instance;
  g_instance = nullptr;
}

QyGdiLib::TraceHook QyGdiLib::SetTraceHook(TraceHook hook) {
  const TraceHook previous = g_trace;
  g_trace = hook;
  return previous;
}

void QyGdiLib::LoadSettings() {
  QyProfileLock lock(0);
  const char16_t* s = u"QyGdi";
  master_ = QyGetProfileInt(s, u"QyGdi", 1);
  LineDraw = QyGetProfileInt(s, u"LineDraw", 0);
  LineDrawScale = QyGetProfileInt(s, u"LineDrawScale", 0);
  LineDrawScaleF = QyGetProfileDouble(s, u"LineDrawScaleF", 0.0);
  PolFill = QyGetProfileInt(s, u"PolFill", 1);
  ImageDraw = QyGetProfileInt(s, u"ImageDraw", 1);
  AntiAliasFont = QyGetProfileInt(s, u"AntiAliasFont", 0);
  NoPrint = QyGetProfileInt(s, u"NoPrint", 0);
  for (int n = 0; n < 100; ++n) {
    const std::string key = "Param" + std::to_string(n);
    const std::u16string wide(key.begin(), key.end());
    const int value = QyGetProfileInt(s, wide.c_str(), kAbsent);
    if (value != kAbsent) params_[n] = value;
  }
  NumberParams();
}

// Answers 1 even when GDI+ fails to start; the failure shows in LastStatus and in the zero token,
// which makes the context makers answer null. Further calls only raise the count and do not try
// again.
int QyGdiLib::Startup() {
  if (startCount_ > 0) {
    ++startCount_;
    return 1;
  }
  startCount_ = 1;
  LoadSettings();
  GdiplusStartupInput input;
  input.GdiplusVersion = 1;
  // With the background thread suppressed, GDI+ hands back a hook and an unhook function that the
  // program has to call itself.
  input.SuppressBackgroundThread = 1;
  input.SuppressExternalCodecs = 0;
  GdiplusStartupOutput output;
  lastStatus_ = GdiplusStartup(&token_, &input, &output);
  if (lastStatus_ == Ok) {
    if (output.NotificationHook != nullptr && output.NotificationHook(&hookToken_) == Ok) {
      hooked_ = true;
      unhook_ = output.NotificationUnhook;
    }
  } else {
    token_ = 0;
    Trace("GdiplusStartup failed.");
  }
  return 1;
}

// Three Startup calls need three Shutdown calls: the count goes 3, 2, 1 and the third call closes
// the session. An extra call finds no hook and a zero token and does nothing.
void QyGdiLib::Shutdown() {
  if (startCount_ > 1) {
    --startCount_;
    return;
  }
  startCount_ = 0;
  // The unhook call belongs before GdiplusShutdown, while the session it refers to still exists.
  if (hooked_ && unhook_ != nullptr) unhook_(hookToken_);
  hooked_ = false;
  if (token_ != 0) GdiplusShutdown(token_);
  token_ = 0;
}

int QyGdiLib::LineDrawScaleFactor(double* limit) const {
  const int on = LineDraw != 0 && LineDrawScale != 0;
  if (limit == nullptr) return on;
  *limit = LineDrawScaleF;
  return on && LineDrawScaleF > 0 ? 1 : 0;
}

// A number never set and one set to 0 both answer 0; code that must tell them apart looks in
// params_, as ApplyParams does.
int QyGdiLib::GetParam(int number) const {
  if (number >= 0 && number < kNumbered) return numbered_[static_cast<std::size_t>(number)];
  const auto it = params_.find(number);
  return it == params_.end() ? 0 : it->second;
}

void QyGdiLib::SetParam(int number, int value) {
  params_[number] = value;
  NumberParams();
}

void QyGdiLib::NumberParams() {
  numbered_.fill(0);
  for (const auto& [number, value] : params_)
    if (number >= 0 && number < kNumbered) numbered_[static_cast<std::size_t>(number)] = value;
}

int QyGdiLib::DefaultInterpolationMode() { return g_interpolation; }
void QyGdiLib::SetDefaultInterpolationMode(int mode) { g_interpolation = mode; }
int QyGdiLib::DefaultSmoothingMode() { return g_smoothing; }
int QyGdiLib::DefaultTextRenderingHint() { return g_textHint; }
int QyGdiLib::DefaultCompositingQuality() { return g_compositing; }
int QyGdiLib::CopyFirst() { return g_copyFirst; }
void QyGdiLib::SetCopyFirst(int value) { g_copyFirst = value; }

void QyGdiApplyQuality(GpGraphics* graphics) {
  if (graphics == nullptr) return;
  GdipSetPageUnit(graphics, UnitPixel);
  GdipSetSmoothingMode(graphics, g_smoothing);
  GdipSetTextRenderingHint(graphics, g_textHint);
  GdipSetCompositingQuality(graphics, g_compositing);
  GdipSetInterpolationMode(graphics, g_interpolation);
}

// Searches the map instead of calling GetParam because an absent parameter must leave the mode
// alone, while GetParam's 0 would select bilinear.
void QyGdiLib::ApplyParams(GpGraphics* graphics) {
  if (graphics == nullptr) return;
  if (auto it = params_.find(30); it != params_.end()) {
    static const int modes[4] = {InterpolationModeBilinear, InterpolationModeHighQualityBilinear,
                                 InterpolationModeBicubic, InterpolationModeHighQualityBicubic};
    if (it->second >= 0 && it->second <= 3) GdipSetInterpolationMode(graphics, modes[it->second]);
  }
  // Only the lowest bit counts, so 2 gives 0 and 3 gives 1. This changes the flag for the whole
  // process, replacing a value set through SetCopyFirst.
  if (auto it = params_.find(32); it != params_.end()) g_copyFirst = it->second & 1;
  if (auto it = params_.find(40); it != params_.end()) {
    int hint = -1;
    switch (it->second) {
      case 0: hint = TextRenderingHintAntiAlias; break;
      case 1: hint = TextRenderingHintAntiAliasGridFit; break;
      case 2: hint = TextRenderingHintClearTypeGridFit; break;
      case 8: hint = TextRenderingHintSingleBitPerPixelGridFit; break;
      case 9: hint = TextRenderingHintSingleBitPerPixel; break;
      default: break;
    }
    if (hint >= 0) GdipSetTextRenderingHint(graphics, hint);
  }
}

QyGdiGraphics* QyGdiLib::CreateGraphics(HDC dc) {
  GpGraphics* graphics = nullptr;
  if (token_ == 0 || GdipCreateFromHDC(dc, &graphics) != Ok || graphics == nullptr) {
    Trace("CreateGdiplus failed.");
    return nullptr;
  }
  QyGdiApplyQuality(graphics);
  ApplyParams(graphics);
  auto* record = new QyGdiGraphics;
  record->Init(graphics);
  return record;
}

// On failure the image stays with the caller; it is handed to the record only once the context
// exists.
QyGdiGraphics* QyGdiLib::CreateImageGraphics(GpImage* image) {
  GpGraphics* graphics = nullptr;
  if (token_ == 0 || GdipGetImageGraphicsContext(image, &graphics) != Ok || graphics == nullptr) {
    Trace("CreateGdiplus failed.");
    return nullptr;
  }
  QyGdiApplyQuality(graphics);
  ApplyParams(graphics);
  auto* record = new QyGdiGraphics;
  record->Init(graphics);
  record->image = image;
  return record;
}

int QyGdiLib::LoadImageAsDib(const char16_t* path, PackedDib** out) {
  if (out == nullptr) return 0;
  *out = nullptr;
  GpImage* image = nullptr;
  lastStatus_ = GdipLoadImageFromFile(path, &image);
  if (lastStatus_ != Ok || image == nullptr) return 0;
  int type = ImageTypeUnknown;
  if (GdipGetImageType(image, &type) != Ok || type != ImageTypeBitmap) {
    GdipDisposeImage(image);
    return 0;
  }
  unsigned width = 0, height = 0;
  PixelFormat format = 0;
  GdipGetImageWidth(image, &width);
  GdipGetImageHeight(image, &height);
  GdipGetImagePixelFormat(image, &format);
  // The answer describes the file, not the block: an 8-bit indexed file answers 8 but is delivered
  // with 24 bits per pixel. Formats not named here count as 24.
  const int depthClass = format == PixelFormat1bppIndexed   ? 1
                         : format == PixelFormat4bppIndexed ? 4
                         : format == PixelFormat8bppIndexed ? 8
                         : format == PixelFormat32bppARGB   ? 32
                                                            : 24;
  const int depth = depthClass > 24 ? depthClass : 24;
  const std::uint64_t stride = QyDibStride(std::uint64_t{width} * depth);
  const std::uint64_t bytes = 40 + 8 + stride * height;
  // Failed size queries leave 0 and end here too. The upper limits keep the sizes within the
  // signed 32-bit header fields and the block size within 32 bits.
  if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF || bytes > 0xFFFFFFFFull) {
    GdipDisposeImage(image);
    return 0;
  }
  auto* dib = static_cast<PackedDib*>(std::calloc(1, static_cast<std::size_t>(bytes)));
  if (dib == nullptr) {
    GdipDisposeImage(image);
    return 0;
  }
  dib->biSize = 40;
  dib->biWidth = static_cast<std::int32_t>(width);
  dib->biHeight = static_cast<std::int32_t>(height);
  dib->biPlanes = 1;
  dib->biBitCount = static_cast<std::uint16_t>(depth);
  dib->biSizeImage = static_cast<std::uint32_t>(stride * height);
  // The pixels land in the block: straight alpha for 32 bits.
  std::uint8_t* rows = QyDibBits(dib);
  lastStatus_ = Ok;
  for (unsigned y = 0; y < height && lastStatus_ == Ok; ++y) {
    // A positive biHeight means the bottom row comes first, so with height 3 image row 0 goes to
    // block row 2.
    std::uint8_t* row = rows + stride * (height - 1 - y);
    for (unsigned x = 0; x < width; ++x) {
      ARGB c = 0;
      lastStatus_ = GdipBitmapGetPixel(image, static_cast<int>(x), static_cast<int>(y), &c);
      if (lastStatus_ != Ok) break;
      std::uint8_t* p = row + (depth / 8) * x;
      const unsigned a = c >> 24;
      // 24-bit output: the image drawn over the cleared (black) block.
      const unsigned weight = depth == 32 ? 255 : a;
      // Bytes go in blue, green, red order. Pure red at alpha 128 becomes 255 * 128 / 255 = 128 in
      // 24 bits, but stays 255 in 32 bits, with the 128 stored beside it.
      p[0] = static_cast<std::uint8_t>((c & 0xFF) * weight / 255);
      p[1] = static_cast<std::uint8_t>(((c >> 8) & 0xFF) * weight / 255);
      p[2] = static_cast<std::uint8_t>(((c >> 16) & 0xFF) * weight / 255);
      if (depth == 32) p[3] = static_cast<std::uint8_t>(a);
    }
  }
  GdipDisposeImage(image);
  // One unreadable pixel ends both loops and discards the whole block; *out is still null then.
  if (lastStatus_ != Ok) {
    QyDibFree(dib);
    return 0;
  }
  *out = dib;
  return depthClass;
}
