// OrvDrawStr: configuration, drawing of one label and of its text block,
// the string pool and the deferred labels.
#include "render/labels/orv_draw_str.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <utility>

#include "foundation/qy_kana_width.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "geometry/qy_plane_geom.h"
#include "graphics/qy_gdi_graphics.h"
#include "graphics/qy_gdi_lib.h"
#include "render/labels/text_block_layout.h"
#include "render/symbology/text_frame_symbology.h"

namespace {

// Draws a label at once or measures it and records it for later, keeping the texts of recorded
// labels in one shared pool. DrawLabel is the way in: it settles text box and clipping, then
// LayOutAndDrawBlock lays the text out and, in draw mode, works out halo and shadow into the block
// members that DrawBlockLines reads. From there a run goes either to the anti-aliased renderer or
// to plain GDI copies, as WantsAntiAliasedRun decides. Those block members hold one block's
// values, so they must be set before the lines are drawn. ClearLabels resets the pool and the
// recorded labels together, because the labels hold offsets into the pool.
constexpr const char16_t* kTextPaint = u"TextPaint";
constexpr const char16_t* kSystemEnv = u"SystemEnvMgr";

int TextInt(const char16_t* key, int def) { return QyGetProfileInt(kTextPaint, key, def, nullptr); }
int EnvInt(const char16_t* key, int def) { return QyGetProfileInt(kSystemEnv, key, def, nullptr); }

// Measures with the font selected into a device context.
class DeviceMeasure : public TextMeasure {
 public:
  // The device context is borrowed: it must outlive this object, and its selected font must be the
  // one the text will be drawn in.
  explicit DeviceMeasure(HDC dc) : dc_(dc) {}
  bool HasAttributeContext() const override { return dc_ != nullptr; }
  // Without a device context, or for an empty text, the extent is 0 by 0, so a layout can still
  // run but has no widths to work with.
  void Extent(const char16_t* text, int length, int* cx, int* cy) override {
    SIZE size{0, 0};
    if (dc_ != nullptr && length > 0) GetTextExtentPoint32W(dc_, text, length, &size);
    *cx = size.cx, *cy = size.cy;
  }

 private:
  HDC dc_;
};

// Hands a layout back to the renderer's spare when the block is done with it.
class ReturnedLayout {
 public:
  ReturnedLayout(TextBlockLayout& layout, TextBlockLayout& spare) : layout_(layout), spare_(spare) {}
  // Runs on each way out of the block, early returns included. Both references must still be alive
  // then, so the layout has to be declared before this object.
  ~ReturnedLayout() { spare_ = std::move(layout_); }
  ReturnedLayout(const ReturnedLayout&) = delete;
  ReturnedLayout& operator=(const ReturnedLayout&) = delete;

 private:
  TextBlockLayout& layout_;
  TextBlockLayout& spare_;
};

bool IsVerticalFace(const plat::LOGFONTW& font) { return font.lfFaceName[0] == u'@'; }

}  // namespace

// Shifts the name one character left inside its fixed array, so "@AB" becomes "AB", and zeroes the
// last element, which the shift leaves unchanged. A name without the mark is left as it is.
void DropVerticalMark(plat::LOGFONTW* font) {
  if (font->lfFaceName[0] != u'@') return;
  std::memmove(font->lfFaceName, font->lfFaceName + 1, sizeof(font->lfFaceName) - sizeof(char16_t));
  font->lfFaceName[plat::kLfFaceSize - 1] = 0;
}

OrvDrawStrSettings ReadOrvDrawStrSettings() {
  QyProfileLock lock(0);
  OrvDrawStrSettings s;
  s.shadowFactor = QyGetProfileDouble(kTextPaint, u"ShadowFactor", 1.0, nullptr);
  s.edgeFactor = QyGetProfileDouble(kTextPaint, u"EdgeFactor", 1.0, nullptr);
  // The mask keeps the low byte, so a setting of 300 becomes 44 instead of being limited to 255.
  // The casts of the colour parts below wrap in the same way.
  s.shadowAlpha = TextInt(u"ShadowAlpha", 60) & 0xFF;
  s.shadow.dark[0] = static_cast<uint8_t>(TextInt(u"ShadowColorDarkR", 64));
  s.shadow.dark[1] = static_cast<uint8_t>(TextInt(u"ShadowColorDarkG", 64));
  s.shadow.dark[2] = static_cast<uint8_t>(TextInt(u"ShadowColorDarkB", 64));
  s.shadow.light[0] = static_cast<uint8_t>(TextInt(u"ShadowColorLightR", 192));
  s.shadow.light[1] = static_cast<uint8_t>(TextInt(u"ShadowColorLightG", 192));
  s.shadow.light[2] = static_cast<uint8_t>(TextInt(u"ShadowColorLightB", 192));
  s.htmlCss = QyGetProfileString(kTextPaint, u"HtmlCss", u"", nullptr);
  s.clipLine = TextInt(u"ClipLine", 1);
  s.heightCalc = TextInt(u"HeightCalc", 1);
  s.tateHan = EnvInt(u"TateHan", 0);
  s.tateItalic = EnvInt(u"TateItalic", 0);
  s.tateFontMode = EnvInt(u"TateFontMode", 0);
  s.fwx = QyGetProfileDouble(kSystemEnv, u"fwx", 0.75, nullptr);
  s.fwy = QyGetProfileDouble(kSystemEnv, u"fwy", 0.65, nullptr);
  s.arcArrowOrgColor = EnvInt(u"ArcArrowOrgColor", 0);
  s.textBoxLineWidthScaleMode = EnvInt(u"TextBoxLineWidthScaleMode", 0);
  s.antiAliasV7 = EnvInt(u"AntiAliasV7", 0);
  s.antiAliasFactor = QyGetProfileDouble(kSystemEnv, u"AntiAliasFactor", 1.0, nullptr);
  s.calcWidthPrecise = EnvInt(u"CalcWidthPrecise", 0);
  s.htmlSizeAdjust = EnvInt(u"HtmlSizeAdjust", 0);
  s.tatItalicMode1 = EnvInt(u"TatItalicMode1", 0);
  return s;
}

OrvDrawStr::OrvDrawStr() : OrvDrawStr(ReadOrvDrawStrSettings()) {}

// The shadow step is fixed here from the factor, 0.02 for a factor of 1. verticalMode merely
// starts from the setting: it is a public field and may be changed between calls.
OrvDrawStr::OrvDrawStr(const OrvDrawStrSettings& settings) : settings_(settings) {
  shadowStep_ = settings_.shadowFactor * 0.02;
  verticalMode = settings_.tateFontMode;
  frame_.SetSymbology(TextFrameSymbology());
}

// The cached run bitmaps are owned here and deleted with the renderer, while the graphics object
// given to SetGdiGraphics is not.
OrvDrawStr::~OrvDrawStr() {
  ReleaseRunFonts();
  for (const RunBitmapEntry& e : runBitmaps_) delete e.image;
}

void OrvDrawStr::SetClipRect(const RECT& rect) {
  clipRect_ = rect;
  clipOn_ = 1;
}

// Restores the offset saved by the matching PushFontOffset. With nothing saved, the current offset
// stays in force.
void OrvDrawStr::PopFontOffset() {
  if (fontOffsets_.empty()) return;
  fontOffsetX_ = fontOffsets_.back().first;
  fontOffsetY_ = fontOffsets_.back().second;
  fontOffsets_.pop_back();
}

// Answers the former mode so that a caller can put it back afterwards.
int OrvDrawStr::SetHtmlSizeAdjust(int mode) {
  const int previous = settings_.htmlSizeAdjust;
  settings_.htmlSizeAdjust = mode;
  return previous;
}

void OrvDrawStr::SetPointerTarget(int mode, int x, int y) {
  pointerMode_ = mode;
  pointerTarget_ = POINT{x, y};
}

// The handles in the deferred labels are positions in the pool, so clearing the pool alone would
// leave them pointing at other texts.
void OrvDrawStr::ClearLabels() {
  pool_.clear();
  deferred_.clear();
  obstacles_.clear();
}

// The handle is the text's start in the pool, counted in UTF-16 units. In an empty pool "AB" gets
// 0 and takes three units with its zero, so the next text gets 3. Equal texts are stored again,
// not shared.
int OrvDrawStr::AddString(const std::u16string& text) {
  const int handle = static_cast<int>(pool_.size());
  pool_.append(text);
  pool_.push_back(u'\0');
  return handle;
}

// Reads up to the first zero, so a text that itself holds a zero comes back shortened. A negative
// handle, such as the -1 that mode 2 placement gives a dropped label, yields an empty string.
std::u16string OrvDrawStr::GetString(int handle) const {
  if (handle < 0 || static_cast<size_t>(handle) >= pool_.size()) return {};
  return std::u16string(pool_.c_str() + handle);
}

// Copies the style block, whose first four bytes give its size in bytes; a size outside 1 to 4096
// is replaced by 104. The caller's memory must hold that many bytes. The answer is the 1-based
// number TextBoxAt expects, with 0 meaning no box.
int OrvDrawStr::AddTextBox(const uint8_t* style) {
  if (style == nullptr) return 0;
  int32_t size = 0;
  std::memcpy(&size, style, 4);
  if (size <= 0 || size > 4096) size = 104;
  textBoxes_.emplace_back(style, style + size);
  return static_cast<int>(textBoxes_.size());
}

// One corner outside is enough to reject the block: labels are dropped whole, not cut at the edge.
bool OrvDrawStr::CornersInsideClip(const POINT corners[4]) const {
  for (int i = 0; i < 4; ++i)
    if (QyOutcodePointInt(corners[i], clipRect_) != 0) return false;
  return true;
}

int OrvDrawStr::DrawLabel(HDC dc, const LabelArgs& label) {
  // These stay zero until a layout in mode 0 fills them; drawing in mode 1 leaves them untouched.
  POINT corners[4]{};
  TextBoxRecord box;
  // If one of these conditions fails, the label is handled as plain text without its box.
  const bool boxed = label.textBox != nullptr && label.renderParams != nullptr && graphics_ != nullptr &&
                     TextBoxRecord::Read(label.textBox, &box);
  if (boxed) {
    POINT textPoint = label.anchor;
    if (box.HasOffset()) {
      const POINT o = BoxOffsetPixels(box, 0, label);
      textPoint.x += o.x, textPoint.y += o.y;
    }
    // The offset was taken from the original label, map angle included. The copy carries the moved
    // anchor and a map angle of 0, and is used for measuring alone.
    LabelArgs measured = label;
    measured.anchor = textPoint;
    measured.mapAngle = 0;
    LayOutAndDrawBlock(dc, measured, 0, corners, false);
    if (clipOn_ != 0 && !CornersInsideClip(corners)) return 0;
    if (label.drawNow) return DrawBoxLabel(dc, label, box, corners, textPoint);
  }
  // A label to be deferred is measured in mode 0, one drawn now uses mode 1. A negative answer
  // means the clip test failed, and the label is then neither drawn nor recorded.
  if ((pass == 0 || pass == 2) && LayOutAndDrawBlock(dc, label, label.drawNow ? 1 : 0, corners, clipOn_ != 0) < 0)
    return 0;
  if (label.drawNow) return 1;

  // Device and renderer state is recorded with the label because both may change for later labels
  // before this one is drawn.
  DeferredLabel d;
  d.backgroundMode = GetBkMode(dc);
  d.textColour = GetTextColor(dc);
  d.align = label.align;
  d.perChar = label.perChar;
  d.fixedPitch = label.fixedPitch;
  d.effects = label.effects;
  d.opacity = label.opacity;
  d.font = label.font;
  d.angle = label.angle;
  d.mapAngle = label.mapAngle;
  d.pitch = label.pitch;
  d.pitchTail = label.pitchTail;
  d.scale = label.scale;
  d.lineScale = label.lineScale;
  d.anchor = label.anchor;
  // The box is taken from corners that, for an unrotated block, run bottom left, top left, top
  // right, bottom right. Placement tests this rectangle for overlaps.
  d.rect.left = std::min(corners[0].x, corners[1].x);
  d.rect.top = std::min(corners[1].y, corners[2].y);
  d.rect.right = std::max(corners[2].x, corners[3].x);
  d.rect.bottom = std::max(corners[0].y, corners[3].y);
  d.stringHandle = AddString(label.text);
  d.renderParams = label.renderParams;
  d.textBox = AddTextBox(label.textBox);
  // A fixed label keeps its place during placement, but others still have to avoid it. Texts
  // containing a table are treated this way too.
  d.fixed = (label.fixed || (boxed && box.fixed) || label.text.find(u"<table") != std::u16string::npos) ? 1 : 0;
  d.clipTest = static_cast<uint8_t>(clipOn_);
  d.noAntiAlias = static_cast<uint8_t>(label.noAntiAlias != 0);
  d.htmlFlags = static_cast<uint8_t>(label.htmlFlags);
  d.lineSpacing = label.lineSpacing;
  d.exactHeight = label.exactHeight;
  d.pointerMode = pointerMode_;
  d.pointerTarget = pointerTarget_;
  d.fontOffsetX = fontOffsetX_;
  d.fontOffsetY = fontOffsetY_;
  d.verticalMode = verticalMode;
  d.strikeLines = strikeLines;
  d.haloRadius = haloRadius;
  deferred_.push_back(d);
  return 1;
}

int OrvDrawStr::DrawTextBlock(HDC dc, const LabelArgs& label, int mode, POINT corners[4]) {
  return LayOutAndDrawBlock(dc, label, mode, corners, false);
}

// Answers 1 when measured or drawn, 0 when there is no device context to draw on, and -1 when the
// clip test fails; HTML labels take their answer from DrawHtmlBlock.
int OrvDrawStr::LayOutAndDrawBlock(HDC dc, const LabelArgs& label, int mode, POINT corners[4], bool clipTest) {
  if (label.htmlFlags != 0) return DrawHtmlBlock(dc, label, mode, corners, clipTest);
  TextBlockParams params;
  params.anchor = label.anchor;
  params.fontHeight = label.font->lfHeight;
  params.vertical = IsVerticalFace(label.font);
  params.italic = label.font->lfItalic != 0;
  params.pitch = label.pitch;
  params.pitchTail = label.pitchTail;
  params.perChar = label.perChar;
  params.fixedPitch = label.fixedPitch;
  params.angle = label.angle;
  params.align = label.align;
  params.lineSpacing = label.lineSpacing;
  params.fontOffsetX = fontOffsetX_;
  params.fontOffsetY = fontOffsetY_;
  params.heightCalc = settings_.heightCalc;
  params.calcWidthPrecise = settings_.calcWidthPrecise;
  DeviceMeasure measure(dc);
  // The lines of the last block lend their storage to this one.
  TextBlockLayout layout = std::move(spareLayout_);
  const ReturnedLayout returned(layout, spareLayout_);
  LayoutTextBlock(label.text, params, measure, layout);
  // Tested ahead of the mode, so a label being measured for deferral is rejected just like one
  // being drawn.
  if (clipTest && !CornersInsideClip(layout.corners)) return -1;
  if (mode == 0) {
    if (corners != nullptr) std::copy(layout.corners, layout.corners + 4, corners);
    return 1;
  }
  if (dc == nullptr) return 0;
  // Runs are placed by their top-left corners; the device's alignment is
  // changed (and put back) only when it is another.
  const UINT previousAlign = GetTextAlign(dc);
  const bool realign = previousAlign != (TA_LEFT | TA_TOP);
  if (realign) SetTextAlign(dc, TA_LEFT | TA_TOP);
  // Kept because the run renderers are handed this colour and may set others on the device; it is
  // put back after the last line.
  const COLORREF textColour = GetTextColor(dc);
  const LabelEffect effect = DecodeLabelEffect(label.effects);
  // Cleared first so that a block without halo or shadow does not inherit the radius, count or
  // disc of the block before it.
  blockHalo_ = blockShadow_ = 0;
  blockHaloMode_ = effect.haloMode;
  blockHaloColour_ = effect.haloFromText ? ShadowColorFromText(textColour) : effect.haloColour;
  haloDisc_.clear();
  if (effect.haloMode != kHaloNone) blockHalo_ = LabelHaloRadius(haloRadius, settings_.edgeFactor, layout.H);
  if (effect.shadowDepth != 0) blockShadow_ = LabelShadowCount(layout.H, effect.shadowDepth, shadowStep_);
  if (blockHalo_ > 0) haloDisc_ = BuildHaloDisc(blockHalo_);
  DrawBlockLines(dc, label, params, layout, measure);
  SetTextColor(dc, textColour);
  if (realign) SetTextAlign(dc, previousAlign);
  return 1;
}

// Variation sequences take the anti-aliased path just for vertical text with verticalMode of at
// least 1, and plain GDI otherwise. For other runs, a factor above 1 is enough by itself, even
// when the label asks for no anti-aliasing.
bool OrvDrawStr::WantsAntiAliasedRun(const LabelArgs& label, bool vertical, bool variation) const {
  if (graphics_ == nullptr) return false;
  if (vertical && variation && verticalMode >= 1) return true;
  const bool antiAliasFont = QyGdiLib::Instance()->AntiAliasFontEnabled() != 0;
  const bool wanted = (!label.noAntiAlias && antiAliasFont) ||
                      (vertical && label.font->lfItalic && settings_.tateItalic) || settings_.antiAliasFactor > 1;
  return wanted && !variation;
}

void OrvDrawStr::FillLineBackground(HDC dc, const std::u16string& text, POINT at, double s, double c,
                                    bool vertical) {
  // The line's extent along and across it, painted in the background colour
  // without an outline; a vertical font's box is the turned extent, a tenth
  // taller and starting a fifth of its width back.
  SIZE extent{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  double along = extent.cx, across = extent.cy, back = 0;
  if (vertical) {
    along = extent.cy;
    across = extent.cx * 1.1;
    back = 0.2 * along;
  }
  // Device y grows downward, hence the minus sign. With s = 0 and c = 1 the line runs right and
  // its height goes down; with s = 1 and c = 0 it runs up the screen and its height goes right.
  const double ax = c, ay = -s, dx = s, dy = c;  // along the line and down across it
  const double x0 = at.x - back * ax, y0 = at.y - back * ay;
  POINT box[4] = {{RoundHalfAway(x0), RoundHalfAway(y0)},
                  {RoundHalfAway(x0 + along * ax), RoundHalfAway(y0 + along * ay)},
                  {RoundHalfAway(x0 + along * ax + across * dx), RoundHalfAway(y0 + along * ay + across * dy)},
                  {RoundHalfAway(x0 + across * dx), RoundHalfAway(y0 + across * dy)}};
  HBRUSH brush = CreateSolidBrush(GetBkColor(dc));
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  Polygon(dc, box, 4);
  // The brush has to be out of the device context before it is deleted, so the old objects are
  // selected back first.
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(brush);
}

void OrvDrawStr::DrawBlockLines(HDC dc, const LabelArgs& label, const TextBlockParams& params,
                                const TextBlockLayout& layout, TextMeasure& measure) {
  const COLORREF textColour = GetTextColor(dc);
  const bool vertical = params.vertical;
  const int H = layout.H;
  const double s = layout.s, c = layout.c;
  TextRunEffects fx;
  // Other halo modes get radius 0 on the GDI paths, whereas the anti-aliased renderer receives the
  // block's radius whatever the mode.
  fx.haloRadius = blockHaloMode_ == kHaloDisc || blockHaloMode_ == kHaloAlongLine ? blockHalo_ : 0;
  fx.shadowCount = blockShadow_;
  fx.haloColour = blockHaloColour_;
  fx.disc = &haloDisc_;
  fx.shadow = settings_.shadow;
  // Draws one run at its final pixel position. It serves whole lines as well as single units on
  // the anti-aliased path; single units on the GDI path are drawn further down, since they may
  // need a turned font.
  auto drawRun = [&](const char16_t* text, int length, int x, int y, bool variation) {
    if (WantsAntiAliasedRun(label, vertical, variation)) {
      DrawTextRun(dc, x, y, text, length, label.font, textColour, blockHalo_, blockShadow_, blockHaloColour_,
                  label.opacity, variation);
    } else if (blockHaloMode_ == kHaloAlongLine) {
      DrawTextRunAlongLine(dc, text, length, textColour, x, y, vertical, fx);
    } else {
      DrawTextRunGdiCopies(dc, text, length, textColour, x, y, fx);
    }
    if (strikeLines & 3)
      DrawStrikeLines(dc, text, length, POINT{x, y}, s, c, label.font, DecodeLabelEffect(label.effects).haloColour,
                      strikeLines);
  };
  for (const TextBlockLine& line : layout.lines) {
    if (line.text.empty()) continue;
    if (!params.perChar) {
      int x = RoundHalfAway(line.x), y = RoundHalfAway(line.y);
      if (vertical) {
        // A fortieth of the height less one pixel, on both axes. For H = 80, s = 1 and c = 0, x
        // goes 1 to the left and y, with a term of -1, goes 1 down.
        x -= RoundHalfAway(H * s / 40 - 1);
        y -= RoundHalfAway(H * c / 40 - 1);
      }
      const bool variation = HasVariationSequence(line.text);
      if (GetBkMode(dc) == OPAQUE && WantsAntiAliasedRun(label, vertical, variation))
        FillLineBackground(dc, line.text, POINT{x, y}, s, c, vertical);
      drawRun(line.text.data(), static_cast<int>(line.text.size()), x, y, variation);
      continue;
    }
    bool inParentheses = false;  // between a full-width "（" and its "）"
    for (const CharPlacement& place : LayoutLineUnits(line, layout, params, settings_.tateHan, measure)) {
      const char16_t* unit = line.text.data() + place.unit.start;
      const int length = place.unit.length;
      const std::u16string_view held(unit, static_cast<size_t>(length));
      if (held.find(u'（') != std::u16string_view::npos) inParentheses = true;
      // Read after the opening test and before the closing one, so both parentheses count as
      // inside: in "a（b）c" the three middle characters are haloed. The flag carries over between
      // units of a line and starts afresh on the next line.
      const bool haloed = inParentheses;
      if (held.find(u'）') != std::u16string_view::npos) inParentheses = false;
      int x = RoundHalfAway(place.x), y = RoundHalfAway(place.y);
      if (WantsAntiAliasedRun(label, vertical, place.unit.variation)) {
        // The unit's cell is painted first: a space of its width drawn
        // with the device's own background.
        if (GetBkMode(dc) == OPAQUE) TextOutW(dc, x, y, place.unit.wide ? u"　" : u" ", 1);
        drawRun(unit, length, x, y, place.unit.variation);
        continue;
      }
      // A copy, because long dashes may be replaced below while the line's own text must stay as
      // laid out.
      std::u16string drawn(held);
      HFONT turnedFont = nullptr;
      if (vertical) {
        // The horizontal face a quarter further: half-width units upright,
        // and the parentheses and long dashes of italic vertical text.
        plat::LOGFONTW turned = label.font;
        DropVerticalMark(&turned);
        // Angles are in tenths of a degree, so 2700 becomes 0 after the added quarter turn.
        turned.lfEscapement = turned.lfOrientation = (turned.lfOrientation + 900) % 3600;
        bool turn = false;
        if (settings_.tateHan && !place.unit.wide) {
          turn = true;
        } else if (label.font->lfItalic && settings_.tateItalic) {
          if (drawn.find_first_of(u"（）()") != std::u16string::npos) {
            turn = true;
            // Takes back 75 of the 90 degrees just added, leaving the parentheses 15 degrees
            // beyond the line's own angle. The orientation is not changed.
            turned.lfEscapement -= 750;
            y += RoundHalfAway(H * s / 6);
          } else if (std::any_of(drawn.begin(), drawn.end(), [](char16_t ch) { return IsLongDashChar(ch) != 0; })) {
            turn = true;
            for (char16_t& ch : drawn)
              if (IsLongDashChar(ch)) ch = u'ｌ';
            // Moves one full height across the line, to which the turn below adds a quarter: for H
            // = 24 and s = 1, x goes 24 and then 6 further.
            x += RoundHalfAway(H * s);
            y += RoundHalfAway(H * c);
          }
        }
        if (turn) {
          turnedFont = CreateFontIndirectW(&turned);
          x += RoundHalfAway(H * s / 4);
          y += RoundHalfAway(H * c / 4);
        }
      }
      // The former font is kept because the turned one must be deselected before it can be
      // deleted, and the next unit needs the former font again.
      HGDIOBJ previous = turnedFont != nullptr ? SelectObject(dc, turnedFont) : nullptr;
      const int drawnLength = static_cast<int>(drawn.size());
      if (blockHaloMode_ == kHaloAlongLine)
        DrawTextUnitAlongWriting(dc, drawn.c_str(), drawnLength, textColour, x, y, s, c, haloed, fx);
      else
        DrawTextRunGdiCopies(dc, drawn.c_str(), drawnLength, textColour, x, y, fx);
      // Uses the text and position as changed above, so the strike lines follow a shifted or
      // replaced unit.
      if (strikeLines & 3)
        DrawStrikeLines(dc, drawn.c_str(), drawnLength, POINT{x, y}, s, c, label.font,
                        DecodeLabelEffect(label.effects).haloColour, strikeLines);
      if (turnedFont != nullptr) {
        SelectObject(dc, previous);
        DeleteObject(turnedFont);
      }
    }
  }
}

// Draws one run from its arguments and the shadow colours in the settings, without touching the
// block members. The halo disc is built anew per call and has to live until the copies are drawn,
// as the effects hold just its address.
void OrvDrawStr::DrawTextRunGdi(HDC dc, const char16_t* text, int length, COLORREF textColour, int x, int y,
                                int radius, int shadowCount, COLORREF haloColour) {
  std::vector<int> disc = BuildHaloDisc(radius);
  TextRunEffects fx;
  fx.haloRadius = radius;
  fx.shadowCount = shadowCount;
  fx.haloColour = haloColour;
  fx.disc = &disc;
  fx.shadow = settings_.shadow;
  DrawTextRunGdiCopies(dc, text, length, textColour, x, y, fx);
}
