// QyGdiLib: the one object through which the program uses the GDI+ layer. It
// starts and stops it, holds the drawing-quality switches (which kinds of
// drawing go through GDI+), the numbered tuning parameters, the library-wide
// quality modes every new drawing context receives, and makes the contexts.
#pragma once
#include <array>
#include <cstdint>
#include <map>

#include "graphics/packed_dib.h"
#include "platform/plat_gdi.h"

struct GpGraphics;
struct GpImage;
class QyGdiGraphics;

class QyGdiLib {
 public:
  QyGdiLib();
  virtual ~QyGdiLib();
  QyGdiLib(const QyGdiLib&) = delete;
  QyGdiLib& operator=(const QyGdiLib&) = delete;

  // The single object, made on the first call.
  static QyGdiLib* Instance();
  static QyGdiLib* CreateInstance();
  static void DestroyInstance();

  int Startup();
  void Shutdown();
  // Reads section "QyGdi" of the default profile under one QyProfileLock.
  void LoadSettings();

  int IsAvailable() const { return 1; }
  int IsEnabled() const { return master_; }
  int LineDrawEnabled() const { return LineDraw; }
  int PolygonFillEnabled() const { return PolFill; }
  int ImageDrawEnabled() const { return ImageDraw; }
  int AntiAliasFontEnabled() const { return AntiAliasFont; }
  int NoPrintEnabled() const { return NoPrint; }
  void SetAntiAliasFont(int value) { AntiAliasFont = value; }
  // 1 when LineDraw and LineDrawScale are both set; with `limit` given it
  // receives LineDrawScaleF and the answer is 0 when that is 0 or less.
  int LineDrawScaleFactor(double* limit = nullptr) const;

  int GetParam(int number) const;
  void SetParam(int number, int value);

  static int DefaultInterpolationMode();
  static void SetDefaultInterpolationMode(int mode);
  static int DefaultSmoothingMode();
  static int DefaultTextRenderingHint();
  static int DefaultCompositingQuality();
  // The copy-first flag of QyGdiGraphics::DrawDib (process-wide, initially 1).
  static int CopyFirst();
  static void SetCopyFirst(int value);

  // A new drawing context over a device context or over an image (which the
  // context takes and deletes with itself); null when it cannot be made.
  QyGdiGraphics* CreateGraphics(HDC dc);
  QyGdiGraphics* CreateImageGraphics(GpImage* image);
  // Parameters 30 (interpolation), 32 (copy-first) and 40 (text hint).
  void ApplyParams(GpGraphics* graphics);

  // Loads an image file into a new 24- or 32-bit PackedDib (caller owns it);
  // answers the depth class of the file's pixels (1, 4, 8, 24 or 32) or 0.
  int LoadImageAsDib(const char16_t* path, PackedDib** out);

  int StartCount() const { return startCount_; }
  int LastStatus() const { return lastStatus_; }

  // Receives "GdiplusStartup failed." and "CreateGdiplus failed."; null by default.
  using TraceHook = void (*)(const char* text);
  // Installs the hook and answers the one installed before.
  static TraceHook SetTraceHook(TraceHook hook);

  int master_ = 1;
  int LineDraw = 1;
  int LineDrawScale = 0;
  double LineDrawScaleF = 0.0;
  int PolFill = 1;
  int ImageDraw = 1;
  int AntiAliasFont = 1;
  int NoPrint = 0;

 private:
  std::map<int, int> params_;
  // The parameters numbered below kNumbered as an array (0 where absent),
  // remade whenever params_ changes: label runs ask for some of them for
  // every text.
  static constexpr int kNumbered = 100;
  std::array<int, kNumbered> numbered_{};
  void NumberParams();
  int startCount_ = 0;
  int lastStatus_ = 0;
  std::uintptr_t token_ = 0;
  std::uintptr_t hookToken_ = 0;
  bool hooked_ = false;
  void (*unhook_)(std::uintptr_t) = nullptr;
};

// Page unit pixels, then the library-wide smoothing mode, text hint,
// compositing quality and interpolation mode; nothing for null.
void QyGdiApplyQuality(GpGraphics* graphics);
