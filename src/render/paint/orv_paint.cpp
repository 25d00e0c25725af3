// The renderer object: construction with its settings of section
// "SystemEnvMgr", destruction of what it owns, and the small operations that
// belong to no stage (clip rectangle of the labels, cached values, counts of
// HTTP statuses).
#include "render/paint/orv_paint.h"

#include "foundation/qy_profile_values.h"
#include "platform/plat_gdi.h"
#include "graphics/qy_gdi_graphics.h"
#include "render/labels/orv_draw_str.h"
#include "render/paint/paint_label_renderer.h"
#include "render/symbology/line_symbol.h"
#include "render/symbology/line_symbol_target.h"
#include "render/symbology/render_params.h"

namespace {

// Builds a renderer from profile values, keeps the picture a zoom animation starts from, and frees
// what it owns at the end. The constructor runs ReadSettings first, and the settings struct it
// fills then serves the renderer's drawing code. The zoom transition state (device context, bitmap
// and kind) is shared by its setter, its release and the destructor. The kind carries a bit that
// tells whether the device context is only borrowed, so it must stay unchanged until a release has
// read it.
constexpr const char16_t* kSection = u"SystemEnvMgr";

int Int(const char16_t* key, int def) { return QyGetProfileInt(kSection, key, def); }
double Double(const char16_t* key, double def) { return QyGetProfileDouble(kSection, key, def); }
// The result is 64 bits wide so that -1 can mean "no colour" without clashing with a colour word:
// 0xFFFFFFFF gives -1, while 0x80000000 stays the positive 2147483648.
int64_t Color(const char16_t* key, uint32_t def) {
  const uint32_t c = QyGetProfileColor(kSection, key, def);
  return c == 0xFFFFFFFFu ? -1 : static_cast<int64_t>(c);
}

}  // namespace

OrvPaint::OrvPaint() {
  runEndX = runEndY = -999999999.0;
  ReadSettings();
  systemRenderParams = FindActiveProjectRenderParams(u"System");
  // The sink is built on a reference to the label renderer, so the renderer must exist first.
  // drawStr is a plain pointer to the sink and owns nothing.
  labelRenderer = std::make_unique<OrvDrawStr>();
  labelRendererSink = std::make_unique<OrvDrawStrSink>(*labelRenderer);
  drawStr = labelRendererSink.get();
}

OrvPaint::~OrvPaint() {
  // A graphics object handed in by the caller is left alone, even when the ownership flag is set.
  if (ownsGraphics && graphics != nullptr && graphics != callerGraphics) delete graphics;
  graphics = nullptr;
  ReleaseZoomTransition();
}

void OrvPaint::ReleaseZoomTransition() {
  // The device context goes before the bitmap, because GDI does not delete a bitmap that is still
  // selected into one. A borrowed context is the paint target and must survive, but the bitmap is
  // deleted in both cases.
  if (transitionDc != nullptr && transitionDc != dc && !(transitionKind & kTransitionBorrowed)) DeleteDC(transitionDc);
  if (transitionBitmap != nullptr) DeleteObject(transitionBitmap);
  transitionDc = nullptr;
  transitionBitmap = nullptr;
}

void OrvPaint::SetZoomTransition(HDC transition, HBITMAP bitmap, int mode, const RECT& oldRect,
                                 const RECT& newRect) {
  // Must come before transitionKind is overwritten, since the release reads the borrowed bit of
  // the old kind.
  ReleaseZoomTransition();
  transitionKind = mode < 1 ? 0 : mode;
  if (mode < 1) return;
  transitionFrom = oldRect;
  transitionTo = newRect;
  // Ownership passes only when both handles are given; with just one of them the code below makes
  // its own copy and does not keep the given handle.
  if (transition != nullptr && bitmap != nullptr) {
    transitionDc = transition;
    transitionBitmap = bitmap;
    transitionKind = mode;
    return;
  }
  if (dc == nullptr) return;
  const int width = oldRect.right - oldRect.left, height = oldRect.bottom - oldRect.top;
  if (width <= 0 || height <= 0) return;
  HBITMAP copy = CreateCompatibleBitmap(dc, width, height);
  HDC memory = copy != nullptr ? CreateCompatibleDC(dc) : nullptr;
  // Covers both failures: without a bitmap no memory context is attempted. The kind and rectangles
  // stay set, but no picture is held.
  if (memory == nullptr) {
    if (copy != nullptr) DeleteObject(copy);
    return;
  }
  HGDIOBJ old = SelectObject(memory, copy);
  BitBlt(memory, 0, 0, width, height, dc, oldRect.left, oldRect.top, SRCCOPY);
  // The copy must be deselected before it is kept, as a bitmap can be selected into only one
  // device context at a time.
  SelectObject(memory, old);
  DeleteDC(memory);
  transitionDc = dc;
  transitionBitmap = copy;
  // Mode 1 is stored as 0x1001, so the next release spares the target.
  transitionKind = mode | kTransitionBorrowed;
}

void OrvPaint::ReadSettings() {
  OrvPaintSettings& s = settings;
  s.fastPaint = Int(u"FastPaint", 1);
  s.fastPolFill = Int(u"FastPolFill", 1);
  s.polCenterPointMode = Int(u"PolCenterPointMode", 0);
  s.noMaskBlt = Int(u"NoMaskBlt", 0);
  s.maxPolChildFill = Int(u"MaxPolChildFill", 30000);
  s.fastChildProc = Int(u"FastChildProc", 0);
  s.compassGamma = Int(u"CompassGamma", 0);
  s.semiCoordConv = Int(u"SemiCoordConv", 1);
  s.nullPenHideArrow = Int(u"NullPenHideArrow", 0);
  // Any non-zero profile value becomes 3.
  s.imageUltraFine = Int(u"ImageUltraFine", 1) != 0 ? 3 : 0;
  s.symFixWidth = Int(u"SymFixWidth", 0);
  s.symWidthFactor = Double(u"SymWidthFactor", 1.0);
  s.symColor = Color(u"SymColor", 0xFFFFFFFFu);
  s.symColor500 = Color(u"SymColor500", 0xFFFFFFFFu);
  s.symColor1000 = Color(u"SymColor1000", 0xFFFFFFFFu);
  s.symColor2500 = Color(u"SymColor2500", 0xFFFFFFFFu);
  s.checkKill = Int(u"CheckKill", 1);
  s.checkPeek = Int(u"CheckPeek", 1);
  s.logPointAdj = Int(u"LogPointAdj", 0);
  s.fixPitchAdj = Int(u"FixPitchAdj", 1);
  s.textOverPrintMode = Int(u"TextOverPrintMode", 0);
  s.hMeshTextPX = Int(u"HMeshTextPX", 35);
  s.hMeshTextPY = Int(u"HMeshTextPY", 20);
  s.maxImageSize = Int(u"MaxImageSize", 64);
  // The three sizes are clamped in turn so that each is at most the one before: a MaxImageSize of
  // 2 is raised to 4, and the defaults 32 and 16 then both drop to 4.
  if (s.maxImageSize < 4) s.maxImageSize = 4;
  s.maxImageSize2 = Int(u"MaxImageSize2", 32);
  if (s.maxImageSize2 < 1) s.maxImageSize2 = 1;
  if (s.maxImageSize2 > s.maxImageSize) s.maxImageSize2 = s.maxImageSize;
  s.maxImageSize3 = Int(u"MaxImageSize3", 16);
  if (s.maxImageSize3 < 1) s.maxImageSize3 = 1;
  if (s.maxImageSize3 > s.maxImageSize2) s.maxImageSize3 = s.maxImageSize2;
  s.maxImageLogPixels = Int(u"MaxImageLogPixels", 0);
  s.maxWmsPx = Int(u"MaxWMSpx", 900);
  s.wmtsGdiP = Int(u"WMTSGdiP", 0);
  s.wvecFontColor = Color(u"WvecFontColor", 0x80000000u);
  s.multiArcId = Int(u"MultiArcId", 0);
  s.drawPatRect = Int(u"DrawPatRect", 1);
  s.bkPicResoFactor = Double(u"BkPicResoFactor", 1.0);
  s.ccth = Double(u"CCTH", 1.5);
  s.sFont = Double(u"SFONT", 0.8);
  s.hMargin = Double(u"HMARGIN", 0.75);
  s.vMargin = Double(u"VMARGIN", 0.25);
  s.ovMargin1 = Double(u"OVMARGIN1", 0.1);
  s.ovMargin2 = Double(u"OVMARGIN2", 0.9);
  s.aaNoCut = Int(u"AANoCut", 0);
  s.aaCutMode = Int(u"AACutMode", 0);
  s.aaDebug = Int(u"AADebug", 0);
  s.textNonAntialiased = Int(u"TEXT_NONANTIALIASED", 0);
  s.moireFix = Int(u"MoireFix", 0);
  // "LineSymbolGDIP" is the line-symbol library's switch of GDI+ drawing.
  if (CLineSymbol* lineSymbols = CLineSymbol::Instance()) lineSymbols->SetUseGdiPlus(Int(u"LineSymbolGDIP", 1));
  s.cjLogo = Int(u"CJLOGO", 1);
  s.cjBkGp = Int(u"CJBKGP", 2);
  s.cjBkDpi = Int(u"CJBKDPI", 150);
  // Falls back to the screen value just read, so CJBKDPI must be read first: 200 there, with no
  // print entry, gives 200 here too.
  s.cjBkDpiPrint = Int(u"CJBKDPIPrint", s.cjBkDpi);
  s.cjBkFixLevel = Int(u"CjBkFixLevel", 2);
  s.webMercatorTileForceDraw = Int(u"WebMercatorTileForceDraw", 0);
  s.defaultTextAlign = Int(u"DefautlTextAlign", 0);
  s.hatchMag = Int(u"HatchMag", 1);
  s.hatchRate = Double(u"HatchRate", 1.0);
  s.lfHeightFloor = Int(u"lfHeightFloor", 1);
  s.polSymMode = Int(u"PolSymMode", 0);
  s.gdiplusImageTransMode = Int(u"GdiplusImageTransMode", 1);
  s.semiCoordCnvFull = Int(u"SemiCoordCnvFull", 0);
  // Read from sections of its own: the "ScaleBar2" entry wins, then "ScaleBar", then 0.
  s.scaleBarMode = QyGetProfileInt(u"ScaleBar2", u"Mode", QyGetProfileInt(u"ScaleBar", u"Mode", 0));
  s.creditMargin = Double(u"CreditMargin", 0);
}

void OrvPaint::SetClipRect(const RECT& rect) {
  clipRect = rect;
  clipRectOn = 1;
}

// A missing key answers 0, which a caller cannot tell from a stored 0.
int32_t OrvPaint::GetCachedValue(int key) const {
  auto it = cachedValues.find(key);
  return it != cachedValues.end() ? it->second : 0;
}

void OrvPaint::CountHttpStatus(int status) {
  // Only statuses other than 0 and 200 are counted, so a 404 adds one under 404.
  if (status == 0 || status == 200) return;
  ++httpStatusCounts[status];
}
