/*
 * Reads a DXF drawing into a temporary project and moves its layers and pictures from there to the
 * target. A render set extended with the drawing's line types follows if one can be loaded;
 * without it the import still returns 1.
 */
#include "exchange/cad/dxf_project_import.h"

#include <memory>
#include <vector>

#include "exchange/cad/dxf_import.h"
#include "exchange/cad/dxf_render_set.h"
#include "foundation/qy_profile_values.h"
#include "layers/orv_layer.h"
#include "project/orv_mgr.h"
#include "raster/orv_picture.h"
#include "render/symbology/render_params.h"
#include "render/symbology/symbol_records.h"

int DxfImportIntoProject(OrvMgr* target, const std::u16string& path, int zone, int* errorCode,
                         std::u16string* message) {
  if (message) message->clear();
  if (!target) return 0;
  auto reader = std::make_unique<DxfImport>();
  // A zone of 9 passes 0 and 9, while zero or a negative zone passes 1 and 0.
  reader->SetCoordinateSystem(zone > 0 ? 0 : 1, zone > 0 ? zone : 0, 2, 1000.0);
  reader->SetScale(1.0, 1.0);
  reader->SetLineTypes(101, {});
  reader->SetKeepCurveDefinitions(0);
  reader->SetCurveThresholds(QyGetProfileDouble(u"DxfIn", u"CurveTh", 0.025),
                             QyGetProfileDouble(u"DxfIn", u"SplineTh", 0.025));
  if (!reader->Read(path, errorCode, nullptr)) return 0;
  if (message) *message = reader->ReadMessage();
  std::unique_ptr<OrvMgr> drawing(reader->BuildProject(0, nullptr));
  if (!drawing) return 0;
  // Runs from the last layer down so that a removal does not shift the indexes still to come. Each
  // layer leaves the temporary project, which is destroyed on return, before the target gets it.
  for (int i = drawing->GetLayerCount() - 1; i >= 0; --i) {
    OrvLayer* layer = drawing->GetLayer(i, 1);
    if (!layer || !drawing->RemoveLayer(i, 1, 0)) continue;
    target->AddLayer(layer);
  }
  while (drawing->GetPictureCount() > 0) {
    OrvPicture* picture = drawing->GetPicture(0);
    drawing->RemovePicture(static_cast<uint32_t>(picture->GetObjectId()), 0);
    target->AddPicture(picture);
  }
  if (RenderParams* set = DxfLoadRenderSet(DxfRenderSetPath())) {
    std::vector<ArcPen> pens;
    reader->GetLineTypes(pens);
    if (!pens.empty()) set->AppendArcPens(pens.data(), static_cast<int>(pens.size()), 1);
    target->AddRenderParams(set);
  }
  return 1;
}
