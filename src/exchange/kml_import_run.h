// The state of one KmlReader::Import run, shared by the files of the import.
#pragma once
#include <string>
#include <vector>

#include "core/orv_scale_disp_control.h"

class KmlReader;
class OrvLayer;
class OrvMgr;
struct KmlFolder;
struct KmlPlacemark;
struct KmlStyle;

// What a placemark's style gives its object.
struct KmlStyleUse {
  int code = 0;
  double iconScale = 1.0;
  const KmlStyle* style = nullptr;
};

// The state of one import run.
struct KmlImportRun {
  struct Pair {
    OrvLayer* shape = nullptr;
    OrvLayer* label = nullptr;
    ScaleDispControl control;
  };

  KmlReader& reader;
  OrvMgr* project = nullptr;
  bool single = false;
  std::u16string title;  // T: the symbology set and kind title
  int qdisp = 1, nameDisp = 0;
  Pair singlePair;
  bool hasSinglePair = false;
  std::vector<Pair> regionPairs;
  std::vector<OrvLayer*> regionShapes, regionLabels;
  ScaleDispControl lastRegionControl;

  explicit KmlImportRun(KmlReader& r) : reader(r) {}

  void MakeSymbology();
  void ImportFolder(const KmlFolder& folder);
  OrvLayer* NewLayer(const KmlFolder& folder, bool label);
  KmlStyleUse FindStyle(const std::u16string& url) const;
  void AddPlacemark(Pair& pair, const KmlFolder& folder, const KmlPlacemark& placemark);
  void MakeUnions(OrvLayer* layer);
  void SetFieldDisplay(Pair& pair);
  void Finish(OrvLayer* layer, bool label, bool afterLast);
  void ImportGroundOverlays();
  void ImportScreenOverlays();
  void ImportLinks(unsigned flags);
};

