// DxfImport: reads one ASCII DXF drawing into a new project (OrvMgr) of
// vector layers with their attribute tables and line types.
//
// Use: construct, SetCoordinateSystem (before Read), SetScale,
// SetLineTypes, SetKeepCurveDefinitions, SetCurveThresholds, then Read; on
// success BuildProject hands the project over and GetLineTypes the line
// types as arc pens. The reader owns its project until BuildProject; a
// reader destroyed earlier deletes it. DxfImportIntoProject
// (dxf_project_import.h) runs this whole sequence for a caller's project.
//
// The sections are read by dxf_reader.cpp (frame, HEADER), dxf_tables.cpp
// (TABLES, BLOCKS, OBJECTS), dxf_entity_parser.cpp (ENTITIES and block
// playback), dxf_entity_builders.cpp (entities into elements),
// dxf_layers.cpp and dxf_adders.cpp (target layers and element adders) and
// dxf_assembly.cpp (hand-over and line types); dxf_transform.cpp holds the
// placements of object coordinate systems and block inserts.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "crs/coord_info.h"
#include "exchange/cad/dxf_transform.h"
#include "foundation/qy_array.h"
#include "foundation/qy_point.h"
#include "foundation/qy_rect.h"

class OrvLayer;
class OrvMgr;
class QyProgress;
struct ArcPen;
class DxfLineReader;
struct DxfPendingThin;
class DxfThinBatch;

// Error codes of Read.
constexpr int kDxfErrorOpen = 100;       // the file cannot be opened
constexpr int kDxfErrorReadFailed = 102;  // the file stopped being readable in mid-file, or ends
                                          // inside its drawing (a section begun, no "EOF" group)
constexpr int kDxfErrorNoData = 1;        // nothing was drawn
constexpr int kDxfErrorCancelled = 9;     // the progress object asked to stop

// Entity kind codes.
enum DxfKind : int32_t {
  kDxfNone = 0,
  kDxfLine = 401,
  kDxfPoint = 402,
  kDxfCircle = 403,
  kDxfArc = 404,
  kDxfSolid = 405,
  kDxfText = 406,
  kDxfPolyline = 407,
  kDxfVertex = 408,
  kDxfSeqend = 409,
  kDxfInsert = 410,
  kDxfAttrib = 411,
  kDxfTrace = 412,
  kDxfEllipse = 414,
  kDxfMText = 415,
  kDxfAttdef = 416,
  kDxf3DFace = 417,
  kDxfHatch = 418,
  kDxfDimension = 420,  // DIMENSION and its kinds: their picture block
  kDxfSpline = 501,
  kDxfLwPolyline = 502,
  kDxfLeader = 503,
  kDxfMLine = 504,
  kDxfImage = 601,
};

// Presence bits of _DXFENTITY::presence.
enum DxfPresence : uint32_t {
  kDxfHasX0 = 1u << 0,  // x of point n: bit 3n, y: 3n + 1, z: 3n + 2
  kDxfHas40 = 1u << 12,
  kDxfHas41 = 1u << 13,
  kDxfHas42 = 1u << 14,
  kDxfHas43 = 1u << 15,
  kDxfHasText = 1u << 16,
  kDxfHasName = 1u << 17,
  kDxfHas6 = 1u << 18,
  kDxfHas7 = 1u << 19,
  kDxfHas8 = 1u << 20,
  kDxfHas50 = 1u << 21,
  kDxfHas51 = 1u << 22,
  kDxfHas71 = 1u << 23,
  kDxfHasFaceMark = 1u << 24,
};
inline uint32_t DxfBitX(int n) { return 1u << (3 * n); }
inline uint32_t DxfBitY(int n) { return 1u << (3 * n + 1); }
inline uint32_t DxfBitZ(int n) { return 1u << (3 * n + 2); }

struct _LayerDef {
  std::u16string name;
  int lineType = 0;
  int color = 0;
  double width = 0;
  int visible = 1;
};

struct __LINETYPE {
  char16_t name[128] = {};
  int dashCount = 0;
  float dashes[12] = {};
};

struct _DXFKEY {
  int code = 0;
  int offset = 0;
};

// One BLOCK: its header values and its stored body groups.
class DxfBlock {
 public:
  DxfBlock() = default;
  ~DxfBlock() = default;
  void SetName(const std::u16string& name) { name_ = name; }
  void SetLayer(const std::u16string& layer) { layer_ = layer; }
  void SetBaseX(double v) { base_.x = v; }
  void SetBaseY(double v) { base_.y = v; }
  void SetBaseZ(double v) { base_.z = v; }
  const std::u16string& GetName() const { return name_; }
  const _FPOINT& GetBasePoint() const { return base_; }
  int GetGroupCount() const { return static_cast<int>(body_.size()); }
  // Stores a group; an empty value stores nothing. 1 when stored.
  int AddGroup(int code, const std::u16string& value);
  // Appends the value and its terminator to the pool: its offset, or -1.
  int StoreText(const std::u16string& value);
  // Restarts at the first stored group, remembering the block entered from
  // and the position to return to.
  void BeginPlayback(DxfBlock* enteredFrom);
  // The next stored group into value: its code, -1 after the last.
  int ReadGroup(std::u16string& value);
  // Restores the saved position: the block entered from.
  DxfBlock* EndPlayback();
  // How many playbacks of this block are running (nesting guard).
  int GetActiveCount() const { return active_; }

 private:
  DxfBlock* enteredFrom_ = nullptr;
  std::u16string name_;
  std::u16string layer_;
  _FPOINT base_{};
  std::vector<_DXFKEY> body_;
  std::u16string pool_;
  int position_ = 0;
  std::vector<std::pair<DxfBlock*, int>> saved_;
  int active_ = 0;
};

struct _DXFIMAGEINFO {
  int layerId = 0;
  char16_t handle[128] = {};
  _FPOINT insertion{}, u{}, v{};
  int width = 0, height = 0;
};

struct _DXFHATCHEDGE {
  int32_t edgeType = 0;
  int32_t counterClockwise = 0;
  double radius = 0, startAngle = 0, endAngle = 0;
  std::vector<_FPOINT> edgePoints;
};

struct _DXFENTITY {
  int32_t kind = 0;
  uint32_t presence = 0;
  std::u16string handle, layerName, name, styleName, text, imageDefHandle, remark;
  int32_t color = -1;
  int32_t lineType = -1;
  double value40 = 0, angle50 = 0, angle51 = 0, elevation = 0;
  double lineWeight = -1.0;
  _FPOINT points[4] = {};
  _FPOINT clipVertices[64] = {};
  _FPOINT extrusion{};
  double value41 = 1.0, value42 = 1.0, value43 = 1.0;
  double value44 = 0, value45 = 0;  // column and row spacing of an INSERT array
  int32_t closed = 0, fitFlag = 0, textHAlign = 0, textVAlign = 0, flags70 = 0;
  int32_t value71 = 0, value72 = 0, value73 = 0, value74 = 0, value75 = 0;
  int32_t attribsFollow = 0, clipCount = 0, meshM = 0, meshN = 0, polyfaceMarker = 0;

  bool Has(uint32_t bits) const { return (presence & bits) == bits; }
  bool HasPoint(int n) const { return Has(DxfBitX(n) | DxfBitY(n)); }
  // Cleared as at the start of a new entity (colour, line type, width and
  // scales at their "absent" values).
  void Reset();

 private:
  static const _DXFENTITY& Fresh();
};

struct _DXFINSERT {
  // The insertion point in the world (nested inserts placed by their
  // enclosing ones), the block's base point, the scales multiplied and the
  // rotations added along the nesting (as the block-insert layer lists them).
  _FPOINT insertPoint{}, basePoint{};
  double scaleX = 1, scaleY = 1, scaleZ = 1, rotation = 0;
  std::u16string layerName;
  int depth = 0;  // nesting depth of this insert (1 at the top level)
  // The block's coordinates into the world: this insert's placement followed
  // by those of the inserts around it.
  DxfAffine transform;
};

// One text for AddText.
struct DxfTextRecord {
  OrvLayer* layer = nullptr;
  _FPOINT insertion{}, alignment{};
  std::u16string text;
  double height = 0, rotation = 0;
  int color = 0;
  std::u16string styleName;
  int alignCodes = 0;
  double widthFactor = 1;
  int attribute = 0;
  std::u16string handle, remark;
};

// The height of capital letters over the em of the faces texts are drawn in:
// a DXF text height (its capitals) becomes the size of its font by it.
constexpr double kDxfCapHeightPerEm = 0.729;

// Deepest block nesting played back; deeper inserts are cut off and counted.
constexpr int kDxfMaxBlockDepth = 32;
// Most copies one INSERT array (columns × rows) places; the rest are cut off
// and counted.
constexpr int64_t kDxfMaxArrayCopies = 10000;
// Most block copies one drawing places in all, nesting and arrays together
// (a block of arrays inside arrays multiplies them); the rest are cut off
// and counted.
constexpr int64_t kDxfMaxPlacedBlocks = 2000000;

// One vertex of an MLINE: its place, its miter direction and the distance
// along the miter of each element line (the first parameter of each).
// An MLINE drawn, waiting for its style (OBJECTS come after the entities):
// the caps, miters and fill the style asks for are drawn from its element
// lines' points once the style is known.
struct DxfMLinePending {
  OrvLayer* layer = nullptr;
  std::u16string styleHandle, styleName, handle, remark;
  // Per vertex, the element points from the lowest offset to the highest.
  std::vector<std::vector<_FPOINT>> miters;
  bool closed = false;
  int color = 0, lineType = 0;
};

struct DxfMLineVertex {
  _FPOINT location{}, miter{};
  std::vector<double> offsets;
  bool elementOpen = false;  // the last element's first parameter still to come
};

class OrvPicture;
// The corners of a picture's extent turned by the picture's rotation about
// its centre (lower-left, upper-left, upper-right, lower-right before the
// turn) and their bounding rectangle.
void DxfPictureCorners(const OrvPicture& picture, _FPOINT corners[4], QyDRect* rect);

class DxfImport {
 public:
  DxfImport();
  ~DxfImport();
  DxfImport(const DxfImport&) = delete;
  DxfImport& operator=(const DxfImport&) = delete;

  // Options (before Read).
  void SetCoordinateSystem(int units, int zone, int extentMode, double scale);
  void SetCurveThresholds(double curveThreshold, double splineThreshold);
  void SetScale(double xScale, double yScale);
  void SetKeepCurveDefinitions(int keep) { keepCurveDefinitions = keep; }
  void SetLineTypes(int base, const std::vector<ArcPen>& pens);

  // 1 when a project was built; else 0 with errorCode (may be null):
  // kDxfErrorOpen, kDxfErrorReadFailed, kDxfErrorNoData, kDxfErrorCancelled.
  // A drawing cut short (a section begun and no "EOF" group read after it)
  // is damaged: kDxfErrorReadFailed, and nothing of it is kept.
  int Read(const std::u16string& path, int* errorCode, QyProgress* progress);

  // After Read: the project (owned by the caller from now on). Options bit 1
  // adds the layer "@BlockInfo", bit 2 insert points on the inserts' layers.
  OrvMgr* BuildProject(int options, const _FPOINT* offset);
  // Appends one pen per line type; the number of line types.
  int GetLineTypes(std::vector<ArcPen>& pens) const;

  // Blocks played back too deep or into themselves, cut off (not drawn again),
  // copies of arrays beyond kDxfMaxArrayCopies and copies beyond
  // kDxfMaxPlacedBlocks in the whole drawing.
  int GetCutInsertCount() const { return cutInserts; }
  // What the drawing holds that was not drawn: entity names (upper case)
  // with their counts, in the order first met.
  const std::vector<std::pair<std::u16string, int>>& GetSkippedEntities() const { return skippedEntities; }
  // Picture files named by the drawing that were not opened (outside the
  // drawing's folder, not a regular file, or unreadable).
  int GetMissingPictureCount() const { return missingPictures; }
  // The metres in one unit of a $INSUNITS code (1 inches, 2 feet, 4
  // millimetres, 5 centimetres, 6 metres, 7 kilometres, 21 US survey feet and
  // the others of the DXF reference); 0 for 0 (unitless) and unknown codes.
  static double MetresPerUnit(int insUnitsCode);
  // The user's message after a read, empty when there is nothing to say:
  // the unit the drawing was taken in when it is not the one assumed, an
  // unknown unit read as none, and what was left out of the drawing (every
  // kind counted), each naming the file.
  std::u16string ReadMessage() const;

  // ---- Frame (dxf_reader.cpp).
  int ReadGroup(std::u16string& value);
  void UnreadGroup(int code, const std::u16string& value);
  double ConvertUnits(double v) const;
  void ConvertPoint(_FPOINT& p) const;
  void ConvertLength(double& v) const;
  void ConvertRect(QyDRect& r) const;

  // ---- Tables, blocks, objects (dxf_tables.cpp).
  void ReadTables();
  void ReadBlocks();
  void ReadObjects();
  int FindLineType(const std::u16string& name) const;
  _LayerDef* AddLayerDef();
  void AddBlock(std::unique_ptr<DxfBlock> block);
  int StartBlockPlayback(const std::u16string& name);
  void EndBlockPlayback();
  int AddImage(const std::u16string& handle, const std::u16string& fileName);

  // ---- Target layers (dxf_layers.cpp).
  OrvLayer* GetTargetLayer(const std::u16string& name);
  int GetLayerLineType(const std::u16string& name);
  double GetLayerWidth(const std::u16string& name);
  int GetLayerColor(const std::u16string& name);
  OrvLayer* CreateLayer();

  // ---- Element adders (dxf_adders.cpp); 1 when something was added.
  int AddPolyline(OrvLayer* layer, const _FPOINT* points, int count, double width, int color, int lineType,
                  int makePolygon, const std::u16string& handle, const std::u16string& remark, int convert);
  int AddClosedShape(OrvLayer* layer, const _FPOINT* points, int count, int color, int lineType,
                     const std::u16string& handle, const std::u16string& remark);
  int AddPoint(OrvLayer* layer, const _FPOINT& point, const std::u16string& handle, const std::u16string& remark);
  int AddCircle(OrvLayer* layer, const _FPOINT& centre, double radius, int color, int lineType,
                const std::u16string& handle, const std::u16string& remark);
  int AddArc(OrvLayer* layer, const _FPOINT& centre, double radius, double start, double end, int color, int lineType,
             const std::u16string& handle, const std::u16string& remark, int closed);
  int AddEllipse(OrvLayer* layer, const _FPOINT& centre, const _FPOINT& majorEnd, double ratio, double start,
                 double end, int color, int lineType, const std::u16string& handle, const std::u16string& remark);
  int AddText(const DxfTextRecord& record);
  int AddPolyfaceMesh(OrvLayer* layer, const std::vector<_FPOINT>& vertices, double width, int color, int lineType,
                      int closed, const std::u16string& handle, const std::u16string& remark,
                      const std::vector<int>& faces);
  int AddPolygonMesh(OrvLayer* layer, const std::vector<_FPOINT>& vertices, double width, int color, int lineType,
                     int closed, const std::u16string& handle, const std::u16string& remark, int rows, int columns);
  int AddHatchPolygon(OrvLayer* layer, const std::vector<int>& arcs);
  int AddImagePlacement(OrvLayer* layer, const std::u16string& handle, const _FPOINT& insertion, const _FPOINT& u,
                        const _FPOINT& v, const _FPOINT& size);
  void ThinArc(OrvLayer* layer, int arc);
  // Stores the construction points of a curve with the arc made of it, keyed
  // by the arc number, with the arc's time stamp; drawing coordinates are
  // converted first when convert is set.
  // After a fitted curve made of `vertices`: ThinArc on the last arc and,
  // when curves are kept, its definition of the kind with those vertices.
  void ThinFittedCurve(OrvLayer* layer, int kind);
  void StoreCurveDefinition(OrvLayer* layer, int arc, std::vector<_FPOINT> points, int kind, int convert);
  // Arcs wait for their thinning in batches (dxf_thin_batch.cpp): a full
  // batch's shapes are worked out on helper threads while the next batch
  // fills, then put in place in the order the arcs were made, each followed
  // by the curve definition stored with it, as thinning each arc at once
  // would leave them. Every waiting arc is thinned and in place after
  // FinishThinning: before anything reads arcs back (a hatch's polygon) and
  // at the end of the drawing.
  void FinishThinning();
  void TransformByInsert(_FPOINT& p, const _DXFINSERT& insert) const;

  // ---- Entities (dxf_entity_parser.cpp, dxf_entity_builders.cpp).
  void ReadEntities(const _DXFINSERT* insert);
  void ReadEntity(_DXFENTITY& record, const _DXFINSERT* insert);

  // ---- State (named as the reader's records and lists).
  OrvMgr* project = nullptr;
  std::unique_ptr<DxfLineReader> textReader;
  std::u16string path;
  int cancelled = 0;
  int endOfFile = 0;
  int readFailed = 0;
  // Set by ReadSections: a section was begun; the "EOF" group was read.
  int drawingBegun = 0;
  int eofRead = 0;
  QyProgress* progress = nullptr;
  std::vector<std::unique_ptr<DxfBlock>> blocks;
  std::vector<_FPOINT> vertices;
  std::vector<double> values40, bulges, values50, values51;
  std::vector<int> faceIndices;
  std::vector<_FPOINT> controlPoints;
  std::vector<double> knots, weights;
  DxfBlock* currentBlock = nullptr;
  double dxfRange[4] = {};
  _FPOINT headerRanges[6] = {};
  double defaultTextHeight = 0;
  std::u16string acadVersion;
  int headerRangeFlags = 0;
  CoordInfo coordInfo;
  int groupsAssigned = 0;
  int coordType = 3;
  int coordUnits = 0;
  int extentMode = 0;
  double maxResolution = 1000000.0;
  int keepCurveDefinitions = 1;
  double xScale = 0.01, yScale = 0.01;
  double curveTolerance = 0.025;
  int circleVertices = 90;
  int ankFontSizeFlag = 1, fontSizeFlag = 1;
  int hatchLayerFlag = 1;
  int noBulge = 0;
  std::vector<std::pair<double, int>> lwBulges;
  std::vector<_DXFHATCHEDGE> hatchEdges;
  double polylineElevation = 0;
  _FPOINT polylineExtrusion{};
  std::vector<std::u16string> verticalStyles;
  std::vector<__LINETYPE> lineTypes;
  int lineTypeBase = 101;
  std::vector<_DXFIMAGEINFO> imagePlacements;
  _DXFENTITY savedInsert;
  std::vector<_LayerDef> layerDefs;
  std::vector<std::u16string> comments;
  int64_t groupCount = 0;
  int64_t fileLength = 0;
  int pushedBack = 0;
  int pushedCode = -9999;
  std::u16string pushedValue;
  std::vector<_DXFINSERT> insertContexts;
  std::vector<_DXFENTITY> insertRecords;
  int cutInserts = 0;
  std::vector<std::pair<std::u16string, int>> skippedEntities;
  int missingPictures = 0;
  std::vector<DxfMLineVertex> mlineVertices;
  std::vector<DxfMLinePending> mlinesPending;
  // The MLINESTYLE objects read: handle, name and flags.
  struct MLineStyleFlags {
    std::u16string handle, name;
    int flags = 0;
  };
  std::vector<MLineStyleFlags> mlineStyles;
  // Draws what the styles ask of the waiting MLINEs, and forgets them.
  void BuildMLineStyles();
  int64_t placedBlocks = 0;  // block copies played back so far
  int64_t maxPlacedBlocks = kDxfMaxPlacedBlocks;
  // $INSUNITS of the HEADER (0 unitless, when absent) and the factor from a
  // drawing unit to the unit that coordUnits names; 0 when the code is not
  // one of the drawing units.
  int insUnits = 0;
  double unitFactor = 1.0;
  // $DWGCODEPAGE: the code page of texts that are not UTF-8.
  unsigned codePage = 932;
  bool unknownUnits = false;  // $INSUNITS named a code outside the reference's

  // Counts one entity of the name left out.
  void CountSkipped(const std::u16string& name);

 private:
  // Layers found by name (folded to upper case) while reading.
  std::vector<std::pair<std::u16string, OrvLayer*>> layerCache_;
  std::vector<_FPOINT> scratchPoints_;
  // The placed vertices of one straight run of a light-weight polyline, and
  // the points of one circle, arc or bulge as they are drawn (the arrays
  // keep their room from one to the next).
  std::vector<_FPOINT> runPoints_;
  QyArray<_FPOINT, const _FPOINT&> arcPoints_;
  // The arcs waiting for their thinning (dxf_thin_batch.cpp), filled
  // while the batch before them is worked out on helper threads.
  std::vector<DxfPendingThin> pendingThins_;
  std::unique_ptr<DxfThinBatch> thinning_;
  static constexpr size_t kThinBatch = 4096;
  // Set by Read when no helper thread could share a batch (one usable
  // processor): each arc is then thinned as it is made, while its vertices
  // are still at hand, rather than waiting for a batch to fill.
  bool thinAtOnce_ = false;
  // A full batch goes to the helpers, once the one before it is in place.
  void HandOnThinning();
  // The batch with the helpers put in place (after they are done with it).
  void PlaceThinning();
  void PlaceBatch(DxfThinBatch& batch);
  // Every waiting arc forgotten, the helpers stopped: for a read given up.
  void DropThinning();
  void PlaceCurveDefinition(OrvLayer* layer, int arc, std::vector<_FPOINT> points, int kind, int convert);
  OrvLayer* MakeTargetLayer(const std::u16string& name);
  void ReadSections();
  void ReadHeader();
  // unitFactor from insUnits and coordUnits.
  void ApplyInsUnits();
  void SkipSection();
  void FinishProject();
  int ZoneOverride() const;
  void SetExtentFromData(int zone);
  void AddPictureLayer(int zone);
  void ApplyGroupName(const std::u16string& name, const std::vector<std::u16string>& members);
  void BuildInsert(_DXFENTITY& record, const _DXFINSERT* insert);
  // One copy of a block placed by transform (the block's coordinates into
  // the insert's world, before the enclosing insert).
  void PlayBlock(const _DXFENTITY& record, const _DXFINSERT* insert, int depth, const DxfAffine& transform,
                 double scaleX, double scaleY, double scaleZ, double rotation);
  void BuildMLine(_DXFENTITY& record, OrvLayer* layer, const _DXFINSERT* insert);
  void BuildText(_DXFENTITY& record, OrvLayer* layer, const _DXFINSERT* insert);
  void BuildSeqend(_DXFENTITY& record, OrvLayer* layer, const _DXFINSERT* insert);
  void BuildSpline(_DXFENTITY& record, OrvLayer* layer, const _DXFINSERT* insert);
  void BuildLwPolyline(_DXFENTITY& record, OrvLayer* layer, const _DXFINSERT* insert);
  void BuildHatchPath(_DXFENTITY& record, OrvLayer* layer, const _DXFINSERT* insert);
  void AddBulgePiece(OrvLayer* layer, const _FPOINT& p, const _FPOINT& q, double bulge, double width,
                     const _DXFENTITY& record, const DxfAffine& toWorld);
  // A circle, arc or ellipse in the world: through the circle and arc
  // adders while it is still a circle, else through the ellipse adder (an
  // area of it when closed is set).
  int AddConic(OrvLayer* layer, const DxfConic& conic, int closed, int color, int lineType,
               const std::u16string& handle, const std::u16string& remark);
  int lastArc(OrvLayer* layer) const;
};

// AutoCAD colour index to a colour value (red in the low byte).
uint32_t DxfAciToRgb(int index);
