/*
 * Collects drawing primitives in lists and writes them at the end as an SXF drawing through a
 * loaded library, with an XML attribute file beside it. Once BeginOutput has opened the drawing,
 * the Output calls record geometry together with indices into tables of pens, colours, widths and
 * fonts, and points go into one shared store. EndOutput turns the tables into codes first, because
 * every element carries them, then writes fill outlines, contour and text figures, the sections,
 * rasters and the sheet. Figures are written before the placements that name them.
 */
#include "exchange/cad/sxf_dev.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <deque>
#include <memory>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "exchange/cad/sxf_import.h"
#include "foundation/qy_file.h"
#include "foundation/qy_text_search.h"
#include "foundation/qy_split_path.h"
#include "geometry/qy_circle_arcs.h"
#include "geometry/qy_matrix3.h"
#include "net/qy_xml_write.h"
#include "platform/plat_exception.h"
#include "exchange/cad/sxflib/sxf_layouts.h"
#include "foundation/qy_codepage.h"
#include "layers/orv_layer.h"
#include "net/qy_xml_object.h"
#include "project/orv_mgr.h"

// A namespace of its own: the module's sources build in unity batches.
namespace sxf_dev_detail {

constexpr unsigned kUtf8CodePage = 65001;
constexpr double kPi = 3.14159265358979323846;

// Converts through a buffer of kTextBytes and keeps what stands before the first zero byte, so the
// result always fits a text field of the library.
std::string Ansi(const std::u16string& text) {
  std::vector<char> buffer(sxflib::kTextBytes, 0);
  QyWideToAnsiBuf(text.c_str(), buffer.data(), sxflib::kTextBytes);
  return std::string(buffer.data());
}

// One library structure of a layout, filled field by field; its arrays stay
// alive as long as the builder.
class Structure {
 public:
  // All bytes start as zero, so a field that is never set reads as 0 or as an empty text. The
  // layout is only pointed to: it must not be null and must outlive the builder.
  explicit Structure(const sxflib::FeatureLayout* layout)
      : layout_(layout), bytes_(static_cast<size_t>(layout->size), 0) {}
  Structure& Int(size_t field, int32_t v) { return Put(Offset(field), &v, 4); }
  Structure& Double(size_t field, double v) { return Put(Offset(field), &v, 8); }
  // Cut to kTextBytes - 1, which leaves the last zero byte of the field as terminator. No
  // terminator is copied, so a field should be set once: a shorter text over a longer one would
  // leave the old tail.
  Structure& Text(size_t field, const std::string& text) {
    return Put(Offset(field), text.data(), std::min<size_t>(text.size(), sxflib::kTextBytes - 1));
  }
  Structure& Doubles(size_t field, std::vector<double> values) { return Array(Offset(field), &doubles_, std::move(values)); }
  // Takes a byte offset, unlike Doubles and the scalar setters, which take a field index; callers
  // with an index pass Offset(index).
  Structure& Ints(int32_t offset, std::vector<int32_t> values) { return Array(offset, &ints_, std::move(values)); }
  Structure& At(int32_t offset, const void* v, size_t n) { return Put(offset, v, n); }
  void* Data() { return bytes_.data(); }
  int32_t Offset(size_t field) const { return layout_->fields[field].offset; }

 private:
  template <class T>
  Structure& Array(int32_t offset, std::deque<std::vector<T>>* keep, std::vector<T> values) {
    // The structure holds a pointer into the kept vector. A deque does not move its elements on
    // push_back, so pointers written for earlier arrays stay valid. A copy of a builder would
    // still point into the arrays of the first one.
    keep->push_back(std::move(values));
    const T* data = keep->back().empty() ? nullptr : keep->back().data();
    const int32_t n = static_cast<int32_t>(keep->back().size());
    // An array field is an 8-byte pointer followed by the count twice: three values put the
    // pointer at offset and a 3 at both offset + 8 and offset + 12. An empty array is written as a
    // null pointer with zero counts.
    Put(offset, &data, sizeof data);
    Put(offset + 8, &n, 4);
    return Put(offset + 12, &n, 4);
  }
  // There is no range test here, so offset + n must stay within the layout's size.
  Structure& Put(int32_t offset, const void* v, size_t n) {
    std::memcpy(bytes_.data() + offset, v, n);
    return *this;
  }
  const sxflib::FeatureLayout* layout_;
  std::vector<uint8_t> bytes_;
  std::deque<std::vector<double>> doubles_;
  std::deque<std::vector<int32_t>> ints_;
};

// The name must be one that the layout table knows, because the constructor reads the layout's
// size at once.
Structure Element(const char* typeName) { return Structure(sxflib::LayoutOfTypeName(typeName)); }

// The predefined line types' dash patterns (codes 2 to 15).
struct Pattern {
  // Also the 1-based row in PredefinedLineTypeNames, which WriteTables reads at code - 1.
  int code;
  int count;
  // Ten is the longest pattern, code 15; shorter ones leave the rest zero and only the first count
  // entries are compared. The lengths are exact in binary, so RegisterPen can compare them with
  // ==.
  float dashes[10];
};
const Pattern kPatterns[] = {
    {2, 2, {6, 1.5f}},
    {3, 2, {6, 6}},
    {4, 4, {12, 1.5f, 0.25f, 1.5f}},
    {5, 6, {12, 1.5f, 0.25f, 1.5f, 0.25f, 1.5f}},
    {6, 8, {12, 1.5f, 0.25f, 1.5f, 0.25f, 1.5f, 0.25f, 1.5f}},
    {7, 2, {0.25f, 1.5f}},
    {8, 4, {12, 1.5f, 3.5f, 1.5f}},
    {9, 6, {12, 1.5f, 3.5f, 1.5f, 3.5f, 1.5f}},
    {10, 4, {6, 1.5f, 0.25f, 1.5f}},
    {11, 6, {6, 1.5f, 6, 1.5f, 0.25f, 1.5f}},
    {12, 6, {6, 1.5f, 0.25f, 1.5f, 0.25f, 1.5f}},
    {13, 8, {6, 1.5f, 6, 1.5f, 0.25f, 1.5f, 0.25f, 1.5f}},
    {14, 8, {6, 1.5f, 0.25f, 1.5f, 0.25f, 1.5f, 0.25f, 1.5f}},
    {15, 10, {6, 1.5f, 6, 1.5f, 0.25f, 1.5f, 0.25f, 1.5f, 0.25f, 1.5f}},
};

// Predefined colours as the writer matches them: "white" holds 0, 0, 0, so
// that "black" before it takes that value and white is never matched.
const uint32_t kPredefinedColours[16] = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF,
                                         0xFFFF00, 0x000000, 0x8000C0, 0x4080C0, 0x0080FF, 0x80C080,
                                         0xFF8000, 0xFF4080, 0xC0C0C0, 0x808080};

// Sheet sizes: long and short sides of A0 to A4.
const int kSheets[5][2] = {{1189, 841}, {841, 594}, {594, 420}, {420, 297}, {297, 210}};

std::u16string Wide(const std::string& utf8) { return QyMultiByteToWideStr(utf8, kUtf8CodePage); }

// A composite figure's header, and a placement of a figure at the origin
// 1:1.
void WriteFigure(SxfLibrary& library, const std::u16string& name, int kind) {
  // The elements written after the header go into this figure, so a header must come directly
  // before its contents. Sections use kind 1 or 2, and the contour, text group, attribute and
  // raster figures use 3.
  Structure head(sxflib::LayoutOfAssembly(sxflib::kAssemblyFigure));
  head.Text(0, Ansi(name)).Int(1, kind);
  library.WriteAssemblyName(sxflib::kAssemblyFigure, head.Data());
}
void WriteLocate(SxfLibrary& library, const std::u16string& name) {
  Structure feature = Element("SFIG_LOCATE");
  // The name must be spelled exactly as in the figure's header, since it is the only link between
  // the two. Fields 2 to 4 are position and angle, 5 and 6 the ratios.
  feature.Int(0, 0).Text(1, Ansi(name)).Double(2, 0).Double(3, 0).Double(4, 0).Double(5, 1).Double(6, 1);
  library.WriteNextFeature("SFIG_LOCATE", feature.Data());
}

}  // namespace sxf_dev_detail

namespace sd = sxf_dev_detail;

// The library stays loaded for the life of the object; the destructor unloads it.
SxfDev::SxfDev(int ap202) : sheetSize(0, 0, 0), placementOrigin(0, 0, 0) {
  library.Load(SxfLibraryFolder(), ap202);
}

SxfDev::~SxfDev() { library.Unload(); }

// With mode 1 EndOutput works out the sheet size from the extent and ignores the width and height
// given here. The mode also decides how OutputShape stores radii, so it has to be set before
// anything is drawn.
void SxfDev::SetSheet(int mode, double width, double height) {
  sheetFromExtent = mode;
  sheetSize = _FPOINT(width, height, 0);
}

// The scale is the denominator, 500 for 1:500, and is divided by later, so it must not be zero. A
// null origin or block keeps the earlier values. Of the block, EndOutput uses entries 0 and 1 as
// an origin and entry 4 as a rotation in radians.
void SxfDev::SetPlacement(double scale, const _FPOINT* origin, const double block[5]) {
  scaleDenominator = scale;
  if (origin) placementOrigin = *origin;
  if (block) std::copy(block, block + 5, placementBlock);
}

// The rectangles are taken over even with an empty path, but then no drawing is opened. Only a
// successful Open sets isOpen, and without it the Output calls record nothing and EndOutput
// returns at once.
void SxfDev::BeginOutput(const double page[4], const double extent[4], OrvMgr* project, const std::u16string& path) {
  if (page) std::copy(page, page + 4, pageRect);
  if (extent) std::copy(extent, extent + 4, extentRect);
  // Map mode is only switched on here; with raw coordinates it keeps the value it had.
  if (!rawCoordinates) mapMode = 1;
  if (path.empty()) return;
  path_ = path;
  std::string headers[4];
  std::vector<std::vector<char>> buffers(4, std::vector<char>(kSxfHeaderBufferSize, 0));
  for (int i = 0; i < 4; ++i) QyWideToAnsiBuf(headerTexts[i].c_str(), buffers[i].data(), kSxfHeaderBufferSize);
  const std::string file = QyWideToMultiByteStr(path, sd::kUtf8CodePage);
  const int opened = library.Open(file.c_str(), 1, 0.0001, 0.0001, 0.0, 2, level2 ? 2 : 1, buffers[0].data(),
                                  buffers[1].data(), buffers[2].data(), buffers[3].data());
  if (opened < 0) return;
  project_ = project;
  isOpen = 1;
}

// The layer set here is stamped on every record made until the next call. A null layer leaves id
// 0, for which LayerCode falls back to 1 unless that id has been registered.
void SxfDev::BeginLayer(OrvLayer* layer) {
  currentLayerId = 0;
  currentLayerIsContour = 0;
  if (layer == nullptr) return;
  currentLayerId = layer->GetObjectId();
  const std::u16string name = layer->GetParam(u"@LayerName", layer->GetTitle().c_str());
  // emplace keeps the name first seen for an id, so beginning a layer again does not rename it.
  layerNames.emplace(currentLayerId, name);
  // A contour layer: its title holds the keyword, or its parameter of that
  // name is 1.
  if (!contourKeyword.empty())
    currentLayerIsContour = QyStrStrI(layer->GetTitle().c_str(), contourKeyword.c_str()) != nullptr ||
                            layer->GetParamInt(contourKeyword.c_str(), 0) == 1;
}

// The order of these ten sizes is a contract: InSection gets the same positions through the enum
// in ForEachElement, and EndOutput reads position 8 for the outlines.
void SxfDev::SnapshotLists(int set) {
  const size_t sizes[10] = {polylines.size(), curves.size(), circles.size(), arcs.size(),     ellipses.size(),
                            ellipseArcs.size(), texts.size(), pointMarks.size(), outlines.size(), fills.size()};
  for (int i = 0; i < 10; ++i) frameStarts[set][i] = static_cast<int>(sizes[i]);
}

// Marks where a frame starts: records added after the call belong to it, judged by their index in
// each list. A set flag also switches off ToMap, so points from here on are stored in device
// coordinates.
void SxfDev::BeginFrame(int kind) {
  if (kind < 0 || kind > 31) return;
  SnapshotLists(kind == 1 ? 1 : 0);
  frameFlags |= 1u << kind;
}

// Assigns a record to section 0 (main), 1 or 2 by comparing its index with the snapshots. With
// both frames begun, at 10 and at 14, index 9 is in section 0, index 12 in 1 and index 14 in 2.
// Without frames everything is in section 0.
bool SxfDev::InSection(int section, int index, int list) const {
  if (frameFlags == 0) return section == 0;
  const bool afterFirst = (frameFlags & 1) && index >= frameStarts[0][list];
  const bool afterSecond = (frameFlags & 2) && index >= frameStarts[1][list];
  switch (section) {
    case 0: return !afterFirst && !afterSecond;
    case 1: return afterFirst && !afterSecond;
    case 2: return afterSecond;
    default: return false;
  }
}

// Opens an empty range at the end of groupTexts; until EndTextGroup, AddText sends records there
// instead of to texts. Kinds other than 1 are ignored by both calls.
void SxfDev::BeginTextGroup(int kind) {
  if (kind != 1) return;
  const int at = static_cast<int>(groupTexts.size());
  textGroups.emplace_back(at, at);
  inTextGroup = 1;
}

void SxfDev::EndTextGroup(int kind) {
  if (kind != 1) return;
  inTextGroup = 0;
  if (textGroups.empty()) return;
  std::pair<int, int>& range = textGroups.back();
  // Ranges are half open: a group that starts at 5 and finds eight texts at its end becomes 5 to 8
  // and holds texts 5, 6 and 7.
  const int added = static_cast<int>(groupTexts.size()) - range.first;
  if (added <= 0) {
    textGroups.pop_back();
  } else if (added == 1) {
    // A single text needs no figure of its own and moves to the plain list. It is the last entry
    // of groupTexts, so removing it does not shift the ranges of earlier groups.
    texts.push_back(groupTexts.back());
    groupTexts.pop_back();
    textGroups.pop_back();
  } else {
    range.second = static_cast<int>(groupTexts.size());
  }
}

void SxfDev::AddText(Text record) { (inTextGroup ? groupTexts : texts).push_back(std::move(record)); }

// Sets the attribute record for the elements that follow. The reference is taken only if its layer
// and table exist and the record has a text in the "Name" field; in every other case later
// elements are written as plain ones.
void SxfDev::SetAttributeRef(const SxfAttributeRef* ref) {
  currentRef = SxfAttributeRef();
  if (ref == nullptr) return;
  OrvLayer* layer = OrvFindLayerById(ref->layerId);
  OrvDb* table = layer ? layer->GetKindDb(ref->kind) : nullptr;
  if (table == nullptr) return;
  // The field position is looked up once per table. A negative result is cached too, so a table
  // without the field is not searched for every element.
  auto cached = nameFieldCache.find(table->GetObjectId());
  if (cached == nameFieldCache.end()) cached = nameFieldCache.emplace(table->GetObjectId(), table->FindField(u"Name")).first;
  if (cached->second < 0) return;
  std::vector<char16_t> name(257, 0);
  table->GetCellText(cached->second, ref->record, name.data(), 257, 1);
  if (name[0] != 0) currentRef = *ref;
}

// ---- Tables of entries ----

SxfDev::PenEntries SxfDev::RegisterPen(const SxfDevPen& pen) {
  // Only the low four bits of the style choose the line type. Code 0 stands for a dash pattern of
  // the pen's own, which style 7 asks for when it has at least two lengths; unknown styles become
  // 1, continuous.
  int code = 1;
  switch (pen.style & 0xF) {
    case 1: code = 2; break;
    case 2: code = 7; break;
    case 3: code = 10; break;
    case 4: code = 12; break;
    case 5: code = 4; break;
    case 7: code = pen.dashCount < 2 ? 1 : 0; break;
    default: code = 1; break;
  }
  Pen entry;
  entry.code = code;
  if (code == 0) {
    // Dashes and gaps come in pairs, so the count is rounded down to an even number and held to
    // 12: five lengths give 4, fifteen give 12.
    entry.dashCount = std::min(pen.dashCount / 2 * 2, 12);
    std::copy(pen.dashes, pen.dashes + entry.dashCount, entry.dashes);
    for (const sd::Pattern& p : sd::kPatterns)
      if (p.count == entry.dashCount && std::equal(p.dashes, p.dashes + p.count, entry.dashes)) {
        // A pattern equal to a predefined one takes that code: lengths 6 and 1.5 give code 2. Its
        // dash count is cleared, so the search below finds it by code alone and treats it like a
        // pen that named the type directly.
        entry.code = p.code;
        entry.dashCount = 0;
        break;
      }
  }
  int index = -1;
  // The name is not compared, so pens with equal dashes share one entry, under the name of the
  // first.
  for (int i = static_cast<int>(pens.size()) - 1; i >= 0 && index < 0; --i) {
    const Pen& p = pens[static_cast<size_t>(i)];
    if (p.code == entry.code && p.dashCount == entry.dashCount &&
        std::equal(p.dashes, p.dashes + p.dashCount, entry.dashes))
      index = i;
  }
  if (index < 0) {
    std::vector<char> name(64, 0);
    QyWideToAnsiBuf(pen.name.c_str(), name.data(), 64);
    entry.name = name.data();
    pens.push_back(entry);
    index = static_cast<int>(pens.size()) - 1;
  }
  // These are positions in the tables, not codes of the drawing. LineTypeCode, ColourCode and
  // WidthCode translate them once WriteTables has run.
  return PenEntries{index, RegisterColour(pen.colour), RegisterWidth(pen.width)};
}

// Widths below 0.01 mm are raised to 0.01, and a width within 0.00001 of a known one shares its
// entry.
int SxfDev::RegisterWidth(float millimetres) {
  if (millimetres < 0.01f) millimetres = 0.01f;
  for (int i = static_cast<int>(widths.size()) - 1; i >= 0; --i)
    if (std::fabs(widths[static_cast<size_t>(i)] - millimetres) < 1e-5) return i;
  widths.push_back(millimetres);
  return static_cast<int>(widths.size()) - 1;
}

int SxfDev::RegisterColour(uint32_t colour) {
  for (int i = static_cast<int>(colours.size()) - 1; i >= 0; --i)
    if (colours[static_cast<size_t>(i)] == colour) return i;
  colours.push_back(colour);
  return static_cast<int>(colours.size()) - 1;
}

// A face is measured once; later calls take the ratio from its entry. ratio may be null when the
// caller needs only the index.
int SxfDev::RegisterFont(const std::u16string& face, double* ratio) {
  for (int i = static_cast<int>(fonts.size()) - 1; i >= 0; --i)
    if (fonts[static_cast<size_t>(i)].face == face) {
      if (ratio) *ratio = fonts[static_cast<size_t>(i)].ratio;
      return i;
    }
  // 5 / (ascent / descent) of the face.
  const double r = SxfFontAspect(sd::Ansi(face.substr(0, 31)), 5.0, 1.0);
  // The full face name is stored and later written, although only its first 31 characters were
  // used for measuring.
  fonts.push_back(Font{face, r});
  if (ratio) *ratio = r;
  return static_cast<int>(fonts.size()) - 1;
}

// An entry outside the table gives 1. The number is filled in by WriteTables, so the answer has no
// meaning before that.
int SxfDev::LineTypeCode(int entry) const {
  return entry >= 0 && entry < static_cast<int>(pens.size()) ? pens[static_cast<size_t>(entry)].number : 1;
}

int SxfDev::ColourCode(int entry) const {
  if (entry < 0 || entry >= static_cast<int>(colours.size())) return 1;
  const uint32_t value = colours[static_cast<size_t>(entry)];
  // Predefined colours are looked up first and user colours second; a value in neither map gives
  // 1.
  if (auto found = predefColourCodes_.find(value); found != predefColourCodes_.end()) return found->second;
  if (auto found = userColourCodes_.find(value); found != userColourCodes_.end()) return found->second;
  return 1;
}

int SxfDev::WidthCode(int entry) const {
  if (entry < 0 || entry >= static_cast<int>(widths.size())) return 1;
  // Widths are keyed by whole micrometres, as in WriteTables: 0.13 mm is key 130. Both places must
  // round alike or the lookup misses.
  const auto found = widthCodes_.find(static_cast<int>(std::lround(widths[static_cast<size_t>(entry)] * 1000.0)));
  return found == widthCodes_.end() ? 1 : found->second;
}

int SxfDev::FontCode(int entry) const {
  return entry >= 0 && entry < static_cast<int>(fontCodes_.size()) ? fontCodes_[static_cast<size_t>(entry)] : 0;
}

int SxfDev::LayerCode(int layerId) const {
  const auto found = layerCodes.find(layerId);
  return found == layerCodes.end() ? 1 : found->second;
}

void SxfDev::ReportError(int code) { errorList += "ERROR CODE: " + std::to_string(code) + "\r\n"; }

// Maps the points and appends them to the shared store. Returns the index of the first, or -1 when
// memory runs out. A null source or a count of 0 or less adds nothing and returns the current
// size. Records keep such indices, so stored points must never be moved or removed.
int SxfDev::AddPoints(const _FPOINT* source, int count) {
  const size_t size = points.size();
  const size_t n = source != nullptr && count > 0 ? static_cast<size_t>(count) : 0;
  // Room is made before anything is added, so the push_back calls below do not have to allocate.
  // With 1,000 points stored, a capacity of 1,000 and ten new ones, the tries are 4,058, then
  // 2,159, then 2,034.
  if (size + n >= points.capacity()) {
    // Grown by the whole store and 2,048 points more; when that much is not
    // to be had, by an eighth, then by just what is needed.
    const size_t tries[3] = {points.capacity() + size + 2048 + n, size + n + size / 8 + 1024, size + n + 1024};
    bool grown = false;
    for (size_t want : tries) {
      try {
        // reserve throws length_error beyond max_size, which the handler for bad_alloc would not
        // catch.
        if (want > points.max_size()) continue;
        points.reserve(want);
        grown = true;
        break;
      } catch (const std::bad_alloc&) {
      }
    }
    if (!grown) {
      errorCode = kAuxDevOutOfMemory;
      return -1;
    }
  }
  for (size_t i = 0; i < n; ++i) points.push_back(ToMap(source[i]));
  return static_cast<int>(size);
}

int SxfDev::AppendPoints(const std::vector<_FPOINT>& list) {
  return AddPoints(list.empty() ? nullptr : list.data(), static_cast<int>(list.size()));
}

// Answers false for an index outside the store, sets the error code and leaves the target as it
// was. A null target makes it a mere range test.
bool SxfDev::GetPoint(int index, _FPOINT* point) {
  if (index < 0 || static_cast<size_t>(index) >= points.size()) {
    errorCode = kAuxDevOutOfMemory;
    return false;
  }
  if (point) *point = points[static_cast<size_t>(index)];
  return true;
}

// Returns where the list starts in the index store, or -1 when memory runs out; an empty list
// returns the current end.
int SxfDev::AppendIndices(const std::vector<int32_t>& list) {
  const size_t size = indexStore.size();
  try {
    if (size + list.size() >= indexStore.capacity()) indexStore.reserve(indexStore.capacity() + size + list.size() + 32);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  indexStore.insert(indexStore.end(), list.begin(), list.end());
  return static_cast<int>(size);
}

_FPOINT SxfDev::ToMap(const _FPOINT& device) const {
  // Points stay as they are with raw coordinates, without a view, and once a frame has begun,
  // because frames are drawn in sheet coordinates. ToDevice tests the same three conditions so
  // that the two remain inverse to each other.
  if (rawCoordinates || frameFlags != 0 || viewTransform == nullptr) return device;
  _FPOINT map = device;
  viewTransform->Inverse(device, map);
  // z is carried over untouched, since the contour records take their elevation from it.
  map.z = device.z;
  return map;
}

_FPOINT SxfDev::ToDevice(const _FPOINT& map) const {
  if (rawCoordinates || frameFlags != 0 || viewTransform == nullptr) return map;
  _FPOINT device = map;
  viewTransform->Forward(map, device);
  device.z = map.z;
  return device;
}

// ---- Primitives ----

void SxfDev::OutputPolyline(const _FPOINT* source, int count, const SxfDevPen& pen) {
  // Pen style 5 draws nothing; such lines are left out only when skipNullPen asks for it.
  if (!isOpen || source == nullptr || count < 2 || (skipNullPen && (pen.style & 0xF) == 5)) return;
  const PenEntries e = RegisterPen(pen);
  Polyline record;
  record.layer = currentLayerId;
  record.colour = e.colour, record.pen = e.pen, record.width = e.width;
  record.count = count;
  // May be -1 when memory ran out; the record is kept and WritePolyline passes over it.
  record.first = AddPoints(source, count);
  record.ref = currentRef;
  // The elevation is the first point's z rounded to a whole number, halves away from zero: 12.5
  // becomes 13. WriteContourFigure later gathers records of equal elevation into one figure.
  if (currentLayerIsContour) record.elevation = static_cast<int>(std::lround(source[0].z)), record.contour = 1;
  polylines.push_back(record);
}

void SxfDev::OutputCircle(const _FPOINT& centre, double radius, const SxfDevPen& pen) {
  if (!isOpen || (skipNullPen && (pen.style & 0xF) == 5)) return;
  const PenEntries e = RegisterPen(pen);
  // Only the centre is mapped. The radius is stored as passed and is multiplied when
  // ForEachElement writes the circle.
  const _FPOINT at = ToMap(centre);
  circles.push_back(Circle{currentLayerId, e.colour, e.pen, e.width, at.x, at.y, radius, currentRef});
}

void SxfDev::OutputFillCircle(const _FPOINT& centre, double radius, const SxfDevBrush& brush) {
  std::vector<_FPOINT> ring;
  // One point per degree, 361 in all, the last repeating the first to close the ring. If rounding
  // keeps the two apart, OutputFillPolygon finds no ring end and takes all the points as the outer
  // ring, with the same result.
  for (int a = 0; a <= 360; ++a)
    ring.emplace_back(centre.x + radius * std::cos(a * sd::kPi / 180), centre.y + radius * std::sin(a * sd::kPi / 180), 0);
  OutputFillPolygon(ring.data(), static_cast<int>(ring.size()), brush);
}

// The source holds rings one after another, the outer one first, each closed by repeating its
// first point. With A B C D A E F G E the outer ring is the first five points and the hole the
// last four.
void SxfDev::OutputFillPolygon(const _FPOINT* source, int count, const SxfDevBrush& brush) {
  if (!isOpen || source == nullptr || count < 3) return;
  SxfDevPen outlinePen;
  // The outline takes the null pen style, as it only bounds the fill. The pen is still registered,
  // since the composite curve written for it needs a line type, colour and width.
  outlinePen.style = 5;
  outlinePen.colour = brush.colour;
  outlinePen.width = 0.13f;
  const PenEntries e = RegisterPen(outlinePen);
  Fill fill;
  fill.layer = currentLayerId;
  fill.colour = RegisterColour(brush.colour);
  fill.style = brush.pattern;
  fill.ref = currentRef;
  // The outer ring: up to the first later point on the first one.
  auto ringEnd = [&](int start) {
    // The comparison is exact, so a ring must repeat its first point bit for bit to count as
    // closed.
    for (int i = start + 1; i < count; ++i)
      if (source[i].x == source[start].x && source[i].y == source[start].y) return i;
    return -1;
  };
  int end = ringEnd(0);
  const int outerCount = end < 0 ? count : end + 1;
  auto outline = [&](const _FPOINT* ring, int n) {
    Polyline record;
    record.layer = currentLayerId;
    record.colour = e.colour, record.pen = e.pen, record.width = e.width;
    record.count = n;
    record.first = AddPoints(ring, n);
    if (currentLayerIsContour && n > 0) record.elevation = static_cast<int>(std::lround(ring[0].z)), record.contour = 1;
    outlines.push_back(record);
    return static_cast<int>(outlines.size()) - 1;
  };
  // An outline already recorded with the same points serves again.
  fill.outer = -1;
  for (size_t i = 0; i < outlines.size() && fill.outer < 0; ++i) {
    const Polyline& o = outlines[i];
    if (o.count != outerCount) continue;
    bool same = true;
    // The store holds mapped points, so the source points are mapped before they are compared.
    for (int k = 0; k < outerCount && same; ++k)
      same = points[static_cast<size_t>(o.first + k)].x == ToMap(source[k]).x &&
             points[static_cast<size_t>(o.first + k)].y == ToMap(source[k]).y;
    if (same) fill.outer = static_cast<int>(i);
  }
  if (fill.outer < 0) fill.outer = outline(source, outerCount);
  // The holes: each further ring from the previous ring's end up to the
  // next later point equal to its first point, reversed.
  std::vector<int32_t> holes;
  int start = end < 0 ? count : end + 1;
  // At least three points must be left to form a ring. The loop ends at the first ring that is not
  // closed, and the points from there on make no hole.
  while (start < count - 2) {
    const int holeEnd = ringEnd(start);
    if (holeEnd < 0) break;
    std::vector<_FPOINT> hole(source + start, source + holeEnd + 1);
    // The copy is needed for the reversal, which leaves the caller's points alone.
    std::reverse(hole.begin(), hole.end());
    holes.push_back(outline(hole.data(), static_cast<int>(hole.size())));
    start = holeEnd + 1;
  }
  fill.holes = static_cast<int>(holes.size());
  // The holes of a fill are positions in outlines, stored side by side in the index store; the
  // fill keeps where they start and how many there are.
  fill.firstHole = AppendIndices(holes);
  fills.push_back(fill);
}

void SxfDev::OutputText(const _FPOINT& anchor, const std::u16string& text, const std::u16string& face, double height,
                        double width, double pitch, int alignment, double angle, uint32_t colour) {
  if (!isOpen || text.empty()) return;
  // Longer texts are cut to 8,191 UTF-16 units.
  const std::u16string whole = text.substr(0, 8191);
  // A missing width becomes nine tenths of the height but never more than the pitch: height 10
  // with pitch 8 gives 8. With pitch 0 the width stays 0, which the tests for width > 0 further
  // down catch.
  if (width <= 0) {
    width = 0.9 * height;
    if (pitch <= width) width = pitch;
  }
  // The lines: with splitLines a line feed starts a new one and a carriage
  // return ends the text of its line; empty lines make no record.
  std::vector<std::string> lines;
  {
    std::u16string line;
    bool dropping = false;
    for (char16_t c : whole) {
      if (splitLines && c == u'\n') {
        if (!line.empty()) lines.push_back(sd::Ansi(line));
        line.clear();
        dropping = false;
      } else if (splitLines && c == u'\r') {
        // Everything after a carriage return is dropped until the next line feed: "AB", return,
        // "CD", feed, "EF" gives the lines "AB" and "EF".
        dropping = true;
      } else if (!dropping) {
        line += c;
      }
    }
    if (!line.empty()) lines.push_back(sd::Ansi(line));
  }
  if (lines.empty()) return;
  const bool several = lines.size() > 1;
  // Several lines become a text group of their own, unless the caller has one open or a frame has
  // begun.
  const bool ownGroup = !inTextGroup && several && frameFlags == 0;
  if (ownGroup) BeginTextGroup(1);
  const double g = angle * sd::kPi / 180;
  // Sizes arrive in sheet millimetres, while anchors are in map metres. At 1:500 the factor is
  // 0.5, so a height of 3 mm covers 1.5 m on the map.
  const double factor = mapMode && frameFlags == 0 ? scaleDenominator / 1000 : 1.0;
  _FPOINT at = ToMap(anchor);
  size_t longest = 0;
  // Lengths are in bytes, so a double-byte character counts twice, which fits the half character
  // size per byte used for wx and wy.
  for (const std::string& line : lines) longest = std::max(longest, line.size());
  // A block of several lines aligned as a whole: the anchor moves to its
  // top left, and shorter lines are centred in it.
  double wx = 0, wy = 0;
  bool block = false;
  if (several && alignment != 0) {
    const double m = height * factor, t = (width > 0 ? width : 0.8 * height) * factor;
    const double n = static_cast<double>(lines.size());
    // The vector from the top of the block to its bottom. At angle 0, two lines of 3 units each
    // give 0 and -6; bottom alignment moves the anchor back by all of it, middle alignment by
    // half.
    const double dx = n * m * std::sin(g), dy = -n * m * std::cos(g);
    wx = t * static_cast<double>(longest) / 2 * std::cos(g);
    wy = t * static_cast<double>(longest) / 2 * std::sin(g);
    double ox = 0, oy = 0;
    if (alignment & 8) ox = -dx, oy = -dy;
    if (alignment & 4) ox -= dx / 2, oy -= dy / 2;
    if (alignment & 1) ox -= wx / 2, oy -= wy / 2;
    else if (alignment & 2) ox -= wx, oy -= wy;
    at.x += 1.01 * ox;
    at.y += 1.01 * oy;
    // The anchor now contains the alignment, so the lines are recorded as top left; otherwise it
    // would be applied a second time.
    alignment = 0;
    block = true;
  }
  double ratio = 1;
  const int font = RegisterFont(face, &ratio);
  const int colourEntry = RegisterColour(colour);
  // A leading "@" in the face name marks a font for vertical writing, a Windows convention.
  const bool vertical = !face.empty() && face[0] == u'@';
  for (const std::string& line : lines) {
    Text record;
    record.layer = currentLayerId;
    record.ref = currentRef;
    record.colour = colourEntry;
    record.font = font;
    record.text = line;
    record.x = at.x;
    record.y = at.y;
    if (block && line.size() < longest) {
      // Moves a shorter line by half the difference in length. With a longest line of 10 bytes and
      // this one of 4, share is 0.6 and the line starts 0.3 of the block's width vector further
      // on, wx and wy being that vector already halved in step.
      const double share = static_cast<double>(longest - line.size()) / static_cast<double>(longest);
      record.x += share * wx / 2;
      record.y += share * wy / 2;
    }
    // Spacing is what the pitch leaves beyond the character, never below zero.
    double spacing = std::max(0.0, pitch - width);
    // The line's length: a double-byte character takes the character size,
    // a single-byte one half of it, and the spacing follows every character
    // but the last.
    auto length = [&](double c, double sp) {
      double total = 0;
      for (size_t i = 0; i < line.size();) {
        const unsigned char b = static_cast<unsigned char>(line[i]);
        // These are the lead bytes of Shift_JIS double-byte characters; the byte after one belongs
        // to the same character and is skipped with it.
        const bool wide = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        // With size 4 and spacing 1, one double-byte character followed by two single-byte ones
        // measures 4 + 1 + 2 + 0.5 + 2 = 9.5.
        total += wide ? c : c / 2;
        i += wide ? 2 : 1;
        if (i < line.size()) total += wide ? sp : sp / 2;
      }
      return total;
    };
    bool singleByte = false;
    for (char ch : line) singleByte = singleByte || static_cast<unsigned char>(ch) < 0x80;
    double lineAngle = angle;
    if (vertical) {
      const double c = width > 0 ? width : 0.8 * height;
      if (fontRatioMode && ratio > 0) spacing = std::max(0.0, pitch - c / ratio);
      else spacing = std::max(0.0, pitch - c);
      record.direction = 2;
      // In vertical writing the box is turned: the width takes the character height and the height
      // the running length. The added 90 degrees and the turned base point below belong to the
      // same change and must go with it.
      record.width = height;
      record.height = length(c, spacing);
      lineAngle += 90;
    } else {
      const double c = width > 0 ? width : spacing;
      if (singleByte) spacing /= 2;
      record.direction = 1;
      record.height = height;
      record.width = length(c, spacing);
    }
    if (fontRatioMode && ratio > 0) record.height /= ratio;
    record.spacing = width > 0 ? spacing : 0;
    // fmod keeps the sign, so negative angles are lifted by a full turn: 450 becomes 90 and -30
    // becomes 330.
    record.angle = std::fmod(lineAngle, 360.0);
    if (record.angle < 0) record.angle += 360;
    const int horizontal = alignment & 1 ? 1 : alignment & 2 ? 2 : 0;
    const int base = alignment & 8 ? 1 : alignment & 4 ? 4 : 7;
    // Base points are numbered from the bottom left, 1 to 3 at the bottom, 4 to 6 in the middle
    // and 7 to 9 at the top. Alignment 0 gives 7, and 8 together with 1 gives 2.
    record.basePoint = base + horizontal;
    if (vertical) {
      // The nine points seen in the turned box: top left, 7, becomes 9, and the centre, 5, stays.
      // Entry 0 is never used.
      static const int kTurned[10] = {0, 7, 4, 1, 8, 5, 2, 9, 6, 3};
      record.basePoint = kTurned[record.basePoint];
    }
    // The next line's anchor, one and a tenth of a line further.
    const double e = record.angle * sd::kPi / 180, step = 1.1 * height * factor;
    // At angle 0 the anchor goes straight down: a height of 3 with a factor of 0.5 moves it by
    // 1.65.
    at.x += step * std::sin(e);
    at.y -= step * std::cos(e);
    AddText(std::move(record));
  }
  if (ownGroup) EndTextGroup(1);
}

void SxfDev::OutputPointMark(const _FPOINT& point) {
  if (!isOpen) return;
  const _FPOINT at = ToMap(point);
  pointMarks.push_back(PointMark{currentLayerId, RegisterColour(0), at.x, at.y, markerCode, currentRef});
}

// Returns a direction from 0 up to, but not including, 360 degrees. Values within 0.001 of a full
// turn become 0, so a rounding error just below the x axis does not look like nearly a whole
// circle.
double SxfAngleDeg(double dx, double dy) {
  double a = std::atan2(dy, dx) * 180 / sd::kPi;
  if (a < 0) a += 360;
  if (std::fabs(a - 360) < 0.001) a = 0;
  return a;
}

// Gives 0 when the middle angle is met going from start to end by growing angles, and 1 when it
// lies on the other way round. From 350 to 20 the range passes zero, so a middle of 5 gives 0;
// from 10 to 90 a middle of 200 gives 1.
int SxfArcDirection(double start, double middle, double end) {
  const bool inside = start < end ? (start < middle && middle < end) : (middle > start || middle < end);
  return inside ? 0 : 1;
}

// On a contour layer only curves are accepted as shapes, because contour figures are made from
// polylines and splines.
int SxfDev::CanOutputShape(int kind) const {
  if (currentLayerIsContour) return kind == 2 ? 1 : 0;
  switch (kind) {
    case 2: case 10: case 11: case 12: case 13: case 20: case 21: return 1;
    default: return 0;
  }
}

// Kind 2 is a curve, 10 a circle by centre and rim point, 11 a circle through three points, 12 an
// arc by centre, start and end, 13 an arc through three points, 20 an ellipse and 21 an ellipse
// arc; other kinds record nothing. The extra point lies on an arc and only decides its direction.
void SxfDev::OutputShape(int kind, const _FPOINT* source, int count, const SxfDevPen& pen, const _FPOINT& extra) {
  if (!isOpen || source == nullptr || count < 1 || (skipNullPen && (pen.style & 0xF) == 5)) return;
  // A scaled radius: with map coordinates at the extent's scale, in sheet
  // millimetres; the output multiplies it back.
  const double scale = mapMode && sheetFromExtent == 0 ? 1000.0 / scaleDenominator : 1.0;
  auto distance = [](const _FPOINT& a, const _FPOINT& b) { return std::hypot(b.x - a.x, b.y - a.y); };
  // The shapes are measured in map coordinates (z stays); a curve's points
  // are mapped as they are stored.
  std::vector<_FPOINT> mapped;
  mapped.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) mapped.push_back(ToMap(source[i]));
  const _FPOINT* p = mapped.data();
  // Mapped like the shape's own points, because its angle is taken about the mapped centre.
  const _FPOINT q = ToMap(extra);
  if (kind == 2) {
    if (count < 2) return;
    const PenEntries e = RegisterPen(pen);
    Polyline record;
    record.layer = currentLayerId;
    record.colour = e.colour, record.pen = e.pen, record.width = e.width;
    record.count = count;
    record.first = AddPoints(source, count);
    record.ref = currentRef;
    if (currentLayerIsContour) record.elevation = static_cast<int>(std::lround(source[0].z)), record.contour = 1;
    curves.push_back(record);
    return;
  }
  if (kind == 10 || kind == 11) {
    _FPOINT centre = p[0];
    double radius = 0;
    if (kind == 10) {
      if (count < 2) return;
      radius = distance(p[0], p[1]);
    } else if (count < 3 || !QyCircleThrough3Points(p[0], p[1], p[2], &centre, &radius)) {
      return;
    }
    const PenEntries e = RegisterPen(pen);
    // At 1:500 with the scale in force, a radius of 25 m is stored as 50 mm; ForEachElement
    // multiplies it by 500 and writes 25,000.
    circles.push_back(Circle{currentLayerId, e.colour, e.pen, e.width, centre.x, centre.y, radius * scale, currentRef});
    return;
  }
  if (kind == 12 || kind == 13) {
    _FPOINT centre = p[0];
    double radius = 0, start = 0, end = 0;
    if (kind == 12) {
      if (count <= 3) return;
      radius = distance(p[0], p[1]);
      start = SxfAngleDeg(p[1].x - centre.x, p[1].y - centre.y);
      end = SxfAngleDeg(p[2].x - centre.x, p[2].y - centre.y);
    } else {
      if (count < 3 || !QyCircleThrough3Points(p[0], p[1], p[2], &centre, &radius)) return;
      start = SxfAngleDeg(p[0].x - centre.x, p[0].y - centre.y);
      end = SxfAngleDeg(p[2].x - centre.x, p[2].y - centre.y);
    }
    const PenEntries e = RegisterPen(pen);
    Arc arc{currentLayerId, e.colour, e.pen, e.width, centre.x, centre.y, radius * scale,
            SxfArcDirection(start, SxfAngleDeg(q.x - centre.x, q.y - centre.y), end), start, end, currentRef};
    arcs.push_back(arc);
    return;
  }
  if (kind == 20 || kind == 21) {
    if (count < 3 || (kind == 21 && count <= 5)) return;
    // The first point is the centre, the second and third are the ends of the two half axes. The
    // second also gives the rotation.
    const double rx = distance(p[0], p[1]), ry = distance(p[0], p[2]);
    double t = std::atan2(p[1].y - p[0].y, p[1].x - p[0].x);
    if (t < 0) t += 2 * sd::kPi;
    const PenEntries e = RegisterPen(pen);
    Ellipse record{currentLayerId, e.colour, e.pen, e.width, p[0].x, p[0].y, rx * scale, ry * scale,
                   t * 180 / sd::kPi, 0, 0, 0, currentRef};
    if (kind == 20) {
      ellipses.push_back(record);
      return;
    }
    // The parametric angle of a point of the ellipse.
    auto parameter = [&](const _FPOINT& r) {
      const double dx = r.x - p[0].x, dy = r.y - p[0].y;
      // Turns the point into the ellipse's own axes. The atan2 below then compares v / ry with u /
      // rx: with half axes 2 and 1, the point 1.414, 0.707 has the parameter 45, though its plain
      // direction is about 26.6 degrees.
      const double u = dx * std::cos(t) + dy * std::sin(t), v = -dx * std::sin(t) + dy * std::cos(t);
      double a = std::atan2(rx * v, ry * u) * 180 / sd::kPi;
      if (a < 0) a += 360;
      return a;
    };
    record.start = parameter(p[3]);
    record.end = parameter(p[4]);
    // Equal ends mean a full turn, so the record goes to the whole ellipses instead of becoming an
    // arc of no length.
    if (std::fabs(record.start - record.end) < 1e-5) {
      record.start = record.end = 0;
      ellipses.push_back(record);
      return;
    }
    record.direction = SxfArcDirection(record.start, parameter(q), record.end);
    ellipseArcs.push_back(record);
  }
}

// ---- Writing ----

bool SxfDev::WriteTables() {
  // Layers, gathered by name (the first id of a name decides its status).
  std::map<std::u16string, int> statusOf;
  for (const auto& [id, name] : layerNames) {
    int status = 1;
    if (project_)
      if (OrvLayer* layer = project_->GetLayerById(static_cast<uint32_t>(id))) status = layer->GetParamInt(u"@LayerStatus", 1);
    // emplace keeps the status of the first id that has the name, so layers of equal name make one
    // entry.
    statusOf.emplace(name, status);
  }
  std::map<std::u16string, int> numberOf;
  for (const auto& [name, status] : statusOf) {
    sd::Structure record(sxflib::LayoutOfTable(sxflib::kTableLayer));
    record.Text(0, sd::Ansi(name)).Int(1, status > 0 ? 1 : 0);
    const int number = library.WriteTable(sxflib::kTableLayer, record.Data());
    // A layer that cannot be written stops the output, as EndOutput returns on false. Failures in
    // the tables below are answered with a report or a substitute code instead.
    if (number < 0) return false;
    numberOf[name] = number;
  }
  // Every id gets the number of its name, so ids that share a name share one layer in the drawing.
  for (const auto& [id, name] : layerNames) layerCodes[id] = numberOf[name];

  // Colours: the predefined ones by their names, then the others.
  for (uint32_t value : colours) {
    for (int row = 0; row < 16; ++row) {
      if (sd::kPredefinedColours[row] != value) continue;
      if (!predefColourCodes_.count(value)) {
        sd::Structure record(sxflib::LayoutOfTable(sxflib::kTablePredefinedColour));
        record.Text(0, std::string(sxflib::PredefinedColourNames()[static_cast<size_t>(row)]));
        library.WriteTable(sxflib::kTablePredefinedColour, record.Data());
        // The code is the row's position counted from 1, not the library's return value.
        predefColourCodes_[value] = row + 1;
      }
      break;
    }
  }
  for (uint32_t value : colours) {
    if (predefColourCodes_.count(value) || userColourCodes_.count(value)) continue;
    sd::Structure record(sxflib::LayoutOfTable(sxflib::kTableUserColour));
    // The lowest byte comes first: 0x8000C0 is written as 192, 0, 128.
    record.Int(0, static_cast<int32_t>(value & 0xFF))
        .Int(1, static_cast<int32_t>(value >> 8 & 0xFF))
        .Int(2, static_cast<int32_t>(value >> 16 & 0xFF));
    userColourCodes_[value] = library.WriteTable(sxflib::kTableUserColour, record.Data());
  }

  // Line types.
  for (Pen& pen : pens) {
    // Predefined types are written in this first pass and use their own code as number; types with
    // their own dashes follow in the second and take the number the library returns.
    if (pen.code == 0) continue;
    pen.number = pen.code;
    sd::Structure record(sxflib::LayoutOfTable(sxflib::kTablePredefinedLineType));
    record.Text(0, std::string(sxflib::PredefinedLineTypeNames()[static_cast<size_t>(pen.code - 1)]));
    library.WriteTable(sxflib::kTablePredefinedLineType, record.Data());
  }
  for (size_t i = 0; i < pens.size(); ++i) {
    Pen& pen = pens[i];
    if (pen.code != 0) continue;
    char fallback[16];
    // A pen without a name is written under its table position: entry 3 becomes "@00003@".
    std::snprintf(fallback, sizeof fallback, "@%05d@", static_cast<int>(i));
    sd::Structure record(sxflib::LayoutOfTable(sxflib::kTableUserLineType));
    // No more than eight lengths are written, though a pen may hold twelve.
    const int segments = std::min(pen.dashCount, 8);
    record.Text(0, pen.name.empty() ? std::string(fallback) : pen.name).Int(1, segments);
    for (int k = 0; k < segments; ++k) {
      const double pitch = pen.dashes[k];
      // The lengths are doubles packed one after another from field 2 on, so the fourth stands 24
      // bytes in. They are widened from float first, because eight bytes are copied.
      record.At(record.Offset(2) + 8 * k, &pitch, 8);
    }
    const int number = library.WriteTable(sxflib::kTableUserLineType, record.Data());
    if (number < 1) ReportError(number);
    else pen.number = number;
  }

  // Widths by micrometres.
  for (float width : widths) {
    // Widths that round to the same micrometre share one entry.
    const int key = static_cast<int>(std::lround(width * 1000.0));
    if (widthCodes_.count(key)) continue;
    // If the key matches a predefined width, that table's own value is written instead of the
    // quotient.
    double written = key / 1000.0;
    for (double predefined : sxflib::PredefinedWidths())
      if (std::lround(predefined * 1000.0) == key) written = predefined;
    sd::Structure record(sxflib::LayoutOfTable(sxflib::kTableLineWidth));
    record.Double(0, written);
    const int number = library.WriteTable(sxflib::kTableLineWidth, record.Data());
    if (number >= 1) {
      widthCodes_[key] = number;
      continue;
    }
    ReportError(number);
    // A width the library refuses takes the code of the nearest width written so far, so its lines
    // still get a thickness close to the one asked for.
    int nearest = -1, distance = 0;
    for (const auto& [k, code] : widthCodes_)
      if (nearest < 0 || std::abs(k - key) < distance) nearest = code, distance = std::abs(k - key);
    widthCodes_[key] = nearest;
  }

  // Fonts.
  fontCodes_.clear();
  for (const Font& font : fonts) {
    sd::Structure record(sxflib::LayoutOfTable(sxflib::kTableTextFont));
    record.Text(0, font.face.empty() ? std::string("MS Gothic") : sd::Ansi(font.face));
    const int number = library.WriteTable(sxflib::kTableTextFont, record.Data());
    // One code is added for each font, even after a failure, because FontCode reads this list by
    // the position in fonts.
    fontCodes_.push_back(number < 0 ? 0 : number);
  }
  return true;
}

void SxfDev::WritePolyline(const Polyline& record, const char* typeName, double unit) {
  // A record whose points could not be stored (memory ran out) has none to
  // write; a point outside the store is skipped.
  if (record.first < 0) return;
  std::vector<double> xs, ys;
  for (int i = 0; i < record.count; ++i) {
    _FPOINT at;
    if (!GetPoint(record.first + i, &at)) continue;
    xs.push_back(at.x * unit);
    ys.push_back(at.y * unit);
  }
  // The count written comes from the points gathered, not from the record, so skipped points leave
  // no gap.
  sd::Structure feature = sd::Element(typeName);
  feature.Int(0, LayerCode(record.layer))
      .Int(1, ColourCode(record.colour))
      .Int(2, LineTypeCode(record.pen))
      .Int(3, WidthCode(record.width));
  // A spline has its open flag before the count: 1 when its ends differ.
  size_t at = 4;
  if (std::string_view(typeName) == "SPLINE")
    feature.Int(at++, !xs.empty() && (xs.back() != xs.front() || ys.back() != ys.front()) ? 1 : 0);
  // For a spline the flag moves the following fields by one: count, x and y are fields 5, 6 and 7
  // instead of 4, 5 and 6.
  feature.Int(at, static_cast<int32_t>(xs.size())).Doubles(at + 1, xs).Doubles(at + 2, ys);
  library.WriteNextFeature(typeName, feature.Data());
}

// Used for the header in WriteSection and again for the placement in EndOutput; both calls must
// give the same name or the placement would refer to nothing.
std::u16string SxfDev::MainFigureName() const {
  const char16_t* fallback = mapMode && groundFigure ? u"$$SXF_FG_ORV" : u"$$SXF_FM_ORV";
  return project_ ? project_->GetParam(u"@部分図タイトル", fallback) : std::u16string(fallback);
}

bool SxfDev::IsAttributeElement(const SxfAttributeRef& ref) const {
  return attributeOutput && ref.record > 0 && ref.layerId != 0 && ref.kind != 0;
}

// The number ties a figure to its placement and, through figureAttributes, to the Figure id in the
// attribute file.
std::u16string SxfDev::AttributeFigureName(int n) const {
  return (level2 ? u"$$ATRF$$" : u"$$SXF_G_$$ATRF$$") + QyMultiByteToWideStr(std::to_string(n), sd::kUtf8CodePage);
}

namespace sxf_dev_detail {
// Fill styles 2 to 7: the hatch line families and their angles.
struct Hatch {
  int style, lines;
  double angles[2];
};
const Hatch kHatches[] = {{2, 1, {45, 0}}, {3, 2, {0, 90}}, {4, 2, {45, 135}},
                          {5, 1, {135, 0}}, {6, 1, {0, 0}},  {7, 1, {90, 0}}};
// A null result means the style is not a line hatch; ForEachElement uses this to sort fills into
// hatched and coloured ones.
const Hatch* HatchOf(int style) {
  for (const Hatch& h : kHatches)
    if (h.style == style) return &h;
  return nullptr;
}
}  // namespace sxf_dev_detail

// The curve ids come from EndOutput, which must have written all outlines before any fill. With
// hatched set, the style must be one that HatchOf knows, since its entry is read without a test.
void SxfDev::WriteFill(const Fill& fill, bool hatched) {
  std::vector<int32_t> holes;
  for (int k = 0; k < fill.holes; ++k)
    holes.push_back(outlines[static_cast<size_t>(indexStore[static_cast<size_t>(fill.firstHole + k)])].curveId);
  const int32_t outer = outlines[static_cast<size_t>(fill.outer)].curveId;
  if (!hatched) {
    sd::Structure feature = sd::Element("FILL_AREA_STYLE_COLOUR");
    feature.Int(0, LayerCode(fill.layer)).Int(1, ColourCode(fill.colour)).Int(2, outer);
    feature.Int(3, static_cast<int32_t>(holes.size())).Ints(feature.Offset(4), holes);
    library.WriteNextFeature("FILL_AREA_STYLE_COLOUR", feature.Data());
    return;
  }
  const sd::Hatch* hatch = sd::HatchOf(fill.style);
  sd::Structure feature = sd::Element("FILL_AREA_STYLE_HATCHING");
  // The hatch lines take the line type of the last continuous pen.
  int32_t lineType = LineTypeCode(0);
  // Searched from the newest pen back; without a continuous pen the type of the first entry
  // remains.
  for (size_t i = pens.size(); i-- > 0;)
    if (pens[i].code == 1) {
      lineType = LineTypeCode(static_cast<int>(i));
      break;
    }
  const int32_t layer = LayerCode(fill.layer), lines = hatch->lines;
  feature.At(sxflib::hatching::kLayer, &layer, 4).At(sxflib::hatching::kFamilies, &lines, 4);
  for (int k = 0; k < hatch->lines; ++k) {
    const int32_t colour = ColourCode(fill.colour), width = WidthCode(0);
    const double zero = 0, angle = hatch->angles[k];
    // Each property is an array with one element per line family, so the step is 4 bytes for codes
    // and 8 for doubles.
    feature.At(sxflib::hatching::kColour + 4 * k, &colour, 4)
        .At(sxflib::hatching::kLineType + 4 * k, &lineType, 4)
        .At(sxflib::hatching::kLineWidth + 4 * k, &width, 4)
        .At(sxflib::hatching::kX + 8 * k, &zero, 8)
        .At(sxflib::hatching::kY + 8 * k, &zero, 8)
        .At(sxflib::hatching::kSpacing + 8 * k, &hatchPitch, 8)
        .At(sxflib::hatching::kAngle + 8 * k, &angle, 8);
  }
  const int32_t holeCount = static_cast<int32_t>(holes.size());
  feature.At(sxflib::hatching::kOuter, &outer, 4).At(sxflib::hatching::kHoleCount, &holeCount, 4);
  feature.Ints(sxflib::hatching::kHoles, holes);
  library.WriteNextFeature("FILL_AREA_STYLE_HATCHING", feature.Data());
}

void SxfDev::WriteText(const Text& t, double unit, double lengths) {
  sd::Structure feature = sd::Element("TEXT");
  feature.Int(0, LayerCode(t.layer)).Int(1, ColourCode(t.colour)).Int(2, FontCode(t.font)).Text(3, t.text);
  // Positions and sizes use different factors. At 1:500 a coordinate of 12 m is written as 12,000
  // and a height of 3 mm as 1,500; the main figure is placed at 1/500, which brings the height
  // back to 3 mm.
  feature.Double(4, t.x * unit).Double(5, t.y * unit).Double(6, t.height * lengths).Double(7, t.width * lengths);
  feature.Double(8, t.spacing * lengths).Double(9, t.angle).Double(10, t.slant).Int(11, t.basePoint).Int(12, t.direction);
  library.WriteNextFeature("TEXT", feature.Data());
}

void SxfDev::ForEachElement(
    int section, const std::function<void(const SxfAttributeRef&, const std::function<void()>&)>& visit) {
  // Only the main section is converted from map coordinates.
  const bool convert = mapMode && section == 0;
  // Metres to millimetres. Frames are already in sheet units and keep 1.
  const double unit = convert ? 1000.0 : 1.0;
  const double lengths = convert ? scaleDenominator : 1.0;
  // Must undo what OutputShape did: radii kept in metres are multiplied by 1,000, those stored in
  // sheet millimetres by the scale.
  const double radii = convert ? (sheetFromExtent == 1 ? 1000.0 : scaleDenominator) : 1.0;
  // The lists in the order of the frame snapshots.
  enum { kPolylines, kCurves, kCircles, kArcs, kEllipses, kEllipseArcs, kTexts, kPointMarks, kOutlines, kFills };
  auto in = [&](size_t index, int list) { return InSection(section, static_cast<int>(index), list); };
  // The hatched fills are visited before the coloured ones. The visitor gets each element's
  // reference and a function that writes it, so one walk serves both counting and writing. That
  // function refers to variables of the loop and must be called during the visit, not kept.
  for (const bool hatched : {true, false})
    for (size_t i = 0; i < fills.size(); ++i) {
      const Fill& fill = fills[i];
      if ((sd::HatchOf(fill.style) != nullptr) == hatched && in(i, kFills))
        visit(fill.ref, [&, hatched] { WriteFill(fill, hatched); });
    }
  // Contour polylines and curves go into their contour figures.
  for (size_t i = 0; i < polylines.size(); ++i)
    if (!polylines[i].contour && in(i, kPolylines))
      visit(polylines[i].ref, [&, i] { WritePolyline(polylines[i], "POLYLINE", unit); });
  for (size_t i = 0; i < curves.size(); ++i)
    if (!curves[i].contour && in(i, kCurves)) visit(curves[i].ref, [&, i] { WritePolyline(curves[i], "SPLINE", unit); });
  for (size_t i = 0; i < circles.size(); ++i) {
    const Circle& c = circles[i];
    if (!in(i, kCircles)) continue;
    visit(c.ref, [&] {
      sd::Structure feature = sd::Element("CIRCLE");
      feature.Int(0, LayerCode(c.layer)).Int(1, ColourCode(c.colour)).Int(2, LineTypeCode(c.pen)).Int(3, WidthCode(c.width));
      feature.Double(4, c.x * unit).Double(5, c.y * unit).Double(6, c.radius * radii);
      library.WriteNextFeature("CIRCLE", feature.Data());
    });
  }
  for (size_t i = 0; i < arcs.size(); ++i) {
    const Arc& a = arcs[i];
    if (!in(i, kArcs)) continue;
    visit(a.ref, [&] {
      sd::Structure feature = sd::Element("ARC");
      feature.Int(0, LayerCode(a.layer)).Int(1, ColourCode(a.colour)).Int(2, LineTypeCode(a.pen)).Int(3, WidthCode(a.width));
      feature.Double(4, a.x * unit).Double(5, a.y * unit).Double(6, a.radius * radii).Int(7, a.direction);
      feature.Double(8, a.start).Double(9, a.end);
      library.WriteNextFeature("ARC", feature.Data());
    });
  }
  for (const bool arcsOfThem : {false, true}) {
    const std::vector<Ellipse>& list = arcsOfThem ? ellipseArcs : ellipses;
    for (size_t i = 0; i < list.size(); ++i) {
      const Ellipse& el = list[i];
      if (!in(i, arcsOfThem ? kEllipseArcs : kEllipses)) continue;
      visit(el.ref, [&, arcsOfThem] {
        sd::Structure feature = sd::Element(arcsOfThem ? "ELLIPSE_ARC" : "ELLIPSE");
        feature.Int(0, LayerCode(el.layer)).Int(1, ColourCode(el.colour)).Int(2, LineTypeCode(el.pen));
        feature.Int(3, WidthCode(el.width)).Double(4, el.x * unit).Double(5, el.y * unit);
        feature.Double(6, el.rx * radii).Double(7, el.ry * radii);
        // An arc has its direction in field 8, which moves the rotation to field 9; a whole
        // ellipse has the rotation in 8.
        if (arcsOfThem) {
          feature.Int(8, el.direction).Double(9, el.rotation).Double(10, el.start).Double(11, el.end);
          library.WriteNextFeature("ELLIPSE_ARC", feature.Data());
        } else {
          feature.Double(8, el.rotation);
          library.WriteNextFeature("ELLIPSE", feature.Data());
        }
      });
    }
  }
  for (size_t i = 0; i < texts.size(); ++i)
    if (in(i, kTexts)) visit(texts[i].ref, [&, i] { WriteText(texts[i], unit, lengths); });
  for (size_t i = 0; i < pointMarks.size(); ++i) {
    const PointMark& m = pointMarks[i];
    if (!in(i, kPointMarks)) continue;
    visit(m.ref, [&] {
      sd::Structure feature = sd::Element("POINT_MARKER");
      feature.Int(0, LayerCode(m.layer)).Int(1, ColourCode(m.colour)).Double(2, m.x * unit).Double(3, m.y * unit);
      feature.Int(4, m.code).Double(5, 0).Double(6, 1.0);
      library.WriteNextFeature("POINT_MARKER", feature.Data());
    });
  }
}

std::u16string SxfDev::ContourFigureName(int elevation, int number) const {
  char name[96];
  if (atruNames) {
    // Elevation 50 with number 100001 gives "$$ATRU$$100001$$CONTOUR$$", the Japanese word for
    // contour line and "$$0050"; the other form is "$$CONTOUR$$50$$ORV_C0050".
    std::snprintf(name, sizeof name, "$$ATRU$$%d$$CONTOUR$$", number);
    char tail[16];
    std::snprintf(tail, sizeof tail, "$$%04d", elevation);
    return sd::Wide(name) + u"等高線" + sd::Wide(tail);
  }
  std::snprintf(name, sizeof name, "$$CONTOUR$$%d$$ORV_C%04d", elevation, elevation);
  return sd::Wide(name);
}

std::u16string SxfDev::RasterFigureName(size_t index) const {
  const Raster& r = rasters[index];
  // Rasters are numbered from 1 in this form, so the first gives "$$ATRU$$1$$" followed by title
  // and file.
  if (atruNames)
    return u"$$ATRU$$" + sd::Wide(std::to_string(index + 1)) + u"$$" + r.title + u"$$画像$$" + r.file;
  return u"$$RASTER$$" + r.file;
}

namespace sxf_dev_detail {
std::u16string TextGroupName(size_t group) {
  char name[32];
  // The first group is named "$$SXF_G_1-0001". WriteTextGroupFigure and the placement in
  // WriteSection both take the name from here.
  std::snprintf(name, sizeof name, "$$SXF_G_%d-%04d", 1, static_cast<int>(group + 1));
  return Wide(name);
}
}  // namespace sxf_dev_detail

void SxfDev::WriteContourFigure(int elevation) {
  // The position in the sorted level list plus 100001. WriteSection counts the same way for the
  // placement, so contourLevels must not change between the two.
  const int number = 100001 + static_cast<int>(std::find(contourLevels.begin(), contourLevels.end(), elevation) -
                                               contourLevels.begin());
  sd::WriteFigure(library, ContourFigureName(elevation, number), 3);
  const double unit = mapMode ? 1000.0 : 1.0;
  for (const Polyline& p : polylines)
    if (p.contour && p.elevation == elevation) WritePolyline(p, "POLYLINE", unit);
  for (const Polyline& p : curves)
    if (p.contour && p.elevation == elevation) WritePolyline(p, "SPLINE", unit);
}

void SxfDev::WriteTextGroupFigure(int group) {
  const auto [first, end] = textGroups[static_cast<size_t>(group)];
  // An empty range writes no figure, and WriteSection leaves out its placement by the same test.
  if (end <= first) return;
  sd::WriteFigure(library, sd::TextGroupName(static_cast<size_t>(group)), 3);
  for (int i = first; i < end && i < static_cast<int>(groupTexts.size()); ++i)
    WriteText(groupTexts[static_cast<size_t>(i)], mapMode ? 1000.0 : 1.0, mapMode ? scaleDenominator : 1.0);
}

// Writes one section as a single figure when none of its elements carries attributes. Otherwise
// the plain elements and each attribute element get figures of their own, and the section's figure
// only places them.
void SxfDev::WriteSection(int section) {
  if (section > 0 && frameFlags == 0) return;
  const std::u16string name = section == 0 ? MainFigureName() : section == 1 ? u"$$ORV_PFRAME" : u"$$ORV_PFRAME2";
  const int kind = mapMode && groundFigure ? 2 : 1;
  // The main section places the contour figures and the text groups.
  auto placeParts = [&] {
    // Contours and text groups hang on the main figure alone; the frames have none to place.
    if (section != 0) return;
    for (size_t i = 0; i < contourLevels.size(); ++i)
      sd::WriteLocate(library, ContourFigureName(contourLevels[i], 100001 + static_cast<int>(i)));
    for (size_t g = 0; g < textGroups.size(); ++g)
      if (textGroups[g].second > textGroups[g].first) sd::WriteLocate(library, sd::TextGroupName(g));
  };
  // Passes A and B: the plain elements and the attribute elements.
  int plain = 0, attributed = 0;
  ForEachElement(section, [&](const SxfAttributeRef& ref, const std::function<void()>&) {
    (IsAttributeElement(ref) ? attributed : plain) += 1;
  });
  constexpr char16_t kPlainFigure[] = u"$$SXF_G_$$NOATRF$$";
  // Pass C: the plain elements.
  if (attributed == 0 || plain > 0) {
    // With no attribute elements this figure is the section itself and is written even if empty,
    // so that its placement on the sheet has a target. Otherwise it is a part, and the section's
    // name is kept for the figure below.
    sd::WriteFigure(library, attributed > 0 ? kPlainFigure : name, kind);
    ForEachElement(section, [&](const SxfAttributeRef& ref, const std::function<void()>& write) {
      if (!IsAttributeElement(ref)) write();
    });
    if (attributed == 0) placeParts();
  }
  if (attributed == 0) return;
  // Pass D: one figure per attribute element, then the section's figure
  // placing them all.
  int n = 0;
  ForEachElement(section, [&](const SxfAttributeRef& ref, const std::function<void()>& write) {
    if (!IsAttributeElement(ref)) return;
    ++n;
    sd::WriteFigure(library, AttributeFigureName(n), 3);
    // Remembers which table record describes figure n; WriteSaf builds the attribute file from
    // this map.
    figureAttributes.emplace(n, ref);
    write();
  });
  // The section's figure comes after its parts, because the placements in it name figures that
  // must already be written.
  sd::WriteFigure(library, name, kind);
  placeParts();
  if (plain > 0) sd::WriteLocate(library, kPlainFigure);
  for (int k = 1; k <= n; ++k) sd::WriteLocate(library, AttributeFigureName(k));
}

void SxfDev::EndOutput() {
  if (!isOpen) return;
  if (!WriteTables()) return;
  // The fills' composite curves; those of the frames stay unconverted.
  for (size_t i = 0; i < outlines.size(); ++i) {
    Polyline& outline = outlines[i];
    sd::Structure head(sxflib::LayoutOfAssembly(sxflib::kAssemblyCurve));
    head.Int(0, ColourCode(outline.colour)).Int(1, LineTypeCode(outline.pen)).Int(2, WidthCode(outline.width)).Int(3, 0);
    // The header returns the id by which fills refer to the curve, and the polyline written next
    // gives it its points.
    outline.curveId = library.WriteAssemblyName(sxflib::kAssemblyCurve, head.Data());
    // Position 8 of a snapshot counts the outlines. Those recorded before the first frame are in
    // map metres and are multiplied by 1,000.
    const bool main = frameFlags == 0 || static_cast<int>(i) < frameStarts[0][8];
    WritePolyline(outline, "POLYLINE", mapMode && main ? 1000.0 : 1.0);
  }
  // The contour levels, each a figure of its own.
  contourLevels.clear();
  if (!contourKeyword.empty()) {
    for (const std::vector<Polyline>* list : {&polylines, &curves})
      for (const Polyline& p : *list)
        if (p.contour) contourLevels.push_back(p.elevation);
    std::sort(contourLevels.begin(), contourLevels.end());
    // unique removes only neighbours that are equal, so the sort has to come first. Levels 20, 10,
    // 20 end as 10, 20.
    contourLevels.erase(std::unique(contourLevels.begin(), contourLevels.end()), contourLevels.end());
  }
  for (int level : contourLevels) WriteContourFigure(level);
  for (size_t g = 0; g < textGroups.size(); ++g) WriteTextGroupFigure(static_cast<int>(g));
  WriteSection(0);
  WriteSection(1);
  if (frameFlags & 2) WriteSection(2);
  // The rasters' outlines.
  for (size_t i = 0; i < rasters.size(); ++i) {
    const Raster& r = rasters[i];
    sd::WriteFigure(library, RasterFigureName(i), 3);
    std::vector<double> xs, ys;
    const double s = scaleDenominator;
    for (int k = 0; k < r.count; ++k) {
      const size_t at = static_cast<size_t>(r.first + k);
      if (at >= points.size()) continue;
      double x = points[at].x, y = points[at].y;
      if (mapMode && sheetFromExtent == 1) {
        // Metres become sheet millimetres measured from the extent's left edge: at 1:500, with the
        // edge at 1,000, x = 1,025 gives 2,050 - 2,000 = 50.
        x = x * 1000 / s - extentRect[0] / s * 1000;
        y = y * 1000 / s - extentRect[1] / s * 1000;
      }
      xs.push_back(x);
      ys.push_back(y);
    }
    sd::Structure feature = sd::Element("POLYLINE");
    feature.Int(0, LayerCode(r.layer)).Int(1, ColourCode(r.colour)).Int(2, LineTypeCode(r.pen)).Int(3, WidthCode(r.width));
    feature.Int(4, static_cast<int32_t>(xs.size())).Doubles(5, xs).Doubles(6, ys);
    library.WriteNextFeature("POLYLINE", feature.Data());
  }

  // The sheet.
  sd::Structure sheet(sxflib::LayoutOfAssembly(sxflib::kAssemblySheet));
  const std::u16string title = project_ ? project_->GetParam(u"@用紙タイトル", project_->GetTitle().c_str()) : u"";
  int width = static_cast<int>(sheetSize.x), height = static_cast<int>(sheetSize.y);
  if (sheetFromExtent == 1 && !rawCoordinates) {
    // Rounded up to whole millimetres so the sheet covers the extent: 420.3 m at 1:1000 gives 421.
    width = static_cast<int>(std::ceil((extentRect[2] - extentRect[0]) / scaleDenominator * 1000));
    height = static_cast<int>(std::ceil((extentRect[3] - extentRect[1]) / scaleDenominator * 1000));
  }
  // Size 9 means no standard sheet matched. 420 by 297 gives size 3 with orientation 1, and 297 by
  // 420 gives size 3 with orientation 0.
  int size = 9, orientation = 1;
  for (int code = 0; code < 5 && size == 9; ++code) {
    if (width == sd::kSheets[code][0] && height == sd::kSheets[code][1]) size = code, orientation = 1;
    else if (width == sd::kSheets[code][1] && height == sd::kSheets[code][0]) size = code, orientation = 0;
  }
  // For a standard size the code says it all, so width and height are written as 0; only free
  // sizes carry them.
  if (size != 9) width = height = 0;
  sheet.Text(0, sd::Ansi(title)).Int(1, size).Int(2, orientation).Int(3, width).Int(4, height);
  library.WriteAssemblyName(sxflib::kAssemblySheet, sheet.Data());
  // Placements written after the sheet's header belong to the sheet, so these and the ones below
  // must follow it.
  for (size_t i = 0; i < rasters.size(); ++i) sd::WriteLocate(library, RasterFigureName(i));

  // The main figure's placement.
  sd::Structure locate = sd::Element("SFIG_LOCATE");
  locate.Int(0, 0).Text(1, sd::Ansi(MainFigureName()));
  double x = 0, y = 0, angle = 0, ratio = 1;
  if (mapMode) {
    const double s = scaleDenominator;
    const double r = placementBlock[4];
    // The main figure is written at full size in millimetres; this ratio reduces it to the sheet.
    ratio = 1 / s;
    if (r != 0) {
      angle = r * 180 / sd::kPi;
      if (angle < 0) angle += 360;
      const double ox = placementBlock[0], oy = placementBlock[1];
      // The block's origin is turned by r, scaled to sheet millimetres and negated, which brings
      // that origin to the sheet's zero point. With r a quarter turn, a scale of 500 and the
      // origin at 10, 0, the result is 0, -20.
      x = -(ox * std::cos(-r) + oy * std::sin(-r)) / s * 1000;
      y = -(-ox * std::sin(-r) + oy * std::cos(-r)) / s * 1000;
      if (sheetFromExtent != 1) x += (extentRect[2] - extentRect[0]) / 2, y += (extentRect[3] - extentRect[1]) / 2;
    } else {
      // Without rotation the origin is only scaled and negated: 1,000 m at 1:500 gives -2,000 mm.
      // For a sheet not taken from the extent, the extent's lower corner is then added as a
      // margin.
      x = -placementOrigin.x / s * 1000;
      y = -placementOrigin.y / s * 1000;
      if (sheetFromExtent != 1) x += extentRect[0], y += extentRect[1];
    }
  }
  locate.Double(2, x).Double(3, y).Double(4, angle).Double(5, ratio).Double(6, ratio);
  library.WriteNextFeature("SFIG_LOCATE", locate.Data());
  // The frames are placed at 1:1, because their records were never converted from sheet units.
  if (frameFlags & 1) sd::WriteLocate(library, u"$$ORV_PFRAME");
  if (frameFlags & 2) sd::WriteLocate(library, u"$$ORV_PFRAME2");

  // The title block of the project's "SXF" node.
  if (library.generation == 3 && project_ && project_->GetXmlObject())
    if (const QyXmlObject* block = project_->GetXmlObject()->FindChild(u"SXF")) {
      sd::Structure attribute = sd::Element("ATTRIBUTE");
      const char16_t* texts[] = {u"事業名", u"工事名", u"契約区分", u"図面名", u"図面番号", u"図面種別", u"尺度"};
      // Set by the two helpers as soon as one value is found; a title block with nothing in it is
      // not written.
      bool any = false;
      auto text = [&](const char16_t* name) {
        const QyXmlObject* child = block->FindChild(name);
        const std::string value = child ? sd::Ansi(child->GetData()) : std::string();
        any = any || !value.empty();
        return value;
      };
      auto number = [&](const char16_t* name) {
        const QyXmlObject* child = block->FindChild(name);
        // A missing child and a text that does not begin with a number both count as 0, which
        // means "not given".
        const int value = child ? std::atoi(QyWideToMultiByteStr(child->GetData(), sd::kUtf8CodePage).c_str()) : 0;
        any = any || value != 0;
        return value;
      };
      // Fields 0 to 6 follow the order of the name list, so the two must be changed together.
      for (size_t i = 0; i < 7; ++i) attribute.Text(i, text(texts[i]));
      attribute.Int(7, number(u"図面作成年")).Int(8, number(u"図面作成月")).Int(9, number(u"図面作成日"));
      attribute.Text(10, text(u"受注会社名")).Text(11, text(u"発注事業者名"));
      if (any) library.WriteNextFeature("ATTRIBUTE", attribute.Data());
    }

  // The attribute file is made only once the drawing has been closed with success. isWritten
  // speaks for the drawing alone; the result of WriteSaf does not affect it.
  if (library.Close() >= 0) {
    WriteSaf();
    isWritten = 1;
  }
}

// ---- The attribute file ----

int SxfDev::WriteSaf() {
  // Returns 0 without making a file when no element carried attributes, 1 after writing it and -1
  // when the file cannot be created or written.
  if (figureAttributes.empty()) return 0;
  const QySplitPath parts(path_);
  std::unique_ptr<QyFile> file(QyCreateOutputFile(parts.WithExt(u".saf")));
  if (!file) return -1;
  // The element stack escapes texts and attribute values itself.
  QyXmlWrite xml;
  xml.SetFile(file.get());
  xml.SetEncoding(1);
  xml.SetIndentChar(u' ');
  xml.SetIndentWidth(1);
  struct Source {
    OrvDb* table;
    int32_t record;
  };
  auto sourceOf = [](const SxfAttributeRef& ref) -> Source {
    OrvLayer* layer = OrvFindLayerById(ref.layerId);
    // The table is null when the layer or its table can no longer be found; both loops below pass
    // over such figures.
    return Source{layer ? layer->GetKindDb(ref.kind) : nullptr, ref.record};
  };
  auto cell = [](OrvDb* table, int field, int32_t record) {
    // A field that the table does not have reads as an empty text, so callers may pass a failed
    // FindField result.
    if (field < 0) return std::u16string();
    std::vector<char16_t> text(4097, 0);
    table->GetCellText(field, record, text.data(), 4097, 1);
    return std::u16string(text.data());
  };
  try {
    xml.WriteDeclaration();
    xml.WriteLine(0, u"<!DOCTYPE SxfAttributeXML SYSTEM \"SXFV31.DTD\">");
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::u16string sxfFile = parts.Name() + parts.Ext();
    // The root tag is written as a plain line, outside the element stack. Hence the file name is
    // escaped by hand here, and the closing tag at the end has to be written by hand as well.
    xml.WriteLine(0,
                  u"<SxfAttributeXML xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                  u"xsi:noNamespaceSchemaLocation=\"sxf3.xsd\" version=\"3.1\" date=\"%d-%d-%d\" sxfFile=\"%s\" "
                  u"application=\"ORV\">",
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, QyXmlEscapeAttrValue(sxfFile).c_str());
    // The shared attribute sets, numbered by name.
    std::map<std::u16string, int> setNumbers;
    for (const auto& [n, ref] : figureAttributes) {
      const Source s = sourceOf(ref);
      if (s.table == nullptr) continue;
      const std::u16string setName = s.table->GetParam(u"AttributeSetName", u"");
      // Tables that name the same set share it: the first one met supplies the designer and the
      // version. Tables without a set name are handled figure by figure below.
      if (setName.empty() || setNumbers.count(setName)) continue;
      const int number = static_cast<int>(setNumbers.size()) + 1;
      setNumbers[setName] = number;
      xml.BeginElement(u"AttributeSet");
      const std::u16string designedBy = s.table->GetParam(u"AttributeSetDesignedBy", u"");
      const std::u16string version = s.table->GetParam(u"AttributeSetVersion", u"");
      if (!designedBy.empty()) xml.AddAttribute(u"designedBy", u"%s", designedBy.c_str());
      xml.AddAttribute(u"name", u"%s", setName.c_str());
      if (!version.empty()) xml.AddAttribute(u"version", u"%s", version.c_str());
      // The text of the element is its number, which the AttrSetRef elements of the figures give
      // as id.
      xml.SetText(u"%d", number);
      xml.EndElement();
    }
    // The figures.
    for (const auto& [n, ref] : figureAttributes) {
      const Source s = sourceOf(ref);
      if (s.table == nullptr) continue;
      OrvDb* t = s.table;
      const int nameField = t->FindField(u"Name");
      const int groupField = t->FindField(u"GName");
      xml.BeginElement(u"Figure");
      xml.AddAttribute(u"id", u"%d", n);
      xml.AddAttribute(u"name", u"%s", cell(t, nameField, s.record).c_str());
      const std::u16string setName = t->GetParam(u"AttributeSetName", u"");
      // A named set is only referred to, an unnamed one is described inside the figure. Either
      // branch leaves exactly one element open, which is closed after the groups.
      if (!setName.empty()) {
        if (!setNumbers.count(setName)) setNumbers[setName] = static_cast<int>(setNumbers.size()) + 1;
        xml.BeginElement(u"AttrSetRef");
        xml.AddAttribute(u"id", u"%d", setNumbers[setName]);
      } else {
        xml.BeginElement(u"AttributeSet");
        const std::u16string version = t->GetParam(u"AttributeSetVersion", u"");
        const std::u16string designedBy = t->GetParam(u"AttributeSetDesignedBy", u"");
        if (!version.empty()) xml.AddAttribute(u"version", u"%s", version.c_str());
        if (!designedBy.empty()) xml.AddAttribute(u"designedBy", u"%s", designedBy.c_str());
      }
      // The groups: the fields after "Name" (or "GName") up to "GName2",
      // then each "GName%d" up to the next.
      auto groupStart = [&](int k) {
        return t->FindField(QyMultiByteToWideStr("GName" + std::to_string(k), sd::kUtf8CodePage).c_str());
      };
      // Writes the fields from "from" up to, but not including, "to". With an empty group name the
      // attributes stand directly in the set, with no AttrGroup around them.
      auto group = [&](const std::u16string& groupName, int from, int to) {
        if (!groupName.empty()) {
          xml.BeginElement(u"AttrGroup");
          xml.AddAttribute(u"name", u"%s", groupName.c_str());
        }
        for (int f = from; f < to; ++f) {
          const std::u16string fieldName = t->GetFieldName(f) ? t->GetFieldName(f) : u"";
          // Fields whose names begin with "@" are kept out of the file.
          if (!fieldName.empty() && fieldName[0] == u'@') continue;
          const int type = t->GetCellType(f, 1, 1);
          const char16_t* typeText = type == 1 ? u"INN" : (type == 4 || t->GetField(f)->Type == 9) ? u"RNN" : u"STR";
          xml.BeginElement(u"Attr");
          xml.AddAttribute(u"name", u"%s", fieldName.c_str());
          xml.AddAttribute(u"type", u"%s", typeText);
          const std::u16string value = cell(t, f, s.record);
          // An empty cell still gives an Attr element with name and type, only without text.
          if (!value.empty()) xml.SetText(u"%s", value.c_str());
          xml.EndElement();
        }
        if (!groupName.empty()) xml.EndElement();
      };
      const int second = groupStart(2);
      const int end = second >= 0 ? second : t->GetFieldCount();
      // Starts after the later of the two fields. With Name, GName, two fields, GName2 and one
      // more field, the first group covers positions 2 and 3 and the loop below writes position 5.
      // Without GName the position is -1, the group name is empty and the fields after Name are
      // taken.
      group(cell(t, groupField, s.record), std::max(nameField, groupField) + 1, end);
      for (int k = 2; k <= 17; ++k) {
        const int at = groupStart(k);
        // Group numbers must run without a gap, as the first missing one ends the search.
        if (at < 0) break;
        const int next = groupStart(k + 1);
        group(cell(t, at, s.record), at + 1, next > 0 ? next : t->GetFieldCount());
      }
      xml.EndElement();  // the set
      xml.EndElement();  // the figure
    }
    xml.WriteText(u"</SxfAttributeXML>\r\n");
    xml.WriteText(u"\r\n");
    // Closed inside the try block, so that a file exception raised while closing also leads to -1.
    file->Close();
  } catch (const CFileException&) {
    return -1;
  }
  return 1;
}
