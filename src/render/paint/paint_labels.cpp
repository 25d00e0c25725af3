// OrvPaint's feature label text: the base label of a feature, its note
// labels, the style taken from fields, class entries and table options, the
// device font and position, and the hand-over to the label renderer; and
// the tests the feature drawers run before they label.
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_cell_ref.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "attrdb/orv_note_def.h"
#include "attrdb/orv_value_text.h"
#include "foundation/qy_char16.h"
#include "foundation/qy_tidy_round.h"
#include "geometry/qy_plane_geom.h"
#include "layers/orv_layer.h"
#include "platform/plat_logfont.h"
#include "render/labels/text_box_geometry.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_label_bundle.h"
#include "render/paint/paint_label_cells.h"
#include "render/paint/paint_symbol_text.h"
#include "render/symbology/render_params.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Values for the lfQuality and lfCharSet members of a logical font, given in the numbers GDI uses
// for them.
constexpr uint8_t kProofQuality = 2, kNonAntialiasedQuality = 3, kDefaultCharset = 1;

}  // namespace

using namespace paint_label_cells;

// Returns an index into records, or -1 for none. The first preferred record wins outright;
// otherwise the record nearest the mean point is taken, by the sum of the x and y distances. With
// y equal and x at 0, 10 and 50 the mean is 20, the distances are 20, 10 and 30, and the result is
// 1. On a tie the earlier record stays, because the comparison is strict.
int ChooseRepresentativeLabel(const __UPOS* records, int count, int suppress) {
  if (records == nullptr || count <= 0) return -1;
  for (int i = 0; i < count; ++i)
    if (records[i].preferred != 0) return i;
  // A positive suppress blocks just the fallback to the mean; a preferred record has already been
  // returned above.
  if (suppress > 0) return -1;
  double mx = 0, my = 0;
  for (int i = 0; i < count; ++i) mx += records[i].x, my += records[i].y;
  mx /= count;
  my /= count;
  int best = 0;
  double bestDistance = 0;
  for (int i = 0; i < count; ++i) {
    const double d = std::fabs(records[i].x - mx) + std::fabs(records[i].y - my);
    if (i == 0 || d < bestDistance) best = i, bestDistance = d;
  }
  return best;
}

// Without an entry, a table or a class field there is nothing to test and the record counts as
// shown. Once a class field is set, the test turns strict: a record number of zero or less, or a
// record without a class entry, is not shown.
int OrvPaint::IsClassShown(const LayerElmDispEntry* entry, OrvDb* table, int record) {
  if (entry == nullptr || table == nullptr || entry->classField < 0) return 1;
  if (record <= 0) return 0;
  const ClassLabelEntry* c = FindClassEntry(entry, table, record);
  return c != nullptr ? c->shown : 0;
}

// Returns a value, not a plain yes or no. A numeric field yields the value of the first range that
// holds the cell, both ends included, so overlapping ranges are decided by their order; outside
// the ranges the entry's own value is the answer. A text field works the other way round: the
// entry's value is given on a match, and 1 otherwise.
int OrvPaint::PassesValueFilter(const LayerElmDispEntry* entry, OrvDb* table, int record) {
  if (entry == nullptr || table == nullptr || entry->valueField < 0) return 1;
  if (record <= 0) return 0;
  if (entry->valueNumeric) {
    const int v = table->GetCellInt(entry->valueField, record, 1);
    for (const ValueFilterRange& r : entry->valueRanges)
      if (r.low <= v && v <= r.high) return r.value;
    return entry->value;
  }
  std::u16string text = table->CellText(entry->valueField, record);
  // The cut comes before the comparison, so a longer cell is matched by its first 256 characters.
  if (text.size() > 256) text.resize(256);
  return text == entry->valueText ? entry->value : 1;
}

// Answers in bits. 1: the record's scale cell holds an active control; 2: that control includes
// the present scale; 4: the table has no scale field and fewer note fields than minimumCount; 16:
// a note has an active control; 32: such a note is in range. Two note fields, a minimumCount of 3
// and no scale field give 4; two controlled notes, one of them in range, add 16 and 32, that is
// 48.
int OrvPaint::GetLabelScaleFlags(OrvDb* table, const LabelFieldMap& map, int record, int minimumCount, int notes) {
  int flags = 0;
  const uint8_t* scale = nullptr;
  ScaleDispControl range;
  if (table != nullptr && map.scaleField >= 0) {
    OrvDbCellRef ref;
    if (table->LocateCell(map.scaleField, record, &ref, 1) && ref.value != nullptr && !ref.isNull)
      scale = static_cast<const uint8_t*>(ref.value);
  }
  if (scale != nullptr) range.LoadFrom(scale);
  // A control whose Ctrl is zero is treated like a missing one. The pointer is tested first, so
  // range is not read before it has been loaded.
  if (scale != nullptr && range.Ctrl != 0) {
    flags |= 1;
    if (IsInScaleRange(range)) flags |= 2;
  } else if (map.scaleField < 0 && minimumCount > static_cast<int>(map.noteFields.size())) {
    flags |= 4;
  }
  if (notes) {
    for (int field : map.noteFields) {
      const uint8_t* note = PaintSizedCell(table, field, record, 316);
      ScaleDispControl noteRange;
      if (note != nullptr) noteRange.LoadFrom(note + 272);
      // The first note that is missing or has no active control ends the loop. Bits gathered from
      // earlier notes stay, and later notes are not looked at.
      if (note == nullptr || noteRange.Ctrl == 0) break;
      flags |= 16;
      if (IsInScaleRange(noteRange)) flags |= 32;
    }
  }
  return flags;
}

// A cheap test before a feature's label is built. It can decide only when the one font applies to
// every record; as soon as the table has font, size or note fields the height may differ by
// record, so the answer is 1 and MeasureLabelPixelSize decides later.
int OrvPaint::IsLabelSizeVisible(const LabelFieldMap& map, int fixedSize, const plat::LOGFONTW& font) {
  if (map.fontField >= 0 || map.sizeField >= 0 || !map.noteFields.empty() || !map.noteDefFields.empty()) return 1;
  // A height of -12 at 192 dpi becomes -24, and a layer scale of 1000 shown at 2000 halves it to
  // -12. The sign is kept until the comparisons, which use the absolute value.
  double h = font.lfHeight * dpi / 96;
  if (!fixedSize && scaleDenominator > 0 && layerScaleDenominator > 0)
    h = QyRoundToLong(h * layerScaleDenominator / scaleDenominator);
  // With minTextFix or maxTextFix set, MeasureLabelPixelSize brings the height to the limit
  // instead of dropping the label, so the matching limit must not reject it here.
  if (!minTextFix && (std::fabs(h) < minTextPx || std::fabs(h) < 3)) return 0;
  if (!maxTextFix && maxTextPx > 0 && std::fabs(h) > maxTextPx) return 0;
  return 1;
}

// Returns -1 when drawing was aborted, 0 when nothing was drawn, and otherwise the combined result
// of the base label and the notes. The class test covers both parts, but a base label that yields
// 0 does not keep the notes from being drawn.
int OrvPaint::DrawFeatureLabel(int record, const _FPOINT& anchor, int showRecord, int showCoords, int showHeight,
                               const double* area, const double* length, OrvDb* table, const int* fields,
                               const LabelFieldMap& map, int noGdiplus, const char16_t* separator,
                               const plat::LOGFONTW& font, int fixedSize, int white, int noRotation,
                               RenderParams* params, int anchorIsDevice, int notes, int noAlign,
                               const int* pixelOffset, const double* fineOffsets) {
  if (!IsClassShown(layerDisp, table, record)) return 0;
  int total = DrawFeatureText(record, anchor, showRecord, showCoords, showHeight, area, length, table, fields, map,
                              noGdiplus, separator, font, fixedSize, white, noRotation, params, anchorIsDevice,
                              noAlign, pixelOffset, fineOffsets);
  // A table without note fields has no note labels to style.
  if (!notes || total == -1 || (map.noteFields.empty() && map.noteDefFields.empty())) return total;
  // The initialisers are positional, so their order has to follow NoteLabelOptions. pixelOffset,
  // fineOffsets and separator are passed on as pointers and must stay valid until DrawNoteLabels
  // returns.
  const NoteLabelOptions o{anchor, params, font, fixedSize, white, noRotation, anchorIsDevice, noAlign, noGdiplus,
                           pixelOffset, fineOffsets, /*filterFonts=*/true, /*hiddenTest=*/true,
                           /*haloAndMode=*/true, /*fixedNoteDefScale=*/false, settings.defaultTextAlign,
                           /*stopOnAbort=*/true, separator};
  return DrawNoteLabels(record, table, map, o, total);
}

namespace {

// The note labels of one record: the note-attribute fields, then the
// note-definition fields, each drawn through DrawLabelText with the caller's
// anchor and options; the device's background mode is restored after each
// group.
class NoteLabels {
 public:
  // The background mode is read at construction, so the object has to exist before the first note
  // changes it. The renderer and the options are held by reference and must outlive the object.
  NoteLabels(OrvPaint& renderer, int number, OrvDb* db, const OrvPaint::NoteLabelOptions& options)
      : paint(renderer), record(number), table(db), o(options), savedBkMode(GetBkMode(renderer.dc)) {}

  // The label of a note-attribute field (the note's own font, effect and
  // alpha); none when the field has no visible note. *hidden is set when a
  // hidden note font hides the whole label.
  std::optional<int> DrawAttributeNote(int field, bool* hidden);
  // The label of a note-definition field; none when it shows nothing.
  std::optional<int> DrawDefinitionNote(int field);
  void RestoreBkMode() const { SetBkMode(paint.dc, savedBkMode); }

 private:
  // The bundle fields every note label takes from the caller.
  void Finish(OrvPaint::LabelBundle& b) const;
  bool DefinitionShownAtScale(const OrvNoteDef& def) const;
  // The definition's font into the bundle; false when a hidden font skips it.
  bool StyleDefinitionFont(const OrvNoteDef& def, OrvPaint::LabelBundle& b) const;
  // Rotation, alignment, colour, text box and extra value of the definition.
  void StyleDefinitionValues(const OrvNoteDef& def, OrvPaint::LabelBundle& b) const;
  // A halo width of edgeWidth units of 0.05 mm, in pixels.
  int HaloPixels(uint8_t edgeWidth) const {
    // The cast drops the fraction: an edgeWidth of 10 is 0.5 mm, which at 300 dpi is 5.9 and gives
    // 5 pixels. Thin edges on a coarse device can therefore come out as 0.
    return edgeWidth > 0 ? static_cast<int>(edgeWidth * 0.05 * paint.dpi / 25.4) : 0;
  }

  OrvPaint& paint;
  int record;
  OrvDb* table;
  const OrvPaint::NoteLabelOptions& o;
  const int savedBkMode;
};

// Fills the part of the bundle that does not depend on the note. Text, font, size, colour, angle,
// alignment and box are left to the caller. The offsets and params are borrowed pointers, not
// copies.
void NoteLabels::Finish(OrvPaint::LabelBundle& b) const {
  b.params = o.params;
  b.fixedSize = o.fixedSize;
  b.noRotation = o.noRotation;
  b.anchor = o.anchor;
  b.anchorIsDevice = o.anchorIsDevice;
  b.noAlign = o.noAlign;
  b.noGdiplus = o.noGdiplus;
  b.pixelOffset = o.pixelOffset;
  b.fineOffsets = o.fineOffsets;
}

// Reads a packed record of 316 bytes by offset: the text field number at 8, the font at 16, the
// colour at 124, the size at 128, the text box at 168, the scale control at 272, the angle at 284,
// the alignment at 292, the background flag at 296 and the extra value at 300. The blocks adjoin
// (16 + 108 = 124, 128 + 40 = 168, 168 + 104 = 272), so a change in the size of one shifts the
// rest.
std::optional<int> NoteLabels::DrawAttributeNote(int field, bool* hidden) {
  const uint8_t* note = PaintSizedCell(table, field, record, 316);
  if (note == nullptr) return std::nullopt;
  ScaleDispControl range;
  range.LoadFrom(note + 272);
  if (!paint.IsInScaleRange(range)) return std::nullopt;
  int32_t textField = -1;
  std::memcpy(&textField, note + 8, 4);
  OrvDbField* tf = table->GetField(textField);
  if (tf == nullptr) return std::nullopt;
  FontAttr fa;
  std::memcpy(&fa, note + 16, sizeof fa);
  if (o.filterFonts) {
    FontAttr substitute;
    if (paint.FilterFontAttr(&fa, &substitute)) fa = substitute;
  }
  if (o.hiddenTest && fa.size == 108 && fa.hidden) {
    *hidden = true;
    return std::nullopt;
  }
  const std::u16string text = NoteText(table, textField, record, o.separator);
  if (text.empty()) return std::nullopt;
  // Set only after the text is known to be non-empty, so a skipped note leaves the device alone.
  // The mode remains until the next drawn note or RestoreBkMode.
  SetBkMode(paint.dc, note[296] ? OPAQUE : TRANSPARENT);
  double angle = 0;
  // Copied rather than read through a double pointer: offset 284 is not a multiple of 8, so the
  // value can lie misaligned in the record.
  std::memcpy(&angle, note + 284, 8);
  // On an arc table three angles follow the arc's label direction.
  if (angle == -9997 || angle == -9998 || angle == -9999) {
    // The third argument of GetArcLabelDirection is derived from the angle itself: -9997 gives 0,
    // -9998 gives 1 and -9999 gives 2. The direction comes back in radians, so a result of pi / 2
    // becomes an angle of 90 degrees.
    OrvLayer* layer = paint.currentLayer;
    double direction = 0;
    if (layer != nullptr && layer->GetKindDb(kOrvKindArc) == table &&
        layer->GetArcLabelDirection(record, &direction, static_cast<int>(-9997 - angle)))
      angle = direction * 180 / kPi;
  }
  int32_t align = 0, boxWord = 0;
  std::memcpy(&align, note + 292, 4);
  std::memcpy(&boxWord, note + 168, 4);
  uint32_t colour = 0;
  std::memcpy(&colour, note + 124, 4);
  float extra = 0;
  std::memcpy(&extra, note + 300, 4);
  TextSizeAttr size;
  std::memcpy(&size, note + 128, sizeof size);
  // Halo width and mode are state of the shared label renderer, not part of the bundle. They are
  // set for this note even when the width is 0, since otherwise the halo of the label drawn before
  // would carry over.
  if (o.haloAndMode && paint.drawStr != nullptr) {
    paint.drawStr->SetHaloWidth(HaloPixels(fa.edgeWidth));
    paint.drawStr->SetMode(fa.mode);
  }
  OrvPaint::LabelBundle b;
  Finish(b);
  b.text = text;
  b.textFlags = tf->Html;
  b.font = fa.font;
  b.effect = fa.effect;
  b.alpha = fa.alpha;
  // The size block counts only when its own size member says 40. The pointer leads to a local,
  // which is enough because DrawLabelText finishes with it before this method returns.
  b.textSize = size.size == 40 ? &size : nullptr;
  b.angle = angle;
  b.alignment = align;
  b.color = o.white ? 0xFFFFFFu : colour & 0xFFFFFFu;
  b.textBox = boxWord == 104 ? note + 168 : nullptr;
  b.extra = extra;
  return paint.DrawLabelText(b);
}

// Slots in def.Index follow one scheme: zero or more is a field of the table to read for this
// record, kOrvNoteOwnValue means the value stored in the definition, and anything else leaves the
// default. Here the default is to show the note, and a null or missing scale cell counts as shown
// too. fixedNoteDefScale puts the definition's own control ahead of the slot.
bool NoteLabels::DefinitionShownAtScale(const OrvNoteDef& def) const {
  const int* slot = def.Index;
  ScaleDispControl range;
  if (o.fixedNoteDefScale || slot[kOrvNoteScale] == kOrvNoteOwnValue) {
    range.LoadFrom(def.NoteScaleCtrl);
  } else if (slot[kOrvNoteScale] >= 0) {
    OrvDbCellRef ref;
    if (!table->LocateCell(slot[kOrvNoteScale], record, &ref, 1) || ref.value == nullptr || ref.isNull) return true;
    range.LoadFrom(static_cast<const uint8_t*>(ref.value));
  } else {
    return true;
  }
  return ScaleDispControl::IsShownAt(range, paint.scaleDenominator) != 0;
}

// The defaults go in first, the caller's font and the table's "@FontAlpha@", and they stand when
// the slot gives no font or the block does not carry the size 108. Both cases return true; only a
// hidden font returns false and drops the note.
bool NoteLabels::StyleDefinitionFont(const OrvNoteDef& def, OrvPaint::LabelBundle& b) const {
  const int* slot = def.Index;
  b.font = o.font;
  b.alpha = table->GetParamInt(u"@FontAlpha@", 0);
  const uint8_t* fontBytes = slot[kOrvNoteFont] >= 0 ? PaintSizedCell(table, slot[kOrvNoteFont], record, 108)
                             : slot[kOrvNoteFont] == kOrvNoteOwnValue ? def.NoteFontFace
                                                                      : nullptr;
  if (fontBytes == nullptr) return true;
  FontAttr fa;
  std::memcpy(&fa, fontBytes, sizeof fa);
  if (o.filterFonts) {
    FontAttr substitute;
    if (paint.FilterFontAttr(&fa, &substitute)) fa = substitute;
  }
  if (fa.size != 108) return true;
  if (o.hiddenTest && fa.hidden) return false;
  b.font = fa.font;
  b.effect = fa.effect;
  // An alpha of zero in the font means that none was given, so the table's value is kept.
  if (fa.alpha > 0) b.alpha = fa.alpha;
  if (o.haloAndMode && paint.drawStr != nullptr) {
    // A font of the definition itself brings its halo width.
    if (slot[kOrvNoteFont] == kOrvNoteOwnValue) paint.drawStr->SetHaloWidth(HaloPixels(fa.edgeWidth));
    paint.drawStr->SetMode(fa.mode);
  }
  return true;
}

void NoteLabels::StyleDefinitionValues(const OrvNoteDef& def, OrvPaint::LabelBundle& b) const {
  const int* slot = def.Index;
  if (slot[kOrvNoteRotation] >= 0) {
    b.angle = table->GetCellDouble(slot[kOrvNoteRotation], record, 1);
  } else if (slot[kOrvNoteRotation] == kOrvNoteOwnValue) {
    b.angle = def.NoteRot;
  }
  b.alignment = o.defaultAlign;
  if (slot[kOrvNoteAlign] >= 0) {
    b.alignment = table->GetCellInt(slot[kOrvNoteAlign], record, 1);
  } else if (slot[kOrvNoteAlign] == kOrvNoteOwnValue) {
    b.alignment = def.NoteTextAlign;
  }
  // The fallback is the colour now set on the device. DrawLabelText puts the text colour back
  // after each label, so this is the caller's colour and not that of the preceding note.
  b.color = GetTextColor(paint.dc);
  if (slot[kOrvNoteColor] >= 0) {
    b.color = static_cast<uint32_t>(table->GetCellInt(slot[kOrvNoteColor], record, 1)) & 0xFFFFFFu;
  } else if (slot[kOrvNoteColor] == kOrvNoteOwnValue) {
    b.color = def.NoteTextColor & 0xFFFFFFu;
  }
  // White comes after the colour slot so that it overrides a colour from the cell or the
  // definition.
  if (o.white) b.color = 0xFFFFFFu;
  if (slot[kOrvNoteBox] >= 0) {
    b.textBox = PaintSizedCell(table, slot[kOrvNoteBox], record, 104);
  } else if (slot[kOrvNoteBox] == kOrvNoteOwnValue) {
    int32_t word = 0;
    // The definition's own box is accepted only if its first word holds the block size, 104;
    // otherwise the note is drawn without a box.
    std::memcpy(&word, def.NoteTextBox, 4);
    if (word == 104) b.textBox = def.NoteTextBox;
  }
  if (slot[kOrvNoteValue10] >= 0) {
    b.extra = table->GetCellDouble(slot[kOrvNoteValue10], record, 1);
  } else if (slot[kOrvNoteValue10] == kOrvNoteOwnValue) {
    b.extra = def.NoteValue10;
  }
}

// Returns nothing for a note that is not to be drawn, which the caller skips, as distinct from a 0
// that DrawLabelText returns. The field must be of type kOrvFieldTextAttribB and name a text
// field. A condition field whose cell is 0 switches the note off for that record.
std::optional<int> NoteLabels::DrawDefinitionNote(int field) {
  OrvDbField* f = table != nullptr ? table->GetField(field) : nullptr;
  const OrvNoteDef* def = f != nullptr ? f->GetNoteDef() : nullptr;
  if (def == nullptr || f->Type != kOrvFieldTextAttribB || def->Index[kOrvNoteText] < 0) return std::nullopt;
  const int* slot = def->Index;
  if (slot[kOrvNoteCondition] >= 0 && table->GetCellInt(slot[kOrvNoteCondition], record, 1) == 0)
    return std::nullopt;
  if (!DefinitionShownAtScale(*def)) return std::nullopt;
  const int textField = slot[kOrvNoteText];
  OrvDbField* tf = table->GetField(textField);
  if (tf == nullptr) return std::nullopt;
  // No separator is passed here, while attribute notes hand on the one from the options.
  const std::u16string text = NoteText(table, textField, record, nullptr);
  if (text.empty()) return std::nullopt;
  OrvPaint::LabelBundle b;
  Finish(b);
  b.text = text;
  b.textFlags = tf->Html;
  // Three states: -1 for no mask given, 0 for transparent, 1 for opaque. With -1 the mode saved at
  // construction is set again, so the mask of the preceding definition note does not leak into
  // this one.
  int mask = -1;
  if (slot[kOrvNoteMask] >= 0) {
    mask = table->GetCellInt(slot[kOrvNoteMask], record, 1) != 0;
  } else if (slot[kOrvNoteMask] == kOrvNoteOwnValue) {
    mask = def->NoteTextMask != 0;
  }
  SetBkMode(paint.dc, mask < 0 ? savedBkMode : (mask ? OPAQUE : TRANSPARENT));
  if (!StyleDefinitionFont(*def, b)) return std::nullopt;
  // Declared outside the block below because the bundle keeps its address until DrawLabelText has
  // run.
  TextSizeAttr size;
  const uint8_t* sizeBytes = slot[kOrvNoteSize] >= 0 ? PaintSizedCell(table, slot[kOrvNoteSize], record, 40)
                             : slot[kOrvNoteSize] == kOrvNoteOwnValue ? def->NoteFontSize
                                                                      : nullptr;
  if (sizeBytes != nullptr) {
    std::memcpy(&size, sizeBytes, sizeof size);
    if (size.size == 40) b.textSize = &size;
  }
  StyleDefinitionValues(*def, b);
  return paint.DrawLabelText(b);
}

}  // namespace

int OrvPaint::DrawNoteLabels(int record, OrvDb* table, const LabelFieldMap& map, const NoteLabelOptions& o,
                             int total) {
  // Combines results with a sticky abort: 1 and 0 give 1, while a -1 on either side gives -1, and
  // later results cannot turn it back into a drawn label.
  auto add = [&total](int r) { total = (total == -1 || r == -1) ? -1 : (total | r); };
  NoteLabels notes(*this, record, table, o);
  for (int field : map.noteFields) {
    bool hidden = false;
    const std::optional<int> r = notes.DrawAttributeNote(field, &hidden);
    // A hidden note font hides the whole label (the bk mode stays as set).
    if (hidden) return 0;
    if (r) add(*r);
  }
  // Restored before the abort test, so that an aborted run also leaves the device with its old
  // background mode.
  notes.RestoreBkMode();
  if (o.stopOnAbort && total == -1) return total;
  for (int field : map.noteDefFields) {
    const std::optional<int> r = notes.DrawDefinitionNote(field);
    if (!r) continue;
    add(*r);
    if (o.stopOnAbort && total == -1) break;
  }
  notes.RestoreBkMode();
  return total;
}

// Returns 0 when the whole label is to be left out because its text box is outside its scale
// range, and 1 otherwise. The colour is chosen in the order white, the record's cell, the class
// entry, the device's present text colour.
int OrvPaint::SetLabelColourAndBox(OrvDb* table, const LabelFieldMap& map, int record,
                                   const ClassLabelEntry* classEntry, int white, RenderParams* params,
                                   LabelBundle* bundle) {
  LabelBundle& b = *bundle;
  if (white) {
    b.color = 0xFFFFFFu;
  } else if (map.colorField < 0 || !PaintCellPresent(table, map.colorField, record)) {
    // A class colour with something in its top byte is not taken as a colour: 0x00FF00 is used,
    // while 0xFFFFFFFF falls through to the device's text colour.
    b.color = classEntry != nullptr && classEntry->color < 0x1000000u ? classEntry->color : GetTextColor(dc);
  } else {
    b.color = PaintCellColour(table, map.colorField, record);
  }
  const uint8_t* box = PaintSizedCell(table, map.textBoxField, record, 104);
  // The box's code lies at offset 4 and leads to the pattern that carries the scale control. A
  // code without a pattern does not hide the label.
  if (box != nullptr && params != nullptr) {
    int32_t code = 0;
    std::memcpy(&code, box + 4, 4);
    const PntPat* tb = params->FindTextBox(code, 1, nullptr);
    if (tb != nullptr && !IsInScaleRange(tb->ScaleDispControl)) return 0;
  }
  b.textBox = box;
  return 1;
}

// Returns 1 when there is a base text to draw. The text builder gets the anchor only as a map
// point; for an anchor in device pixels it gets null, since such a position is no map coordinate.
int OrvPaint::BuildBaseLabelText(int record, const _FPOINT& anchor, int anchorIsDevice, int showRecord,
                                 int showCoords, int showHeight, const double* area, const double* length,
                                 OrvDb* table, const int* fields, const char16_t* separator, int* textFlags,
                                 std::u16string* text) {
  if (layerServices == nullptr) return 0;
  const int kind = table != nullptr ? table->GetObjectKind() : 0;
  return layerServices->BuildLabelText(kind, record, anchorIsDevice ? nullptr : &anchor, showRecord, showCoords,
                                       showHeight, area, length, table, fields, textFlags, separator, text)
             ? 1
             : 0;
}

// Draws the label without the notes. Each style value comes from the record's own cell if there is
// one, then where available from the class entry, then from the table's options or the caller. A
// hidden font, an alignment of 15 or a text box outside its scale range ends the method with 0
// before anything is drawn.
int OrvPaint::DrawFeatureText(int record, const _FPOINT& anchor, int showRecord, int showCoords, int showHeight,
                              const double* area, const double* length, OrvDb* table, const int* fields,
                              const LabelFieldMap& map, int noGdiplus, const char16_t* separator,
                              const plat::LOGFONTW& font, int fixedSize, int white, int noRotation,
                              RenderParams* params, int anchorIsDevice, int noAlign, const int* pixelOffset,
                              const double* fineOffsets) {
  std::u16string text;
  int textFlags = 0;
  if (!BuildBaseLabelText(record, anchor, anchorIsDevice, showRecord, showCoords, showHeight, area, length, table,
                          fields, separator, &textFlags, &text))
    return 0;
  // The halo width outlives a label in the renderer. It is cleared here so that the test for 0
  // further down shows whether this record's font has set one.
  if (drawStr != nullptr) drawStr->SetHaloWidth(0);
  LabelBundle b;
  b.text = std::move(text);
  b.params = params;
  b.font = font;
  // Must live as long as options, which refers to it when no label option cache is in use.
  LabelTableOptions scratch;
  const LabelTableOptions& options = TableLabelOptions(table, &scratch);
  b.alpha = options.fontAlpha;
  const ClassLabelEntry* classEntry = FindClassEntry(layerDisp, table, record);
  const uint8_t* fontCell = PaintSizedCell(table, map.fontField, record, 108);
  if (fontCell == nullptr) {
    if (classEntry != nullptr && classEntry->font.size == 108) {
      if (classEntry->font.hidden) return 0;
      b.font = classEntry->font.font;
      b.effect = classEntry->font.effect;
    }
  } else {
    FontAttr fa;
    std::memcpy(&fa, fontCell, sizeof fa);
    FontAttr substitute;
    if (FilterFontAttr(&fa, &substitute)) fa = substitute;
    if (fa.hidden) return 0;
    b.font = fa.font;
    b.effect = fa.effect;
    if (fa.alpha > 0) b.alpha = fa.alpha;
    if (drawStr != nullptr) {
      if (fa.edgeWidth > 0) drawStr->SetHaloWidth(static_cast<int>(fa.edgeWidth * 0.05 * dpi / 25.4));
      drawStr->SetMode(fa.mode);
    }
  }
  TextSizeAttr size;
  const uint8_t* sizeCell = PaintSizedCell(table, map.sizeField, record, 40);
  if (sizeCell != nullptr) {
    std::memcpy(&size, sizeCell, sizeof size);
    b.textSize = &size;
  } else if (classEntry != nullptr && classEntry->textSize.size == 40) {
    b.textSize = &classEntry->textSize;
  }
  if (PaintCellPresent(table, map.angleField, record)) b.angle = table->GetCellDouble(map.angleField, record, 1);
  if (PaintCellPresent(table, map.maskField, record)) {
    OrvDbCellRef ref;
    // PaintCellPresent has just confirmed the cell, which is why the value is read without another
    // null test. NoteLabels is built after this method has run, so the mode set here is the one it
    // saves and restores for the notes.
    table->LocateCell(map.maskField, record, &ref, 1);
    SetBkMode(dc, *static_cast<const uint8_t*>(ref.value) ? OPAQUE : TRANSPARENT);
  }
  // 5 is 4 + 1, centred both ways: in DrawLabelText bit 1 takes away the horizontal offset and bit
  // 4 the vertical one. An empty cell in an existing alignment field keeps this default.
  b.alignment = anchorIsDevice ? 5 : settings.defaultTextAlign;
  if (map.alignField >= 0 && PaintCellPresent(table, map.alignField, record)) {
    b.alignment = table->GetCellInt(map.alignField, record, 1);
    if (b.alignment == 15) return 0;
  } else if (map.alignField < 0 && (textFlags & 2)) {
    return 0;
  }
  if (!SetLabelColourAndBox(table, map, record, classEntry, white, params, &b)) return 0;
  // The table's edge is a fallback for labels whose font brings no effect. Its width is in whole
  // millimetres, unlike the 0.05 mm units of a font: 0.5 at 300 dpi gives 5 pixels. A halo already
  // set by the font is kept.
  if (b.effect == 0 && table != nullptr) {
    b.effect |= options.edgeEffect;
    if (drawStr != nullptr && drawStr->GetHaloWidth() == 0 && options.edgeWidth > 0)
      drawStr->SetHaloWidth(static_cast<int>(dpi * options.edgeWidth / 25.4));
  }
  b.fixedSize = fixedSize;
  b.noRotation = noRotation;
  b.anchor = anchor;
  b.anchorIsDevice = anchorIsDevice;
  b.noAlign = noAlign;
  b.noGdiplus = noGdiplus;
  b.textFlags = textFlags;
  b.pixelOffset = pixelOffset;
  b.fineOffsets = fineOffsets;
  // "@HtmlSizeAdjust" is the label renderer's text mode for this label only.
  const int htmlSizeAdjust = options.htmlSizeAdjust;
  // A negative option means the table does not set the mode. SetTextMode returns the mode it
  // replaces, which is put back right after the label so that other tables are not affected.
  const bool textMode = htmlSizeAdjust >= 0 && drawStr != nullptr;
  const int previousTextMode = textMode ? drawStr->SetTextMode(htmlSizeAdjust) : 0;
  const int result = DrawLabelText(b);
  if (textMode) drawStr->SetTextMode(previousTextMode);
  return result;
}

namespace {

// edgeEffect packs several things: the top bit for "@TextEdge", 0x10000000 when no edge colour is
// named, and otherwise the colour in the low 24 bits. The colour part is filled in whether or not
// "@TextEdge" is on. A null table gives the default options.
OrvPaint::LabelTableOptions ReadLabelTableOptions(OrvDb* table) {
  OrvPaint::LabelTableOptions o;
  if (table == nullptr) return o;
  o.fontAlpha = table->GetParamInt(u"@FontAlpha@", 0);
  if (table->GetParamInt(u"@TextEdge", 0) != 0) o.edgeEffect |= 0x80000000u;
  const std::u16string edge = table->GetParam(u"@TextEdgeColor", u"");
  if (edge.empty()) {
    o.edgeEffect |= 0x10000000u;
  } else {
    const char16_t* p = edge.c_str();
    if (*p == u'#') ++p;
    uint32_t rgb = 0;
    // Reads at most six digits and stops at the end of the string; a character that is not a hex
    // digit counts as 0. A shorter value is not expanded, so "F80" is read as 0x000F80.
    for (int i = 0; i < 6 && p[i]; ++i) {
      const char16_t c = p[i];
      const int v = (c >= u'0' && c <= u'9') ? c - u'0' : (c >= u'a' && c <= u'f') ? c - u'a' + 10 : (c >= u'A' && c <= u'F') ? c - u'A' + 10 : 0;
      rgb = (rgb << 4) | static_cast<uint32_t>(v);
    }
    // The parameter is written red first, while a COLORREF has red in the low byte, so the outer
    // bytes change places: "#FF8000" becomes 0x0080FF.
    o.edgeEffect |= ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
  }
  o.edgeWidth = table->GetParamDouble(u"@TextEdgeWidth", 0);
  o.htmlSizeAdjust = table->GetParamInt(u"@HtmlSizeAdjust", -1);
  return o;
}

OrvPaint::LabelLayerOptions ReadLabelLayerOptions(OrvLayer* layer) {
  OrvPaint::LabelLayerOptions o;
  o.fontOffsetX = layer->GetParamDouble(u"@FontOffsetX", 0);
  o.fontOffsetY = layer->GetParamDouble(u"@FontOffsetY", 0);
  o.tateFontMode = layer->GetParamInt(u"@TateFontMode", -999);
  return o;
}

}  // namespace

// The cache holds the options of one table, the last one asked for. tableRead is needed beside the
// pointer because a null table is a valid key as well. The reference returned is overwritten when
// another table is asked for, and while the key stays the same a changed table parameter is not
// noticed.
const OrvPaint::LabelTableOptions& OrvPaint::TableLabelOptions(OrvDb* table, LabelTableOptions* scratch) {
  LabelOptionCache* cache = labelOptionCache;
  if (cache == nullptr) return *scratch = ReadLabelTableOptions(table);
  if (!cache->tableRead || cache->table != table) {
    cache->tableOptions = ReadLabelTableOptions(table);
    cache->table = table;
    cache->tableRead = true;
  }
  return cache->tableOptions;
}

// Works like TableLabelOptions, but layer must not be null, since its parameters are read without
// a test; DrawLabelText checks currentLayer before it calls.
const OrvPaint::LabelLayerOptions& OrvPaint::LayerLabelOptions(OrvLayer* layer, LabelLayerOptions* scratch) {
  LabelOptionCache* cache = labelOptionCache;
  if (cache == nullptr) return *scratch = ReadLabelLayerOptions(layer);
  if (!cache->layerRead || cache->layer != layer) {
    cache->layerOptions = ReadLabelLayerOptions(layer);
    cache->layer = layer;
    cache->layerRead = true;
  }
  return cache->layerOptions;
}

// Works out the label's size in device pixels, and returns 0 if it is too small or too large to
// draw. out->font is already altered by then, while the other members are written only on success.
int OrvPaint::MeasureLabelPixelSize(const LabelBundle& b, LabelPixelSize* out) {
  // The device font is made in place: labels come by the hundred thousand.
  plat::LOGFONTW& font = out->font;
  font = b.font;
  font.lfQuality = kProofQuality;
  // Font heights count as points at 72 to the inch or as pixels at 96. A height of -12 on a 96 dpi
  // device becomes -16 with logPointAdj and stays -12 without.
  const int scaleBase = settings.logPointAdj ? 72 : 96;
  font.lfHeight = font.lfHeight * dpi / scaleBase;
  font.lfWidth = font.lfWidth * dpi / scaleBase;
  double height = font.lfHeight, width = font.lfWidth, advance = 0, pitch = 0;
  int gapMode = 0, fixedPitch = 0;
  // A text size record is in millimetres and replaces the font's own size. The height is negative
  // because GDI then takes it as character height, not cell height. At 100 dpi a pitch of 2.54
  // gives 10 pixels; with flag 1 and a width of 5.08 the advance covers both, (2.54 + 5.08) / 25.4
  // * 100 = 30.
  if (b.textSize != nullptr) {
    TextSizeAttr size;
    FilterTextSizeAttr(b.textSize, &size);
    const double adj = settings.logPointAdj ? 4.0 / 3.0 : 1.0;
    height = -size.height / 25.4 * dpi * adj;
    width = size.width / 2 / 25.4 * dpi * adj;
    pitch = size.pitch / 25.4 * dpi;
    advance = pitch;
    if (size.flags & 1) {
      advance = (size.pitch + size.width) / 25.4 * dpi;
      gapMode = 1;
    }
    fixedPitch = 1;
  }
  // The array holds four values: 0 and 1 move the label in DrawLabelText, 2 and 3 replace the
  // spacing. They are taken as pixels, without dpi, but still pass through the scaling below. If
  // both spacings are set, the one at index 3 wins.
  if (b.fineOffsets != nullptr) {
    if (b.fineOffsets[2] != 0) advance = pitch = b.fineOffsets[2], fixedPitch = 1;
    if (b.fineOffsets[3] != 0) advance = pitch = b.fineOffsets[3], gapMode = 1, fixedPitch = 1;
  }
  // Has to come before the limits, which divide by the height.
  if (height == 0) return 0;
  if (!b.fixedSize && scaleDenominator > 0 && layerScaleDenominator > 0) {
    const double r = layerScaleDenominator / scaleDenominator;
    height *= r, width *= r, advance *= r, pitch *= r;
  }
  const double ah = std::fabs(height);
  // One factor is applied to all four measures, so the proportions stay: with a minimum of 8, a
  // height of -4 is doubled together with width, advance and pitch. Without the matching fix flag
  // a size beyond a limit drops the label.
  if (minTextFix && ah < minTextPx) {
    const double f = minTextPx / ah;
    height *= f, width *= f, advance *= f, pitch *= f;
  } else if (maxTextFix && maxTextPx > 0 && ah > maxTextPx) {
    const double f = maxTextPx / ah;
    height *= f, width *= f, advance *= f, pitch *= f;
  } else if (ah <= 2 || ah < minTextPx || (maxTextPx > 0 && ah > maxTextPx)) {
    return 0;
  }
  // Tested again because a limit can itself be tiny: raising a height to a minimum of 1 still
  // leaves nothing to draw.
  if (std::fabs(height) <= 2) return 0;
  out->height = height, out->width = width, out->advance = advance, out->pitch = pitch;
  out->gapMode = gapMode, out->fixedPitch = fixedPitch;
  return 1;
}

namespace {

// Whether two logical fonts hold the same bytes, all of them (the face
// name's after its end too), compared a word at a time in place: asked once
// for every label.
bool SameLogFontBytes(const plat::LOGFONTW& a, const plat::LOGFONTW& b) {
  // The assertion makes the 4-byte tail loop end exactly at the end of the struct. In the 92-byte
  // Windows layout that is eleven steps of 8 and one of 4. Stray bytes behind the face name can
  // only report a difference that does not matter, which costs a new font but does not select a
  // wrong one.
  static_assert(sizeof a % 4 == 0);
  const auto* pa = reinterpret_cast<const unsigned char*>(&a);
  const auto* pb = reinterpret_cast<const unsigned char*>(&b);
  uint64_t differ = 0;
  size_t i = 0;
  for (; i + 8 <= sizeof a; i += 8) {
    uint64_t wa, wb;
    std::memcpy(&wa, pa + i, 8);
    std::memcpy(&wb, pb + i, 8);
    differ |= wa ^ wb;
  }
  for (; i < sizeof a; i += 4) {
    uint32_t wa, wb;
    std::memcpy(&wa, pa + i, 4);
    std::memcpy(&wb, pb + i, 4);
    differ |= wa ^ wb;
  }
  return differ == 0;
}

}  // namespace

// Returns the font that was selected before, for the caller to put back, or null when no font
// could be made. After a failure labelFont stays null, so the next label tries again even with the
// same key.
HGDIOBJ OrvPaint::SelectLabelFont(const plat::LOGFONTW& font) {
  // One font is kept between labels and made anew only when the next
  // label's logical font differs.
  if (labelFont == nullptr || !SameLogFontBytes(font, labelFontKey)) {
    // GDI does not delete a font that is still selected into a device context. This relies on
    // DrawLabelText having put the earlier font back after each label.
    if (labelFont != nullptr) DeleteObject(labelFont);
    labelFont = CreateFontIndirectW(&font);
    labelFontKey = font;
  }
  return labelFont != nullptr ? SelectObject(dc, labelFont) : nullptr;
}

// Returns 0 when the label is left out, 1 when it counts as drawn and -1 on abort. The tests
// before SelectLabelFont may simply return; after it, each way out has to call restore first, or
// the device keeps the label's font and colour.
int OrvPaint::DrawLabelText(const LabelBundle& b) {
  uint32_t colour = b.color;
  if (FilterColor(colour)) return 0;
  if (b.alignment == 15) return 0;
  RenderParams* params = b.params != nullptr ? b.params : systemRenderParams;
  LabelPixelSize size;
  if (!MeasureLabelPixelSize(b, &size)) return 0;
  plat::LOGFONTW& font = size.font;
  double height = size.height, width = size.width;
  const double advance = size.advance, pitch = size.pitch;
  // The names cross over in the arguments below: gapMode goes into LabelArgs::fixedPitch, and
  // fixedPitch into LabelArgs::perChar.
  const int gapMode = size.gapMode, fixedPitch = size.fixedPitch;
  if (gapMode && settings.fixPitchAdj) width *= 0.8;
  // The cast drops the fraction towards zero, so -12.7 becomes -12, while the rounding branch
  // gives -13. The unrounded height still travels along as exactHeight.
  font.lfHeight = settings.lfHeightFloor ? static_cast<int32_t>(height) : QyRoundToLong(height);
  font.lfWidth = settings.lfHeightFloor ? static_cast<int32_t>(width) : QyRoundToLong(width);
  // The map rotation is kept apart from the label's own angle because the renderer receives it
  // separately as mapAngle. The font takes the sum in tenths of a degree: 30 plus 15 gives 450.
  const double added = (rotText && !b.noRotation) ? rotationDeg : 0;
  const double angle = b.angle + added;
  font.lfEscapement = font.lfOrientation = QyRoundToLong(angle * 10);
  font.lfCharSet = kDefaultCharset;
  // Removes the family bits and leaves variable pitch, so 0x22 becomes 2.
  if (font.lfPitchAndFamily > 2) font.lfPitchAndFamily = 2;
  if (settings.textNonAntialiased) font.lfQuality = kNonAntialiasedQuality;
  HGDIOBJ previousFont = SelectLabelFont(font);
  const COLORREF previousColour = SetTextColor(dc, colour);
  auto restore = [&]() {
    if (previousFont != nullptr) SelectObject(dc, previousFont);
    SetTextColor(dc, previousColour);
  };
  // Note labels do not pass through SetLabelColourAndBox, so the box's scale range is tested here
  // too. It also covers a bundle without params, for which systemRenderParams has been put in.
  if (b.textBox != nullptr && params != nullptr) {
    int32_t code = 0;
    std::memcpy(&code, b.textBox + 4, 4);
    const PntPat* tb = params->FindTextBox(code, 1, nullptr);
    if (tb != nullptr && !IsInScaleRange(tb->ScaleDispControl)) {
      restore();
      return 0;
    }
  }
  POINT pos{};
  if (b.anchorIsDevice) {
    pos.x = QyRoundToLong(b.anchor.x);
    pos.y = QyRoundToLong(b.anchor.y);
  } else {
    MapToDevicePoint(b.anchor, pos);
  }
  const int align = b.alignment & 0xF;
  const double a = angle * kPi / 180;
  // The offset pushes the text away from its anchor according to the alignment. Bit 2 turns the
  // horizontal part round and bit 1 drops it; bits 8 and 4 do the same vertically. An offset of 3,
  // 2 gives -3, -2 for alignment 10 and nothing for 5. Labels with a text box are not moved.
  if (b.textBox == nullptr && b.pixelOffset != nullptr) {
    const int dx = b.pixelOffset[0], dy = b.pixelOffset[1];
    const int hx = (align & 2) ? -dx : (align & 1) ? 0 : dx;
    const int vy = (align & 8) ? -dy : (align & 4) ? 0 : dy;
    if (angle == 0) {
      pos.x += hx;
      pos.y += vy;
    } else if ((align & 5) != 5) {
      // Turns the offset with the text. Device y grows downwards, so the sine enters y negatively:
      // at 90 degrees an offset of 3 along the text moves the label 3 pixels up.
      pos.x += static_cast<int>(hx * std::cos(a) + vy * std::sin(a));
      pos.y += static_cast<int>(-hx * std::sin(a) + vy * std::cos(a));
    }
  }
  // These offsets ignore the alignment, and their y points upwards: 3, 2 on an unrotated label
  // moves it 3 right and 2 up, the latter by subtracting from the device y.
  if (b.textBox == nullptr && b.fineOffsets != nullptr && (b.fineOffsets[0] != 0 || b.fineOffsets[1] != 0)) {
    const double dx = b.fineOffsets[0], dy = b.fineOffsets[1];
    if (angle == 0) {
      pos.x += static_cast<int>(dx);
      pos.y += static_cast<int>(-dy);
    } else {
      pos.x += static_cast<int>(dx * std::cos(a) - dy * std::sin(a));
      pos.y += static_cast<int>(-dy * std::cos(a) - dx * std::sin(a));
    }
  }
  // Box and text scale separately. A box in paper units keeps the factor 1, one that is not, or
  // that cannot be read, follows the map: a layer scale of 1000 shown at 500 gives 2. The text
  // factor depends on fixedSize alone. Without a box both remain 1.
  double boxFactor = 1.0, textFactor = 1.0;
  if (b.textBox != nullptr && scaleDenominator > 0 && layerScaleDenominator > 0) {
    TextBoxRecord box;
    if (!TextBoxRecord::Read(b.textBox, &box) || !box.paperUnits) boxFactor = layerScaleDenominator / scaleDenominator;
    if (!b.fixedSize) textFactor = layerScaleDenominator / scaleDenominator;
  }
  if (drawStr != nullptr) {
    drawStr->SetDpi(dpi);
    drawStr->SetGraphics(graphics);
  }
  if (IsSymbolText(b.text)) {
    // Symbol texts name a point pattern of a render params; they are never
    // drawn as text and count as drawn whether or not a symbol was found.
    DrawSymbolText(b.text, pos, height, b.angle, b.noRotation, angle, colour);
    restore();
    return 1;
  }
  int result = 0;
  if (drawStr != nullptr) {
    // The layer's font offset and vertical-text mode hold for this label only.
    drawStr->PushFontOffset();
    int previousVertical = 0;
    bool verticalSet = false;
    if (currentLayer != nullptr) {
      LabelLayerOptions scratch;
      const LabelLayerOptions& options = LayerLabelOptions(currentLayer, &scratch);
      drawStr->SetFontOffset(options.fontOffsetX, options.fontOffsetY);
      const int tate = options.tateFontMode;
      // -999 means the layer sets no mode. The old mode is saved only when it really changes, and
      // verticalSet then triggers its return after drawing.
      if (tate != -999 && tate != drawStr->GetVerticalMode()) {
        previousVertical = drawStr->GetVerticalMode();
        drawStr->SetVerticalMode(tate);
        verticalSet = true;
      }
    }
    // Built in place, member by member: a label's arguments are many and
    // labels come by the hundred thousand. A text longer than the arguments
    // hold in place goes into storage kept from the long text before, so
    // that long texts are not allocated anew label by label.
    LabelArgs label{.anchor = pos,
                    .font = font,
                    .pitch = advance,
                    .pitchTail = pitch,
                    .perChar = fixedPitch,
                    .fixedPitch = gapMode,
                    .angle = angle,
                    .align = align,
                    .textBox = b.textBox,
                    .renderParams = params,
                    .scale = boxFactor,
                    .drawNow = collectLabels ? 0 : 1,
                    .mapAngle = added,
                    .effects = b.effect,
                    .fixed = b.noAlign,
                    .lineScale = textFactor,
                    .noAntiAlias = b.noGdiplus,
                    .htmlFlags = b.textFlags,
                    .lineSpacing = b.extra,
                    .opacity = b.alpha,
                    .exactHeight = height};
    static thread_local std::u16string keptText;
    const bool kept = b.text.size() > label.text.capacity();
    if (kept) {
      keptText.assign(b.text);
      label.text.swap(keptText);
    } else {
      label.text.assign(b.text);
    }
    drawStr->DrawText(dc, label);
    // Hands the enlarged buffer back to keptText before label is destroyed; without this swap it
    // would be freed with label and the next long text would allocate again.
    if (kept) keptText.swap(label.text);
    drawStr->PopFontOffset();
    if (verticalSet) drawStr->SetVerticalMode(previousVertical);
  }
  result = 1;
  restore();
  // The abort check is made only for texts whose flags exceed 1, and after the device has been
  // restored. The -1 ends the record's further labels where the callers stop on abort.
  if (b.textFlags > 1 && CheckAbort()) return -1;
  return result;
}
