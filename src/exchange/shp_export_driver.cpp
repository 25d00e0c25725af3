// ShpExport::Export: one Shapefile set per requested object kind, named
// after the target (with "_1", "_3", "_5" for points, lines and polygons
// unless a single kind is written under the plain name), with side files.
#include <sys/stat.h>

#include <memory>

#include "crs/coord_info.h"
#include "crs/mercator_converter.h"
#include "exchange/exchange_file.h"
#include "exchange/shp_export.h"

#include "exchange/lon_lat_range.h"
#include "foundation/qy_codepage.h"
#include "foundation/qy_folder.h"
#include "foundation/qy_open_mem_file.h"
#include "foundation/qy_profile_values.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "platform/plat_utf8.h"

namespace {

struct KindEntry {
  uint32_t option;
  const char16_t* suffix;
  int kind;
  int shapeType;
};
const KindEntry kKinds[3] = {
    {kShpPoints, u"_1", kOrvKindPoint, kShpTypePoint},
    {kShpLines, u"_3", kOrvKindArc, kShpTypePolyLine},
    {kShpPolygons, u"_5", kOrvKindPolygon, kShpTypePolygon},
};

constexpr int64_t kOversizeBytes = int64_t(1) << 31;

int64_t FileSize(const std::u16string& path) {
  struct stat info;
  return stat(plat::ToUtf8(path).c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
}

}  // namespace

int ShpExport::ChooseShapeType(OrvLayer* layer, int kind, int plainType) const {
  const bool withUnions = unions_ && layer->HasAuxRecords(kind);
  switch (kind) {
    case kOrvKindPoint:
      if (withUnions) return zOutput_ ? kShpTypeMultiPointZ : kShpTypeMultiPoint;
      return zOutput_ ? kShpTypePointZ : kShpTypePoint;
    case kOrvKindArc:
      if (zOutput_) return kShpTypePolyLineZ;
      return withUnions ? kShpTypePolyLineM : kShpTypePolyLine;
    case kOrvKindPolygon:
      if (zOutput_) return kShpTypePolygonZ;
      return withUnions && !multipartPolygons_ ? kShpTypePolygonM : kShpTypePolygon;
    default:
      return plainType;
  }
}

int ShpExport::Export(const std::u16string& path, OrvLayer* layer, uint32_t options) {
  if (!layer || path.empty()) return 0;
  const size_t slash = path.find_last_of(u"/\\");
  const std::u16string folder = slash == std::u16string::npos ? std::u16string() : path.substr(0, slash + 1);
  std::u16string name = path.substr(folder.size());
  const size_t dot = name.rfind(u'.');
  const std::u16string extension = dot == std::u16string::npos ? std::u16string() : name.substr(dot);
  if (dot != std::u16string::npos) name.resize(dot);

  // Scale of the written coordinates.
  scale_ = 1;
  if (!layer->IsDegrees() && layer->GetGeoConversionKind(0)) {
    if (options & kShpScaleCentiOrSecond) scale_ = 100;
    else if (options & kShpScaleMilli) scale_ = 1000;
  } else if (layer->IsDegrees() && (options & kShpScaleCentiOrSecond)) {
    scale_ = 3600;
  }
  cleanNames_ = (options & kShpNoNameCleaning) ? 0 : 1;
  if (!folder.empty()) QyCreateFolderTree(folder);
  boundaryArcs_ = (options & kShpBoundaryArcs) ? 1 : 0;
  kindBox_ = (options & kShpKindBox) ? 1 : 0;
  unions_ = (options & kShpUnions) ? 1 : 0;
  linkedValues_ = (options & kShpLinkedValues) ? 1 : 0;
  fieldFilter_ = ((options & kShpSkipHiddenFields) ? 2 : 0) | ((options & kShpSkipAtFields) ? 4 : 0);
  writeEmpty_ = (options & kShpWriteEmpty) ? 1 : 0;
  mercatorMode_ = (options & kShpWorldMercator) ? 2 : (options & kShpWebMercator) ? 1 : 0;
  if (mercatorMode_ != 0 && !layer->IsDegrees()) mercatorMode_ = 0;
  errorText_.clear();
  if (layer->IsDegrees() && mercatorMode_ == 0) {
    // Written as they are, under a geographic .prj: each must be a longitude
    // and a latitude.
    LonLatRangeCheck range;
    if (!range.CheckDegreeLayer(layer)) {
      errorText_ = range.Message(path);
      return 0;
    }
  }
  mercator_.reset();
  if (mercatorMode_ != 0) {
    // Web Mercator on the sphere, World Mercator on the WGS 84 ellipsoid.
    mercator_ = std::make_unique<MercatorConverter>(mercatorMode_ == 1 ? SphericalMercatorConverter()
                                                                       : MercatorConverter());
    const std::u16string prjPath = QyGetProfileString(u"ShpExport", u"WebMercatorPrj", u"");
    std::u16string text;
    if (!prjPath.empty() && QyLoadFileBytes(prjPath, text) > 0) mercatorPrj_ = QyWideToMultiByteStr(text, 1);
  }

  // A schema maps the tables record by record: the deleted records go first.
  if (!schemaPath_.empty()) layer->PackRecords();

  // The kinds, each under its suffixed name.
  std::u16string written[3];
  std::u16string outputNames[3];
  int writtenCount = 0;
  for (int k = 0; k < 3; ++k) {
    if (!(options & kKinds[k].option)) continue;
    const std::u16string kindPath = folder + name + kKinds[k].suffix + extension;
    if (WriteKindFiles(kindPath, layer, ChooseShapeType(layer, kKinds[k].kind, kKinds[k].shapeType))) {
      written[k] = folder + name + kKinds[k].suffix;
      outputNames[k] = kindOutputName_.empty() ? name : kindOutputName_;
      ++writtenCount;
    }
  }
  if (writtenCount == 0) return 0;

  // Final names. A set keeps the name it has when it cannot be renamed
  // whole, and its side files follow it there.
  std::vector<std::u16string> outputs;
  const bool single = (options & kShpSingleKindNaming) && writtenCount == 1;
  for (int k = 0; k < 3; ++k) {
    if (written[k].empty()) continue;
    const std::u16string target = folder + outputNames[k] + (single ? u"" : kKinds[k].suffix);
    bool moved = true;
    int done = 0;
    for (const char16_t* ext : {u".shp", u".shx", u".dbf"}) {
      if (!ExchangeRenameFile(written[k] + ext, target + ext)) {
        moved = false;
        break;
      }
      ++done;
    }
    if (!moved) {
      // Put back what was moved, so that the set stays whole under one name.
      const char16_t* exts[3] = {u".shp", u".shx", u".dbf"};
      for (int i = 0; i < done; ++i) ExchangeRenameFile(target + exts[i], written[k] + exts[i]);
    }
    outputs.push_back(moved ? target : written[k]);
  }

  for (const std::u16string& base : outputs) {
    if (FileSize(base + u".shp") >= kOversizeBytes) {
      ExchangeRemoveFile(base + u".shx");
      oversize_.push_back(base);
    }
  }
  for (const std::u16string& base : outputs) {
    if (options & kShpWritePrj) WritePrj(base + u".prj", layer);
    WriteShpXml(base + u".shp.xml", layer);
    if (textMode_ == kUtf8 || textMode_ == kUtf8Units) WriteCpg(base + u".cpg", "UTF-8");
    else if (codePageChoice_ != 0) WriteCpg(base + u".cpg", codePageChoice_ == 1 ? "CP932" : "shift_jis");
    else ExchangeRemoveFile(base + u".cpg");
  }
  return 1;
}
