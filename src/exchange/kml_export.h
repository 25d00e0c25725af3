// KMLExport: writes layers of a project as one KML 2.2 document: default
// styles, one style per distinct line colour and width, fill colour and
// label colour (each id written once per document, and every styleUrl
// names a written style), then per layer a folder of placemarks for its
// lines, polygons and points with names, descriptions and coordinates in
// longitude and latitude. Every text taken from the data is escaped, so no
// record can break the document or add markup to it.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "exchange/lon_lat_range.h"
#include "foundation/qy_array.h"
#include "foundation/qy_point.h"
#include "graphics/packed_dib.h"

class OrvDb;
class OrvLayer;
class OrvMgr;
class OrvScreenOverlay;
class QyProgress;
class RenderParams;
template <class T>
class OrvFolder;
struct OrvArcRecord;
struct PntPat;

// The href form of a relative file name: '\' becomes '/', at most 1000
// characters.
std::u16string KmlHref(const std::u16string& text);

// Keyed mode's name and description of an object: the key
// "<letter>_<layer id>_<class code>_<element id>" when both values are there,
// else "<letter>_<layer id>_<record>" (letter c arcs, s polygons, p points);
// the description a CDATA table of the class code and the name (each when
// not empty; values escaped as HTML), empty without a class-code field or
// when both are empty. Field indexes are -1 when the table has no such field.
void KmlKeyedDescription(OrvLayer* layer, int kind, int record, int classField, int nameField, int elementField,
                         std::u16string* key, std::u16string* description);

// The web-map form's JSON style records (no spaces, every value a string):
// a line of the colour (rgb from its low, middle and high byte) and width in
// millimetres, a polygon style of the id and fill, a symbol of the size in
// pixels and the image address.
std::string KmlLineStyleJson(uint32_t color, double widthMm);
std::string KmlPolyStyleJson(const std::string& id, uint32_t fill);
std::string KmlSymbolStyleJson(int size, const std::string& uri);
// A name or value cleaned for the web-map attribute list: commas dropped,
// '=', '&' and '\' as their full-width forms, control characters other than
// CR, LF and TAB as spaces, white space trimmed at both ends.
std::u16string KmlListValue(const std::u16string& text);
// The web-map roles of a kind table's fields: the name field ("name",
// "名前"), the description field ("desc", "説明"), the memo field ("memo",
// "属性"), and the list of the other text, integer and real fields not
// hidden in the table window. Indexes are -1 when absent.
void KmlClassifyFields(OrvDb* table, std::vector<int>* list, int* nameField, int* descField, int* memoField);
// The attribute list of a record: name=\"value\" items joined by ',' (empty
// values skipped), then the memo value; the description field's value is
// appended to the description.
std::u16string KmlAttributeList(OrvDb* table, const std::vector<int>& fields, int memoField, int record,
                                int descField, std::u16string* description);

class KMLExport {
 public:
  KMLExport();
  virtual ~KMLExport();
  KMLExport(const KMLExport&) = delete;
  KMLExport& operator=(const KMLExport&) = delete;

  void SetGeometryOptions(int extrude, int tessellate, int altitudeMode);
  void SetKindSwitches(int lines, int polygons, int points, int selectedArcsOnly, int selectedPolygonsOnly,
                       int selectedPointsOnly);
  void SetDefaultStyle(uint32_t lineColor, uint32_t fillColor, int lineWidth);
  void SetOverlayOptions(int layerImages, int pictures, int backgroundImages);
  void SetVertexHeightMode(int mode) { vertexHeightMode = mode; }
  void SetAttributeTable(int on) { attributeTable = on; }

  // Writes the document for the listed layers (depth-first indexes of the
  // project, -1 the current layer); 1 when written, 0 when the file cannot
  // be created or the export was cancelled. Icon images go into the image
  // folder "<path>.files". A path ending in ".kmz" gets a zip archive
  // holding the document as "doc.kml" and its images under
  // "doc.kml.files/".
  // A coordinate outside the range of longitudes and latitudes (a drawing
  // read in the wrong unit, a wrong coordinate system) writes nothing: 0,
  // and GetErrorText names the object and its coordinate.
  int Save(const std::u16string& path, OrvMgr* project, const QyArray<int>& layers, QyProgress* progress);
  // Why the last Save wrote nothing, when it can say; empty otherwise.
  const std::u16string& GetErrorText() const { return errorText; }

  // The icon file of a point symbol made of an attached image: written once
  // as "icon-<symbology id>-<pattern index>.png" into the image folder (the
  // key colour transparent when the symbol has one) and shared by later
  // exports into that folder. Answers its href, or "" when no file could be
  // made (other symbol kinds make none).
  std::u16string ExportSymbolIcon(uint32_t symbologyId, int index, const PntPat* pattern);

  // Writes a screen overlay's picture as "image-<n>.png" into the image
  // folder, n the next value of imageCounter: with an alpha from 1 to 254 a
  // 32-bit copy whose transparent colour (the low 24 bits of the colour word,
  // 0xBBGGRR) has alpha 0 and every other pixel that alpha; otherwise the
  // colour keyed out when the word's top bit is set. Answers the href, or ""
  // when the file could not be written.
  std::u16string ExportScreenOverlayImage(const PackedDib* image, uint32_t colorWord, int alpha);

  // Options (public as the writer's settings; the setters above clamp).
  int documentFolder = 1;
  int layerFolders = 1;
  int kindFolders = 0;
  // Coordinates without heights: "lon,lat" per vertex, a polygon ring as
  // one line of space-separated pairs.
  int flatCoordinates = 0;
  int attributeTable = 0;
  // The default point style shows the icon image defaultIconHref (also in
  // keyed mode).
  int defaultIconOn = 0;
  std::u16string defaultIconHref = u"https://maps.gsi.go.jp/portal/sys/v4/symbols/080.png";
  int folderOpen = 1;
  int layerFolderOpen = 1;
  int tableWidth1 = 200;
  int tableWidth2 = 350;
  std::u16string documentName;
  int extrude = 1;
  int tessellate = 0;
  int altitudeMode = 1;
  int exportLines = 1;
  int exportPolygons = 1;
  int exportPoints = 1;
  // The line-style pass runs even when lines are not written (the edge
  // styles of polygons need it).
  int lineStylesAlways = 0;
  int layerImages = 1;
  int pictures = 1;
  int backgroundImages = 0;
  int selectedArcsOnly = 0;
  int selectedPolygonsOnly = 0;
  int selectedPointsOnly = 0;
  uint32_t lineColor = 0xff00ffff;
  int lineWidth = 2;
  uint32_t fillColor = 0x7f00ff00;
  uint32_t iconColor = 0x80aaccff;
  int vertexHeightMode = 0;
  // Polygons written depth by depth, the innermost first, each without its
  // holes (the polygons inside them are written themselves).
  int nestedPolygons = 0;
  // Placemarks named by their class code and element id, described by a
  // table of class code and name; the layer folders open.
  int keyedMode = 0;
  // The edge styles of polygons take the polygon's own fill from its
  // symbology (else every polygon edge takes fillColor).
  int polygonEdgeStyles = 0;
  // Screen overlays written after the document folder, each that is shown
  // and has a picture (the caller keeps them).
  std::vector<const OrvScreenOverlay*> screenOverlays;
  // Screen-overlay pictures written so far.
  int imageCounter = 0;
  // The web-map form: no document or layer folders, kind folders named by
  // their first style, JSON style records beside the styles and extended
  // data on every placemark.
  int webMapStyles = 0;

 private:
  struct Sink;
  struct KindTexts;

  int WriteKml(Sink& out, OrvMgr* project, const QyArray<int>& layers, QyProgress* progress);
  int WriteDocument(Sink& out, OrvMgr* project, const QyArray<int>& layers, QyProgress* progress);
  void WriteDefaultStyles(Sink& out);
  int WriteLineStyles(Sink& out, OrvMgr* project, OrvLayer* layer, int level, QyProgress* progress);
  int WritePolyStyles(Sink& out, OrvMgr* project, OrvLayer* layer, int level, QyProgress* progress);
  int WriteIconStyles(Sink& out, OrvMgr* project, OrvLayer* layer, int level, QyProgress* progress);
  int WriteLayerPlacemarks(Sink& out, OrvMgr* project, OrvLayer* layer, int level, QyProgress* progress);
  // The folder-tree form: a project folder holding a listed layer at any
  // depth becomes a Folder of its subfolders, then its own listed layers.
  void WriteFolder(Sink& out, OrvMgr* project, const OrvFolder<OrvLayer>* folder, const std::set<uint32_t>& ids,
                   int level);

  // Value rules shared by the style passes and the placemarks.
  int GetArcStyle(OrvLayer* layer, RenderParams* pens, int arc, uint32_t* color, int* widthKey) const;
  int GetPolygonFill(OrvLayer* layer, RenderParams* brushes, int polygon, uint32_t* color) const;
  uint32_t GetTextColor(OrvLayer* layer, int point) const;
  // The fill of a polygon as the edge styles see it: its own fill with
  // polygonEdgeStyles, else fillColor for every valid polygon other than a
  // hole. False when it has none.
  bool GetEdgeFill(OrvLayer* layer, RenderParams* brushes, int polygon, uint32_t* fill) const;
  // The id of the edge style ("PA-...") or extruded-arc style ("AA-...") an
  // arc placemark names, when one was written; empty otherwise.
  std::string AreaStyleOfArc(OrvLayer* layer, RenderParams* brushes, const OrvArcRecord& arc, uint32_t color,
                             int widthKey) const;
  void WriteAreaStyle(Sink& out, int level, const std::string& id, uint32_t lineColor, int widthKey,
                      uint32_t polyColor, int outline);
  // The point's symbol when it is an attached image or vector symbol, with
  // its style key (symbology id, pattern index); null otherwise.
  const PntPat* GetIconPattern(OrvLayer* layer, RenderParams* patterns, int point, uint32_t* id, int* index) const;
  // The GroundOverlays of the project's shown image pictures (their PNG
  // files written into the image folder), last picture first.
  std::string PictureOverlays(OrvMgr* project, int level);
  // The GroundOverlays of the images of the shown layers of the project's
  // wide-area image set (their PNG files written into the image folder).
  std::string BackgroundImageOverlays(OrvMgr* project, int level);
  // The GroundOverlay of the layer's shown attached image (its PNG file
  // written into the image folder), in a folder of its own with kindFolders.
  std::string LayerImageOverlay(OrvLayer* layer, int level);
  // The ScreenOverlay elements of screenOverlays whose pictures were written.
  std::string ScreenOverlays(int level);
  std::u16string ImageFolder() const;
  std::u16string ImageHref(const std::u16string& fileName) const;

  void PlacemarkHead(Sink& out, int level, const KindTexts& texts, int record, const std::string& styleLine);
  // The placemark name: the values of the front display fields, then the
  // annotation texts, joined by single spaces.
  std::u16string LabelOf(const KindTexts& texts, int record) const;
  std::u16string DescriptionOf(const KindTexts& texts, int record);
  // ExtendedData of one Data element per (name, value) pair.
  void WriteExtendedData(Sink& out, int level, const std::vector<std::pair<std::string, std::string>>& data);
  // A vertex in longitude, latitude and height as written.
  _FPOINT LonLatOf(OrvLayer* layer, const _FPOINT& point) const;
  // One vertex as "lon,lat,height" ("lon,lat" with flatCoordinates).
  std::string Coordinates(OrvLayer* layer, const _FPOINT& point) const;
  void WriteRing(Sink& out, int level, OrvLayer* layer, const std::vector<_FPOINT>& ring, bool reversed,
                 const char* boundary);

  std::u16string outputPath;
  std::u16string errorText;
  // The object whose coordinates are being written, and the range check of
  // every written longitude and latitude.
  std::u16string currentObject;
  mutable LonLatRangeCheck rangeCheck;
  int kindExtrude = 1;
  int kindTessellate = 0;
  int kindAltitudeMode = 1;
  int descTable = 0;
  std::set<std::pair<uint32_t, int>> lineStyleKeys;
  std::set<uint32_t> polyStyleColors;
  std::set<uint32_t> textStyleColors;
  std::set<std::pair<uint32_t, int>> patternStyleKeys;
  std::set<std::string> areaStyleIds;
};

// The sticky-note export's writer: no object kinds, only the shown image
// pictures as ground overlays (extrude 1, altitude mode 1, vertex-height
// mode 1). 1 when written.
int KmlSaveProjectPictures(OrvMgr& project, const std::u16string& path);
