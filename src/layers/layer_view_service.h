// What the layer queries, picks and snap searches ask of the project that
// shows a layer: its current display mode, whether the layer is its current
// layer, its aperture mode, the symbology tables named by the layer's render
// names, and whether an object's symbol shows at a scale. The project module
// installs the service at start-up (OrvProjectLayerView); without one every
// kind counts as visible, the aperture is rectangular, no symbology is found
// and every object shows.
#pragma once
#include <string>

class OrvBase;
class OrvDb;
class OrvDispMode;
class OrvLayer;
class RenderParams;

struct OrvLayerViewService {
  OrvDispMode* (*dispMode)(OrvBase* project) = nullptr;
  int (*isCurrentLayer)(OrvBase* project, const OrvLayer* layer) = nullptr;
  int (*apertureMode)(OrvBase* project) = nullptr;
  // By folder path, then by title at any depth; a null project asks the
  // active project.
  RenderParams* (*findRenderParams)(OrvBase* project, const std::u16string& name) = nullptr;
  // Whether the object's class code selects a shown pattern (arcPens 0: point
  // patterns, else arc pens) at the scale.
  int (*shownAtScale)(int arcPens, OrvDb* table, int record, int classField, RenderParams* params,
                      double scale) = nullptr;
};

// Installs the service and answers the previous one.
OrvLayerViewService OrvSetLayerViewService(const OrvLayerViewService& service);
const OrvLayerViewService& OrvGetLayerViewService();

// Restores the service in force before it, for tests.
class OrvLayerViewServiceScope {
 public:
  explicit OrvLayerViewServiceScope(const OrvLayerViewService& service)
      : previous_(OrvSetLayerViewService(service)) {}
  ~OrvLayerViewServiceScope() { OrvSetLayerViewService(previous_); }
  OrvLayerViewServiceScope(const OrvLayerViewServiceScope&) = delete;
  OrvLayerViewServiceScope& operator=(const OrvLayerViewServiceScope&) = delete;

 private:
  OrvLayerViewService previous_;
};

// 1 when the scale is not above 0, without parameters or class field, or
// when the service finds a shown record; else 0.
int OrvPntPatShownAtScale(OrvDb* table, int record, int classField, RenderParams* params, double scale);
int OrvArcPenShownAtScale(OrvDb* table, int record, int classField, RenderParams* params, double scale);
