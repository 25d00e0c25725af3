// OrvQShape: the quick shapes of a project, an ordered list of simple
// annotations over the map (polylines, rectangles, circles, polygons, arrows,
// point symbols, texts and pattern symbols of the project's symbology), each
// with an optional memo that the map window shows as a tooltip with measured
// values filled in.
//
// Element positions are 1-based. An entry may be empty (an insertion past the
// end); every reader of the list walks n = 1 .. GetCount() through
// GetValidElement and skips what it refuses.
//
// Colours are Windows colour words: red in the low byte, then green, then
// blue. Coordinates are in the system of the project's current layer, which
// the four coordinate fields describe.
//
// The stored form is the object's XML document (orv_qshape_xml.cpp); the
// undo buffer keeps single elements in their binary element record
// (orv_qshape_record.cpp).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/orv_base.h"
#include "foundation/qy_point.h"
#include "foundation/qy_rect.h"

class CFile;
class RenderParams;

// The memo of an element: a type word and free text; the text may hold the
// placeholders "@$LEN$" and "@$DIM$" (OrvQShape::ExpandMemo).
struct QShapeMemo {
  int32_t Type = 0;
  std::u16string Text;
};

class QShapeElm {
 public:
  // Kind codes (Type). 1..10 are line or area kinds, 11..20 symbols,
  // 21..90 patterns, 91 and above texts.
  enum Kind : int32_t {
    kPolyline = 1,
    kRectangle = 2,  // two opposite corners
    kCircle = 3,     // centre, then a point on the rim
    kPolygon = 4,
    kArrow = 5,  // polyline with an arrow head at its last point
    kSquare = 11,
    kCircleSymbol = 12,
    kDiamond = 13,
    kTriangleUp = 14,
    kTriangleDown = 15,
    kPatternDefault = 81,
    kTextDefault = 91,
  };
  // Memos and texts of a record are kept when 1 .. kMaxRecordText - 1 units
  // long.
  static constexpr int kMaxRecordText = 8000;

  // A new element with a fresh identity (uID random, uTm now).
  QShapeElm();
  virtual ~QShapeElm() = default;
  QShapeElm(const QShapeElm&) = default;
  QShapeElm& operator=(const QShapeElm&) = default;

  // A copy of the same class with every field.
  virtual std::unique_ptr<QShapeElm> Clone() const = 0;

  // The binary element record at the file's position. Save answers 1, or 0
  // when the file took fewer bytes. Load answers 1, or 0 when the record is
  // cut or a length is impossible; it never reads past the file's end.
  virtual int Save(CFile& file) const;
  virtual int Load(CFile& file);

  // Bounds: 1 and the rectangle, or 0 (a line or area with fewer than two
  // points).
  virtual int GetBounds(QyDRect* rect) const;
  virtual int IsLineArea() const { return 0; }
  virtual int IsSymbol() const { return 0; }
  virtual int IsText() const { return 0; }
  virtual int IsPattern() const { return 0; }

  uint64_t uID = 0;
  int64_t uTm = 0;
  int32_t Type = 0;  // below 1: not a valid element
  uint8_t Fix = 1;   // 1 sizes fixed in mm; 0 sizes at the layer's reference scale
  uint8_t Hide = 0;  // 1 not drawn
  uint8_t Mark = 0;
  QShapeMemo Memo;
};

// Line or area: kinds 1..10.
class QShapeV : public QShapeElm {
 public:
  std::unique_ptr<QShapeElm> Clone() const override { return std::make_unique<QShapeV>(*this); }
  int Save(CFile& file) const override;
  int Load(CFile& file) override;
  int GetBounds(QyDRect* rect) const override;
  int IsLineArea() const override { return 1; }

  std::vector<_FPOINT> Points;
  int32_t LineType = 0;  // 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 no line, else solid
  float Width = 1.0f;    // mm
  uint32_t Color = 0x00ff0000u;  // blue
  float Arrow = 0.0f;            // arrow-head size in mm
  uint32_t ArrowFlag = 0;        // bit 0: an arrow head at the first point too
  int32_t FillType = -1;         // -1 no fill
  uint32_t FillColor = 0x000000ffu;  // red
  float Alpha = 1.0f;                // opacity 0..1
};

// Point symbol: kinds 11..20.
class QShapeS : public QShapeElm {
 public:
  std::unique_ptr<QShapeElm> Clone() const override { return std::make_unique<QShapeS>(*this); }
  int Save(CFile& file) const override;
  int Load(CFile& file) override;
  int GetBounds(QyDRect* rect) const override;
  int IsSymbol() const override { return 1; }

  _FPOINT Position;
  float Size = 5.0f;  // mm
  uint32_t Color = 0x000000ffu;
  int32_t Open = 0;  // 0 filled, else outline only
};

// Text: kinds 91 and above.
class QShapeT : public QShapeElm {
 public:
  // Align bits: 1 centred horizontally, 2 right-aligned; 4 centred
  // vertically, 8 above the position.
  enum AlignBits : int32_t { kAlignCentre = 1, kAlignRight = 2, kAlignMiddle = 4, kAlignAbove = 8 };
  std::unique_ptr<QShapeElm> Clone() const override { return std::make_unique<QShapeT>(*this); }
  int Save(CFile& file) const override;
  int Load(CFile& file) override;
  int GetBounds(QyDRect* rect) const override;
  int IsText() const override { return 1; }

  _FPOINT Position;
  float Height = 5.0f;  // mm
  uint32_t Color = 0x000000ffu;
  uint8_t BkMode = 0;             // bit 0 halo, bit 1 graded shadow
  uint32_t ColorBk = 0xffffffffu;  // -1 no background, else the low 24 bits
  std::u16string Text;
  int32_t Align = 0;
};

// Pattern symbol of the project's symbology: kinds 21..90.
class QShapePat : public QShapeElm {
 public:
  std::unique_ptr<QShapeElm> Clone() const override { return std::make_unique<QShapePat>(*this); }
  int Save(CFile& file) const override;
  int Load(CFile& file) override;
  int GetBounds(QyDRect* rect) const override;
  int IsPattern() const override { return 1; }

  _FPOINT Position;
  int32_t RenderID = 0;  // class code of a point pattern (OrvQShape::FindRenderParams)
  double Size = 0.0;     // > 0: the pattern's mean of width and height; 0 its own size
};

// A new element of the class that a record's Type names (up to 10 line or
// area, 11..20 symbol, above 90 text, else pattern), read from the record at
// the file's position; null when the record does not read.
std::unique_ptr<QShapeElm> QShapeCreateFromRecord(CFile& file);
// A text with a CR put before every LF that has none.
std::u16string QShapeToCrlf(const std::u16string& text);

class QShapeXmlReader;

class OrvQShape : public OrvBase {
 public:
  static const OrvRuntimeClass kRuntimeClass;

  // Registers the object and takes its id; the title is "クイックシェイプ-%d"
  // (Japanese interface) or "QuickShape-%d".
  OrvQShape();
  ~OrvQShape() override;
  const OrvRuntimeClass* GetRuntimeClass() const override;

  // The registered object of that id, or null.
  static OrvQShape* FindById(int id);

  int GetCount() const { return static_cast<int>(m_elements.size()); }
  int GetElementCount() const { return GetCount(); }
  // Entry n when it exists, is not empty, has Type >= 1 and, for a line or
  // area, at least two points; else null.
  QShapeElm* GetValidElement(int n) const;
  // The entry as it stands (null for an empty one or out of range).
  QShapeElm* GetElement(int n) const;
  // Takes the element at list index max(n - 1, 0), extending the list with
  // empty entries up to it; refuses (0, the element freed) a null element,
  // Type < 1 and a line or area with fewer than two points.
  int InsertElement(int n, std::unique_ptr<QShapeElm> element);
  // Removes entry n (0 when n is out of range); with deleteFlag 0 the
  // element is handed back through *taken (when given) instead of freed.
  int RemoveElement(int n, int deleteFlag, std::unique_ptr<QShapeElm>* taken = nullptr);
  // Appends without any check (the XML reader).
  void AppendElement(std::unique_ptr<QShapeElm> element);

  // The memo of element n with "@$LEN$" (length of a line or area) and
  // "@$DIM$" (its signed area) filled in and every "," outside placeholders
  // made a line feed; empty for an absent element. Lengths and areas use
  // the owner project's decimals (2 without a project).
  std::u16string ExpandMemo(int n) const;

  // The rendering parameters titled like this object in the owner project,
  // then in the active project; null when none.
  RenderParams* FindRenderParams() const;
  RenderParams* GetNamedRenderParams() const { return FindRenderParams(); }

  // Takes the coordinate fields from the project's current layer.
  void SetOwnerProject(OrvBase* project) override;
  // Reports a changed flag to the change hook (kind 7) when owned.
  void SetModified(int modified) override;

  // Stored form: the XML document in UTF-8. SaveBinary answers 0 when the
  // file did not take the whole document.
  int LoadBinary(CFile* file, int* code, QyProgress* progress) override;
  int SaveBinary(CFile* file, int* code, QyProgress* progress) override;
  void OnXmlChildElement(COXParserElement*, OrvBaseParser*) override {}
  int ReadXml(COXParserElement* element, OrvBaseParser* parser) override;
  void OnXmlChildBegin(COXParserElement*, OrvBaseParser*) override {}
  void OnXmlReadEnd(OrvBaseParser* parser) override;
  int WriteXml(OrvXmlWrite* writer, int level, int options) override;
  void WriteElementXml(OrvXmlWrite* writer, int level, const QShapeElm& element) const;
  // 1 when the node is a "QShapeMemo" element, read into the memo.
  static int ReadMemoXml(const COXParserElement* node, QShapeMemo* memo);

  // Coordinate system of the points: Std 1 JGD2000 or later, 0 Tokyo;
  // Type 1 plane or projected metres, 2 degrees, 3 paper, 4 UTM, 0 not set;
  // Kei the plane zone, Zone the UTM zone.
  int32_t Std = 0;
  int32_t Type = 0;
  int32_t Kei = 0;
  int32_t Zone = 0;
  // 1 when the project readers read the object from a file fetched from a
  // server.
  int32_t fetchedFromServer = 0;

 private:
  std::vector<std::unique_ptr<QShapeElm>> m_elements;
};
