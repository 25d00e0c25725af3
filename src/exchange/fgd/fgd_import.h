// FGDImport: the importer of the GSI fundamental geospatial data
// (基盤地図情報). Its element readers fill one layer per feature type, the
// code lists of the types, the update and deletion lists of differential
// data and the metadata of the data set; Import turns what was read into a
// new project. No command of the program starts it: FgdReadFiles
// (fgd_folder.h) feeds it the files of a data folder.
//
// The readers pull their content from xmlReader: HandleElement is called
// with the reader standing on the start tag of a top-level element, which
// the reader streams from the file or walks in the element's parsed tree
// (the tree mode); the readers are the same in both.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/qy_point.h"

class OrvDb;
class OrvLayer;
class OrvMgr;
class QyProgress;
class FgdXmlReader;
class OrvHMeshMgr;
class _FGDDem;
class FgdSpool;
struct FgdFeatureDef;
struct FgdCodeEntry;
struct FgdOwnField;

struct FgdCitation {
  std::u16string title, date, secondDate, dateType, secondDateType, toolName, toolVersion;
};
struct FgdCodeListRef {
  std::u16string name, source, extracted, format;
};
struct FgdDeleteRecord {
  int32_t date = 0;
  std::u16string uuid, typeName;
};
struct FgdUpdateRecord {
  std::u16string update, uuid, typeName;
};
// What the DEM element says of its mesh.
struct FgdDemInfo {
  std::u16string demId, demUuid;
  int32_t demStartDate = 0, demEndDate = 0;
  std::u16string demLevel, demSource, demType;
  int32_t meshNumber = 0;
};

struct FgdLayerCounts {
  int32_t arcs = 0, polygons = 0, points = 0;
};

using FgdCodeMap = std::map<std::u16string, int>;
using FgdRing = std::vector<_FPOINT>;

// The feature layers in the order in which Import places them.
enum FgdLayerSlot : int {
  kFgdGcp, kFgdElevPt, kFgdCntr, kFgdAdmArea, kFgdAdmBdry, kFgdAdmPt, kFgdCommBdry, kFgdCommPt,
  kFgdSbArea, kFgdSbBdry, kFgdSbaPt, kFgdWa, kFgdWl, kFgdWStrL, kFgdWStrA, kFgdCstline,
  kFgdLeveeEdge, kFgdRvrMgtBdry, kFgdBldA, kFgdBldL, kFgdRdEdg, kFgdRdMgtBdry, kFgdRdCompt,
  kFgdRdASL, kFgdRdArea, kFgdRdSgmtA, kFgdRailCL, kFgdKensyoPt, kFgdHyouteiPt, kFgdSagyoPt,
  kFgdTinPolygon, kFgdLayerSlots
};

// Handler codes of elementCodes.
enum FgdElementCode : int {
  kFgdCodeDemTree = 2,
  kFgdCodeDemStream = 30,
  kFgdCodeTinPolygon = 83,
  kFgdCodeExchangeMetadata = 90,
  kFgdCodeGmlDescription = 91,
  kFgdCodeGmlName = 92,
  kFgdCodeDemPointTypes = 101,
  kFgdCodeDemHeights = 102,
  kFgdCodeUpdateSection = 901,
  kFgdCodeUpdate = 913,
  kFgdCodeDeletion = 914,
};

class FGDImport {
 public:
  FGDImport();
  virtual ~FGDImport();
  FGDImport(const FGDImport&) = delete;
  FGDImport& operator=(const FGDImport&) = delete;

  virtual OrvMgr* ImportFolder(const std::u16string& outputFolder, QyProgress* progress);
  // The new project, owned by the caller; null when it would hold no layer.
  virtual OrvMgr* Import(int importNumber, const std::u16string& outputFolder, QyProgress* progress);
  // The DEM mesh, owned by the caller from then on; null when there is none.
  virtual _FGDDem* TakeDemMesh();
  // A new mesh manager holding the DEM mesh; null without one.
  virtual OrvHMeshMgr* BuildDemMeshMgr();

  // ---- Options, set up by the program that uses the importer.
  int32_t extendedMode = 0;
  int32_t updateFlagField = 0;
  int32_t collectSrsNames = 0;
  int32_t maintenanceDateTitles = 0;
  int32_t clipEnabled = 0;
  double clipRect[4] = {};  // x min, y min, x max, y max
  int32_t checkMode = 0;
  // GML geometries whose srsDimension gives tuples that are not (north,
  // east[, more]) are not read, and each file that had any is named with
  // their count.
  int refusedDimensions = 0;
  double minExteriorArea = 0;
  double minInteriorArea = 0;
  // The check log, owned (closed by the destructor); lines in code page 932.
  FILE* logFile = nullptr;
  int32_t logLineCount = 0;

  // The reader the element readers pull from, streaming or over a tree.
  std::unique_ptr<FgdXmlReader> xmlReader;
  int32_t gmlEncoding = 0;
  int32_t level25000 = 0;
  std::u16string sourcePath;

  // ---- Element dispatch (fgd_dispatch.cpp).
  // 1 when the name of the element the reader stands on is a known one.
  int HandleElement(int count);
  int ParseDate(const std::u16string& elementName);
  int ReadExchangeMetadata();
  int ReadCitation(FgdCitation& citation);
  int ReadGmlName();
  int ReadGmlDescription();
  void BeginUpdateSection();
  void SnapshotCounts(OrvLayer* layer);
  int ReadUpdate();
  int ReadDeletion();
  OrvDb* MakeCodeListDb(const char16_t* title, const char16_t* keyField, const char16_t* textField,
                        const FgdCodeMap& codes, const FgdCodeMap* preferred = nullptr) const;
  void SetControlPointGrades(OrvLayer* layer);

  // ---- DEM (fgd_dem.cpp).
  int ReadDemElementStream();
  int ReadDemCoverage(std::u16string& demType, int meshNumber);
  int ParseTupleList(const std::u16string& text, std::vector<int32_t>& types, std::vector<double>& heights);
  int ReadCoordValues(const std::u16string& elementName, _FPOINT& point);
  _FPOINT ReadCoordPair();
  double ReadDouble();
  int HasLevel(int level) const { return dataLevels.count(level) ? 1 : 0; }
  FgdDemInfo demInfo;
  QyProgress* demProgress = nullptr;
  double demProgressTotal = 1;
  int32_t demCancelled = 0;

  // ---- Layer set-ups (fgd_feature_types.cpp).
  OrvLayer* SetUpFeatureLayer(FgdLayerSlot slot);
  void AddFeatureFields(OrvDb* db, const FgdOwnField* own, size_t count);
  void SetupRoadCodeLists();
  void AddSurveyRecordFields(OrvLayer* layer);
  int FirstOwnColumn() const { return extendedMode ? 18 : (updateFlagField ? 9 : 8); }

  // ---- Feature readers (fgd_feature_read.cpp).
  int ReadFeature(const FgdFeatureDef& def);
  int ReadPointFeature(OrvLayer* layer, const FgdFeatureDef& def);
  int ReadCurveFeature(OrvLayer* layer, const FgdFeatureDef& def);
  int ReadSurfaceFeature(OrvLayer* layer, const FgdFeatureDef& def, int keepHoles);
  int ReadTinPolygonFeature(OrvLayer* layer);
  double RingArea(const FgdRing& ring) const;

  // ---- Geometry parsers (fgd_geometry.cpp).
  int ReadSurfaceGeometry(FgdRing& exterior, std::vector<FgdRing>& holes);
  int ReadCurveGeometry(std::vector<FgdRing>& segments);
  int ReadPointGeometry(_FPOINT& position);
  int ParsePosList(const std::u16string& text, FgdRing& ring);
  static bool JoinSegments(std::vector<FgdRing>& segments);
  static bool ConcatSegments(std::vector<FgdRing>& segments);
  void CollectSrsName();
  void CollectCrsRef();

  // ---- Mesh-cell layer files (fgd_mesh_cells.cpp).
  int WriteSubfolders(FgdSpool* spool, int type, const std::u16string& outputFolder,
                      std::vector<std::u16string>& files, QyProgress* progress);
  int WriteAllSubfolders(const std::u16string& outputFolder, std::vector<std::u16string>& files,
                         QyProgress* progress);
  // Set by the program that uses the importer: the features of the four
  // large types go to these instead of their layers.
  std::unique_ptr<FgdSpool> contourSpool, buildingSpool, buildingOutlineSpool, roadEdgeSpool;

  // ---- The project (fgd_project.cpp).
  void SetUpLayer(OrvLayer* layer);
  void PlaceLayer(OrvMgr* project, OrvLayer* layer, int importNumber);
  void StoreMetadataParams(class OrvBase* object) const;
  OrvDb* MakeUpdateListDb() const;
  OrvDb* MakeDeleteListDb() const;
  int GetPlaneZone(int* zone) const;
  int IsJgd2011() const;
  int IsJgd2024() const;
  OrvLayer* SplitOffNewObjects(OrvLayer* layer);
  void WriteCheckLog(const std::u16string& text, OrvDb* db, int record);

  // ---- What was read.
  OrvLayer* layers[kFgdLayerSlots] = {};
  // Code lists by title, still owned; code maps by list title ("" + title
  // of the boundary lookup map: kFgdBoundaryLookup).
  std::map<std::u16string, OrvDb*> codeListDbs;
  std::map<std::u16string, FgdCodeMap> codeMaps;
  FgdCodeMap gcpElementMap;  // plain-mode control-point elements
  std::map<std::u16string, int> elementCodes;
  std::map<std::u16string, int> elementKinds;
  std::vector<FgdDeleteRecord> deleteList;
  std::vector<FgdUpdateRecord> updateList;
  int32_t updateSectionStarted = 0;
  std::map<int, FgdLayerCounts> countSnapshots;
  std::set<int> dataLevels;
  std::set<std::u16string> srsNames;
  FgdCitation datasetCitation, metadataCitation, applicationSchemaCitation, encodingRuleCitation;
  std::u16string gmlDescription, gmlName;
  std::vector<FgdCodeListRef> codeLists;
  std::u16string messages;
  std::unique_ptr<_FGDDem> demMesh;

  // Text of the element the reader stands on (its texts and CDATA sections up to the next tag); false when
  // the reader gives none. An empty element has the empty text.
  // With `numbers`, the text is a list of numbers.
  bool ReadStreamText(std::u16string& text, bool numbers = false);

 private:
  void BuildElementMaps();
  OrvDb* TakeCodeList(const std::u16string& title);
  void BuildList(const std::u16string& title, const FgdCodeEntry* entries, size_t count, int rule,
                 const char16_t* textField = u"種別");
  void FillMap(const std::u16string& title, const FgdCodeEntry* entries, size_t count);
  int ReadCode(const std::u16string& mapTitle);
  void StoreCommon(OrvDb* db, int record, int value, bool tin);
  bool ReadChildElement(const FgdFeatureDef& def, OrvDb* db, int record, const std::u16string& name);
  void ReadSurveyRecordField(const std::u16string& name, OrvDb* db, int record, int base);
  int ReadResiduals(const std::u16string& name, OrvDb* db, int record, int base);
  bool ReadCoordinateText(std::u16string& text);
  int ReadRing(FgdRing& ring);
  // The numbers per tuple of the geometry being read (its srsDimension, 2
  // when not given), and whether a dimension was refused in it.
  int geometryDimension = 2;
  bool dimensionRefused = false;
  int CoordinateDimension(bool geometryLevel);
  int FinishDimension();
  int ReadCurveSegments(std::vector<FgdRing>& segments, int* count);
  int ReadSurfaceRings(FgdRing& exterior, std::vector<FgdRing>& holes);
  int ReadPatchTriangle(_FPOINT* points);
  void ElevateArc(OrvLayer* layer, int arc, double z);
  FgdSpool* SpoolOf(FgdLayerSlot slot) const;
  void ShowMeshCellFiles(OrvMgr* project, int importNumber, const std::u16string& outputFolder,
                         const std::vector<std::u16string>& files, int bits);
  template <class OnGeometry, class OnOwn>
  int WalkChildren(const FgdFeatureDef& def, OrvDb* db, int record, const char16_t* geometryName,
                   OnGeometry onGeometry, OnOwn onOwn);

  std::map<std::u16string, int> surveyRecordNames_;
  std::vector<int> extraArcs_;
};

// The code map that the two boundary-line types look their kinds up in.
inline constexpr const char16_t* kFgdBoundaryLookup = u"@境界";
