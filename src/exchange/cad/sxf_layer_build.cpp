// Layer building: one read sheet becomes a new project of layers. The sheet's
// frame is a paper coordinate block; lines become arcs, texts and point
// markers become point objects, each with the SXF attribute fields of its
// layer; area rings become polygons (sxf_area_build.cpp) and raster frames
// images (sxf_raster_build.cpp); the drawing's title block becomes an XML
// node of the project.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "core/orv_arc_curve_set.h"
#include "crs/coord_info.h"
#include "crs/map_sheet_codes.h"
#include "exchange/cad/sxf_import.h"
#include "exchange/cad/sxf_layer_build.h"
#include "foundation/qy_codepage.h"
#include "foundation/qy_progress.h"
#include "foundation/qy_rect.h"
#include "foundation/qy_split_path.h"
#include "layers/orv_layer.h"
#include "net/qy_xml_object.h"
#include "platform/plat_default_font.h"
#include "platform/plat_logfont.h"
#include "project/orv_mgr.h"

namespace sxf_build {

std::u16string FromAnsi(const char* text) {
  std::u16string out;
  QyAnsiToCString(out, text);
  return out;
}

}  // namespace sxf_build

using namespace sxf_build;

namespace {

// Attribute field types.
enum : int32_t {
  kArcArrowField = 18,
  kText = 0,
  kInteger = 1,
  kReal = 4,
  kFont = 11,
  kColour = 12,
  kTextSize = 13,
  kTextAlign = 15,
  kRotation = 16,
};

// One field definition of a created layer.
struct FieldDef {
  const char16_t* name;
  int32_t type;
  const char16_t* tail;
  int32_t disp1;
  int32_t disp2;
  bool display;  // DispKeyF and DispKeyB
  bool render;   // RenderKey
};

const FieldDef kArcFields[] = {
    {u"Layer", kInteger, nullptr, 5, 0, false, false},  {u"PenStyle", kInteger, nullptr, 4, 0, false, true},
    {u"Color", kColour, nullptr, 0, 0, false, true},    {u"Width", kReal, u"mm", 5, 2, false, true},
    {u"Code", kInteger, nullptr, 5, 0, false, false},   {u"複合図形", kText, nullptr, 0, 0, false, false},
    {u"FID", kInteger, nullptr, 5, 0, false, false},
};
const FieldDef kPolygonFields[] = {
    {u"Layer", kInteger, nullptr, 5, 0, false, false}, {u"Style", kInteger, nullptr, 4, 0, false, true},
    {u"Color", kColour, nullptr, 0, 0, false, true},   {u"Hatch", kText, nullptr, 4, 0, false, false},
    {u"複合図形", kText, nullptr, 0, 0, false, false},  {u"FID", kInteger, nullptr, 5, 0, false, false},
};
const FieldDef kPointFields[] = {
    {u"Layer", kInteger, nullptr, 5, 0, false, false},       {u"Text", kText, nullptr, 0, 0, true, false},
    {u"Color", kColour, nullptr, 0, 0, true, false},         {u"FontStyle", kFont, nullptr, 5, 0, true, false},
    {u"Size", kTextSize, nullptr, 0, 0, true, false},        {u"Rotation", kRotation, nullptr, 0, 0, true, false},
    {u"Align", kTextAlign, nullptr, 0, 0, true, false},      {u"Marker", kInteger, nullptr, 5, 0, false, true},
    {u"MarkerColor", kColour, nullptr, 5, 0, false, true},   {u"MarkerAngle", kRotation, nullptr, 5, 1, false, true},
    {u"MarkerSize", kReal, nullptr, 5, 2, false, true},      {u"SymbolName", kText, nullptr, 0, 0, false, false},
    {u"複合図形", kText, nullptr, 0, 0, false, false},        {u"FID", kInteger, nullptr, 5, 0, false, false},
};

// Field numbers of the tables above.
namespace arc_field {
constexpr int kLayer = 0, kPenStyle = 1, kColor = 2, kWidth = 3, kCode = 4, kFigure = 5, kFid = 6;
}
namespace point_field {
constexpr int kLayer = 0, kText = 1, kColor = 2, kFontStyle = 3, kSize = 4, kRotation = 5, kAlign = 6,
              kMarker = 7, kMarkerColor = 8, kMarkerAngle = 9, kMarkerSize = 10, kSymbolName = 11,
              kFigure = 12, kFid = 13;
}

void AddFields(OrvDb* table, const FieldDef* defs, size_t count) {
  if (table == nullptr) return;
  for (size_t i = 0; i < count; ++i) {
    _DBFIELD_DATA data;
    data.name = defs[i].name;
    data.tail = defs[i].tail;
    data.type = defs[i].type;
    data.align = 0;
    data.fieldSize = 64;
    data.disp1 = defs[i].disp1;
    data.disp2 = defs[i].disp2;
    data.dispKeyF = data.dispKeyB = defs[i].display ? 1 : 0;
    data.renderKey = defs[i].render ? 1 : 0;
    OrvDbField field;
    field.FromFieldData(data);
    table->AddFieldFromDef(&field);
  }
}

bool IsBlank(const std::u16string& text) {
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return c == u' ' || c == u'\t' || c == u'　'; });
}

std::u16string Trimmed(const std::u16string& text) {
  size_t first = 0, last = text.size();
  auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'　' || c == u'\r' || c == u'\n'; };
  while (first < last && blank(text[first])) ++first;
  while (last > first && blank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

bool IsLeadByte(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

constexpr int kArcArrowCellSize = 140;

// The text-size cell: first int 40, the width flag, eight zero bytes, then
// height, width and spacing in millimetres (doubles at 16, 24 and 32).
struct TextSizeCell {
  int32_t size = 40;
  int32_t widthFlag = 0;
  uint8_t zero[8] = {};
  double height = 0, width = 0, spacing = 0;
};
static_assert(sizeof(TextSizeCell) == 40, "the text-size cell is 40 bytes");

// The font cell: first int 108, the colour word and three flag bytes (all
// zero: no effects), five zero bytes, then the logical font at 16.
struct FontCell {
  int32_t size = 108;
  uint32_t colourWord = 0;
  uint8_t flags[8] = {};
  LOGFONTW font;
};
static_assert(sizeof(FontCell) == 108, "the font cell is 108 bytes");

// Arrow layers carry one more arc field: the arc arrows of both ends.
void AddArrowField(OrvLayer* layer) {
  OrvDb* arcs = layer->GetKindDb(kOrvKindArc);
  if (!arcs->AddField(kArcArrowField, 0, 1)) return;
  const int field = arcs->GetFieldCount() - 1;
  arcs->SetFieldTitle(field, layer->GetTitle().c_str());
  if (OrvDbField* definition = arcs->GetField(field)) definition->DispKeyF = definition->DispKeyB = 1;
}

}  // namespace

namespace sxf_build {

// The layer of an SXF layer, titled with its name ("-矢印" appended for
// arrow lines): null when the SXF layer has no name, except for arrows.
// A drawing without a layer table (as surveying programs write them) names
// no layer at all: its layers are titled with their numbers and shown, so
// that such a drawing does not come in empty. Line and arrow layers also
// enter the layer list.
OrvLayer* LayerOfSxfLayer(BuildState& s, int layerNumber, LayerUse use) {
  SxfImport& r = *s.reader;
  int displayFlag = 0;
  std::u16string title = r.GetLayerName(layerNumber, &displayFlag);
  if (r.layers.empty()) {
    const std::string number = std::to_string(layerNumber);
    title.assign(number.begin(), number.end());
    displayFlag = 1;
  }
  if (use == LayerUse::kArrow) {
    title += u"-矢印";
  } else if (title.empty()) {
    return nullptr;
  } else if (use == LayerUse::kArea) {
    title += u"-POL";
  }
  if (OrvLayer* found = s.project->FindLayerInFolders(title.c_str())) return found;
  const bool forLine = use != LayerUse::kText;
  // Only line and arrow layers take a placement's scale and origin.
  if (use == LayerUse::kLine || use == LayerUse::kArrow) {
    for (const Sfigloc_StructDF& placement : r.placements) {
      if (placement.layer != layerNumber) continue;
      s.frame.RectScaleDenomi = s.frame.PaperScaleDenomi = 1 / placement.ratioX;
      s.frame.PaperOrigin = _FPOINT(-placement.x / placement.ratioX / r.unitFactor,
                                    -placement.y / placement.ratioX / r.unitFactor);
      break;
    }
  }
  OrvLayer* layer = r.CreateLayer(s.frame, title);
  if (use == LayerUse::kArrow) AddArrowField(layer);
  s.project->AddLayer(layer);
  if (forLine) s.layerList.push_back(layer);
  layer->SetStatus(displayFlag ? 1 : 0);
  return layer;
}

OrvLayer* TargetLayer(BuildState& s, int layerNumber, LayerUse use) {
  if (s.reader->layerPerSxfLayer || use == LayerUse::kArrow) return LayerOfSxfLayer(s, layerNumber, use);
  return s.sheetLayer;
}

bool FigureName(const SxfImport& r, int figureNumber, std::u16string* name, double* height) {
  if (figureNumber < 1 || figureNumber > static_cast<int>(r.figures.size())) return false;
  SxfImport::ParseContourFigure(r.figures[static_cast<size_t>(figureNumber - 1)]->name, name, height);
  return true;
}

}  // namespace sxf_build

namespace {

void ConvertPoint(const BuildState& s, OrvLayer* layer, const _FPOINT& sheet, _FPOINT& out) {
  if (s.partTransform) {
    s.reader->SheetToPartPoint(sheet, out);
  } else {
    layer->PaperMmToCoord(sheet, out);
  }
}

// The arc-arrow cell of an arrow line: the arrow at the first point in the
// first entry, the one at the last point in the third.
void SetArrowCell(const SxfImport& r, OrvDb* table, int arc, const _LineSt& line) {
  const int field = table->GetFieldCount() - 1;
  uint8_t cell[kArcArrowCellSize] = {};
  if (const void* stored = table->GetCellString(field, arc, 0, nullptr)) std::memcpy(cell, stored, sizeof cell);
  const int32_t size = kArcArrowCellSize;
  std::memcpy(cell, &size, 4);
  auto entry = [&](int index, int code, float arrow) {
    uint8_t* e = cell + 4 + 40 * index;
    const int32_t style = code == 0 || !(arrow > 0) ? 0 : code >= 1 && code <= 11 ? code + 32 : 2;
    const int32_t colour = static_cast<int32_t>(r.GetColor(line.colour));
    const float tenth = arrow / 10;
    const float adjustment = code == 8 || code == 10 ? tenth / 2 : -0.1f;
    std::memcpy(e, &style, 4);
    std::memcpy(e + 4, &colour, 4);
    std::memcpy(e + 8, &arrow, 4);
    std::memcpy(e + 12, &adjustment, 4);
    std::memcpy(e + 20, &tenth, 4);
  };
  entry(0, line.startArrowCode, line.startArrowSize);
  entry(2, line.endArrowCode, line.endArrowSize);
  table->SetCellRaw(field, arc, cell, 0);
}

// A raster frame: an element of a "$$RASTER$$" or "$$ATRU$$ ... 画像" figure
// with more than 3 points; its file, title, corners and layer.
bool RasterFrame(BuildState& s, const _LineSt& line) {
  SxfImport& r = *s.reader;
  if (line.figureNumber < 1 || line.figureNumber > static_cast<int>(r.figures.size()) || line.pointCount <= 3)
    return false;
  const std::u16string& name = r.figures[static_cast<size_t>(line.figureNumber - 1)]->name;
  std::u16string file, title;
  if (name.size() > 11 && name.rfind(u"$$RASTER$$", 0) == 0) {
    file = name.substr(10);
  } else if (name.size() > 9 && name.rfind(u"$$ATRU$$", 0) == 0) {
    std::vector<std::u16string> tokens;
    std::u16string token;
    for (char16_t c : name.substr(8, 4095)) {
      if (c == u'$') {
        if (!token.empty()) tokens.push_back(token);
        token.clear();
      } else {
        token += c;
      }
    }
    if (!token.empty()) tokens.push_back(token);
    if (tokens.size() < 4 || tokens[2] != u"画像") return false;
    file = tokens[3];
    title = tokens[1];
  } else {
    return false;
  }
  _RASTERFILE raster;
  std::copy_n(file.begin(), std::min<size_t>(file.size(), 259), raster.file);
  std::copy_n(title.begin(), std::min<size_t>(title.size(), 259), raster.title);
  QyArray<_FPOINT> points;
  r.ReadPoints(line.firstPoint, 4, points);
  for (int i = 0; i < 4 && i < points.GetSize(); ++i) raster.corners[i] = points[i];
  raster.layer = line.layer;
  r.rasterFiles.push_back(raster);
  return true;
}

// The curve kind of an element kind with construction points; 0 for none.
int CurveKindOf(int elementKind) {
  switch (elementKind) {
    case kSxfCircle: return kOrvCurveCircle;
    case kSxfArc: return kOrvCurveThreePoint;
    case kSxfEllipse: return kOrvCurveEllipse;
    case kSxfEllipseArc: return kOrvCurveEllipticArc;
    case kSxfSpline: return kOrvCurveSpline;
    default: return 0;
  }
}

// The element's construction points, converted as its vertices are, become
// the arc's curve definition with the arc's time stamp.
void StoreCurveDefinition(BuildState& s, OrvLayer* layer, int arc, const _LineSt& line) {
  const int kind = CurveKindOf(line.kind);
  if (kind == 0 || line.parameterCount <= 0) return;
  QyArray<_FPOINT> parameters;
  s.reader->ReadPoints(line.firstParameter, line.parameterCount, parameters);
  std::vector<_FPOINT> points;
  points.reserve(static_cast<size_t>(parameters.GetSize()));
  for (int i = 0; i < parameters.GetSize(); ++i) {
    _FPOINT point = parameters[i];
    if (s.partTransform) {
      s.reader->SheetToPartPoint(parameters[i], point);
    } else {
      layer->PaperMmToCoord(parameters[i], point);
    }
    points.push_back(point);
  }
  const OrvArcRecord* record = layer->GetArc(arc, 0);
  if (record == nullptr || points.empty()) return;
  layer->GetColorMap()->Set(arc, std::move(points), kind, static_cast<uint32_t>(record->TM));
}

// Lines become arcs of their layer with the arc fields.
bool ConvertLines(BuildState& s) {
  SxfImport& r = *s.reader;
  for (int i = 0; i < s.sheet->lines.GetSize(); ++i) {
    if (s.Step()) return false;
    const _LineSt& line = s.sheet->lines[i];
    const bool arrow = line.kind == kSxfOneArrow || line.kind == kSxfSecondArrow;
    if (!arrow && RasterFrame(s, line)) continue;
    OrvLayer* layer = TargetLayer(s, line.layer, arrow ? LayerUse::kArrow : LayerUse::kLine);
    if (layer == nullptr) continue;
    QyArray<_FPOINT> points;
    r.ReadPoints(line.firstPoint, line.pointCount, points);
    const int arc = layer->AddArcBuffer(1, line.pointCount, 0, 0, 0);
    if (arc == 0 || !r.SetArcVertices(layer, arc, points, s.partTransform)) continue;
    OrvArcRecord* record = layer->GetArc(arc, 1);
    if (arrow) layer->UpdateArcBounds(record);
    OrvDb* table = layer->GetKindDb(kOrvKindArc);
    table->SetCellInt(arc_field::kLayer, arc, line.layer);
    table->SetCellInt(arc_field::kPenStyle, arc, SxfImport::MapLineType(line.lineType));
    table->SetCellInt(arc_field::kColor, arc, static_cast<int32_t>(r.GetColor(line.colour)));
    table->SetCellDouble(arc_field::kWidth, arc, r.GetLineWidth(line.lineWidth));
    table->SetCellInt(arc_field::kCode, arc, line.kind);
    std::u16string figure;
    double height = 0;
    if (line.figureNumber > 0) {
      if (FigureName(r, line.figureNumber, &figure, &height)) {
        table->SetCellParsed(arc_field::kFigure, arc, figure.c_str(), 0);
        if (height != 0 && !arrow)
          for (int v = 0; v < record->PointCount; ++v) record->AP[3 * v + 2] = height;
      }
    } else if (!arrow && line.placementIndex >= 0 && line.placementIndex < static_cast<int>(r.placements.size())) {
      figure = FromAnsi(r.placements[static_cast<size_t>(line.placementIndex)].name);
      table->SetCellParsed(arc_field::kFigure, arc, figure.c_str(), 0);
    }
    table->SetCellInt(arc_field::kFid, arc, line.fid);
    if (arrow) {
      SetArrowCell(r, table, arc, line);
    } else {
      layer->UpdateArcBounds(record);
      StoreCurveDefinition(s, layer, arc, line);
    }
  }
  return true;
}

// The character width, height and spacing of a text from the width of the
// whole string.
TextSizeCell TextSize(const SxfImport& r, const _TextSt& text) {
  const size_t bytes = strnlen(text.text, sizeof text.text);
  bool single = false, dual = false, lastSingle = false;
  size_t characters = 0;
  for (size_t i = 0; i < bytes; ++characters) {
    const uint8_t c = static_cast<uint8_t>(text.text[i]);
    if (IsLeadByte(c) && i + 1 < bytes) {
      dual = true;
      lastSingle = false;
      i += 2;
    } else {
      single = true;
      lastSingle = true;
      i += 1;
    }
  }
  int n = single && dual ? static_cast<int>(bytes / 2) : static_cast<int>(characters);
  n = std::max(n, 1);
  const double h = text.height, w = text.width, s = text.spacing;
  TextSizeCell cell;
  cell.height = h;
  cell.spacing = s;
  const double byteCount = static_cast<double>(std::max<size_t>(bytes, 1));
  const double charCount = static_cast<double>(std::max<size_t>(characters, 1));
  if (text.direction == 2) {
    cell.height = w;
    cell.width = (h - (charCount - 1) * s) / charCount;
  } else if (single && !dual) {
    cell.width = 2 * (w - (byteCount - 1) * s) / byteCount;
    cell.spacing = 2 * s;
  } else if (dual && !single) {
    cell.width = (w - (charCount - 1) * s) / charCount;
  } else {
    const double t = lastSingle ? (w + s) / byteCount : (w + 2 * s) / byteCount;
    cell.width = 2 * t - 2 * s;
    cell.spacing = 2 * s;
  }
  if (r.textAspectFromFont) {
    double aspect = 1.0;
    std::u16string face;
    r.GetFontName(face, text.font, &aspect);
    cell.height *= aspect;
  }
  if (r.fontSizeMode == 1) {
    cell.width = 0;
    cell.widthFlag = 0;
  } else {
    cell.widthFlag = n >= 2 && cell.width > 0 ? 1 : 0;
  }
  return cell;
}

void SetFigureField(const SxfImport& r, OrvDb* table, int field, int record, int figureNumber, OrvPointRecord* point) {
  std::u16string figure;
  double height = 0;
  if (!FigureName(r, figureNumber, &figure, &height)) return;
  table->SetCellParsed(field, record, figure.c_str(), 0);
  if (height != 0 && point != nullptr) point->P[2] = height;
}

// Adds a point object at a sheet position; its number, 0 when none.
int AddPointAt(const BuildState& s, OrvLayer* layer, const _FPOINT& sheet) {
  _FPOINT position = sheet;
  ConvertPoint(s, layer, sheet, position);
  return layer->AddPoint(1, &position, 0);
}

bool ConvertTexts(BuildState& s) {
  SxfImport& r = *s.reader;
  for (int i = 0; i < s.sheet->texts.GetSize(); ++i) {
    if (s.Step()) return false;
    const _TextSt& text = s.sheet->texts[i];
    OrvLayer* layer = TargetLayer(s, text.layer, LayerUse::kText);
    if (layer == nullptr) continue;
    const int n = AddPointAt(s, layer, _FPOINT(text.x, text.y));
    if (n == 0) continue;
    OrvDb* table = layer->GetKindDb(kOrvKindPoint);
    const bool vertical = text.direction == 2;
    table->SetCellInt(point_field::kLayer, n, text.layer);
    table->SetCellParsed(point_field::kText, n, FromAnsi(text.text).c_str(), 0);
    table->SetCellInt(point_field::kColor, n, static_cast<int32_t>(r.GetColor(text.colour)));

    FontCell font;
    plat::GetDefaultGuiFont(&font.font);
    std::u16string face;
    r.GetFontName(face, text.font, nullptr);
    if (face.empty()) face = font.font.lfFaceName;
    if (vertical && (face.empty() || face[0] != u'@')) face = u"@" + face;
    if (face.size() > 31) face.resize(31);
    std::memset(font.font.lfFaceName, 0, sizeof font.font.lfFaceName);
    std::copy(face.begin(), face.end(), font.font.lfFaceName);
    font.font.lfItalic = text.slant > 0 ? 1 : 0;
    table->SetCellRaw(point_field::kFontStyle, n, &font, 0);

    const TextSizeCell size = TextSize(r, text);
    table->SetCellRaw(point_field::kSize, n, &size, 0);
    table->SetCellDouble(point_field::kRotation, n,
                         vertical ? text.angle - 90 - r.placementAngle : text.angle - r.placementAngle);
    int basePoint = text.basePoint;
    if (vertical) {
      static const int kTurn[9] = {3, 6, 9, 2, 5, 8, 1, 4, 7};
      basePoint = basePoint >= 1 && basePoint <= 9 ? kTurn[basePoint - 1] : 1;
    }
    table->SetCellInt(point_field::kAlign, n, SxfImport::MapTextAlign(basePoint));
    SetFigureField(r, table, point_field::kFigure, n, text.figureNumber, layer->GetPoint(n, 1));
    table->SetCellInt(point_field::kFid, n, text.fid);
  }
  return true;
}

bool ConvertPoints(BuildState& s) {
  SxfImport& r = *s.reader;
  for (int i = 0; i < s.sheet->points.GetSize(); ++i) {
    if (s.Step()) return false;
    const _PointSt& point = s.sheet->points[i];
    OrvLayer* layer = TargetLayer(s, point.layer, LayerUse::kText);
    if (layer == nullptr) continue;
    const int n = AddPointAt(s, layer, point.position);
    if (n == 0) continue;
    OrvDb* table = layer->GetKindDb(kOrvKindPoint);
    table->SetCellInt(point_field::kLayer, n, point.layer);
    table->SetCellInt(point_field::kMarker, n, point.markerCode);
    table->SetCellInt(point_field::kMarkerColor, n, static_cast<int32_t>(r.GetColor(point.colour)));
    table->SetCellDouble(point_field::kMarkerAngle, n, point.angle - r.placementAngle);
    table->SetCellDouble(point_field::kMarkerSize, n, point.markerCode == 3 ? r.markerSize : point.scale * 2.5);
    table->SetCellParsed(point_field::kSymbolName, n, FromAnsi(point.symbolName).c_str(), 0);
    SetFigureField(r, table, point_field::kFigure, n, point.figureNumber, layer->GetPoint(n, 1));
    table->SetCellInt(point_field::kFid, n, point.fid);
  }
  return true;
}



// The main frame of the sheet's layers: from the first placement that puts
// the sheet's paper origin somewhere (a map-sheet grid placement or a plain
// partial figure) when placements are used, else a paper block at the
// reader's scale and origin.
CoordBlock MainFrame(BuildState& s, double paperWidth, double paperHeight) {
  SxfImport& r = *s.reader;
  r.placementAngle = 0;
  CoordInfo info;
  CoordBlock block = info.GetBlock();
  auto paper = [&]() {
    block.Type = kCoordPaper;
    block.PaperWidth = paperWidth;
    block.PaperHeight = paperHeight;
    block.PaperResolution = block.PaperResolutionY = 1 / r.resolution;
    block.RectKei = r.zone;
  };
  auto toPlane = [&]() {
    CoordInfo converted;
    converted.SetBlock(block);
    converted.ConvertDegreesToPlane(0);
    block = converted.GetBlock();
  };
  if (r.usePlacements && !r.placements.empty()) {
    for (const Sfigloc_StructDF& placement : r.placements) {
      paper();
      double rect[4] = {};
      double scale = 0;
      std::u16string sheetCode;
      const double ratio = placement.ratioX;
      if (SxfImport::ParseDmName(FromAnsi(placement.name), rect, &scale, &sheetCode)) {
        // The sheet the code names gives the rectangle, zone and scale; a
        // code that names no sheet leaves those written in the name.
        QyDRect sheet;
        int sheetZone = 0, sheetLevel = static_cast<int>(scale);
        if (QySheetCodeRect(sheetCode, &sheet, &sheetZone, &sheetLevel)) {
          block.PaperScaleDenomi = block.RectScaleDenomi = sheetLevel;
          block.PaperOrigin = _FPOINT(sheet.x1 - placement.x / ratio / r.unitFactor,
                                      sheet.y1 - placement.y / ratio / r.unitFactor);
          block.RectKei = sheetZone;
        } else {
          block.PaperScaleDenomi = block.RectScaleDenomi = scale;
          block.PaperOrigin = _FPOINT(rect[0] / r.unitFactor - placement.x / ratio / r.unitFactor,
                                      rect[1] / r.unitFactor - placement.y / ratio / r.unitFactor);
        }
      } else {
        block.PaperScaleDenomi = block.RectScaleDenomi = 1 / ratio;
        block.PaperOrigin = _FPOINT(-placement.x / ratio / r.unitFactor, -placement.y / ratio / r.unitFactor);
        s.partTransform = 1;
        r.placementAngle = placement.angle;
        r.SetPlacementTransform(placement);
        const double w = s.sheet->width, h = s.sheet->height;
        _FPOINT corners[4] = {_FPOINT(0, 0), _FPOINT(w, 0), _FPOINT(w, h), _FPOINT(0, h)};
        for (_FPOINT& corner : corners) r.SheetToPartPoint(corner, corner);
        toPlane();
        block.RectQP[0] = _FPOINT(std::min({corners[0].x, corners[1].x, corners[2].x, corners[3].x}),
                                  std::min({corners[0].y, corners[1].y, corners[2].y, corners[3].y}));
        block.RectQP[2] = _FPOINT(std::max({corners[0].x, corners[1].x, corners[2].x, corners[3].x}),
                                  std::max({corners[0].y, corners[1].y, corners[2].y, corners[3].y}));
        CoordInfo cornered;
        cornered.SetBlock(block);
        block = cornered.GetBlock();
      }
      if (block.PaperOrigin.x != 0 || block.PaperOrigin.y != 0) {
        toPlane();
        break;
      }
    }
  } else {
    paper();
    block.PaperScaleDenomi = block.RectScaleDenomi = r.scaleDenominator;
    block.PaperOrigin = _FPOINT(r.origin.x, r.origin.y);
  }
  info.SetBlock(block);
  return info.GetBlock();
}

}  // namespace

void SxfImport::StoreDrawingAttributes(OrvMgr* project) const {
  const bool empty = std::all_of(std::begin(drawingAttributes), std::end(drawingAttributes),
                                 [](uint8_t b) { return b == 0; });
  if (empty && library.generation <= 2) return;
  const SxfBytes f(drawingAttributes);
  auto text = [&](int offset) { return FromAnsi(f.Text(offset).c_str()); };
  auto number = [&](int offset) {
    const std::string digits = std::to_string(f.Int(offset));
    return std::u16string(digits.begin(), digits.end());
  };
  auto* node = new QyXmlObject(u"SXF", static_cast<const char16_t*>(nullptr));
  const struct {
    const char16_t* name;
    int offset;
    bool isNumber;
  } kValues[] = {{u"事業名", 0, false},     {u"工事名", 257, false},     {u"契約区分", 514, false},
                 {u"図面名", 771, false},    {u"図面番号", 1028, false},   {u"図面種別", 1285, false},
                 {u"尺度", 1542, false},     {u"図面作成年", 1800, true},  {u"図面作成月", 1804, true},
                 {u"図面作成日", 1808, true}, {u"受注会社名", 1812, false}, {u"発注事業者名", 2069, false}};
  for (const auto& value : kValues) {
    const std::u16string data = value.isNumber ? number(value.offset) : text(value.offset);
    node->AddChild(new QyXmlObject(value.name, data.c_str()));
  }
  if (project->GetXmlObject() == nullptr) project->SetXmlObject(new QyXmlObject(project->GetTitle().c_str(),
                                                                                static_cast<const char16_t*>(nullptr)));
  project->GetXmlObject()->AddChild(node);
}

OrvLayer* SxfImport::CreateLayer(const CoordBlock& frame, const std::u16string& title) {
  auto* layer = new OrvLayer();
  layer->SetTitle(u"SXF");
  if (!title.empty() && !IsBlank(title)) layer->SetTitle(title.c_str());
  layer->SetCoordBlock(frame);
  if (useZone) static_cast<CoordInfo*>(layer)->ConvertDegreesToPlane(0);
  layer->SetKindTitle(kOrvKindArc, u"SXF");
  layer->SetKindTitle(kOrvKindPoint, u"SXF");
  layer->SetKindTitle(kOrvKindPolygon, u"SXF");
  AddFields(layer->GetKindDb(kOrvKindArc), kArcFields, std::size(kArcFields));
  AddFields(layer->GetKindDb(kOrvKindPolygon), kPolygonFields, std::size(kPolygonFields));
  AddFields(layer->GetKindDb(kOrvKindPoint), kPointFields, std::size(kPointFields));
  return layer;
}

int SxfImport::SetArcVertices(OrvLayer* layer, int arc, const QyArray<_FPOINT>& sheetPoints, int usePartTransform) {
  OrvArcRecord* record = layer->GetArc(arc, 1);
  if (record == nullptr) return 0;
  const int room = record->PointCount;
  int kept = 0;
  _FPOINT previous;
  for (int i = 0; i < sheetPoints.GetSize() && kept < room; ++i) {
    _FPOINT vertex = sheetPoints[i];
    if (usePartTransform) {
      SheetToPartPoint(sheetPoints[i], vertex);
    } else {
      layer->PaperMmToCoord(sheetPoints[i], vertex);
    }
    if (kept > 0 && layer->IsSamePoint(vertex, previous)) continue;
    record->AP[3 * kept] = vertex.x;
    record->AP[3 * kept + 1] = vertex.y;
    record->AP[3 * kept + 2] = vertex.z;
    previous = vertex;
    ++kept;
  }
  record->PointCount = kept;
  if (kept < 2) {
    record->Valid = 0;
    layer->FreeVertexBuffer(record->AP);
    record->AP = nullptr;
    record->PointCount = 0;
  }
  // The thinning tolerance is a length on paper: the drawing is thinned
  // alike whatever the layer's scale.
  double length = 0;
  if (thinTolerance > 0 && kept > 2 && layer->PaperMmToLength(thinTolerance, &length, 1) && length > 0)
    layer->ProcessArcShapeDefault(arc, 2, length, 0);
  return record->Valid == 1 ? 1 : 0;
}

OrvMgr* SxfImport::BuildLayers(SxfFigure* sheet, QyProgress* progress) {
  buildCancelled = 0;
  transform = PlacementTransform();
  rasterFiles.clear();
  BuildState s(this, sheet, progress);

  double paperWidth = 0, paperHeight = 0;
  PaperSizeOf(*sheet, &paperWidth, &paperHeight);

  s.frame = MainFrame(s, paperWidth, paperHeight);

  s.project = OrvNewProject();
  for (int guard = s.project->GetLayerCount(); guard > 0; --guard) {
    OrvLayer* layer = s.project->GetLayerAt(0);
    if (layer == nullptr) break;
    s.project->RemoveLayer(static_cast<uint32_t>(layer->GetObjectId()), 0, 1);
  }
  const std::u16string sheetTitle = Trimmed(sheet->name);
  const std::u16string fileTitle = sourcePath.empty() ? std::u16string() : QySplitPath(sourcePath).Name();
  if (!sheetTitle.empty()) {
    s.project->SetTitle(sheetTitle.c_str());
  } else if (!fileTitle.empty()) {
    s.project->SetTitle(fileTitle.c_str());
  }

  if (!layerPerSxfLayer) {
    s.sheetLayer = CreateLayer(s.frame, sheet->name.empty() ? fileTitle : sheet->name);
    s.project->AddLayer(s.sheetLayer);
    s.layerList.push_back(s.sheetLayer);
  }

  s.total = sheet->lines.GetSize() + sheet->texts.GetSize() + sheet->points.GetSize() + sheet->areas.GetSize();
  if (progress != nullptr) s.mask = progress->GetUpdateMask(static_cast<uint64_t>(s.total), 0);

  bool going = ConvertLines(s);
  if (going)
    for (OrvLayer* layer : s.layerList) layer->RebuildNodes(0, nullptr);
  going = going && ConvertTexts(s) && ConvertPoints(s) && ConvertAreas(s);
  if (going) {
    PlaceRasters(s);
    // A cancel asked for while the pictures were placed.
    going = progress == nullptr || progress->IsCancelled() == 0;
  }
  if (!going) {
    buildCancelled = 1;
    delete s.project;
    return nullptr;
  }
  StoreDrawingAttributes(s.project);
  return s.project;
}
