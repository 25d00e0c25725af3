// ZQShape: the sketch layer of a project, an ordered list of freely drawn
// elements (points with an icon or an HTML label, lines, multi-part lines
// with a back stroke, polygons, circles in ground metres and circle markers
// in screen pixels) in longitude/latitude degrees, stored and exchanged as
// GeoJSON with web-map style properties.
//
// Colours are 32-bit: red in bits 0-7, green 8-15, blue 16-23, opacity
// 24-31 (0 transparent, 255 opaque). Dash types: 0 solid, 1 dashed, 2 dotted.
// Widths and marker radii are display pixels at 96 dots per inch.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/orv_base.h"
#include "foundation/qy_point.h"
#include "foundation/qy_rect.h"
#include "shapes/shape_dib.h"

class OrvLayer;
struct OrvSketchCodec;
class QyXmlWrite;
class OrvMgr;
class RenderParams;
class UtmConverter;

class ZQShape : public OrvBase {
 public:
  enum ElementKind { kPoint = 1, kLine = 3, kPolygon = 4, kCircle = 5, kCircleMarker = 6, kMultiLine = 13 };
  using Attribute = std::pair<std::u16string, std::u16string>;

  class ZQElm {
   public:
    explicit ZQElm(int kind) : Kind(kind) {}
    virtual ~ZQElm() = default;
    virtual void SetLive(int value) { Live = value; }
    // The rectangle of the element's positions; the number of positions
    // taken (1 for points and circles), 0 when there are none.
    virtual int GetBounds(QyDRect* rect) const = 0;
    virtual void Offset(double dx, double dy) = 0;
    // A new element of the same class with every field copied.
    virtual std::unique_ptr<ZQElm> Copy() const = 0;
    // Turns an HTML-table description into attribute pairs: 0 for an empty
    // description, 1 when it is left as it is, 2 when pairs were taken (the
    // description then empty).
    int TableToAttributes();
    // The element's byte form, kept in memory only (zq_shape_bytes.cpp):
    // SaveToBytes empties the vector, writes the common part and the class's
    // fields and answers the size; LoadFromBytes reads a whole form of the
    // element's own kind, replacing its lists, and answers the vector's size,
    // 0 when the form is cut, altered or of another kind; ReadCommon reads the
    // common part at the file's position, appending the attribute pairs to
    // those the element has, 1 read, 0 cut. Dash types and a polygon's
    // FromCircle trail the class's fields, so a copy keeps them.
    virtual int SaveToBytes(std::vector<uint8_t>* bytes) const;
    virtual int LoadFromBytes(const std::vector<uint8_t>& bytes);
    int ReadCommon(CFile& file);
    // A new element rebuilt from this one's byte form.
    std::unique_ptr<ZQElm> Clone() const;

    int Kind;
    int Live = 1;
    int HideState = 0;
    int DisplayFlags = 0;
    std::u16string Name;
    std::u16string Description;
    std::vector<Attribute> Attributes;
  };

  class ZQPoint : public ZQElm {
   public:
    ZQPoint();
    int GetBounds(QyDRect* rect) const override;
    void Offset(double dx, double dy) override;
    std::unique_ptr<ZQElm> Copy() const override { return std::make_unique<ZQPoint>(*this); }
    int SaveToBytes(std::vector<uint8_t>* bytes) const override;
    int LoadFromBytes(const std::vector<uint8_t>& bytes) override;
    _FPOINT Position;
    std::u16string Url;
    double Factor = 1.0;
    int Alpha = 255;
    std::u16string Label;
    uint32_t TextColor = 0xddaa0000u;
    double TextFactor = 1.0;
  };

  class ZQLine : public ZQElm {
   public:
    ZQLine();
    int GetBounds(QyDRect* rect) const override;
    void Offset(double dx, double dy) override;
    std::unique_ptr<ZQElm> Copy() const override { return std::make_unique<ZQLine>(*this); }
    int SaveToBytes(std::vector<uint8_t>* bytes) const override;
    int LoadFromBytes(const std::vector<uint8_t>& bytes) override;
    std::vector<_FPOINT> Points;
    double Width = 5.0;
    uint32_t Color = 0x7f0000ffu;
    int DashType = 0;
  };

  class ZQMLine : public ZQElm {
   public:
    ZQMLine();
    int GetBounds(QyDRect* rect) const override;
    void Offset(double dx, double dy) override;
    std::unique_ptr<ZQElm> Copy() const override { return std::make_unique<ZQMLine>(*this); }
    int SaveToBytes(std::vector<uint8_t>* bytes) const override;
    int LoadFromBytes(const std::vector<uint8_t>& bytes) override;
    std::vector<std::vector<_FPOINT>> Parts;
    double WidthF = 5.0;
    double WidthB = 0.0;
    uint32_t ColorF = 0x7f0000ffu;
    uint32_t ColorB = 0x00ffffffu;
    int DashType = 0;
  };

  class ZQPolygon : public ZQElm {
   public:
    ZQPolygon();
    int GetBounds(QyDRect* rect) const override;
    void Offset(double dx, double dy) override;
    std::unique_ptr<ZQElm> Copy() const override { return std::make_unique<ZQPolygon>(*this); }
    int SaveToBytes(std::vector<uint8_t>* bytes) const override;
    int LoadFromBytes(const std::vector<uint8_t>& bytes) override;
    // Replaces the ring by the circle's geodesic ring of 180 steps (centre in
    // longitude/latitude, radius in metres), FromCircle 1; answers the
    // number of ring points (zq_shape_circle.cpp).
    int SetCircle(const _FPOINT& centre, double radius);
    int FromCircle = 0;  // 1 a circle, 2 a circle marker, as polygons
    std::vector<_FPOINT> Ring;  // closed: the last point repeats the first
    double Width = 5.0;
    uint32_t LineColor = 0x7f0000ffu;
    uint32_t FillColor = 0x7f00ff00u;
    int DashType = 0;
  };

  class ZQCircle : public ZQElm {
   public:
    ZQCircle();
    int GetBounds(QyDRect* rect) const override;
    void Offset(double dx, double dy) override;
    std::unique_ptr<ZQElm> Copy() const override { return std::make_unique<ZQCircle>(*this); }
    int SaveToBytes(std::vector<uint8_t>* bytes) const override;
    int LoadFromBytes(const std::vector<uint8_t>& bytes) override;
    _FPOINT Center;
    double Radial = 1000.0;  // metres
    double Width = 5.0;
    uint32_t LineColor = 0x7f0000ffu;
    uint32_t FillColor = 0x7f00ff00u;
    int DashType = 0;

   protected:
    explicit ZQCircle(int kind) : ZQElm(kind) {}
  };

  class ZQCircleMarker : public ZQCircle {
   public:
    ZQCircleMarker();
    int GetBounds(QyDRect* rect) const override;
    std::unique_ptr<ZQElm> Copy() const override { return std::make_unique<ZQCircleMarker>(*this); }
    // Radial is in display pixels.
  };

  static const OrvRuntimeClass kRuntimeClass;

  ZQShape();
  ~ZQShape() override;
  const OrvRuntimeClass* GetRuntimeClass() const override;
  void SetObjectId(int id) override;

  // Style defaults of new elements from section "ZQShape" of the settings,
  // read once per program run (ResetStyleDefaults lets them be read again).
  static void LoadStyleDefaults();
  static void ResetStyleDefaults();
  // The plane zone read from "RectKei" when the last sketch was made.
  static int GetKmlPlaneZone();

  // List operations; positions count from 1. The operations that take an
  // element own it whenever they answer non-zero.
  int AddElement(std::unique_ptr<ZQElm> element);
  int InsertElement(int n, std::unique_ptr<ZQElm>& element);
  int ReplaceElement(int n, std::unique_ptr<ZQElm>& element);
  // With deleteIt 0 the element (now not live) goes to `kept`.
  int RemoveElement(int n, int deleteIt, std::unique_ptr<ZQElm>* kept = nullptr);
  int SwapElements(int a, int b);
  int MoveElement(int from, int to);
  void DeleteAll();
  ZQElm* GetElement(int n) const;
  ZQElm* GetLiveElement(int n) const;
  int GetCount() const { return static_cast<int>(m_elements.size()); }
  int CountLiveElements() const;
  int HasLiveElements() const;
  // A copy of the point, its icon loaded into the icon cache.
  int AddPointCopy(const ZQPoint& point);
  int AddLineCopy(const ZQLine& line) { return AddElement(line.Copy()); }
  int AddMLineCopy(const ZQMLine& line) { return AddElement(line.Copy()); }
  int AddPolygonCopy(const ZQPolygon& polygon) { return AddElement(polygon.Copy()); }
  // Record into the undo history under the sketch's object id: element n
  // was added; element n is about to change in place (zq_shape_history.cpp).
  int RecordAdded(int n) const;
  int RecordModified(int n) const;
  void SetIconStore(int renderParamsId) { m_iconStore = renderParamsId; }
  int GetIconStoreId() const { return m_iconStore; }
  // The icon store: the rendering parameters remembered with SetIconStore,
  // else those titled "@Velunor" of the active project; null without either.
  RenderParams* GetIconStore() const;

  // An icon resolved once and kept for the sketch's life: the image (none
  // when the name gave nothing), its transparent colour and whether that
  // colour applies (flag 1).
  struct ZQIconCacheEntry {
    ShapeDibPtr image;
    uint32_t transparent = 0xffffff;
    int transparentFlag = 0;
  };
  // The image of an icon name (zq_shape_icons.cpp): the icon store's picture
  // of the class code the icon tables give, of a name ending in a numbered
  // image file or of a bare number, else the image of the file or address.
  // The image stays the sketch's. *transparent (when given) is the default
  // transparent colour on entry and is overwritten only by an icon whose
  // transparency applies. An unknown name is searched once.
  PackedDib* GetIconImage(const std::u16string& name, uint32_t* transparent = nullptr);

  // GeoJSON (see zq_shape_geojson.cpp). WriteGeoJson appends the text;
  // SaveBinary writes a UTF-8 byte-order mark and the text; SaveToBytes
  // fills the vector with the text; LoadFromBytes empties the sketch and
  // reads; ReadGeoJson appends the elements of a text (1 valid JSON, 0 not);
  // OpenFile reads a file or an http, https, ftp or file address.
  int WriteGeoJson(std::string* out) const;
  int SaveBinary(CFile* file, int* code, QyProgress* progress) override;
  virtual int SaveToBytes(std::vector<uint8_t>* bytes) const;
  virtual int LoadFromBytes(const std::vector<uint8_t>& bytes);
  int ReadGeoJson(std::string_view text, QyProgress* progress);
  int OpenFile(const std::u16string& path, int* code, QyProgress* progress) override;
  // Copies count bytes from the file's position into a temporary file and
  // reads it with OpenFile; 0 when no temporary file can be made or the
  // file ends first.
  int LoadBlockViaTempFile(CFile* file, uint64_t count, int* code, QyProgress* progress);

  // Appends the elements of a KML file (zq_shape_kml_read.cpp): 1 after
  // reading, also when malformed content ended the reading early, which
  // *endedEarly (when given) then tells with 1 (else 0) while the elements
  // read so far stay; 0 when the file cannot be opened. Leaves the sketch
  // unmodified.
  int ReadKmlFile(const std::u16string& path, int* endedEarly = nullptr);

  // KML 2.2 (zq_shape_kml_write.cpp). WriteKml writes the parts asked for
  // (kKmlHead the head and closing lines, kKmlStyles the shared styles,
  // kKmlFolders one folder per written element) as UTF-8 and answers 1;
  // circles go out as polygons of 181 points appended for the write and
  // taken out again (the sketch is marked modified), circle markers and
  // points without an icon not at all. WriteKmlToFile builds the document in
  // memory and copies it into the file: 1, or 0 when the copy fell short.
  // SaveKmlFile creates the file: 0 when it cannot be created or written.
  static constexpr int kKmlHead = 1, kKmlStyles = 2, kKmlFolders = 4, kKmlAll = 255;
  int WriteKml(QyXmlWrite& writer, int parts);
  int WriteKmlToFile(CFile* file);
  int SaveKmlFile(const std::u16string& path);
  // One description element: the prefix (when given), then the element's
  // description or else its attributes as an HTML table, as CDATA.
  void WriteKmlDescription(QyXmlWrite& writer, const ZQElm& element, const char16_t* prefix) const;

  // Whole-sketch copies (see zq_shape_copies.cpp). Duplicate answers a new
  // sketch, owned by the caller, holding what the GeoJSON form holds;
  // AppendLiveCopies appends copies of the other sketch's live elements and
  // answers their number; PurgeDeleted drops the elements that are not live.
  ZQShape* Duplicate() const;
  int AppendLiveCopies(const ZQShape& other);
  void PurgeDeleted();

  // A new project, owned by the caller, holding the sketch as one vector
  // layer with the symbology of its style properties; null when the GeoJSON
  // importer built no layer or none is installed (zq_shape_project.cpp).
  OrvMgr* ConvertToProject() const;

 private:
  std::vector<std::unique_ptr<ZQElm>> m_elements;
  std::unique_ptr<UtmConverter> m_utm;
  int m_iconStore = 0;
  std::map<std::u16string, ZQIconCacheEntry> m_iconCache;
};

// A new element of the class the form's first word names, loaded from the
// form (owned by the caller); null for another kind or a cut form.
std::unique_ptr<ZQShape::ZQElm> ZQElementFromBytes(const std::vector<uint8_t>& bytes);

// The sketch registered under the id, or null.
ZQShape* ZQFindShapeById(int id);

// Style keys: elements with equal keys share one KML style.
std::u16string ZQPointStyleKey(const ZQShape::ZQPoint& point);
std::u16string ZQLineStyleKey(const ZQShape::ZQLine& line);
std::u16string ZQMLineStyleKey(const ZQShape::ZQMLine& line);
std::u16string ZQPolygonStyleKey(const ZQShape::ZQPolygon& polygon);

// The GeoJSON importer of the vector exchange formats as the sketch needs it:
// reads the GeoJSON at the file's position into a new layer (owned by the
// caller; null when none was built), titles an untitled layer with
// fallbackTitle and answers in *symbology the rendering parameters its style
// properties make (owned by the caller; may be null). Start-up installs it.
using ZQGeoJsonLayerImporter = OrvLayer* (*)(CFile* file, const std::u16string& fallbackTitle,
                                             RenderParams** symbology);
// Installs the importer and answers the one installed before.
ZQGeoJsonLayerImporter ZQSetGeoJsonLayerImporter(ZQGeoJsonLayerImporter importer);

// The project module's sketch codec (OrvSetSketchCodec) that reads and
// writes a project's sketch sections as ZQShape objects.
OrvSketchCodec ZQProjectSketchCodec();
// The project's sketch at the index, or null.
ZQShape* ZQGetProjectShape(const OrvMgr& project, int index);
