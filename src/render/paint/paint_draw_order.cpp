// The draw order: the built-in default order of 91 stage codes, the
// completion of a stored order, and the binding of a display mode (the
// project's current one at setup, or an explicit one afterwards).
#include <algorithm>
#include <iterator>

#include "foundation/qy_profile_values.h"
#include "layers/orv_layer.h"
#include "render/paint/orv_paint.h"

namespace {

constexpr uint16_t kDefaultOrder[] = {
    41,   42,   43,   44,   45,   31,   35,   21,   511,  1511, 61,   33,   51,   901,  899,  301,
    1301, 22,   512,  1512, 902,  311,  111,  211,  411,  1311, 1111, 1211, 1411, 2,    1,    1001,
    821,  101,  1101, 201,  401,  1201, 1401, 32,   302,  1302, 903,  313,  113,  213,  413,  1313,
    1113, 1213, 1413, 601,  604,  34,   801,  523,  321,  121,  221,  421,  1523, 1321, 1121, 1221,
    1421, 303,  1303, 9001, 9999, 304,  1304, 312,  1312, 904,  8001, 8201, 702,  701,  703,  704,
    1702, 1701, 1703, 1704, 1991, 1992, 603,  602,  8101, 8103, 8102};
constexpr int kDefaultCount = static_cast<int>(std::size(kDefaultOrder));
static_assert(kDefaultCount == 91, "the default draw order holds 91 codes");

bool HasCode(const std::vector<_OrvPaintDrawOrder>& order, uint16_t code) {
  return std::any_of(order.begin(), order.end(), [code](const _OrvPaintDrawOrder& e) { return e.ID == code; });
}

}  // namespace

void OrvPaint::FillDefaultDrawOrder(std::vector<_OrvPaintDrawOrder>& order) {
  order.assign(kDefaultCount, _OrvPaintDrawOrder{});
  for (int i = 0; i < kDefaultCount; ++i) order[static_cast<size_t>(i)].ID = kDefaultOrder[i];
}

void OrvPaint::CompleteDrawOrder(std::vector<_OrvPaintDrawOrder>& order) {
  if (order.empty()) {
    FillDefaultDrawOrder(order);
    return;
  }
  if (static_cast<int>(order.size()) >= kDefaultCount) return;
  for (int i = 0; i < kDefaultCount; ++i) {
    const uint16_t code = kDefaultOrder[i];
    if (HasCode(order, code)) continue;
    _OrvPaintDrawOrder e;
    e.ID = code;
    if (static_cast<size_t>(i) < order.size())
      order.insert(order.begin() + i, e);
    else
      order.push_back(e);
  }
}

namespace {

void TakeModeSwitches(OrvPaint& paint, PaintDisplayMode* mode) {
  const PaintDispModeSwitches s = mode->GetSwitches();
  paint.semiCoordConv = s.SemiCoordConv;
  paint.bkColor = s.BkColor;
  paint.unionSwitch = s.Union;
  paint.selectionMarks = s.SelectionMarks;
}

}  // namespace

void OrvPaint::LoadDrawOrder(PaintProject* document) {
  if (document == nullptr) return;
  dispMode = document->GetDispMode();
  dispModeIsExplicit = 0;
  if (dispMode == nullptr) return;
  if (document->GetLayerCount() < 100) dispMode->TakeLayersFrom(document, 1);
  drawOrder.clear();
  dispMode->CopyDrawOrder(drawOrder);
  CompleteDrawOrder(drawOrder);
  TakeModeSwitches(*this, dispMode);
}

void OrvPaint::SetDisplayMode(PaintDisplayMode* mode) {
  if (mode == nullptr) return;
  dispMode = mode;
  dispModeIsExplicit = 1;
  drawOrder.clear();
  mode->CopyDrawOrder(drawOrder);
  CompleteDrawOrder(drawOrder);
  TakeModeSwitches(*this, mode);
  if (project == nullptr) return;
  layerVisibility.clear();
  if (QyGetProfileInt(u"SystemEnvMgr", u"NoLayerDispMode", 0) != 0) return;
  for (int i = mode->GetLayerDispModeCount() - 1; i >= 0; --i) {
    std::u16string title;
    int status = 0;
    if (!mode->GetLayerDispMode(i, &title, &status)) continue;
    OrvLayer* layer = project->FindLayer(title.c_str());
    if (layer == nullptr) continue;
    layerVisibility.emplace(layer->GetObjectId(), status == 1 ? 1 : 0);
  }
}
