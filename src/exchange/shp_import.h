// ShpImport2: reads one Shapefile set (.shp with its .shx index, the .dbf
// attribute table and the .prj and .cpg companions) into one new layer.
// Open reads the geometry into part lists and the table's field template;
// BuildLayer makes the layer: points, lines, and polygons whose rings are
// told apart as outer rings and holes by orientation and containment.
#pragma once
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "crs/coord_info.h"
#include "exchange/shp_dbf_layout.h"
#include "exchange/shp_vertex_blocks.h"
#include "foundation/qy_point.h"

class OrvDb;
class OrvLayer;
class QyProgress;
class QyXmlObject;

// The name of a shape type ("Point", "PolyLineZ", ...; "Unknown" otherwise).
const char16_t* ShpTypeName(int type);
// The whole file into bytes; false when it cannot be read.
bool ShpLoadFile(const std::u16string& path, std::string& bytes);
// Up to `count` bytes of the stream from `offset` into out: how many came
// (fewer at its end); -1 when the stream cannot go there or the system
// refuses the read (a folder opens but cannot be read). The one place a
// windowed read's stream failure stops.
long long ShpReadInto(std::istream& in, uint64_t offset, void* out, size_t count);
// The same into bytes, sized to what came; false, and bytes empty, on -1.
bool ShpReadAt(std::istream& in, uint64_t offset, size_t count, std::string& bytes);

class ShpImport2 {
 public:
  struct PointRec {
    int32_t ordinal;
    _FPOINT p;
  };
  struct PartRec {
    int32_t ordinal;
    int32_t ring;  // 0 line, 1 first ring, 2 further ring, 10 + multipatch part type
    // In the reader's vertex blocks, until BuildLayer has taken them in.
    std::span<_FPOINT> vertices;
  };

  ShpImport2();
  virtual ~ShpImport2();
  ShpImport2(const ShpImport2&) = delete;
  ShpImport2& operator=(const ShpImport2&) = delete;

  void SetTarget(uint8_t kind, uint8_t datum, int zone, double scale);
  void SetCodePage(int codePage) { codePage_ = codePage; }
  void SetNumericType(int on) { numericType_ = on; }
  void SetMeasureAsZ(int on) { measureAsZ_ = on; }
  void SetFixPol(int mode) { fixPol_ = mode; }
  void SetUseShx(int on) { useShx_ = on; }
  void SetC254(int on) { c254_ = on; }

  // Open's flag: reproject the set to WGS 84 degrees through the installed
  // ogr2ogr first and read that copy (the input stays as it is).
  static constexpr uint32_t kReprojectByGdalFirst = 0x1000;

  // Reads the set; 1 when there is at least one shape to build.
  int Open(const std::u16string& path, uint32_t flags, QyProgress* progress);
  // The new layer (the caller's), or null when nothing was read. The shapes
  // read go into it: the point, line and ring lists are empty afterwards.
  OrvLayer* BuildLayer(QyProgress* progress);
  // Turns the layer into degrees for the projection the .prj named
  // (shp_import_convert.cpp): 1 converted; 0 nothing to do, parameters
  // rejected, cancelled or failed, and then the layer is wholly as read.
  int SetupCoordinates(OrvLayer* layer, QyProgress* progress);

  int HasZ() const;
  int GetShapeType() const { return shapeType_; }
  int GetCodePage() const { return codePage_; }
  // Why Open refused the set; after BuildLayer, that the attribute table
  // ends inside a record its header counts (the layer keeps what it holds).
  const std::u16string& ErrorText() const { return errorText_; }
  int32_t TableEndsEarlyAt() const { return dbfShortAt_; }
  const CoordBlock& GetCoordBlock() const { return coord_.GetBlock(); }
  double GetUnitScale() const { return unitScale_; }
  int GetMercatorKind() const { return mercator_; }
  const std::vector<PointRec>& Points() const { return points_; }
  const std::vector<PartRec>& Lines() const { return lines_; }
  const std::vector<PartRec>& Rings() const { return rings_; }

  // Attribute file (shp_import_dbf.cpp).
  static int ReadCpg(const std::u16string& shpPath);
  // The same, and any other name the C library's iconv knows: kCpgNamed
  // with its code page, or kCpgUnknown; the name as written (blanks and
  // line breaks around it left out).
  static constexpr int kCpgNamed = 2, kCpgUnknown = -2;
  static int ReadCpg(const std::u16string& shpPath, unsigned* codePage, std::string* name);
  OrvDb* ReadDbf(const std::u16string& dbfPath, int* error);
  int ReadDbfRecord(OrvDb* table, int32_t ordinal, int32_t record);
  // Coordinate system of the .prj (shp_import_prj.cpp); 1 when decided.
  int ReadPrj(const std::u16string& shpPath);
  // The text is read by ShpPrj; systems of another datum, and projections
  // the reader does not convert, are left to PROJ (kind -1).
  int RecognisePrj(const std::string& text);

  // What the .prj decided: -1 not recognised, 0 nothing to convert,
  // 1 transverse Mercator, 2 Lambert conformal conic, 3 Lambert azimuthal
  // equal-area, 5 Albers conic equal-area.
  struct Projection {
    int kind = 0;
    double a = 6378137.0;
    double f = 0.003352810681182319;
    double latOrigin = 0, centralMeridian = 0, falseEasting = 0, falseNorthing = 0, scale = 0;
    double parallel1 = 0, parallel2 = 0;
    double trueScale = 0;  // polar stereographic: latitude of true scale (+-90: the scale at the pole)
    std::vector<double> toWgs84;
    std::string primeName;
    double primeLon = 0;
  };
  const Projection& GetProjection() const { return proj_; }
  int GetPolarKind() const { return polar_; }
  int GetWgs84Kind() const { return wgs84_; }

 private:
  // Record parsers over the main file; 1 parsed, 0 failed.
  int ParsePoint(int32_t ordinal, int z, int m);
  int ParseMultiPoint(int32_t ordinal, int z, int m);
  int ParsePolyline(int32_t ordinal, int polygon, int z, int m);
  int ParseMultiPatch(int32_t ordinal);
  bool Read(void* out, size_t bytes);
  bool Skip(size_t bytes);
  // Opens the main file: a plain file for reading in windows, anything
  // else read whole. False when it cannot be read.
  bool OpenMain(const std::u16string& path);
  // The .prj and side files, the header and every record of the opened
  // main file into the lists; false when the set is refused or the header
  // is not a Shapefile's.
  bool ReadMain(const std::u16string& path, QyProgress* progress);
  // Closes the main file and gives back its bytes and the record buffers.
  void CloseMain();
  // Brings [pos_, pos_ + bytes) into the window, or (for more than a window
  // holds) reads it straight into `out` and answers through `direct`.
  bool WindowMain(size_t bytes, void* out, bool* direct);
  // Whether the current record's content holds that many more bytes.
  bool Room(size_t bytes) const { return pos_ <= recordEnd_ && recordEnd_ - pos_ >= bytes; }
  // The bytes of the main file after the current position.
  size_t Left() const { return pos_ < mainLength_ ? static_cast<size_t>(mainLength_ - pos_) : 0; }
  double Value(double v) const { return v < -1e38 ? 0.0 : v; }
  void ConvertMercator();
  void ConvertPolarStereographic();
  // Longitudes of a geographic system counted from another prime meridian
  // (proj_.primeLon degrees east of Greenwich) made Greenwich longitudes.
  void ShiftToGreenwich();
  int ConvertLambertConformal(OrvLayer* layer, QyProgress* progress);
  int ConvertLambertAzimuthal(OrvLayer* layer, QyProgress* progress);
  int ConvertAlbers(OrvLayer* layer, QyProgress* progress);
  int ReprojectByGdal(OrvLayer* layer, QyProgress* progress);
  // Bounds, degrees and the extent of all objects after a conversion.
  static void FinishLayer(OrvLayer* layer);
  // The extent and resolution of the block from the header's box
  // (shp_import_extent.cpp).
  void SetExtent();
  // The box around every vertex read, for files converted while read.
  bool RecordBox(double box[4]) const;

  // Layer building (shp_import_layer.cpp, shp_import_rings.cpp).
  void SetAttributes(OrvLayer* layer, int kind, int number, int32_t ordinal);
  // Scales the vertices by the unit and turns paper millimetres into the
  // layer's coordinates, in place.
  void Prepare(OrvLayer* layer, _FPOINT* vertices, size_t count) const;
  // Prepares a parsed part's vertices in place, as the layer takes them
  // (nothing to do for most files); the part is the layer's to take next.
  void PrepareParsed(OrvLayer* layer, std::span<_FPOINT> vertices) const;
  void AddPoints(OrvLayer* layer, QyProgress* progress);
  void AddLines(OrvLayer* layer, QyProgress* progress);
  void AddPolygons(OrvLayer* layer, QyProgress* progress);
  void CloseGroup(OrvLayer* layer, int kind, std::vector<int32_t>& group);

  std::u16string errorText_;
  // The set's ".shp.xml" metadata, named "SHP"; BuildLayer hands it to
  // the layer. Null when there is none or it does not read.
  std::unique_ptr<QyXmlObject> shpXml_;
  // Hands the metadata to the layer, a copy to its main kind's table.
  void AttachMetadata(OrvLayer* layer);
  // Why the .prj's system cannot be placed (a projection with no
  // conversion), naming it; empty when it can.
  std::u16string prjRefusal_;
  int fileErrors_ = 0;
  CoordInfo coord_;
  double unitScale_ = 1.0;
  std::u16string path_;
  // The reprojected copy read instead of the input; removed with the reader.
  std::u16string gdalCopy_;
  // The main file's window (or the whole file when it is read whole):
  // main_ holds its bytes from the offset mainBase_ on, of mainLength_ in
  // all; pos_ is an offset in the file. mainRead_ counts the bytes new to
  // each window, so that an index that jumps to and fro makes the file be
  // read whole once rather than window after window.
  std::string main_;
  uint64_t mainBase_ = 0, mainLength_ = 0, mainRead_ = 0;
  std::unique_ptr<std::ifstream> mainIn_;
  size_t pos_ = 0;
  size_t recordEnd_ = 0;
  int shapeType_ = 0;
  int useShx_ = 1, jnode_ = 0, fixPol_ = 3, utf8Auto_ = 1, c254_ = 0;
  int codePage_ = 0, numericType_ = 0, measureAsZ_ = 0;
  unsigned cpgCodePage_ = 0;  // the code page a .cpg named (code page 2)
  // The first record the header counts that the table cuts short (0 none);
  // ErrorText then says so.
  int32_t dbfShortAt_ = 0;
  std::u16string dbfPath_;
  void NoteShortTable(int32_t ordinal);
  int hasPoints_ = 0, hasLines_ = 0, hasPolygons_ = 0, multiPart_ = 0, measures_ = 0;
  // Part starts, x and y pairs, z and m values of the record being parsed.
  std::vector<int32_t> startsScratch_;
  std::vector<double> xyScratch_, zScratch_, mScratch_;
  std::vector<PointRec> points_;
  std::vector<PartRec> lines_;
  std::vector<PartRec> rings_;
  // The vertices of the lines and of the rings, each list's in its order.
  ShpVertexBlocks lineVertices_, ringVertices_;
  // Attribute file.
  OrvDbfFile dbfFile_;
  OrvDb* template_ = nullptr;
  // The whole .dbf, or (for a file larger than a window) the window of
  // records read last from dbfIn_.
  std::string dbf_;
  std::unique_ptr<std::ifstream> dbfIn_;
  // Brings the record into the window: false when it cannot be read.
  bool WindowDbfRecord(int32_t ordinal);
  // Reads the window that begins at the file offset: false when nothing
  // could be read there (the window is then empty).
  bool ReadDbfWindow(uint64_t from);
  // .prj results.
  std::string prjText_;
  int prjRecognised_ = 0;
  // The header's box: minimum x, minimum y, maximum x, maximum y.
  double box_[4] = {0, 0, 0, 0};
  int wgs84_ = 0;
  int mercator_ = 0;
  int polar_ = 0;
  Projection proj_;
};
