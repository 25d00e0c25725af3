// Target layers of the DXF reader: lookup and creation with the DXF
// attribute fields, the layer defaults kept in record 0, and the AutoCAD
// colour index.
#include <algorithm>
#include <cmath>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "exchange/cad/dxf_import.h"
#include "exchange/cad/dxf_text.h"
#include "layers/layer_disp.h"
#include "layers/orv_layer.h"
#include "platform/plat_default_font.h"
#include "platform/plat_logfont.h"
#include "project/orv_mgr.h"

namespace {

// The column numbers repeat the row positions in kArcFields and kPointFields, so a row moved in
// either table needs its number changed here too.
constexpr int kArcKind = 1, kPolygonKind = 3, kPointKind = 4;
constexpr int kArcPenStyle = 0, kArcColor = 1, kArcWidth = 2;
constexpr int kPointColor = 1;
constexpr double kDefaultLineWidth = 0.25;

struct FieldSpec {
  const char16_t* name;
  int type;
  const char16_t* tail;
  int disp1, disp2;
  uint8_t dispKeys, renderKey;
};

const FieldSpec kArcFields[] = {{u"PenStyle", 1, nullptr, 4, 1, 0, 1}, {u"Color", 12, nullptr, 8, 1, 0, 1},
                                {u"Width", 4, u"mm", 5, 2, 0, 1},      {u"Handle", 0, nullptr, 5, 1, 0, 0},
                                {u"Group", 0, nullptr, 5, 1, 0, 0},    {u"RMK", 0, nullptr, 5, 1, 0, 0}};
const FieldSpec kPolygonFields[] = {{u"Style", 1, nullptr, 4, 1, 0, 1}, {u"Color", 12, nullptr, 8, 1, 0, 1},
                                    {u"Handle", 0, nullptr, 5, 1, 0, 0}, {u"Group", 0, nullptr, 5, 1, 0, 0},
                                    {u"RMK", 0, nullptr, 5, 1, 0, 0}};
const FieldSpec kPointFields[] = {
    {u"Text", 0, nullptr, 8, 1, 1, 0},      {u"Color", 12, nullptr, 8, 1, 1, 0}, {u"Size", 13, nullptr, 8, 1, 1, 0},
    {u"Rotation", 16, nullptr, 8, 1, 1, 0}, {u"Align", 15, nullptr, 8, 1, 1, 0}, {u"ATTRIB", 5, nullptr, 8, 1, 0, 0},
    {u"Handle", 0, nullptr, 5, 1, 0, 0},    {u"Group", 0, nullptr, 5, 1, 0, 0},  {u"FontStyle", 0, nullptr, 5, 1, 0, 0},
    {u"RMK", 0, nullptr, 5, 1, 0, 0}};

// The array length N is deduced from the table passed in, so a row added to a table needs no count
// changed. Rows are handed over in table order, which the column constants above rely on.
template <size_t N>
void AddFields(OrvDb* table, const FieldSpec (&specs)[N]) {
  for (const FieldSpec& spec : specs) {
    _DBFIELD_DATA data;
    data.name = spec.name;
    data.tail = spec.tail;
    data.type = spec.type;
    data.fieldSize = 64;
    data.disp1 = spec.disp1;
    data.disp2 = spec.disp2;
    data.dispKeyF = data.dispKeyB = spec.dispKeys;
    data.renderKey = spec.renderKey;
    OrvDbField field;
    field.FromFieldData(data);
    table->AddFieldFromDef(&field);
  }
}

// HSV (hue as a fraction of the circle) to a colour value, red low.
uint32_t HsvToRgb(double h, double s, double v) {
  h = (h - std::floor(h)) * 6;
  // The remainder covers a tiny negative hue, whose fraction can round up to exactly 1 and would
  // otherwise give sector 6.
  const int sector = static_cast<int>(h) % 6;
  const double f = h - std::floor(h);
  const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  double r = v, g = t, b = p;
  switch (sector) {
    case 0: r = v; g = t; b = p; break;
    case 1: r = q; g = v; b = p; break;
    case 2: r = p; g = v; b = t; break;
    case 3: r = p; g = q; b = v; break;
    case 4: r = t; g = p; b = v; break;
    default: r = v; g = p; b = q; break;
  }
  auto byte = [](double c) { return static_cast<uint32_t>(std::clamp(static_cast<int>(c * 255 + 0.5), 0, 255)); };
  return byte(r) | byte(g) << 8 | byte(b) << 16;
}

uint32_t Rgb(int r, int g, int b) { return static_cast<uint32_t>(r | g << 8 | b << 16); }

}  // namespace

// The sign is dropped first, so -1 gives the same red as 1. Numbers above 255 fall through to 0,
// which is black, as are 0 and 7 in kFirst.
uint32_t DxfAciToRgb(int index) {
  static const uint32_t kFirst[10] = {Rgb(0, 0, 0),     Rgb(255, 0, 0),     Rgb(255, 255, 0),  Rgb(0, 255, 0),
                                      Rgb(0, 255, 255), Rgb(0, 0, 255),     Rgb(255, 0, 255),  Rgb(0, 0, 0),
                                      Rgb(192, 192, 192), Rgb(128, 128, 128)};
  static const int kGreys[6] = {0, 64, 128, 160, 192, 224};
  // Filled once, on the first call, and then shared by later calls.
  static const struct Table {
    uint32_t colours[240];
    Table() {
      for (int i = 0; i < 240; ++i) {
        // The integer division keeps ten neighbouring entries on one hue, 24 hues in all. Within a
        // ten, odd entries have half saturation and each pair is 0.2 darker than the one before.
        // Index 13 is i = 3: hue 0, saturation 0.5, value 0.8, so 204, 102, 102.
        const double hue = (i / 10) / 24.0;
        const double saturation = i % 2 == 0 ? 1.0 : 0.5;
        const double value = 1 - ((i % 10) / 2 * 2) / 10.0;
        colours[i] = HsvToRgb(hue, saturation, value);
      }
    }
  } kTable;
  const int n = std::abs(index);
  if (n <= 9) return kFirst[n];
  if (n >= 250 && n <= 255) return Rgb(kGreys[n - 250], kGreys[n - 250], kGreys[n - 250]);
  if (n >= 10 && n <= 249) return kTable.colours[n - 10];
  return 0;
}

// The layer comes back already added to the project but without a title; MakeTargetLayer sets that
// afterwards. The attribute fields are added here because the defaults written into record 0 need
// their columns to exist.
OrvLayer* DxfImport::CreateLayer() {
  auto* layer = new OrvLayer();
  layer->SetBlock(coordInfo.GetBlock());
  layer->SetParam(u"ACADVER", acadVersion.c_str());
  layer->SetKindTitle(kArcKind, u"DXF");
  layer->SetKindTitle(kPolygonKind, u"DXF");
  AddFields(layer->GetKindDb(kArcKind), kArcFields);
  AddFields(layer->GetKindDb(kPolygonKind), kPolygonFields);
  AddFields(layer->GetKindDb(kPointKind), kPointFields);
  // Texts of drawings grow and shrink with the map, in the system's GUI font.
  plat::LOGFONTW guiFont{};
  plat::GetDefaultGuiFont(&guiFont);
  // Six combinations of kind and display set are tried, and those for which the layer has no
  // display fields are skipped.
  for (const int kind : {kArcKind, kPolygonKind, kPointKind})
    for (const int set : {0, 1})
      if (LayerDisp* disp = layer->GetDispFields(kind, set)) {
        disp->SizeFix = 0;
        disp->Font = guiFont;
      }
  project->AddLayer(layer);
  return layer;
}

// Looks for the exact name in the cache, then for the name in another case, then among the
// project's layer titles, and creates a layer as the last resort. The result is therefore never
// null, and the getters below use it unchecked.
OrvLayer* DxfImport::GetTargetLayer(const std::u16string& name) {
  // The layers of the project are the reader's own until the hand-over, so
  // a layer once found by a name stays the answer for it. No two names held
  // differ in case alone, so a name written as held is that one.
  for (const auto& [key, layer] : layerCache_)
    if (key == name) return layer;
  for (const auto& [key, layer] : layerCache_)
    if (DxfEqualNoCase(key, name)) return layer;
  OrvLayer* found = nullptr;
  for (int i = 0; i < project->GetLayerCount() && !found; ++i) {
    OrvLayer* layer = project->GetLayer(i, 1);
    if (layer && DxfEqualNoCase(layer->GetTitle(), name)) found = layer;
  }
  if (!found) found = MakeTargetLayer(name);
  // Reached only when neither loop over the cache matched, which keeps the held names distinct
  // apart from case. After "Walls" is stored, a request for "WALLS" returns from the second loop
  // and adds nothing.
  layerCache_.emplace_back(name, found);
  return found;
}

// Uses up the first layer definition whose name matches, ignoring case, and writes its values into
// record 0, where the getters below read them.
OrvLayer* DxfImport::MakeTargetLayer(const std::u16string& name) {
  for (size_t i = 0; i < layerDefs.size(); ++i) {
    if (!DxfEqualNoCase(layerDefs[i].name, name)) continue;
    // Copied, not referenced, because the erase on the next line destroys or overwrites the
    // element in the vector.
    const _LayerDef def = layerDefs[i];
    layerDefs.erase(layerDefs.begin() + static_cast<long>(i));
    OrvLayer* layer = CreateLayer();
    layer->SetTitle(def.name.c_str());
    OrvDb* arcs = layer->GetKindDb(kArcKind);
    arcs->SetCellInt(kArcPenStyle, 0, def.lineType);
    arcs->SetCellInt(kArcColor, 0, def.color);
    // A negative width stands for no width of its own and becomes 0.25, while 0 is kept as 0.
    arcs->SetCellDouble(kArcWidth, 0, def.width < 0 ? kDefaultLineWidth : def.width);
    layer->GetKindDb(kPointKind)->SetCellInt(kPointColor, 0, def.color);
    layer->SetStatus(def.visible);
    return layer;
  }
  // A name without a definition still gets a layer, titled as asked for; record 0 is left as
  // CreateLayer made it.
  OrvLayer* layer = CreateLayer();
  layer->SetTitle(name.c_str());
  return layer;
}

// Not a plain read: through GetTargetLayer, asking for an unknown name creates the layer and uses
// up its definition. The same holds for the width and the colour below.
int DxfImport::GetLayerLineType(const std::u16string& name) {
  return GetTargetLayer(name)->GetKindDb(kArcKind)->GetCellInt(kArcPenStyle, 0, 0);
}

double DxfImport::GetLayerWidth(const std::u16string& name) {
  return GetTargetLayer(name)->GetKindDb(kArcKind)->GetCellDouble(kArcWidth, 0, 0);
}

int DxfImport::GetLayerColor(const std::u16string& name) {
  return GetTargetLayer(name)->GetKindDb(kArcKind)->GetCellInt(kArcColor, 0, 0);
}
