#include "exchange/sketch_shp_export.h"

#include <memory>
#include <string>

#include "exchange/exchange_formats.h"
#include "exchange/geojson_import.h"
#include "exchange/shp_export.h"
#include "foundation/qy_split_path.h"
#include "layers/orv_layer.h"
#include "project/orv_mgr.h"
#include "render/symbology/render_params.h"
#include "shapes/zq_shape.h"

namespace {
constexpr int kSketchesExported = 10;
constexpr int kDone = 1;
constexpr int kNotDone = -3;

std::u16string Decimal(int value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}
}  // namespace

OrvLayer* GeoJsonImportStyledLayer(CFile* file, const std::u16string& fallbackTitle, RenderParams** symbology) {
  if (symbology) *symbology = nullptr;
  GeoJsonImport importer;
  importer.ImportStream(file, nullptr);
  OrvLayer* layer = importer.DetachLayer();
  if (!layer) return nullptr;
  if (layer->GetTitle().empty()) layer->SetTitle(fallbackTitle.c_str());
  RenderParams* styles = importer.ApplyStyles(layer, nullptr, 0);
  if (symbology)
    *symbology = styles;
  else
    delete styles;
  return layer;
}

int SaveProjectSketchesAsShp(OrvMgr& project) {
  std::u16string drive, folder, name, ext;
  QySplitPathParts(project.GetPathName(), &drive, &folder, &name, &ext);
  if (!project.GetPassword().empty()) return kNotDone;
  int result = kNotDone;
  for (int index = 0; index < kSketchesExported; ++index) {
    ZQShape* shape = ZQGetProjectShape(project, index);
    if (!shape || (index > 0 && shape->GetCount() == 0)) continue;
    std::unique_ptr<OrvMgr> converted(shape->ConvertToProject());
    if (!converted) continue;
    const std::u16string base = drive + folder + name +
                                (index == 0 ? std::u16string(u"_shape") : u"_shape_" + Decimal(index + 1)) +
                                ExchangeExtension(ExchangeFormatId::kShapefile);
    ShpExport writer;
    if (writer.Export(base, converted->GetCurrentLayer(), kSketchShpOptions)) result = kDone;
  }
  return result;
}
