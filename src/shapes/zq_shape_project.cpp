// A sketch in its project: the project's sketch codec (the GeoJSON text of
// each stored item) and the conversion of a sketch into a project holding
// it as one vector layer.
#include <string_view>
#include <vector>

#include "foundation/qy_mem_file.h"
#include "layers/orv_layer.h"
#include "project/orv_mgr.h"
#include "project/orv_sketch_codec.h"
#include "render/symbology/render_params.h"
#include "shapes/zq_shape.h"

namespace {

ZQGeoJsonLayerImporter g_layerImporter = nullptr;

OrvBase* MakeSketch() { return new ZQShape(); }

constexpr int32_t kSketchItemInFile = 1;  // the item is a file's bytes: read through a temporary file

int ReadSketch(OrvBase* sketch, int32_t kind, const std::vector<uint8_t>& bytes) {
  auto* shape = dynamic_cast<ZQShape*>(sketch);
  if (!shape) return 0;
  if (kind == kSketchItemInFile) {
    QyMemFile item(const_cast<uint8_t*>(bytes.data()), bytes.size(), 0, false);
    return shape->LoadBlockViaTempFile(&item, bytes.size(), nullptr, nullptr);
  }
  return shape->ReadGeoJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), nullptr);
}

int WriteSketch(const OrvBase* sketch, std::vector<uint8_t>* bytes) {
  const auto* shape = dynamic_cast<const ZQShape*>(sketch);
  if (!shape) return 0;
  shape->SaveToBytes(bytes);
  return 1;
}

}  // namespace

ZQGeoJsonLayerImporter ZQSetGeoJsonLayerImporter(ZQGeoJsonLayerImporter importer) {
  const ZQGeoJsonLayerImporter previous = g_layerImporter;
  g_layerImporter = importer;
  return previous;
}

OrvSketchCodec ZQProjectSketchCodec() {
  OrvSketchCodec codec;
  codec.make = &MakeSketch;
  codec.read = &ReadSketch;
  codec.write = &WriteSketch;
  return codec;
}

ZQShape* ZQGetProjectShape(const OrvMgr& project, int index) {
  if (index < 0) return nullptr;
  return dynamic_cast<ZQShape*>(project.GetZQShape(static_cast<uint32_t>(index), 1));
}

OrvMgr* ZQShape::ConvertToProject() const {
  if (!g_layerImporter) return nullptr;
  QyMemFile file;
  const_cast<ZQShape*>(this)->SaveBinary(&file, nullptr, nullptr);
  file.Seek(0, 0);
  RenderParams* symbology = nullptr;
  OrvLayer* layer = g_layerImporter(&file, GetTitle(), &symbology);
  if (!layer) {
    delete symbology;
    return nullptr;
  }
  auto* project = new OrvMgr();
  project->SetTitle(layer->GetTitle().c_str());
  project->AddLayer(layer);
  if (symbology) project->AddRenderParams(symbology);
  return project;
}
