// CJShape: the web-map drawing layer of a project: points with icons, texts,
// lines, polygons and circles drawn on a web map, kept with that map's style
// values and stored as KML with the web map's styles in extended data
// (cj_shape_kml.cpp). Edits are not recorded for undo.
//
// Colours are 32-bit: red in bits 0-7, green 8-15, blue 16-23, opacity
// 24-31. Positions are longitude/latitude degrees.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/orv_base.h"
#include "foundation/qy_point.h"
#include "foundation/qy_rect.h"
#include "shapes/shape_dib.h"

class QyXmlReader;
struct OrvSketchCodec;

class CJShape : public OrvBase {
 public:
  enum ElementKind { kPoint = 1, kText = 2, kLine = 3, kPolygon = 4, kCircle = 5 };

  class CJElm {
   public:
    explicit CJElm(int kind) : Kind(kind) {}
    virtual ~CJElm() = default;
    // The byte form (kept in memory): SaveToBytes empties the vector and
    // answers its length; LoadFromBytes reads a whole form of the element's
    // own kind, 0 when it is cut or of another kind; ReadCommon reads the
    // common part at the file's position (1, or 0 when cut).
    virtual int SaveToBytes(std::vector<uint8_t>* bytes) const;
    int ReadCommon(CFile& file);
    virtual int LoadFromBytes(const std::vector<uint8_t>& bytes);
    void SetLive(int value) { Valid = value; }
    // Bounds: a point or text collapses the rectangle onto its position (1);
    // the others take their points' extent and answer their number, leaving
    // the rectangle as it was without points.
    virtual int GetBounds(QyDRect* rect) const = 0;
    virtual void Offset(double dx, double dy) = 0;

    int Kind;
    int Valid = 1;  // 1 live: drawn and counted
    int CFlag = 0;
    int CFlag2 = 0;
    std::u16string Name;  // a text element shows it
    std::u16string Description;
    std::u16string Attrs;  // the web map's attribute text, carried unchanged
  };

  class CJPoint : public CJElm {
   public:
    CJPoint() : CJElm(kPoint) {}
    int SaveToBytes(std::vector<uint8_t>* bytes) const override;
    int LoadFromBytes(const std::vector<uint8_t>& bytes) override;
    int GetBounds(QyDRect* rect) const override;
    void Offset(double dx, double dy) override;
    std::u16string Href;
    double Scale = 1.0;
    _FPOINT Position;
  };

  class CJText : public CJElm {
   public:
    CJText() : CJElm(kText) {}
    int SaveToBytes(std::vector<uint8_t>* bytes) const override;
    int LoadFromBytes(const std::vector<uint8_t>& bytes) override;
    int GetBounds(QyDRect* rect) const override;
    void Offset(double dx, double dy) override;
    uint32_t Color = 0xb200ffffu;
    uint32_t BkColor = 0x00ffffffu;
    double Scale = 1.0;
    int TFlag = 0;  // bit 0 bold
    _FPOINT Position;
  };

  class CJLine : public CJElm {
   public:
    CJLine() : CJElm(kLine) {}
    int SaveToBytes(std::vector<uint8_t>* bytes) const override;
    int LoadFromBytes(const std::vector<uint8_t>& bytes) override;
    int GetBounds(QyDRect* rect) const override;
    void Offset(double dx, double dy) override;
    int LineStyle = 0;
    double Width = 1.0;
    uint32_t Color = 0xb200ffffu;
    std::vector<_FPOINT> Points;
  };

  class CJPolygon : public CJElm {
   public:
    CJPolygon() : CJElm(kPolygon) {}
    int SaveToBytes(std::vector<uint8_t>* bytes) const override;
    int LoadFromBytes(const std::vector<uint8_t>& bytes) override;
    int GetBounds(QyDRect* rect) const override;
    void Offset(double dx, double dy) override;
    int LineStyle = 0;
    double Width = 0.0;
    uint32_t Color = 0xb200ffffu;
    int FillStyle = 1;  // not part of the byte form
    uint32_t FillColor = 0x7f00ff80u;
    std::vector<_FPOINT> Points;
  };

  class CJCircle : public CJElm {
   public:
    CJCircle() : CJElm(kCircle) {}
    int SaveToBytes(std::vector<uint8_t>* bytes) const override;
    int LoadFromBytes(const std::vector<uint8_t>& bytes) override;
    int GetBounds(QyDRect* rect) const override;
    // Moves the centre and builds the outline anew (its z then 0).
    void Offset(double dx, double dy) override;
    // The outline of 180 steps on the ellipsoid, then the centre and radius;
    // answers the number of points (181).
    int SetCentreRadius(const _FPOINT& centre, double radius);
    int LineStyle = 0;
    double Width = 1.0;
    uint32_t Color = 0xb200ffffu;
    int FillStyle = 1;  // not part of the byte form
    uint32_t FillColor = 0x7f00ff80u;
    _FPOINT Center;
    double Radius = 0.0;  // metres
    std::vector<_FPOINT> Points;
  };

  // The reader of the web map's XML drawing files (cj_gsi_import.h).
  class GsiCJImport;

  // Style records the KML reader fills, by style id.
  struct LabelStyle {
    uint32_t color = 0xffffffffu;
    double scale = 1.0;
  };
  struct IconStyle {
    std::u16string href;
    double scale = 1.0;
  };
  struct LineStyleRecord {
    uint32_t color = 0xffffffffu;
    double width = 1.0;
  };
  struct PolyStyle {
    uint32_t color = 0xffffffffu;
    int fill = 1;
  };

  static const OrvRuntimeClass kRuntimeClass;

  // The undo (kind 0) and redo (kind 1) history of a drawing layer: its
  // object, the other history and two lists of steps. Edits of a drawing
  // layer are not recorded, so both stay empty.
  struct CJShapeHistory {
    CJShape* owner = nullptr;
    CJShapeHistory* partner = nullptr;
    int kind = 0;
    std::vector<std::vector<uint8_t>> steps, groups;
  };

  CJShape();
  ~CJShape() override;
  const OrvRuntimeClass* GetRuntimeClass() const override;

  // A polygon whose last point differs from its first, and a circle with an
  // outline, are closed; the element is appended and the layer marked
  // modified; answers the new count (0 for null).
  int AddElement(std::unique_ptr<CJElm> element);
  CJElm* GetElement(int n) const;
  CJElm* GetLiveElement(int n) const;
  int GetLiveCount() const;
  int GetElementCount() const { return static_cast<int>(m_elements.size()); }

  // KML (cj_shape_kml.cpp). WriteKml writes the whole document (1);
  // SaveBinary writes it into the open file through memory (1, or 0 when
  // the copy fell short); OpenFile appends the placemarks of a KML file (1
  // after reading, 0 when the file cannot be opened), the layer then
  // unmodified.
  int WriteKml(CFile* file);
  int SaveBinary(CFile* file, int* code, QyProgress* progress) override;
  int OpenFile(const std::u16string& path, int* code, QyProgress* progress) override;
  // OpenFile telling in *endedEarly (when given) 1 when malformed content
  // ended the reading, the elements read so far kept.
  int ReadKmlFile(const std::u16string& path, int* endedEarly);
  // Whether malformed content ended the last OpenFile early.
  int ReadEndedEarly() const { return m_readEndedEarly; }
  // Copies count bytes from the file's position into a temporary file
  // ("cjs") and reads it with OpenFile; 0 when no temporary file can be made
  // or the file ends first. The file is removed on every way out.
  int CJCopyToTempFile(CFile* file, uint64_t count, int* code, QyProgress* progress);

  // The image of a point's icon path or address, loaded on the first request
  // with CJLoadIconImage and kept (also as none) for the layer's life; the
  // image stays the layer's.
  PackedDib* GetIconImage(const std::u16string& path);

  const CJShapeHistory& GetUndoHistory() const { return m_undo; }
  const CJShapeHistory& GetRedoHistory() const { return m_redo; }

 private:
  CJShapeHistory m_undo, m_redo;
  friend class CJKmlReader;
  std::vector<std::unique_ptr<CJElm>> m_elements;
  std::map<std::u16string, LabelStyle> m_labelStyles;
  std::map<std::u16string, IconStyle> m_iconStyles;
  std::map<std::u16string, LineStyleRecord> m_lineStyles;
  std::map<std::u16string, PolyStyle> m_polyStyles;
  std::map<std::u16string, ShapeDibPtr> m_iconCache;
  int m_readEndedEarly = 0;
};

// The image of an icon file or address as the sketches load theirs
// (ZQLoadIconFile, local files in the project's folder): a new image owned
// by the caller, or null.
PackedDib* CJLoadIconImage(const std::u16string& path, OrvBase* project = nullptr);

// count + 1 points of the geodesic circle on GRS80 (bearing 0 first,
// clockwise); the last repeats the first.
void CJMakeCirclePoints(const _FPOINT& centre, double radius, std::vector<_FPOINT>* points, int count);

// The project module's web-map drawing codec (OrvSetWebDrawingCodec) that
// reads and writes a project's drawing layers as CJShape objects.
OrvSketchCodec CJProjectDrawingCodec();
