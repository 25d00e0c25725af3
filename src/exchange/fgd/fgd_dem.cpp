// The DEM of the fundamental geospatial data: the DEM element and its
// coverage in the GML and the JPGIS encodings, into one _FGDDem mesh; its
// kinds and point types, and the mesh manager the project gets.
#include "exchange/fgd/fgd_dem.h"

#include <cmath>
#include <string_view>

#include "attrdb/orv_db.h"
#include "exchange/fgd/fgd_import.h"
#include "exchange/fgd/fgd_text.h"
#include "exchange/fgd/fgd_xml_reader.h"
#include "foundation/qy_progress.h"
#include "foundation/qy_split_path.h"
#include "foundation/qy_text_search.h"
#include "raster/mesh/hcolor_map.h"
#include "raster/mesh/orv_hmesh_mgr.h"

namespace {

constexpr double kFgdDemHeightFactor = 0.01;
constexpr double kFgdGeoidHeightFactor = 0.0001;
// Heights are reported after these many values (1, 4097, 8193, ...).
constexpr size_t kFgdDemProgressStep = 4096;

std::u16string FgdDemNumber(int value) {
  const std::string text = std::to_string(value);
  return std::u16string(text.begin(), text.end());
}

bool FgdDemSeparator(char16_t c) { return c == u' ' || c == u',' || c == u'\r' || c == u'\n'; }

bool FgdDemContains(const std::u16string& text, const char16_t* what) { return QyStrStrI(text.c_str(), what) != nullptr; }

// The two numbers of a text (first, second); false with fewer.
bool FgdDemTwoNumbers(const std::u16string& text, double* first, double* second) {
  double values[2] = {};
  int have = 0;
  size_t i = 0;
  while (i < text.size() && have < 2) {
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\r' || text[i] == u'\n')) ++i;
    const size_t start = i;
    while (i < text.size() && !(text[i] == u' ' || text[i] == u'\t' || text[i] == u'\r' || text[i] == u'\n')) ++i;
    if (i > start) values[have++] = FgdNumber(std::u16string_view(text).substr(start, i - start));
  }
  *first = values[0];
  *second = values[1];
  return have == 2;
}

}  // namespace

_FGDDem::_FGDDem(double cellSize) : cellSize_(cellSize) {
  HeightFactor = kFgdDemHeightFactor;
  CoordType = kHMeshDegrees;
  UPP = cellSize;
}

int _FGDDem::SetGrid(const QyDRect& rect, int64_t nx, int64_t ny, int64_t startColumn, int64_t startRow,
                     const std::vector<double>& heights, const std::vector<int32_t>& types) {
  if (heights.size() != types.size()) return 0;
  if (nx < 1 || ny < 1 || nx > kFgdDemMostCells || ny > kFgdDemMostCells || nx * ny > kFgdDemMostCells) return 0;
  if (startColumn < 0 || startColumn >= nx || startRow < 0 || startRow >= ny) return 0;
  if (!Allocate(nx, ny, kHMeshNoData)) return 0;
  Rect = rect;
  CoordType = kHMeshDegrees;
  delete AttrDb;
  AttrDb = new OrvDb();
  AttrDb->AddFieldNamed(1, u"種別", 0, 0);
  AttrDb->AppendRecords(static_cast<int32_t>(nx * ny), 0);
  for (int32_t record = 1; record <= nx * ny; ++record) AttrDb->SetCellInt(0, record, kFgdDemNoDataType);
  bool first = true;
  const int64_t cells = nx * ny;
  int64_t at = startRow * nx + startColumn;  // in file order: row 0 the northernmost
  for (size_t i = 0; i < heights.size() && at < cells; ++i, ++at) {
    const int64_t fileRow = at / nx, column = at % nx;
    const int64_t row = ny - 1 - fileRow;
    const int32_t type = types[i];
    const int64_t h = HMeshRound(heights[i] / HeightFactor);
    int32_t value;
    if (h > -900000 && h < 1000000) {
      TrackMinMax(static_cast<int32_t>(h), &first);
      value = type == kFgdDemNoDataType ? kHMeshNoData : h == -888800 ? kHMeshSea : static_cast<int32_t>(h);
    } else if (type == kFgdDemSeaType) {
      value = kHMeshSea;
    } else if (type == kFgdDemNoDataType || h <= -999900 || h > INT32_MAX || IsHMeshMarker(static_cast<int32_t>(h))) {
      // A height beyond the stored range is no data, never a cut number.
      value = kHMeshNoData;
    } else {
      value = static_cast<int32_t>(h);
    }
    Cells[static_cast<size_t>(row * nx + column)] = value;
    AttrDb->SetCellInt(0, static_cast<int32_t>(row * nx + column + 1), type);
  }
  return 1;
}

int FgdDemPointType(const std::u16string& text) {
  if (text.empty()) return 0;
  switch (text[0]) {
    case u'そ': return 0;
    case u'地':
    case u'ジ': return 1;
    case u'表': return 2;
    case u'海': return 3;
    case u'内': return 4;
    case u'デ': return 9;
    default: return 0;
  }
}

double FgdDemKind(std::u16string& typeText, const std::u16string& path) {
  const std::u16string t = typeText;
  if (t == u"1mメッシュ（標高）") {
    typeText = u"メッシュデータ（DEM1A）";
    return 1;
  }
  if (t == u"5mメッシュ（数値地形）") {
    const bool c = FgdDemContains(path, u"DEM5C");
    typeText = c ? u"メッシュデータ（DEM5C）" : u"メッシュデータ（DEM5B）";
    return c ? 5.000000002 : 5.000000001;
  }
  if (t == u"5mメッシュ（標高）") {
    typeText = u"メッシュデータ（DEM5A）";
    return 5;
  }
  if (t == u"10mメッシュ（標高）") {
    const bool a = FgdDemContains(path, u"DEM10A"), b = FgdDemContains(path, u"DEM10B");
    if (a) typeText = u"メッシュデータ（DEM10A）";
    else if (b) typeText = u"メッシュデータ（DEM10B）";
    return b && !a ? 10.000000001 : 10;
  }
  if (t == u"50mメッシュ（標高）") return 50;
  if (t == u"250mメッシュ（標高）") return 250;
  if (t == u"10mメッシュ（火山標高）") return 10;
  const int leading = FgdLeadingInt(t);
  return leading > 0 ? leading : 10;
}

int FGDImport::ParseTupleList(const std::u16string& text, std::vector<int32_t>& types, std::vector<double>& heights) {
  const std::u16string_view view(text);
  size_t i = 0;
  bool half = false;
  int32_t type = 0;
  while (i < view.size()) {
    while (i < view.size() && FgdDemSeparator(view[i])) ++i;
    const size_t start = i;
    while (i < view.size() && !FgdDemSeparator(view[i])) ++i;
    if (i == start) break;
    const std::u16string_view token = view.substr(start, i - start);
    if (!half) {
      type = FgdDemPointType(std::u16string(token.substr(0, 1)));
    } else {
      types.push_back(type);
      heights.push_back(FgdNumber(token));
    }
    half = !half;
  }
  return static_cast<int>(heights.size());
}

double FGDImport::ReadDouble() {
  std::u16string text;
  if (!ReadStreamText(text)) return 0;
  return FgdNumber(text);
}

_FPOINT FGDImport::ReadCoordPair() {
  std::u16string text;
  double first = 0, second = 0;
  if (!ReadStreamText(text) || text.size() > 255 || !FgdDemTwoNumbers(text, &first, &second)) return _FPOINT(0, 0, 0);
  return _FPOINT(first, second, 0);
}

int FGDImport::ReadCoordValues(const std::u16string& elementName, _FPOINT& point) {
  if (xmlReader->SkipToStartNamed(u"jps:coordValues", 0) != 1) return -1;
  std::u16string text;
  if (!ReadStreamText(text)) return -1;
  double first = 0, second = 0;
  if (text.size() <= 255 && FgdDemTwoNumbers(text, &first, &second)) point = _FPOINT(first, second, 0);
  return xmlReader->SkipToEndNamed(elementName.c_str(), 0) == 1 ? 1 : -1;
}

int FGDImport::ReadDemElementStream() {
  if (!xmlReader) return 1;
  const std::u16string own = xmlReader->GetQualifiedName();
  for (int i = 0; i < xmlReader->GetAttributeCount(); ++i) {
    const std::u16string& name = xmlReader->GetAttributeName(i);
    if (gmlEncoding ? name == u"gml:id" : name == u"id") demInfo.demId = xmlReader->GetAttributeValue(i);
    else if (!gmlEncoding && name == u"uuid") demInfo.demUuid = xmlReader->GetAttributeValue(i);
  }
  auto refuse = [&](const char16_t* reason) {
    messages += sourcePath + u": DEM " + reason + u"\n";
  };
  if (xmlReader->IsEmptyElement()) return 0;
  for (;;) {
    const int r = xmlReader->NextElement();
    if (r == 2) {
      if (FgdIs(xmlReader->GetQualifiedName(), own)) {
        refuse(u"の coverage がありません");
        return 0;
      }
      continue;
    }
    if (r != 1) {
      refuse(u"を読めません");
      return -1;
    }
    const std::u16string name = xmlReader->GetQualifiedName();
    std::u16string text;
    if (auto kind = elementKinds.find(name); kind != elementKinds.end()) {
      if (extendedMode) continue;
      switch (kind->second) {
        case 1:
          if (gmlEncoding) {
            if (ReadStreamText(text)) demInfo.demUuid = text;
          } else if (xmlReader->SkipToEndNamed(name.c_str(), 0) != 1) {
            return -1;
          }
          break;
        case 2: demInfo.demStartDate = ParseDate(name); break;
        case 4: demInfo.demEndDate = ParseDate(name); break;
        case 5:
          if (ReadStreamText(text)) {
            demInfo.demLevel = text;
            dataLevels.insert(FgdLeadingInt(text));
          }
          break;
        case 6:
          if (ReadStreamText(text)) demInfo.demSource = text;
          break;
        default: break;
      }
      continue;
    }
    if (FgdIs(name, u"type")) {
      if (ReadStreamText(text)) demInfo.demType = text;
    } else if (FgdIs(name, u"mesh")) {
      if (ReadStreamText(text)) demInfo.meshNumber = FgdLeadingInt(text);
    } else if (FgdIs(name, u"coverage")) {
      const int result = ReadDemCoverage(demInfo.demType, demInfo.meshNumber);
      if (result <= 0 && !demCancelled)
        refuse(result == 0 ? u"の格子が空か大きすぎるか、値の開始位置が格子の外にあるため読み込みませんでした" : u"の値を読めません");
      return result;
    }
  }
}

int FGDImport::ReadDemCoverage(std::u16string& demType, int meshNumber) {
  double west = 0, east = 0, south = 0, north = 0;
  _FPOINT low(0, 0, 0), high(0, 0, 0), start(0, 0, 0);
  for (bool header = true; header;) {
    const int r = xmlReader->NextElement();
    if (r == 2 && FgdIs(xmlReader->GetQualifiedName(), u"coverage")) return -1;
    if (r != 1 && r != 2) return -1;
    if (r != 1) continue;
    const std::u16string name = xmlReader->GetQualifiedName();
    if (FgdIs(name, u"jps:westBoundLongitude")) west = ReadDouble();
    else if (FgdIs(name, u"jps:eastBoundLongitude")) east = ReadDouble();
    else if (FgdIs(name, u"jps:southBoundLatitude")) south = ReadDouble();
    else if (FgdIs(name, u"jps:northBoundLatitude")) north = ReadDouble();
    else if (FgdIs(name, u"jps:low")) {
      if (ReadCoordValues(name, low) < 0) return -1;
    } else if (FgdIs(name, u"jps:high")) {
      if (ReadCoordValues(name, high) < 0) return -1;
      header = false;
    } else if (FgdIs(name, u"gml:Envelope")) {
      CollectSrsName();
    } else if (FgdIs(name, u"jps:CRS")) {
      CollectCrsRef();
    } else if (FgdIs(name, u"gml:lowerCorner")) {
      const _FPOINT corner = ReadCoordPair();
      south = corner.x;
      west = corner.y;
    } else if (FgdIs(name, u"gml:upperCorner")) {
      const _FPOINT corner = ReadCoordPair();
      north = corner.x;
      east = corner.y;
    } else if (FgdIs(name, u"gml:low")) {
      low = ReadCoordPair();
    } else if (FgdIs(name, u"gml:high")) {
      high = ReadCoordPair();
      header = false;
    }
  }
  const double cellSize = FgdDemKind(demType, QySplitPath(sourcePath).GetFileName());
  // The grid's size, checked before anything is reserved for it.
  const int64_t nx = std::llabs(HMeshRound(high.x - low.x + 1));
  const int64_t ny = std::llabs(HMeshRound(high.y - low.y + 1));
  if (nx < 1 || ny < 1) return 0;
  if (nx > kFgdDemMostCells || ny > kFgdDemMostCells || nx * ny > kFgdDemMostCells) return 0;
  const uint64_t held = HMeshTextValuesHeld(xmlReader->GetStreamSize());
  if (static_cast<uint64_t>(nx * ny) > held * 2 + 1024) return 0;
  std::vector<int32_t> types;
  std::vector<double> heights;
  types.reserve(static_cast<size_t>(nx * ny));
  heights.reserve(static_cast<size_t>(nx * ny));

  if (gmlEncoding) {
    if (xmlReader->SkipToStartNamed(u"gml:tupleList", 0) != 1) return -1;
    std::u16string text;
    if (!ReadStreamText(text)) return -1;
    ParseTupleList(text, types, heights);
    if (xmlReader->SkipToStartNamed(u"gml:startPoint", 0) != 1) return -1;
    start = ReadCoordPair();
    if (xmlReader->SkipToEndNamed(u"coverage", 0) != 1) return -1;
  } else {
    int32_t type = 0;
    for (;;) {
      const int r = xmlReader->NextElement();
      if (r == 2 && FgdIs(xmlReader->GetQualifiedName(), u"coverage")) break;
      if (r != 1 && r != 2) return -1;
      if (r != 1) continue;
      const std::u16string name = xmlReader->GetQualifiedName();
      std::u16string text;
      if (FgdIs(name, u"type")) {
        type = ReadStreamText(text) ? FgdDemPointType(text) : 0;
        types.push_back(type);
      } else if (FgdIs(name, u"alti")) {
        heights.push_back(ReadDouble());
        if (xmlReader->SkipToEndNamed(u"jps:values", 0) != 1) return -1;
        if (heights.size() % kFgdDemProgressStep == 1 && demProgress) {
          const double fraction = static_cast<double>(xmlReader->GetPosition()) / demProgressTotal;
          if (demProgress->OnProgress(fraction) != 0) {
            demCancelled = 1;
            messages += sourcePath + u": 中止しました\n";
            return -1;
          }
        }
      } else if (FgdIs(name, u"jps:startSequence")) {
        if (ReadCoordValues(name, start) < 0) return -1;
      }
    }
  }

  auto mesh = std::make_unique<_FGDDem>(cellSize);
  if (demType.find(u"ジオイド") != std::u16string::npos) mesh->HeightFactor = kFgdGeoidHeightFactor;
  QyDRect rect{};
  rect.x1 = west;
  rect.y1 = south;
  rect.x2 = east;
  rect.y2 = north;
  if (!mesh->SetGrid(rect, nx, ny, HMeshRound(start.x), HMeshRound(start.y), heights, types)) return 0;
  std::u16string title = QySplitPath(sourcePath).Name();
  if (meshNumber > 0) title = FgdDemNumber(meshNumber) + u"_" + demType;
  mesh->SetTitle(title);
  demMesh = std::move(mesh);
  return 1;
}

_FGDDem* FGDImport::TakeDemMesh() {
  _FGDDem* mesh = demMesh.release();
  if (!mesh) return nullptr;
  if (IsJgd2011()) mesh->SetDatum(2);
  if (IsJgd2024()) mesh->SetDatum(3);
  return mesh;
}

OrvHMeshMgr* FGDImport::BuildDemMeshMgr() {
  _FGDDem* mesh = TakeDemMesh();
  if (!mesh) return nullptr;
  auto* manager = new OrvHMeshMgr();
  if (HColorMap* ramp = manager->GetColorMap(0)) ramp->NoDataColor = ramp->BackColorTop = ramp->BackColorBottom = 0xFFFFFF;
  StoreMetadataParams(manager);
  manager->AddMesh(mesh);
  // Bit 0 keeps the cell size of the DEM kind.
  manager->Rebuild(1);
  manager->FitColorMapToHeights();
  if (IsJgd2011()) manager->SetDatum(2);
  if (IsJgd2024()) manager->SetDatum(3);
  manager->SetParamInt(u"JGD2011", IsJgd2011());
  manager->SetTitle(demInfo.demType.c_str());
  return manager;
}
