/*
 * Loads the zone layer on first need into one static holder and answers positions with the number
 * of the polygon found there.
 */
#include "app/plane_zone_layer.h"

#include <memory>

#include "crs/plane_converter.h"
#include "foundation/qy_resources.h"
#include "layers/orv_layer.h"
#include "platform/plat_file.h"

namespace {

std::unique_ptr<OrvLayer>& ZoneLayer() {
  static std::unique_ptr<OrvLayer> layer;
  return layer;
}

}  // namespace

OrvLayer* GetPlaneZoneLayer() {
  std::unique_ptr<OrvLayer>& layer = ZoneLayer();
  if (layer) return layer.get();
  std::unique_ptr<CFile> file(QyResources::OpenResourceFile(u"KEI19.nav", u"NAV-CPZ"));
  if (!file) return nullptr;
  auto loaded = std::make_unique<OrvLayer>();
  int code = 0;
  // The holder is filled only after a complete load, so a failure leaves it empty.
  if (!loaded->LoadBinary(file.get(), &code, nullptr)) return nullptr;
  layer = std::move(loaded);
  return layer.get();
}

// Pointers handed out by GetPlaneZoneLayer dangle after this; the next lookup loads the layer
// again.
void FreePlaneZoneLayer() { ZoneLayer().reset(); }

int PlaneZoneFromLayer(double x, double y) {
  OrvLayer* layer = GetPlaneZoneLayer();
  if (!layer) return 0;
  const int polygon = layer->FindPolygonAt(_FPOINT{x, y, 0}, 0, 0);
  return polygon > 0 ? polygon : 0;
}
