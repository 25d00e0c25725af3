// SxfDev: an output device that records drawing calls (polylines, circles,
// filled polygons with holes, texts, point marks) layer by layer and, when
// the output ends, writes them as an SXF drawing through the SXF library:
// the tables (layers, colours, line types, widths, fonts), the composite
// curves of the fills, one composite figure of the elements, the sheet and
// the figure's placement on it, and the title block. Nothing in the program
// starts it; its callers set the scale, the sheet and the output path, then
// draw.
//
// With attribute output, every element drawn for an object that has a name
// goes into a composite figure of its own, and the attribute file (".saf")
// beside the drawing gives those figures the object's attributes.
//
// Frames: what is drawn after BeginFrame (0) and (1) goes into the frame
// sections "$$ORV_PFRAME" and "$$ORV_PFRAME2", unconverted and placed 1:1.
// Texts of several lines form text groups, each a figure of its own placed
// in the main section; the polylines and curves of contour layers go into
// one figure per elevation; raster images are written beside the drawing
// as TIFF or JPEG files (sxf_dev_images.cpp), each with a figure of its
// outline placed on the sheet.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/orv_aux_dev.h"
#include "exchange/cad/sxf_library.h"
#include "foundation/qy_point.h"
#include "graphics/packed_dib_fwd.h"

class OrvImage;
class OrvLayer;
class OrvMgr;
class QyAffine2D;

// The angle of a vector in degrees in [0, 360), and the direction of an arc
// from its start through its middle to its end angle (0 counter-clockwise).
double SxfAngleDeg(double dx, double dy);
int SxfArcDirection(double start, double middle, double end);

// The pen and brush states the device reads: those of the output device.
using SxfDevPen = OrvAuxPen;
using SxfDevBrush = OrvAuxBrush;
// The attribute record an element was drawn for: object kind (1 arc to 5
// normal point), layer id, record number and one more int carried along.
struct SxfAttributeRef {
  uint8_t kind = 0;
  int32_t layerId = 0;
  int32_t record = 0;
  int32_t extra = 0;
};

class SxfDev : public OrvAuxDev {
 public:
  // The device binds the SXF library of the family it writes.
  explicit SxfDev(int ap202 = 0);
  ~SxfDev() override;
  SxfDev(const SxfDev&) = delete;
  SxfDev& operator=(const SxfDev&) = delete;

  int GetKind() const override { return 202; }
  int GetSheetMode() const { return sheetFromExtent; }

  // The base device's coordinate flag and scale: with raw coordinates the
  // points are stored as given (sheet millimetres); otherwise they are map
  // coordinates in metres, written in millimetres at 1 / scale.
  void SetScale(int raw, double scale) { rawCoordinates = raw, scaleDenominator = scale; }
  void SetSheet(int mode, double width, double height);
  void SetPlacement(double scale, const _FPOINT* origin, const double block[5]);
  // Opens the SXF file at `path` (the device's output file); the device is
  // open when the library opened it.
  void BeginOutput(const double page[4], const double extent[4], OrvMgr* project, const std::u16string& path);
  void EndOutput();
  void BeginLayer(OrvLayer* layer) override;
  // The object the following primitives are drawn for: taken when its
  // attribute record has a "Name" cell, else none.
  void SetAttributeRef(const SxfAttributeRef* ref);
  // The attribute file beside the drawing: 0 when there are no attribute
  // figures, -1 when it cannot be written, 1 written.
  int WriteSaf();

  // A renderer's polylines and polygons (OrvAuxDev::DrawPolyline and
  // DrawPolygon with the device's pen and fill) arrive here.
  void OutputPolyline(const _FPOINT* points, int count, const SxfDevPen& pen) override;
  void OutputFillPolygon(const _FPOINT* points, int count, const SxfDevBrush& brush) override;
  void OutputCircle(const _FPOINT& centre, double radius, const SxfDevPen& pen) override;
  void OutputFillCircle(const _FPOINT& centre, double radius, const SxfDevBrush& brush) override;
  // One line of text (the device keeps texts on one line).
  void OutputText(const _FPOINT& anchor, const std::u16string& text, const std::u16string& face, double height,
                  double width, double pitch, int alignment, double angle, uint32_t colour) override;
  void OutputPointMark(const _FPOINT& point) override;
  // Frames 0 and 1: the elements drawn from here on belong to the frame's
  // section.
  void BeginFrame(int kind) override;
  // Kind 1 only: the texts drawn between them form one text group.
  void BeginTextGroup(int kind) override;
  void EndTextGroup(int kind) override;
  int IsRasterEnabled() const override { return rasterEnabled; }
  // An image with its four corners (map coordinates) written beside the
  // drawing; 1 when it was recorded, 0 when not.
  int OutputImage(const OrvImage* image, const _FPOINT corners[4], const std::u16string& title,
                  const std::u16string& fileName) override;
  int OutputDib(const PackedDib* dib, const _FPOINT corners[4], const std::u16string& title,
                const std::u16string& fileName) override;
  // Shapes by kind: 2 a curve through the points, 10 a circle (centre, a
  // point on it), 11 the circle through three points, 12 an arc (centre,
  // start, end, a point of the arc in `extra`), 13 the arc through three
  // points, 20 an ellipse (centre, ends of its two axes), 21 an elliptic
  // arc (the ellipse, start, end, a point of the arc in `extra`).
  int CanOutputShape(int kind) const override;
  void OutputShape(int kind, const _FPOINT* points, int count, const SxfDevPen& pen, const _FPOINT& extra) override;

  // Entries of the device's tables.
  struct PenEntries {
    int pen, colour, width;
  };
  PenEntries RegisterPen(const SxfDevPen& pen);
  int RegisterWidth(float millimetres);
  int RegisterColour(uint32_t colour);
  int RegisterFont(const std::u16string& face, double* ratio);
  // SXF numbers, once EndOutput has written the tables.
  int LineTypeCode(int entry) const;
  int ColourCode(int entry) const;
  int WidthCode(int entry) const;
  int FontCode(int entry) const;
  int LayerCode(int layerId) const;
  void ReportError(int code);

  // The point store: every stored point, mapped by ToMap unless a frame is
  // open or coordinates are raw. The appends give the index of the first
  // stored point, or -1 when memory ran out (the device error code is then
  // kAuxDevOutOfMemory); GetPoint gives false for an index outside the
  // store, and sets that error code too.
  int AddPoints(const _FPOINT* source, int count);
  int AppendPoints(const std::vector<_FPOINT>& list);
  bool GetPoint(int index, _FPOINT* point);
  // The index store of hole lists: the index of the first stored int, or -1.
  int AppendIndices(const std::vector<int32_t>& list);
  // A device point in map coordinates and back, through the view's
  // transform (viewTransform); the identity while coordinates are raw, a
  // frame is open or there is no view.
  _FPOINT ToMap(const _FPOINT& device) const;
  _FPOINT ToDevice(const _FPOINT& map) const;
  // The map-to-device transform of the view drawn onto the device (the
  // caller's renderer), not owned.
  const QyAffine2D* viewTransform = nullptr;

  // ---- Options and state ----
  int rawCoordinates = 1;
  int rasterEnabled = 0;
  std::u16string contourKeyword;
  int atruNames = 0;
  int fontRatioMode = 0;
  int splitLines = 0;
  int currentLayerIsContour = 0;
  unsigned frameFlags = 0;
  // The sizes of the ten primitive lists when frame 0 and frame 1 began, in
  // the order polylines, curves, circles, arcs, ellipses, elliptic arcs,
  // texts, point marks, outlines, fills.
  int frameStarts[2][10] = {};
  int inTextGroup = 0;
  double scaleDenominator = 1000;
  int mapMode = 0;
  int skipNullPen = 0;
  int attributeOutput = 0;
  int level2 = 0;
  int isOpen = 0;
  int isWritten = 0;
  int markerCode = 1;
  int groundFigure = 0;
  int sheetFromExtent = 0;
  double hatchPitch = 2.0;
  std::u16string headerTexts[4];
  std::string errorList;  // "ERROR CODE: %d\r\n" lines
  SxfLibrary library;
  double pageRect[4] = {};
  double extentRect[4] = {};
  _FPOINT sheetSize;
  _FPOINT placementOrigin;
  double placementBlock[5] = {};
  int currentLayerId = 0;
  std::map<int, std::u16string> layerNames;
  std::map<int, int> layerCodes;
  SxfAttributeRef currentRef;
  std::map<int, SxfAttributeRef> figureAttributes;
  std::map<int, int> nameFieldCache;

  struct Pen {
    int number = 0;  // SXF number, set by EndOutput
    int code = 1;    // 0 user-defined, 1 to 15 predefined
    int dashCount = 0;
    float dashes[12] = {};
    std::string name;  // ANSI
  };
  struct Font {
    std::u16string face;
    double ratio = 1;
  };
  std::vector<Pen> pens;
  std::vector<float> widths;
  std::vector<uint32_t> colours;
  std::vector<Font> fonts;
  std::vector<_FPOINT> points;
  std::vector<int32_t> indexStore;

  struct Polyline {
    int curveId = 0, layer = 0, colour = 0, pen = 0, width = 0, count = 0, first = 0;
    int elevation = 0, contour = 0;
    SxfAttributeRef ref;
  };
  struct Fill {
    int layer = 0, colour = 0, style = 0, outer = 0, holes = 0, firstHole = 0;
    SxfAttributeRef ref;
  };
  struct Circle {
    int layer = 0, colour = 0, pen = 0, width = 0;
    double x = 0, y = 0, radius = 0;
    SxfAttributeRef ref;
  };
  struct Arc {
    int layer = 0, colour = 0, pen = 0, width = 0;
    double x = 0, y = 0, radius = 0;
    int direction = 0;  // 0 counter-clockwise, 1 clockwise
    double start = 0, end = 0;
    SxfAttributeRef ref;
  };
  struct Ellipse {
    int layer = 0, colour = 0, pen = 0, width = 0;
    double x = 0, y = 0, rx = 0, ry = 0, rotation = 0;
    int direction = 0;
    double start = 0, end = 0;  // parametric angles of an elliptic arc
    SxfAttributeRef ref;
  };
  struct Text {
    int layer = 0, colour = 0, font = 0;
    std::string text;  // ANSI
    double x = 0, y = 0, height = 0, width = 0, spacing = 0, angle = 0, slant = 0;
    int basePoint = 1, direction = 1;
    SxfAttributeRef ref;
  };
  struct PointMark {
    int layer = 0, colour = 0;
    double x = 0, y = 0;
    int code = 1;
    SxfAttributeRef ref;
  };
  std::vector<Polyline> polylines, curves, outlines;
  std::vector<Arc> arcs;
  std::vector<Ellipse> ellipses, ellipseArcs;
  std::vector<Fill> fills;
  std::vector<Circle> circles;
  std::vector<Text> texts;
  std::vector<PointMark> pointMarks;
  // Texts of text groups, and each group's range in them.
  std::vector<Text> groupTexts;
  std::vector<std::pair<int, int>> textGroups;
  std::vector<int> contourLevels;
  struct Raster {
    int layer = 0, colour = 0, pen = 0, width = 0, count = 5, first = 0;
    std::u16string file, title;  // the image file's name and extension, its title
  };
  std::vector<Raster> rasters;

 private:
  bool WriteTables();
  // One pass over the section's elements in their order; visit answers
  // nothing and is given each element's reference and its writer.
  void ForEachElement(int section,
                      const std::function<void(const SxfAttributeRef&, const std::function<void()>&)>& visit);
  bool InSection(int section, int index, int list) const;
  void SnapshotLists(int set);
  void WriteSection(int section);
  void WriteContourFigure(int elevation);
  void WriteTextGroupFigure(int group);
  void WriteText(const Text& t, double unit, double lengths);
  std::u16string ContourFigureName(int elevation, int number) const;
  std::u16string RasterFigureName(size_t index) const;
  // The path of an image file beside the drawing under a name not used
  // before and where nothing stands; empty when there is none.
  std::u16string ImagePath(const std::u16string& fileName, const std::u16string& title, const char16_t* ext);
  void AddText(Text record);
  int OutputDibOf(const PackedDib* dib, int dpi, int compression, const _FPOINT corners[4], const std::u16string& title,
                  const std::u16string& fileName);
  bool IsAttributeElement(const SxfAttributeRef& ref) const;
  std::u16string AttributeFigureName(int n) const;
  void WriteFill(const Fill& fill, bool hatched);
  void WritePolyline(const Polyline& record, const char* typeName, double unit);
  std::u16string MainFigureName() const;
  OrvMgr* project_ = nullptr;
  std::u16string path_;
  std::map<uint32_t, int> predefColourCodes_, userColourCodes_;
  std::map<int, int> widthCodes_;
  std::vector<int> fontCodes_;
  std::vector<std::u16string> imageNames_;
};
