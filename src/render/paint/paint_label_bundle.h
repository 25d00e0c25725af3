// The label records of the renderer's feature label text: the options of a
// feature's note labels, one label as DrawLabelText draws it, and the pixel
// sizes of its device font, and the table and layer options of labels.
// Only the label drawers include this header.
#pragma once
#include <cstdint>
#include <string>

#include "platform/plat_logfont.h"
#include "render/paint/orv_paint.h"

// How the note labels of a feature are styled and drawn: the caller's
// label inputs, and the points where feature and area labels differ.
struct OrvPaint::NoteLabelOptions {
  _FPOINT anchor;
  RenderParams* params = nullptr;
  plat::LOGFONTW font{};
  int fixedSize = 0, white = 0, noRotation = 0, anchorIsDevice = 0, noAlign = 0, noGdiplus = 0;
  const int* pixelOffset = nullptr;  // offsets handed to every note label
  const double* fineOffsets = nullptr;
  bool filterFonts = false;  // note fonts through FilterFontAttr
  bool hiddenTest = false;   // a hidden note font: 0 for the whole label (attribute) or skip (definition)
  bool haloAndMode = false;  // note fonts set the halo width and mode byte of the text drawer
  bool fixedNoteDefScale = true;  // definitions always scale-tested by their own NoteScaleCtrl
  int defaultAlign = 0;            // alignment of a definition without one
  bool stopOnAbort = false;        // a -1 stops the remaining note labels
  // Joins the values of a database-link note text (null: a line feed).
  const char16_t* separator = nullptr;
};

struct OrvPaint::LabelBundle {
  std::u16string text;
  RenderParams* params = nullptr;
  plat::LOGFONTW font{};
  uint32_t effect = 0;
  int alpha = 0;
  const TextSizeAttr* textSize = nullptr;
  int fixedSize = 0;
  int noRotation = 0;
  double angle = 0;
  int alignment = 0;
  COLORREF color = 0;
  const uint8_t* textBox = nullptr;  // a 104-byte text-box record, or null
  _FPOINT anchor;
  int anchorIsDevice = 0;
  int noAlign = 0;
  int noGdiplus = 0;
  int textFlags = 0;
  double extra = 0;
  const int* pixelOffset = nullptr;
  const double* fineOffsets = nullptr;
};

struct OrvPaint::LabelPixelSize {
  plat::LOGFONTW font;  // made by MeasureLabelPixelSize before anything else
  double height = 0, width = 0, advance = 0, pitch = 0;
  int gapMode = 0, fixedPitch = 0;
};

// The table options of a base label: "@FontAlpha@", the text edge effect
// bits of "@TextEdge" and "@TextEdgeColor", "@TextEdgeWidth" and
// "@HtmlSizeAdjust".
struct OrvPaint::LabelTableOptions {
  int fontAlpha = 0;
  uint32_t edgeEffect = 0;  // OR-ed into a label without an effect of its own
  double edgeWidth = 0;     // mm
  int htmlSizeAdjust = -1;
};

// The layer options of a label: "@FontOffsetX", "@FontOffsetY" and
// "@TateFontMode" (-999 when not set).
struct OrvPaint::LabelLayerOptions {
  double fontOffsetX = 0, fontOffsetY = 0;
  int tateFontMode = -999;
};

struct OrvPaint::LabelOptionCache {
  const OrvDb* table = nullptr;
  bool tableRead = false;
  LabelTableOptions tableOptions;
  const OrvLayer* layer = nullptr;
  bool layerRead = false;
  LabelLayerOptions layerOptions;
};

// Holds a cache on the renderer for the lifetime of a label walk, whose
// options do not change while it runs.
class OrvPaint::LabelOptionScope {
 public:
  explicit LabelOptionScope(OrvPaint& paint) : paint_(paint), outer_(paint.labelOptionCache) {
    paint_.labelOptionCache = &cache_;
  }
  ~LabelOptionScope() { paint_.labelOptionCache = outer_; }
  LabelOptionScope(const LabelOptionScope&) = delete;
  LabelOptionScope& operator=(const LabelOptionScope&) = delete;

 private:
  OrvPaint& paint_;
  LabelOptionCache* outer_;
  LabelOptionCache cache_;
};
