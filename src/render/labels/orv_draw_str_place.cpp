// OrvDrawStr::PlaceAndDrawLabels: the deferred labels are placed without
// overlap (label_placement.h) and drawn, with the renderer's per-label state
// restored from each record.
#include <cstring>

#include "foundation/qy_progress_hooks.h"
#include "render/labels/label_placement.h"
#include "render/labels/orv_draw_str.h"
#include "render/labels/text_box_geometry.h"

namespace {

constexpr uint8_t kDefaultCharset = 1;
constexpr int kEscapeMask = 0x8001;

}  // namespace

void OrvDrawStr::PlaceAndDrawLabels(HDC dc, int checkEsc) {
  if (deferred_.empty()) return;
  const PlacementSettings settings = ReadPlacementSettings();
  const bool rectangles = settings.alignMode >= 1;
  if (rectangles) PlaceLabelsByRectangles(deferred_, obstacles_, settings);
  else PlaceLabelsVertically(deferred_, PlacementIterations(settings.alignLevel, static_cast<int>(deferred_.size())));

  // The renderer's state, put back at the end.
  const int savedClip = clipOn_;
  const double savedOffsetX = fontOffsetX_, savedOffsetY = fontOffsetY_;
  const int savedVertical = verticalMode, savedStrike = strikeLines, savedHalo = haloRadius;
  const int savedPointerMode = pointerMode_;
  const POINT savedPointer = pointerTarget_;
  const int savedBkMode = GetBkMode(dc);
  const COLORREF savedColour = GetTextColor(dc);

  plat::LOGFONTW current{};
  HFONT created = nullptr;
  HGDIOBJ previousFont = nullptr;
  // Mode 1 draws every leader first (pass 1), then every text (pass 2), so
  // that texts lie above leaders; mode 2 draws each label whole. Escape
  // stops the pass it is seen in; a pass starts unless the key is down.
  const int firstPass = rectangles ? 0 : 1, lastPass = rectangles ? 0 : 2;
  for (int p = firstPass; p <= lastPass; ++p) {
    if (!rectangles && (QyPollEscape() & 0x8000)) break;
    pass = p;
    for (size_t i = 0; i < deferred_.size(); ++i) {
      if (checkEsc && (i & 31) == 1 && (QyPollEscape() & kEscapeMask)) break;
      DeferredLabel& d = deferred_[i];
      if (d.stringHandle < 0) continue;
      if (std::memcmp(&d.font, &current, sizeof current) != 0) {
        plat::LOGFONTW lf = d.font;
        lf.lfCharSet = kDefaultCharset;
        HFONT font = CreateFontIndirectW(&lf);
        HGDIOBJ old = SelectObject(dc, font);
        if (created == nullptr) previousFont = old;
        else DeleteObject(created);
        created = font;
        current = d.font;
      }
      SetBkMode(dc, d.backgroundMode);
      SetTextColor(dc, d.textColour);
      clipOn_ = d.clipTest;
      fontOffsetX_ = d.fontOffsetX, fontOffsetY_ = d.fontOffsetY;
      verticalMode = d.verticalMode;
      strikeLines = d.strikeLines;
      haloRadius = d.haloRadius;
      pointerMode_ = d.pointerMode;
      pointerTarget_ = d.pointerTarget;

      LabelArgs label;
      label.anchor = d.anchor;
      uint8_t* box = d.textBox > 0 ? textBoxes_[static_cast<size_t>(d.textBox - 1)].data() : nullptr;
      TextBoxRecord record;
      const bool leader = box != nullptr && TextBoxRecord::Read(box, &record) && record.DrawsLeader();
      uint8_t savedBox[TextBoxRecord::kSize];
      if (leader) {
        std::memcpy(savedBox, box, sizeof savedBox);
        // The leader keeps pointing at the label's own anchor: the box's
        // first offset carries the displacement, for this drawing only
        // (millimetres with y upward, at the map's scale unless the box is
        // in paper millimetres). Vertical placement moved the anchor: it
        // is taken back.
        if (!rectangles) label.anchor.y -= d.dy;
        const double perMillimetre = dpi_ / 25.4;
        const double scale = record.paperUnits || d.scale == 0 ? 1 : d.scale;
        TextBoxRecord::AddToFirstOffset(box, static_cast<float>(d.dx / perMillimetre / scale),
                                        static_cast<float>(-d.dy / perMillimetre / scale));
      } else if (rectangles) {
        // Vertical placement has moved the anchor already; placement by
        // rectangles adds the displacement for this drawing only.
        label.anchor.x += d.dx, label.anchor.y += d.dy;
      }
      label.text = GetString(d.stringHandle);
      label.font = d.font;
      label.pitch = d.pitch;
      label.pitchTail = d.pitchTail;
      label.perChar = d.perChar;
      label.fixedPitch = d.fixedPitch;
      label.angle = d.angle;
      label.align = d.align;
      label.textBox = box;
      label.renderParams = d.renderParams;
      label.scale = d.scale;
      label.drawNow = 1;
      label.mapAngle = d.mapAngle;
      label.effects = d.effects;
      label.fixed = 0;
      label.lineScale = d.lineScale;
      label.noAntiAlias = d.noAntiAlias;
      label.htmlFlags = d.htmlFlags;
      label.lineSpacing = d.lineSpacing;
      label.opacity = d.opacity;
      label.exactHeight = d.exactHeight;
      DrawLabel(dc, label);
      if (leader) std::memcpy(box, savedBox, sizeof savedBox);
    }
  }
  pass = 0;
  if (created != nullptr) {
    SelectObject(dc, previousFont);
    DeleteObject(created);
  }
  SetBkMode(dc, savedBkMode);
  SetTextColor(dc, savedColour);
  clipOn_ = savedClip;
  fontOffsetX_ = savedOffsetX, fontOffsetY_ = savedOffsetY;
  verticalMode = savedVertical;
  strikeLines = savedStrike;
  haloRadius = savedHalo;
  pointerMode_ = savedPointerMode;
  pointerTarget_ = savedPointer;
}
