// A project and a display mode as the renderer reads them, kept in memory:
// layers with their services, a system palette, options, tables, background
// projects, and the view scale and rotation the renderer records. A renderer
// subclass that logs which stage reached which layer of which project.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "layers/layer_disp_mode.h"
#include "layers/orv_layer.h"
#include "paint_fixture.h"
#include "render/paint/orv_paint.h"
#include "render/paint/paint_project.h"

// Answers the renderer from public fields that a test fills directly. Side records and layer
// records are handed out as pointers into this object, so it has to outlive their use.
class FakeDisplayMode : public PaintDisplayMode {
 public:
  // Each byte of both side records starts at 1, so a test clears just the switches it wants off.
  FakeDisplayMode() {
    for (auto& record : sides)
      for (uint8_t& b : record) b = 1;
    sides[0][kSwScaleCtrl] = sides[1][kSwScaleCtrl] = 1;
  }
  PaintDispModeSwitches GetSwitches() override { return switches; }
  // Side 0 selects the first record and any other value the second, so no side number can index
  // outside the array.
  const uint8_t* GetSideRecord(int side) override { return sides[side == 0 ? 0 : 1]; }
  void CopyDrawOrder(std::vector<_OrvPaintDrawOrder>& out) override { out = order; }
  // The arguments are ignored; a test can just see how often the renderer asked.
  void TakeLayersFrom(PaintProject*, int) override { ++takeLayersCalls; }
  int GetLayerDispModeCount() override { return static_cast<int>(records.size()); }
  int GetLayerDispMode(int index, std::u16string* title, int* status) override {
    // An index out of range answers 0 and leaves title and status as the caller had them.
    if (index < 0 || index >= static_cast<int>(records.size())) return 0;
    *title = records[static_cast<size_t>(index)].first;
    *status = records[static_cast<size_t>(index)].second;
    return 1;
  }
  // An order of the given codes, none skipped.
  void SetOrder(std::initializer_list<int> codes) {
    // The earlier order is dropped first, so a second call replaces it instead of adding to it.
    // Codes are cut to 16 bits.
    order.clear();
    for (int c : codes) {
      _OrvPaintDrawOrder e;
      e.ID = static_cast<uint16_t>(c);
      order.push_back(e);
    }
  }

  PaintDispModeSwitches switches;
  uint8_t sides[2][kSideRecordSize];
  // Gives the stored record itself, not a copy, so changes made through the pointer remain visible
  // in layerRecords. An unknown title gives null.
  LayerDispMode* FindLayerRecord(const std::u16string& title) override {
    auto found = layerRecords.find(title);
    return found == layerRecords.end() ? nullptr : &found->second;
  }

  std::vector<_OrvPaintDrawOrder> order;
  std::vector<std::pair<std::u16string, int>> records;
  std::map<std::u16string, LayerDispMode> layerRecords;  // by layer title
  int takeLayersCalls = 0;
};

// Layers, mode, palette, tables and background projects are held as plain pointers and not freed
// here; the test keeps them alive as long as the project is used.
class FakeProject : public PaintProject {
 public:
  int GetLayerCount() override { return static_cast<int>(layers.size()); }
  OrvLayer* GetCurrentLayer() override {
    // current starts at 0, so the first layer added is the current one without further setup. With
    // no layers, or an index out of range, the answer is null.
    return current >= 0 && current < static_cast<int>(layers.size()) ? layers[static_cast<size_t>(current)] : nullptr;
  }
  // Uses the same range check as GetCurrentLayer, and 0 stands for having no current layer.
  uint32_t ValidateCurrentLayer() override {
    OrvLayer* c = GetCurrentLayer();
    return c != nullptr ? static_cast<uint32_t>(c->GetObjectId()) : 0;
  }
  int GetLayerIdList(std::vector<uint32_t>& ids) override {
    ids.clear();
    for (OrvLayer* l : layers) ids.push_back(static_cast<uint32_t>(l->GetObjectId()));
    // A filled idList replaces the ids taken from the layers, and the count returned is then its
    // size, which may differ from GetLayerCount. For example, two layers with ids 1 and 2 and an
    // idList of {2, 1} are listed in reverse, while GetLayerAt keeps the places.
    if (!idList.empty()) ids = idList;
    return static_cast<int>(ids.size());
  }
  OrvLayer* GetLayerAt(int index) override {
    return index >= 0 && index < static_cast<int>(layers.size()) ? layers[static_cast<size_t>(index)] : nullptr;
  }
  OrvLayer* GetLayerById(uint32_t id) override {
    // The id is compared in the same 32-bit form that GetLayerIdList hands out, so an id from that
    // list finds its layer again. Among equal ids the first place wins.
    for (OrvLayer* l : layers)
      if (static_cast<uint32_t>(l->GetObjectId()) == id) return l;
    return nullptr;
  }
  OrvLayer* FindLayer(const char16_t* text) override {
    // The whole title has to match exactly; with duplicate titles the layer added first is found.
    for (OrvLayer* l : layers)
      if (l->GetTitle() == text) return l;
    return nullptr;
  }
  PaintDisplayMode* GetDispMode() override { return mode; }
  OrvBase* GetEShapeObject() override { return eshape; }
  RenderParams* GetSystemPaletteCached() override { return palette; }
  RenderParams* FindRenderParamsInFolders(const char16_t*) override { return nullptr; }
  void GetSysEnv(PaintSysEnv* out) override { *out = env; }
  void SetViewScale(double d) override { viewScale = d; }
  void SetViewRotation(double deg) override { viewRotation = deg; }
  OrvDb* FindDb(const char16_t* text) override {
    auto it = tables.find(text);
    return it != tables.end() ? it->second : nullptr;
  }
  std::u16string GetParam(const char16_t* key, const char16_t* def) override {
    auto it = options.find(key);
    // A stored option wins even when it is empty. A null default becomes an empty string, since a
    // string must not be built from null.
    return it != options.end() ? it->second : std::u16string(def != nullptr ? def : u"");
  }
  int GetParamInt(const char16_t* key, int def) override {
    auto it = options.find(key);
    // Each 16-bit character is narrowed to a char before parsing, so options read as numbers must
    // be plain ASCII. Text that does not start with a number makes stoi throw, which ends the test
    // instead of giving the default.
    return it != options.end() ? std::stoi(std::string(it->second.begin(), it->second.end())) : def;
  }
  double GetParamDouble(const char16_t* key, double def) override {
    auto it = options.find(key);
    return it != options.end() ? std::stod(std::string(it->second.begin(), it->second.end())) : def;
  }
  int GetStatus() override { return status; }
  ScaleDispControl GetScaleDispControl() override { return scaleControl; }
  int GetBackgroundProjectCount() override { return static_cast<int>(backgrounds.size()); }
  PaintProject* GetBackgroundProject(int i) override {
    return i >= 0 && i < static_cast<int>(backgrounds.size()) ? backgrounds[static_cast<size_t>(i)] : nullptr;
  }
  PaintLayerServices* GetLayerServices(OrvLayer* layer) override {
    // A layer that was not added and one added without services both answer null.
    auto it = services.find(layer);
    return it != services.end() ? it->second : nullptr;
  }

  // Adds a layer (not owned) with its services; answers its index.
  int AddLayer(OrvLayer* layer, PaintLayerServices* layerServices = nullptr) {
    layers.push_back(layer);
    // The entry is written even for null services. Adding the same layer again gives it a second
    // place but replaces its services.
    services[layer] = layerServices;
    return static_cast<int>(layers.size()) - 1;
  }

  std::vector<OrvLayer*> layers;
  std::vector<uint32_t> idList;  // when set, the ordered ids (a drawing order other than the places)
  int current = 0;
  PaintDisplayMode* mode = nullptr;
  OrvBase* eshape = nullptr;  // the drawing object handed to the drawing-element stage
  RenderParams* palette = nullptr;
  PaintSysEnv env;
  std::map<std::u16string, std::u16string> options;
  std::map<std::u16string, OrvDb*> tables;
  std::map<OrvLayer*, PaintLayerServices*> services;
  std::vector<PaintProject*> backgrounds;
  int status = 1;
  ScaleDispControl scaleControl;
  // Written by SetViewScale and SetViewRotation, so a test can read back what the renderer
  // recorded.
  double viewScale = 0, viewRotation = 0;
};

// A renderer that logs, for every feature and once-per-call stage that runs,
// "<stage> <sub> <project tag> <layer title>" (layer title empty for the
// once-per-call stages).
class StageLogPaint : public OrvPaint {
 public:
  std::vector<std::string> log;
  std::map<PaintProject*, std::string> tags;

  // Reads the renderer's state at the moment of the call, so the log shows which project and layer
  // were set when the stage was reached.
  void Note(const char* what, int sub) {
    std::string title;
    if (currentLayer != nullptr)
      for (char16_t c : currentLayer->GetTitle()) title.push_back(static_cast<char>(c));
    // The current stage code stands between the name and the sub number: "arcs", code 12, sub 1,
    // tag "main" and layer "roads" give "arcs 12 1 main roads". A project without a tag gets an
    // empty one, leaving two spaces side by side.
    log.push_back(std::string(what) + " " + std::to_string(currentStageCode) + " " + std::to_string(sub) + " " +
                  tags[project] + " " + title);
  }
  // The overrides replace the drawing itself, so a run leaves log lines in call order and no
  // output from these stages. Of the arguments, the stage alone is kept.
  void DrawArcs(const uint8_t*, int, int stage) override { Note("arcs", stage); }
  void DrawPolygons(const uint8_t*, int, int stage) override { Note("polygons", stage); }
  void DrawPoints(const uint8_t*, int, int stage) override { Note("points", stage); }
  void DrawNodes(const uint8_t*, int, int stage) override { Note("nodes", stage); }
  void DrawMapServiceImage(const uint8_t*, int, int stage) override { Note("service", stage); }
  void DrawTin() override { Note("tin", 0); }
  void DrawGrids(PaintDisplayMode*) override { Note("grids", 0); }
  void DrawScaleBar(int, int) override { Note("scalebar", 0); }
};

// Widens byte by byte, which keeps ASCII as it is; a UTF-8 character of several bytes would turn
// into several units.
inline std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }
