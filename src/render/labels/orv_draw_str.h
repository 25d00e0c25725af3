// OrvDrawStr: the map's label renderer. One call of DrawLabel draws a label
// at once, or measures it and keeps it as a DeferredLabel for the
// overlap-free placement that PlaceAndDrawLabels runs at the end of a paint.
// A label is a text block (text_block_layout.h) at an anchor in device
// pixels with a font, an alignment, a rotation and optional halo and shadow
// (label_halo.h). The renderer configures it between calls through setters
// and a few public fields.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/orv_text_frame.h"
#include "foundation/qy_rect.h"
#include "platform/plat_gdi.h"
#include "platform/plat_logfont.h"
#include "platform/plat_rect.h"
#include "render/labels/deferred_label.h"
#include "render/labels/label_args.h"
#include "render/labels/label_halo.h"
#include "render/labels/text_block_layout.h"
#include "render/labels/text_box_geometry.h"

class QyGdiGraphics;
class RenderParams;

// The label renderer's settings (sections "TextPaint" and "SystemEnvMgr"),
// read once when it is made.
struct OrvDrawStrSettings {
  double shadowFactor = 1.0;
  double edgeFactor = 1.0;
  int shadowAlpha = 60;
  ShadowColours shadow;
  std::u16string htmlCss;
  int clipLine = 1;
  int heightCalc = 1;
  int tateHan = 0;
  int tateItalic = 0;
  int tateFontMode = 0;
  double fwx = 0.75, fwy = 0.65;
  int arcArrowOrgColor = 0;
  int textBoxLineWidthScaleMode = 0;
  int antiAliasV7 = 0;
  double antiAliasFactor = 1.0;
  int calcWidthPrecise = 0;
  int htmlSizeAdjust = 0;
  int tatItalicMode1 = 0;
};
OrvDrawStrSettings ReadOrvDrawStrSettings();

// The horizontal face of a vertical font: the face name loses its leading "@".
void DropVerticalMark(plat::LOGFONTW* font);

// The supersampling factor of an anti-aliased run: the AntiAliasFactor
// setting, raised to 1.5, 2 or 4 by tuning parameter 45 while anti-aliased
// fonts are on; with AntiAliasV7, fonts up to a threshold (parameter 42, at
// least 32, scaled from 72 dpi) are drawn at the threshold's size.
double LabelSupersampleFactor(double antiAliasFactor, int antiAliasFont, int param45, int antiAliasV7, int param42,
                              double dpi, int H);

// Where a turned vertical run stands in the run bitmap: its text point is
// (m2 - h x kx, m2 + h x ky) for a run h high; parentheses in an italic turned
// copy (TatItalicMode1) or an upright one.
struct VerticalRunPlacement {
  int m2 = 0;
  double kx = 0.775, ky = 0.775;
  bool italicParentheses = false;
};
// kx of a vertical italic run: 0.35, 0.6 and 0.65 for a lone 一, 二 and 三,
// else 0.775.
double VerticalItalicShift(const char16_t* text, int length);

struct GpFont;

class OrvDrawStr {
 public:
  OrvDrawStr();
  explicit OrvDrawStr(const OrvDrawStrSettings& settings);
  virtual ~OrvDrawStr();
  OrvDrawStr(const OrvDrawStr&) = delete;
  OrvDrawStr& operator=(const OrvDrawStr&) = delete;

  // ---- Configuration ----
  void SetDpi(double dpi) { dpi_ = dpi; }
  double GetDpi() const { return dpi_; }
  void SetGdiGraphics(QyGdiGraphics* graphics) { graphics_ = graphics; }
  QyGdiGraphics* GetGdiGraphics() const { return graphics_; }
  // While set, a label is drawn only when its four corners lie inside (edges included).
  void SetClipRect(const RECT& rect);
  void ClearClipRect() { clipOn_ = 0; }
  int IsClipOn() const { return clipOn_; }
  void SetFontOffset(double x, double y) { fontOffsetX_ = x, fontOffsetY_ = y; }
  void GetFontOffset(double* x, double* y) const { *x = fontOffsetX_, *y = fontOffsetY_; }
  void PushFontOffset() { fontOffsets_.emplace_back(fontOffsetX_, fontOffsetY_); }
  void PopFontOffset();
  int SetHtmlSizeAdjust(int mode);
  void SetPointerTarget(int mode, int x, int y);
  void AddObstacleRect(const QyDRect& rect) { obstacles_.push_back(rect); }
  // Remembers the feature whose labels follow (record number, device x, y).
  void SetLabelAnchor(int record, int x, int y) {
    anchorRecord = record;
    anchorX = x;
    anchorY = y;
  }
  int anchorRecord = 0, anchorX = 0, anchorY = 0;
  // Resets the string pool and empties the deferred labels and the obstacles.
  void ClearLabels();

  // ---- Drawing ----
  int DrawLabel(HDC dc, const LabelArgs& label);
  // Mode 0 measures (corners filled), mode 1 draws.
  int DrawTextBlock(HDC dc, const LabelArgs& label, int mode, POINT corners[4]);
  void PlaceAndDrawLabels(HDC dc, int checkEsc);

  // ---- String pool and text-box copies ----
  int AddString(const std::u16string& text);
  std::u16string GetString(int handle) const;
  int AddTextBox(const uint8_t* style);

  const std::vector<DeferredLabel>& DeferredLabels() const { return deferred_; }
  std::vector<DeferredLabel>& DeferredLabels() { return deferred_; }
  // The text-box copy of a deferred label by its 1-based number; null for none.
  const uint8_t* TextBoxAt(int number) const {
    return number > 0 && static_cast<size_t>(number) <= textBoxes_.size() ? textBoxes_[number - 1].data() : nullptr;
  }
  const OrvDrawStrSettings& Settings() const { return settings_; }

  // The run renderers.
  void DrawTextRunGdi(HDC dc, const char16_t* text, int length, COLORREF textColour, int x, int y, int haloRadius,
                      int shadowCount, COLORREF haloColour);
  void DrawTextRun(HDC dc, int x, int y, const char16_t* text, int length, const plat::LOGFONTW& font,
                   COLORREF textColour, int haloRadius, int shadowCount, COLORREF haloColour, int opacity,
                   bool hasVariationSelector);
  // A vertical run turned along x into the memory device (italic vertical
  // text and the vertical-font modes): long dashes become "ｌ", and a run
  // with parentheses goes character by character.
  void DrawTurnedVerticalRun(HDC memory, const char16_t* text, int length, const plat::LOGFONTW& working,
                             COLORREF textColour, const VerticalRunPlacement& place, int haloRadius,
                             int shadowCount, COLORREF haloColour);

  // Public fields the renderer sets per layer.
  int pass = 0;          // 0 draw, 1 leader pass, 2 text pass
  int strikeLines = 0;   // 1..3 lines across each run
  int haloRadius = 0;    // device pixels; 0 derives it from the font height
  int verticalMode = 0;  // "TateFontMode"

 private:
  bool WantsAntiAliasedRun(const LabelArgs& label, bool vertical, bool variation) const;
  bool CornersInsideClip(const POINT corners[4]) const;
  // A label in a text box drawn at once (orv_draw_str_box.cpp): the block
  // measured at its text point, the leader in passes 0 and 1, the frame and
  // the text in passes 0 and 2.
  int DrawBoxLabel(HDC dc, const LabelArgs& label, const TextBoxRecord& box, POINT corners[4], POINT textPoint);
  // Box offset i turned by the map angle, in pixels (y down) from the anchor.
  // The leader's end symbol from the rendering parameters' arrow list:
  // at `end` pulled back toward `from`, turned along the segment.
  void DrawLeaderEndSymbol(HDC dc, RenderParams* params, const TextBoxRecord& box, POINT from, POINT end, double back,
                           double k);
  POINT BoxOffsetPixels(const TextBoxRecord& box, int i, const LabelArgs& label) const;
  // DrawTextBlock, which with `clipTest` draws nothing and answers -1 when the
  // block's corners are not all inside the clip rectangle; the test and the
  // drawing share one layout.
  int LayOutAndDrawBlock(HDC dc, const LabelArgs& label, int mode, POINT corners[4], bool clipTest);
  // The same for a label with HTML flags: laid out by the HTML drawer
  // (html_label.cpp).
  // The opaque background of one line on the anti-aliased path.
  void FillLineBackground(HDC dc, const std::u16string& text, POINT at, double s, double c, bool vertical);
  int DrawHtmlBlock(HDC dc, const LabelArgs& label, int mode, POINT corners[4], bool clipTest);
  void DrawBlockLines(HDC dc, const LabelArgs& label, const TextBlockParams& params, const TextBlockLayout& layout,
                      TextMeasure& measure);

  OrvDrawStrSettings settings_;
  double shadowStep_ = 0.02;
  double dpi_ = 96.0;
  QyGdiGraphics* graphics_ = nullptr;
  RECT clipRect_{};
  int clipOn_ = 0;
  double fontOffsetX_ = 0, fontOffsetY_ = 0;
  std::vector<std::pair<double, double>> fontOffsets_;
  std::vector<int> haloDisc_;
  int pointerMode_ = 0;
  POINT pointerTarget_{};
  std::vector<DeferredLabel> deferred_;
  std::vector<std::vector<uint8_t>> textBoxes_;
  std::u16string pool_;  // texts of the deferred labels, each ended by a zero
  std::vector<QyDRect> obstacles_;
  // The layout of the last block, whose storage the next one takes over.
  TextBlockLayout spareLayout_;
  // Per block in draw mode.
  int blockHalo_ = 0, blockShadow_ = 0, blockHaloMode_ = 0;
  COLORREF blockHaloColour_ = 0;
  // The frame of boxed labels, styled per label.
  OrvTextFrame frame_;
  // The GDI+ fonts of the last anti-aliased horizontal run (the text's, and
  // the non-antialiased one of its copies) and the font they were made for;
  // runs in that font take them over.
  plat::LOGFONTW runFontKey_{};
  GpFont* runFont_ = nullptr;
  GpFont* runCopyFont_ = nullptr;
  void ReleaseRunFonts();
  // The bitmaps of the last anti-aliased horizontal runs, by size, each with
  // its drawing context, most recent first; a run of one of these sizes
  // takes its bitmap as the last run left it (a new one is clear).
  struct RunBitmapEntry {
    int width, height;
    QyGdiGraphics* image;
  };
  static constexpr size_t kRunBitmaps = 4;
  std::vector<RunBitmapEntry> runBitmaps_;
  QyGdiGraphics* RunBitmap(int width, int height);
  // The run fonts for `upright`, made when it differs from the last.
  void PrepareRunFonts(const plat::LOGFONTW& upright, bool withCopies);
};
