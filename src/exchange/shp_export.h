// ShpExport: writes the objects of one layer as ESRI Shapefile sets: one set
// (.shp, .shx, .dbf) per object kind, with the side files .prj, .cpg and
// .shp.xml. Rings are written in the format's orientation (outer rings
// clockwise, holes counter-clockwise); the three files of a kind are made
// under temporary names and take their final names together, so that a set
// never holds a .dbf that disagrees with its .shp.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "exchange/shp_dbf_layout.h"
#include "foundation/qy_point.h"

class MercatorConverter;
class OrvDb;
class OrvLayer;
class QyProgress;

// Options word of ShpExport::Export.
enum ShpExportOption : uint32_t {
  kShpPoints = 0x1,
  kShpLines = 0x2,
  kShpPolygons = 0x4,
  kShpBoundaryArcs = 0x8,
  kShpSingleKindNaming = 0x100,
  kShpNoNameCleaning = 0x200,
  kShpKindBox = 0x400,
  kShpLinkedValues = 0x800,
  kShpWritePrj = 0x1000,
  kShpSkipHiddenFields = 0x2000,
  kShpSkipAtFields = 0x4000,
  kShpScaleCentiOrSecond = 0x10000,
  kShpScaleMilli = 0x20000,
  kShpUnions = 0x40000,
  kShpWebMercator = 0x80000,
  kShpWorldMercator = 0x100000,
  kShpWriteEmpty = 0x200000,
};

// Shape types written.
enum ShpShapeType : int32_t {
  kShpTypePoint = 1,
  kShpTypePolyLine = 3,
  kShpTypePolygon = 5,
  kShpTypeMultiPoint = 8,
  kShpTypePointZ = 11,
  kShpTypePolyLineZ = 13,
  kShpTypePolygonZ = 15,
  kShpTypeMultiPointZ = 18,
  kShpTypePolyLineM = 23,
  kShpTypePolygonM = 25,
};

class ExchangeFile;

class ShpExport {
 public:
  // Text modes of the attribute file.
  enum TextMode { kNarrow = 0, kUtf8 = 1, kUtf8Units = 2 };

  ShpExport();
  virtual ~ShpExport();
  ShpExport(const ShpExport&) = delete;
  ShpExport& operator=(const ShpExport&) = delete;

  void SetZOutput(int on) { zOutput_ = on; }
  void SetProgress(QyProgress* progress) { progress_ = progress; }
  void SetTextMode(int mode) { textMode_ = mode; }
  void SetCodePageNameChoice(int choice) { codePageChoice_ = choice; }
  // An export schema applied to each kind's attribute table; the set is
  // then named after the schema's layer title.
  void SetSchemaPath(const std::u16string& path) { schemaPath_ = path; }
  void SetFieldRenames(const std::map<std::u16string, std::u16string>& renames) { renames_ = renames; }
  // Attribute options: reals rounded by each field's own rounding mode;
  // zeros written as blanks (the fields keep their zero-as-null flag set);
  // an empty numeric value written as stars.
  void SetRounding(int on) { rounding_ = on; }
  void SetBlankZeros(int on) { blankZeros_ = on; }
  void SetStarFill(int on) { starFill_ = on; }

  // Writes the kinds the options ask for; 1 when at least one was written.
  // A layer of longitudes and latitudes with a coordinate out of their
  // range writes nothing: 0, and GetErrorText names the object.
  int Export(const std::u16string& path, OrvLayer* layer, uint32_t options);
  // Why the last Export wrote nothing, when it can say; empty otherwise.
  const std::u16string& GetErrorText() const { return errorText_; }

  // The file set of one kind under the path's drive, folder and file name
  // (its extension ignored); 1 when written.
  int WriteKindFiles(const std::u16string& path, OrvLayer* layer, int shapeType);

  // Side files.
  int WritePrj(const std::u16string& path, OrvLayer* layer);
  int WriteShpXml(const std::u16string& path, OrvLayer* layer);
  static int WriteCpg(const std::u16string& path, const char* name);
  // The .prj text of the layer's system; empty when it has none.
  std::string BuildPrjText(OrvLayer* layer);

  // The attribute file of the given rows of a table; 1 when written.
  int WriteDbf(ExchangeFile& file, OrvDb* table, const std::vector<int32_t>& rows, int linkedValues, int filter);
  static std::u16string SanitizeFieldName(const std::u16string& name);
  static void MakeUniqueFieldName(std::string& name, const std::vector<_DBF_FD>& written);
  static bool FieldNameExists(const std::string& name, const std::vector<_DBF_FD>& written);

  void TransformPoint(const _FPOINT& in, _FPOINT& out) const;
  void GetFileBox(OrvLayer* layer, double box[8], int kind) const;

  const std::vector<std::u16string>& GetOversizeList() const { return oversize_; }

 private:
  struct KindOutput;
  std::u16string errorText_;

  int WritePoints(ExchangeFile& main, ExchangeFile& index, OrvLayer* layer, int shapeType,
                  std::vector<int32_t>& rows);
  int WritePolyLines(ExchangeFile& main, ExchangeFile& index, OrvLayer* layer, std::vector<int32_t>& rows);
  int WritePolygons(ExchangeFile& main, ExchangeFile& index, OrvLayer* layer, std::vector<int32_t>& rows);
  // The union writers: each union of the kind as one multi-part record of
  // its members, then every object no union holds as a record of its own.
  int WriteMultiPoints(ExchangeFile& main, ExchangeFile& index, OrvLayer* layer, int shapeType,
                       std::vector<int32_t>& rows);
  int WritePolyLinesZM(ExchangeFile& main, ExchangeFile& index, OrvLayer* layer, int shapeType,
                       std::vector<int32_t>& rows);
  int WritePolygonsZM(ExchangeFile& main, ExchangeFile& index, OrvLayer* layer, int shapeType,
                      std::vector<int32_t>& rows);
  int WriteUnionKind(ExchangeFile& main, ExchangeFile& index, OrvLayer* layer, int shapeType, int kind,
                     std::vector<int32_t>& rows);
  // Record writers of the union writers: 1 when the members gave a record;
  // the record's Z range comes back in zMin and zMax.
  int WriteMultiPointRecord(ExchangeFile& main, ExchangeFile& index, OrvLayer* layer,
                            const std::vector<int32_t>& members, int record, int shapeType, double& zMin,
                            double& zMax);
  int WritePolyLineZMRecord(ExchangeFile& main, ExchangeFile& index, OrvLayer* layer,
                            const std::vector<int32_t>& members, int record, int shapeType, double& zMin,
                            double& zMax);
  int WritePolygonZMRecord(ExchangeFile& main, ExchangeFile& index, OrvLayer* layer,
                           const std::vector<int32_t>& members, int record, int shapeType, double& zMin,
                           double& zMax);
  // The multi-part content of the collected parts: box, counts, part
  // starts, points, then the Z block (with Z) and the M block (with M).
  void WritePartsRecord(ExchangeFile& main, ExchangeFile& index, const std::vector<std::vector<_FPOINT>>& parts,
                        int record, int shapeType, bool withZ, bool withM, double& zMin, double& zMax) const;
  // The shape type of a kind for the Z option, the unions and the layer.
  int ChooseShapeType(OrvLayer* layer, int kind, int plainType) const;
  int AssembleRings(OrvLayer* layer, int polygon, std::vector<_FPOINT>& points, std::vector<int32_t>& parts);
  void WriteHeaders(ExchangeFile& main, ExchangeFile& index, OrvLayer* layer, int shapeType, int kind, double zMin,
                    double zMax);
  bool ProgressCancelled(int number, int count);
  int DbfTextOf(OrvDb* table, int field, int32_t record, uint32_t flags, std::string& out) const;
  std::string ToFileBytes(const std::u16string& text) const;

  int writeEmpty_ = 0;
  int multipartPolygons_ = 0;
  std::vector<std::u16string> oversize_;
  int zOutput_ = 0;
  int cleanNames_ = 1;
  int boundaryArcs_ = 0;
  int kindBox_ = 0;
  int unions_ = 0;
  int linkedValues_ = 0;
  int fieldFilter_ = 0;
  int wgs84_ = 0;
  int mercatorMode_ = 0;
  // The projection of a degree layer's Mercator output.
  std::unique_ptr<MercatorConverter> mercator_;
  int textMode_ = kNarrow;
  int codePageChoice_ = 0;
  int rounding_ = 0, blankZeros_ = 0, starFill_ = 0;
  int scale_ = 1;
  std::string mercatorPrj_;
  std::u16string schemaPath_;
  std::u16string kindOutputName_;
  QyProgress* progress_ = nullptr;
  std::map<std::u16string, std::u16string> renames_;
};
