// CLineSymbol: the program's single library of line symbols. It holds the
// symbol lists, owns the layout engines and the element list, remembers the
// output it is bound to (the map renderer, or a device context for legend
// samples) and offers the drawing operations the renderer calls.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "core/orv_base.h"
#include "foundation/qy_point.h"
#include "foundation/qy_rect.h"
#include "platform/plat_gdi.h"
#include "render/symbology/line_symbol_elements.h"
#include "render/symbology/line_symbol_engine.h"
#include "render/symbology/line_symbol_model.h"

class CFile;
class COXParserElement;
class CoordInfo;
class OrvBaseParser;
class OrvXmlWrite;
class LineSymbolPaintTarget;

// Output bindings of the library.
enum LineSymbolMode : int32_t { kLineSymbolUnbound = 0, kLineSymbolOnPaint = 1, kLineSymbolOnDc = 3 };

// The parameter file's header.
inline constexpr int kLineSymbolHeaderSize = 752;
inline constexpr int kLineSymbolHeaderOffsets = 155;
inline constexpr const char* kLineSymbolSignature = "LineSymbol_Parameter for Orv4 Ver1.01";

// Per-feature overrides of a point or polygon symbol's masks and colours;
// negative values take the definition's.
struct LineSymbolDrawOptions {
  int32_t maskMode = -1;
  int32_t drawColor = -1;
  int32_t maskColor = -1;
  double frameMaskWidth = -1;
  double outlineMaskWidth = -1;
  double frameLineWidth = 0;
};

class CLineSymbol : public OrvBase {
 public:
  static const OrvRuntimeClass kRuntimeClass;
  static OrvBase* CreateObject();

  CLineSymbol();
  ~CLineSymbol() override;
  const OrvRuntimeClass* GetRuntimeClass() const override;

  // The program's instance (null until start-up makes one); setting answers
  // the previous one.
  static CLineSymbol* Instance();
  static CLineSymbol* SetInstance(CLineSymbol* instance);

  // ---- The table ----
  static int DecodeSymbolCode(uint32_t code, uint32_t* type, int* key, int* number);
  int CollectLists(uint32_t type, int key, int* indices, int enabledOnly) const;
  static int IsDefSelectable(const _SYMDEF* def, int any);
  int FindSymbolDef(uint32_t code, const _SYMLIST** list, const _SYMDEF** def, int flag) const;
  static const _USRPHASE* FindUserPhase(const _SYMLIST* list, int id);
  // Appends a list to the table; 0 when the table is full.
  int AppendList(std::unique_ptr<_SYMLIST> list);
  void FreeAllLists();
  int ListCount() const { return listCount; }
  const _SYMLIST* ListAt(int index) const;

  // ---- Loading ----
  int LoadParameterFile(CFile* file);
  int LoadParameterFromPath(const std::u16string& path);
  int LoadParameterPath(const std::u16string& path);
  int ReadParameterFile(CFile* file);
  static int CheckParameterHeader(CFile* file, uint8_t* header);
  static int ReadSymListRecord(CFile* file, _SYMLIST* list);
  static int ReadSymDefRecord(CFile* file, _SYMDEF* def);
  static int ReadSLineRecord(CFile* file, _SLINE* line);
  static int ReadUsrPhaseRecord(CFile* file, _USRPHASE* phase);
  static int ReadUsrLineRecord(CFile* file, _USRLINE* line);
  static int ReadUsrCircleRecord(CFile* file, _USRCIRCLE* circle);
  // The built-in set of the program's resources; 1 when it was read.
  int LoadBuiltInSet();
  // The start-up load before the main dialog: the symbol file beside the
  // program (named after it with ".sym", else "orv.sym"), else the built-in set.
  int LoadStartupSymbolFile();
  void SetUseGdiPlus(int flag) { useGdiPlus = flag; }

  // ---- The XML form: SYMLIST elements ----
  // Writes every list under a <CLineSymbol> element; answers 1.
  int WriteXml(OrvXmlWrite* writer, int level, int options) override;
  // Takes a SYMLIST element while the table holds fewer than 29 lists.
  int ReadXml(COXParserElement* element, OrvBaseParser* parser) override;
  int WriteSymList(OrvXmlWrite* writer, int level, const _SYMLIST& list);
  int WriteSymDef(OrvXmlWrite* writer, int level, const _SYMDEF& def);
  int WriteSLine(OrvXmlWrite* writer, int level, const _SLINE& line);
  int WritePart(OrvXmlWrite* writer, int level, const _SYMPART& part);
  int WriteUsrPhase(OrvXmlWrite* writer, int level, const _USRPHASE& phase);
  int WriteUsrLine(OrvXmlWrite* writer, int level, const _USRLINE& line);
  int WriteUsrCircle(OrvXmlWrite* writer, int level, const _USRCIRCLE& circle);
  int ReadSymList(const COXParserElement* element, _SYMLIST* list);
  int ReadSymDef(const COXParserElement* element, _SYMDEF* def);
  int ReadSLine(const COXParserElement* element, _SLINE* line);
  int ReadPart(const COXParserElement* element, _SYMPART* part);
  int ReadUsrPhase(const COXParserElement* element, _USRPHASE* phase);
  int ReadUsrLine(const COXParserElement* element, _USRLINE* line);
  int ReadUsrCircle(const COXParserElement* element, _USRCIRCLE* circle);

  // ---- Binding and drawing ----
  CLineSymbol* BindPaint(LineSymbolPaintTarget* renderer);
  int IsSymbolPen(uint32_t code) const;
  // Lays the arc symbol of the code along the points and draws it; a
  // negative colour takes the definition's.
  int DrawPolyline(uint32_t code, int count, const _FPOINT* points, int colour);
  // The area the point symbol of the code covers at the position (map
  // units); 0 when there is no such symbol.
  int GetPointSymbolExtent(uint32_t code, const _FPOINT& position, double* outRect);
  // Lays the point symbol out at the position turned by the angle (degrees)
  // and draws it; the colour as DrawPolyline's, then the options' colour.
  int DrawSymbolAt(uint32_t code, const _FPOINT& position, double angle, const LineSymbolDrawOptions* options,
                   int colour);
  // Lays the polygon symbol of the code out once and draws it at each of
  // its placements in the bound layer's polygon; 0 when a drawing failed.
  int FillPolygonWithSymbol(uint32_t code, int polygon, double angle, const LineSymbolDrawOptions* options,
                            int colour);
  int DrawBuffer(int kind, int colour, const _FPOINT* offset);
  int FlushBufferGdi(int kind, int colour, const _FPOINT* offset);
  int FlushBufferGdiPlus(int kind, int colour, const _FPOINT* offset);

  // ---- Legend samples on a device context ----
  // Binds the library to the device context: the rectangle (left, top,
  // right, bottom) shows the sample area (x1, y1, x2, y2 in symbol
  // millimetres; null: the rectangle's own size in millimetres) about the
  // origin, at the device's resolution times the unit factor.
  int DrawLegendSample(HDC target, const RECT& rect, double factor, const double* area);
  // The arc symbol along device points; a negative colour takes the
  // definition's. 0 when nothing was drawn.
  int DrawLegendArc(uint32_t code, int count, const POINT* points, int colour);
  // The polygon symbol as a pattern over the sample area.
  void DrawLegendPolygon(uint32_t code, int colour);
  // The point symbol centred in the sample area; 0 when nothing was laid out.
  int DrawLegendPoint(uint32_t code, int colour);
  // Symbol millimetres (plus the offset) to a device point and back.
  POINT SymbolToDevice(const _FPOINT& point, const _FPOINT* offset) const;
  _FPOINT DeviceToSymbol(const _FPOINT& point, const _FPOINT* offset) const;
  // A length in millimetres in the legend device's units.
  double MmToDcUnits(double mm) const { return mm * scaleX * unitFactor; }
  // The elements of the kind on the bound device context, through GDI+
  // when the library allows it and one can be made, else through GDI.
  int FlushBufferToDc(int kind, int colour, const _FPOINT* offset);
  int FlushBufferToDcGdiPlus(int kind, int colour, const _FPOINT* offset);
  // The sample area (x1, y1, x2, y2) in symbol millimetres.
  QyDRect SampleArea() const;

  // ---- Masks under point and polygon symbols ----
  // The masks of the symbol just laid out (frame, outline, user) with the
  // options' values where they are not negative; answers 1.
  int DrawMasks(const LineSymbolDrawOptions* options, const _SYMDEF* def, const _FPOINT* ring,
                const _FPOINT* offset);
  int DrawFrameMask(uint32_t colour, const _FPOINT* ring, double width, const _FPOINT* offset, uint32_t bits,
                    double lineWidth);
  int DrawOutlineMask(uint32_t colour, double width, const _FPOINT* offset);
  int DrawUserMask(uint32_t colour, const _FPOINT* offset);
  int DrawFrameMaskGdi(uint32_t colour, const _FPOINT* ring, double width, const _FPOINT* offset, uint32_t bits,
                       double lineWidth);
  int DrawFrameMaskGdiPlus(uint32_t colour, const _FPOINT* ring, double width, const _FPOINT* offset,
                           uint32_t bits, double lineWidth);
  // The frame mask on the bound device context: a five-point frame moved
  // outward by the width (mm) at its corners, filled (RCT) with a one-unit
  // outline or stroked (LINE) with a pen of the frame-line width.
  std::vector<POINT> FrameDevicePoints(const _FPOINT* ring, double width, const _FPOINT* offset) const;
  int DrawFrameMaskToDc(uint32_t colour, const _FPOINT* ring, double width, const _FPOINT* offset, uint32_t bits,
                        double lineWidth);
  int DrawFrameMaskToDcGdiPlus(uint32_t colour, const _FPOINT* ring, double width, const _FPOINT* offset,
                               uint32_t bits, double lineWidth);
  int DrawOutlineMaskGdi(uint32_t colour, double width, const _FPOINT* offset);
  // The outline mask on the bound device context, clipped to the device
  // rectangle: every element widened by the width (mm) and filled.
  int DrawOutlineMaskToDc(uint32_t colour, double width, const _FPOINT* offset);
  int DrawOutlineMaskToDcGdiPlus(uint32_t colour, double width, const _FPOINT* offset);
  int DrawOutlineMaskGdiPlus(uint32_t colour, double width, const _FPOINT* offset);

  // ---- Output on the renderer shared by the element and mask forms ----
  // The points plus the offset through the renderer's polyline builder.
  void StrokeOnRenderer(const _FPOINT* points, int n, const _FPOINT& offset);
  // The points plus the offset into the renderer's polygon builder.
  void CollectPolygonOnRenderer(const _FPOINT* points, int n, const _FPOINT& offset);
  // The device box (left, top, right, bottom, cut to integers) of an
  // ellipse of radii in millimetres about a map centre.
  void EllipseDeviceBox(const _FPOINT& centre, double rxMm, double ryMm, int* box);
  void PrepareEngine(LineSymbolEngine& engine);
  int MmToDevice(double mm) const;
  static int PaperMmToGround(CoordInfo* layer, double mm, double* out, int axis);
  static int IsLoopCheckOn();
  int UsesGdiPlus() const;
  static int IsRectOutsideAt(const double* rect, const QyDRect& other, const _FPOINT* offset);

  int32_t sinDev = -1;
  // The type of the list being read or written: it names the part functions.
  uint32_t readType = 0;
  int32_t listCount = 0;
  std::unique_ptr<_SYMLIST> lists[kLineSymbolMaxLists];
  int32_t mode = kLineSymbolUnbound;
  uint32_t drawColor = 0;
  uint32_t maskColor = 0xFFFFFF;
  std::unique_ptr<SymElemList> buffer;
  std::unique_ptr<LineSymbolArcEngine> arcEngine;
  std::unique_ptr<LineSymbolEngine> pointEngine;
  std::unique_ptr<LineSymbolEngine> patternEngine;
  int32_t useGdiPlus = 1;
  LineSymbolPaintTarget* paint = nullptr;
  CoordInfo* layer = nullptr;
  double scaleX = 1, scaleY = 1, scaleZ = 0;
  double unitFactor = 1;
  QyDRect clip;
  HDC dc = nullptr;
  // The sample area of the device-context binding: centre x, centre y,
  // width and height in symbol millimetres, and two values handed to the
  // pattern layout; the device rectangle x1, y1, x2, y2 that shows it.
  double frame[4] = {0, 0, 0, 0};
  int32_t frameValues[2] = {0, 0};
  double deviceRect[4] = {0, 0, 0, 0};
  double height = 0;
  int32_t degMode = 0;
};
