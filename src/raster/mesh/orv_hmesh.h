// OrvHMesh: one elevation mesh, a grid of 32-bit stored heights laid over a
// georeferenced rectangle (metres = stored value x HeightFactor). Row 0 lies
// along the y1 edge of Rect, column 0 along the x1 edge; the value of column
// c, row r stands at index r x Width + c. Two stored values are markers, not
// heights: kHMeshNoData (no measurement) and kHMeshSea (sea or a surface the
// source gives no land height); every scan of heights skips both.
//
// The mesh converts itself to and from files by extension (importers,
// exporters, the native block and the XML element), answers the height at a
// point, resamples itself into grids of doubles and draws itself hill-shaded
// into a bitmap. Operations answer 0 or null on failure and show nothing.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/qy_rect.h"
#include "graphics/packed_dib.h"

class CFile;
class CoordInfo;
class COXParserElement;
class HColorMap;
class MeshBirdView;
class OrvDb;
class OrvHMeshBuffer;
class OrvHMeshMgr;
class OrvImage;
class QyProgress;
class QyXmlWrite;

inline constexpr int32_t kHMeshNoData = static_cast<int32_t>(0xF0000001);
inline constexpr int32_t kHMeshSea = static_cast<int32_t>(0xF0000002);
// Cell blocks only: a cell that no mesh wrote.
inline constexpr int32_t kHMeshUnset = static_cast<int32_t>(0xF0000003);

inline bool IsHMeshMarker(int32_t value) { return value == kHMeshNoData || value == kHMeshSea; }

// Exchange texts write these for the markers; grids of doubles use the
// double forms.
inline constexpr int kHMeshTextNoData = -9998;
inline constexpr int kHMeshTextSea = -9999;
inline constexpr double kHMeshGridNoData = -99998.0;
inline constexpr double kHMeshGridSea = -99999.0;

// Coordinate types of a mesh.
inline constexpr int kHMeshPlane = 1;
inline constexpr int kHMeshDegrees = 2;

// The most cells a grid declared by a file may have, whatever the file
// holds: 2^30 cells, 4 GiB of heights (a 32,768 x 32,768 grid).
inline constexpr int64_t kHMeshFileMostCells = int64_t{1} << 30;
// A file that ends early is no error (the cells it does not reach stay 0),
// so a grid may have up to kHMeshShortFileShare times the cells the file
// holds, and any grid up to kHMeshAnyFileCells cells (16 MB of heights)
// is made whatever the file holds.
inline constexpr uint64_t kHMeshShortFileShare = 8;
inline constexpr uint64_t kHMeshAnyFileCells = uint64_t{1} << 22;

// Whether a grid of width x height cells that a file declares may be made:
// both sides positive and no more cells than the bounds above allow for a
// file that holds cellsHeld, the most cells its bytes can give a value (the
// reader figures it from its form: bytes a value takes in the text, bytes a
// sample takes in a binary file). Figured without overflow; a refused grid
// is written to the trace log under the reader's name.
bool HMeshDeclaredGridFits(const char* reader, int64_t width, int64_t height, uint64_t cellsHeld);

// The most values a text of this many bytes can hold when each value takes
// at least one character and is parted from the next by at least one.
inline uint64_t HMeshTextValuesHeld(uint64_t bytes) { return bytes / 2 + bytes % 2; }

// Half away from zero; a value beyond the 64-bit range gives its nearer end
// and one that is not a number gives 0.
int64_t HMeshRound(double value);

// The bilinear blend of four corner heights: h0 at (x0, y0), h1 at (x0, y1),
// h2 at (x1, y1), h3 at (x1, y0).
void BilinearBlend(double tx, double ty, double h0, double h1, double h2, double h3, double* out);

// Adds a 24-bit height code (signed) to the sum; 0 for the no-data code
// 0x800000, which changes nothing.
int AddHeightCode24(int code, int64_t* sum, int* count);

// An angle for the GSI header: degrees, minutes, seconds ("%03d%02d%02d"),
// with one decimal of seconds when asked.
std::string FormatGsiDms(double value, int decimals);

class OrvHMesh;

// The run-time class record of a mesh kind: the class name and a creator of
// a new, empty mesh of the kind (the caller owns it).
struct OrvHMeshClass {
  const char* className;
  OrvHMesh* (*create)();
};

// The record of the mesh kind of that class name (OrvHMesh and the GSI
// readers OrvGsiMesh5A ... OrvGsiMesh1000, case ignored); null for another.
const OrvHMeshClass* OrvFindHMeshClass(std::u16string_view className);

class OrvHMesh {
 public:
  static const OrvHMeshClass kRuntimeClass;
  // Slot 0: the record of the mesh's own kind.
  virtual const OrvHMeshClass* GetRuntimeClass() const { return &kRuntimeClass; }
  OrvHMesh();
  virtual ~OrvHMesh();
  OrvHMesh(const OrvHMesh&) = delete;
  OrvHMesh& operator=(const OrvHMesh&) = delete;

  // ---- Access ----
  int64_t GetWidth() const { return Width; }
  int64_t GetHeight() const { return Height; }
  int32_t* GetCells() { return Cells.empty() ? nullptr : Cells.data(); }
  const int32_t* GetCells() const { return Cells.empty() ? nullptr : Cells.data(); }
  double GetHeightFactor() const { return HeightFactor; }
  void GetExtent(QyDRect* out) const { *out = Rect; }
  int GetCoordType() const { return CoordType; }
  void SetExtent(const QyDRect& rect, int coordType) { Rect = rect, CoordType = coordType; }
  void SetDatum(int datum) { JGD = datum; }
  void SetZones(int kei, int utmZone) { KEI = kei, UtmZone = utmZone; }
  void SetUpp(double upp) { UPP = upp; }
  void SetSortKey(double key) { SortKey = key; }
  void GetTitle(std::u16string* out) const { *out = Title; }
  void SetTitle(const std::u16string& title) { Title = title; }
  double GetMinHeight() const { return Min * HeightFactor; }
  double GetMaxHeight() const { return Max * HeightFactor; }
  // Without an argument the stored UPP; otherwise the ground cell width
  // (metres for a degree mesh), with the cell height written through it.
  double GetCellSizeXY(double* cellHeight) const;
  // Resizes the grid to width x height cells of the value.
  int Allocate(int64_t width, int64_t height, int32_t fill);
  // Makes room for width x height cells and sets the size, leaving Cells
  // empty for a reader that appends every cell in order: 0 under the same
  // limits as Allocate.
  int Reserve(int64_t width, int64_t height);

  // ---- Derived values ----
  // Min and Max over the cells holding no marker (kept when none does);
  // unless flag bit 0, UPP from the extent (metres for a degree mesh).
  virtual void ComputeMinMax(int flags);
  // The mesh's georeference into a coordinate object.
  void ToCoordInfo(CoordInfo* info) const;

  // ---- Files by extension ----
  virtual int ImportFile(const std::u16string& path);
  virtual int ExportFile(const std::u16string& path);

  // ---- Images of the cells (hmesh_image.cpp) ----
  // A new 32-bit image, a pixel a cell with mesh row 0 as the bottom row:
  // the stored values (a stored -1 as 0xF000000F), or with flag bit 0 the
  // heights as 32-bit floats (no data -9999, sea -9998); with the mesh's
  // title, georeference and "UPP". Null for an empty mesh. The caller owns it.
  virtual OrvImage* ToImageData(int flags);
  // The mesh from such an image (floats with flag bit 0, flag 0x10 or the
  // image's "@HMESH" 2; flag 0x10 also reads a pixel of all ones as no data);
  // 0 for a missing image or another bit depth.
  virtual int FromImageData(OrvImage* image, int flags);
  // A new 24-bit image, a pixel a cell: the stored value as a signed 24-bit
  // height code (0x800000 for both markers), so that FromImage with the
  // mesh's height factor gives the heights back. The unit is not used.
  virtual OrvImage* RenderImage(double unit);
  // The mesh from an image of height codes, its sides cut down to multiples
  // of 16 (0 for an image narrower or lower than 16 pixels); an image of odd
  // width and height holds grid points, averaged into cells. Flag bits 0 and
  // 1 go to the pixel reading (palette colours; first byte most
  // significant), flag 0x10 reads offset codes (k - 65536).
  virtual int FromImage(OrvImage* image, double heightFactor, int flags);
  // The ground size of one cell along x: whole metres for a degree mesh.
  virtual double GetCellSize() const;

  // ---- Height lookup and grid transfer ----
  int GetCellHeight(int64_t column, int64_t row, double* out) const;
  // A cell number (1-based) near the point with its height, 0 without one.
  int64_t HeightAt(double x, double y, double* out, int mode) const;
  int ResampleToGrid(double* grid, OrvDb* targetDb, int gridWidth, int gridHeight, const QyDRect& area,
                     int options) const;
  int FromHeightGrid(int coordType, const QyDRect& rect, double heightFactor, double upp, const double* grid,
                     int width, int height, OrvDb* attrDb);
  // Cells (left, top, right, bottom; top the smaller row, ends included)
  // into the block at the offsets under the marker rules; 0 when cancelled.
  int CopyToBuffer(const int64_t* cells, OrvHMeshBuffer* buffer, int columnOffset, int rowOffset,
                   QyProgress* progress) const;

  // ---- Readers (the file at the reader's start) ----
  int ReadBilHeader(const std::u16string& path, QyDRect* rect);
  int ReadBilData(CFile* file);
  int ParseSrtmName(const std::u16string& name, QyDRect* rect);
  int ReadSrtm(CFile* file);
  int ReadGeoTiffFloat(const std::u16string& path);
  int ReadAsciiGrid(CFile* file);
  int ReadHgf(CFile* file);
  int ReadCsv(CFile* file);
  int ReadText(CFile* file);
  int ReadNative(CFile* file, int withCells, QyProgress* progress);

  // ---- Writers ----
  int WriteBlock(CFile* file, int raw, QyProgress* progress);
  int WriteGsiText(CFile* file, int meshCode) const;
  // A GeoTIFF of 16-bit samples (the stored values with scale 0, the heights
  // in metres, tenths or hundredths with scale 1, 2 or 3), or with option bit
  // 1 or 2 of 32-bit floats; markers as -9998 (no data) and -9999 (sea).
  int WriteTiffFloat(const std::u16string& path, int scale, int options) const;
  // Whether 16-bit samples hold every stored value as the height in metres.
  bool FitsTiff16() const;
  int WriteCsv(CFile* file, int mode) const;

  // ---- XML element ----
  int WriteXml(QyXmlWrite* writer, int level);
  int ReadXml(const COXParserElement* element);

  // ---- Drawing ----
  // Draws the mesh into the 24-bit bitmap, its rectangle given as fractions
  // of the view (y from the bottom row); 1 when something was drawn.
  int DrawShaded(PackedDib* target, double fx1, double fy1, double fx2, double fy2, MeshBirdView* shading,
                 HColorMap* ramp, const OrvHMeshMgr* manager) const;
  // The sample grid of a drawing, border included (nx x ny values and kinds).
  void SampleView(int nx, int ny, const int64_t* cellRect, std::vector<double>* values,
                  std::vector<uint8_t>* kinds) const;
  void SampleBlock(const int64_t* cellRect, int columns, int rows, double* values, uint8_t* kinds,
                   int stride) const;

  // Members in the order of the stored forms' description.
  OrvHMeshMgr* Owner = nullptr;
  OrvDb* AttrDb = nullptr;  // owned, may be null
  int64_t Width = 0;
  int64_t Height = 0;
  int32_t Min = 0;
  int32_t Max = 0;
  double UPP = 1.0;
  double HeightFactor = 1.0;
  std::vector<int32_t> Cells;
  int32_t CoordType = kHMeshDegrees;
  int32_t JGD = 0;
  QyDRect Rect;
  int32_t KEI = 0;
  int32_t UtmZone = 0;
  int32_t PROJECTION = 0;
  std::u16string Title;
  double SortKey = 0.0;
  // 1 when each sample stands at the south-west corner of its cell (an SRTM
  // tile), 0 when it stands for its whole cell; set by the importers and not
  // kept by the stored forms. Exports place the samples where their file
  // kinds put them.
  int32_t SamplesAtCorners = 0;

 protected:
  // Widens Min and Max by a height read; the first sets both.
  void TrackMinMax(int32_t value, bool* first);
  // Sets UPP from the imported extent's cell span (metres for degrees).
  void SetUppFromExtent();
};
