/*
 * Writes the chosen layers of a project as a KML document, or packs that document with its images
 * as a KMZ. Save sets up the output and runs WriteKml and WriteDocument, which first emits shared
 * styles for arcs, polygons and points and afterwards the placemarks that refer to them by id.
 * Both rounds take colours and widths from the same value rules and build ids from the same
 * formats, and sets in the object remember which ids exist. Positions pass through LonLatOf, whose
 * range check Save reads at the end. A result of 0 means a failure or a cancel.
 */
#include "exchange/kml_export.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_cell_ref.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_db_protection_mask.h"
#include "attrdb/orv_note_def.h"
#include "crs/coord_info.h"
#include "exchange/exchange_file.h"
#include "exchange/exchange_formats.h"
#include "exchange/exchange_helpers.h"
#include "foundation/qy_codepage.h"
#include "foundation/qy_number_format.h"
#include "foundation/qy_progress.h"
#include "foundation/qy_zip_single_file.h"
#include "layers/layer_disp.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "net/qy_xml_write.h"
#include "platform/plat_utf8.h"
#include "project/folder_tree.h"
#include "project/orv_mgr.h"
#include "render/symbology/render_params.h"
#include "render/symbology/symbol_records.h"

namespace {

constexpr int kUtf8 = 65001;
constexpr int kLonLatDecimals = 10;
constexpr int kFlatRingDecimals = 9;
constexpr int kHeightDecimals = 3;
constexpr int kWidthDecimals = 2;
constexpr int kAltitudeAbsolute = 2;
constexpr uint8_t kHollowBrush = 8;
constexpr uint32_t kNullPen = 5;
constexpr int kColorFieldType = 12;
constexpr int kAlignRight = 2;
constexpr int kImageSymbol = 1;
constexpr int kMaxLabelFields = 100;
// Counted in UTF-16 units of one field's text, not of the whole label; the read buffer in LabelOf
// has one more for the terminator.
constexpr size_t kLabelTextLimit = 3968;
constexpr size_t kDescriptionValueLimit = 4096;  // characters of one value in a description
// A label field linked to another table (its link resolved) and the depth
// its values are followed to.
constexpr int kLinkResolved = 2;
constexpr int kLinkDepth = 10;
constexpr int32_t kAnnotationRecordSize = 316;
// Bits of the tables' protection mask that hide enciphered fields from the
// label field list and from the label text.
constexpr uint32_t kHideEncipheredListed = 2;
constexpr uint32_t kHideEncipheredLabels = 1;
constexpr int kVectorSymbol = 2;

const char* const kAltitudeModes[5] = {"clampToGround", "relativeToGround", "absolute", "clampToSeaFloor",
                                       "relativeToSeaFloor"};

std::string Utf8(const std::u16string& text) { return QyWideToMultiByteStr(text, kUtf8); }
// Escaped for XML text and attribute values, control characters dropped.
std::string Esc(const std::u16string& text) { return Utf8(QyXmlEscape(text, 1)); }
std::string Num(double value, int decimals) { return Utf8(QyFormatDouble(value, decimals)); }

// Cuts its result to 255 bytes, which is ample for ids, numbers and short tags; document text of
// open length is joined as std::string instead.
template <typename... Args>
std::string Fmt(const char* format, Args... args) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, args...);
  return buffer;
}

bool EqualsNoFolder(const std::u16string& text) { return ExchangeSameNoCase(text, u"@NoFolder"); }

// An alpha of 0 counts as opaque. The layer's VPatAlpha scales the result only from 1 to 254:
// alpha 200 with factor 128 gives 200 * 128 / 255 = 100, while a factor of 0 or 255 leaves the 200
// as it is.
uint32_t SymbolAlpha(OrvLayer* layer, uint8_t alpha) {
  uint32_t a = alpha == 0 ? 255 : alpha;
  const int factor = layer->GetParamInt(u"VPatAlpha", 0);
  if (factor >= 1 && factor <= 254) a = a * static_cast<uint32_t>(factor) / 255;
  return a;
}

// The first field with the given mark, or -1.
int FirstClassCodeField(OrvDb* db) {
  for (int i = 0; db && i < db->GetFieldCount(); ++i) {
    const OrvDbField* f = db->GetField(i);
    if (f->RenderKey && (f->Type == 1 || f->Type == 3 || f->Type == 4)) return i;
  }
  return -1;
}

int FirstColorField(OrvDb* db) {
  for (int i = 0; db && i < db->GetFieldCount(); ++i) {
    const OrvDbField* f = db->GetField(i);
    if (f->Type == kColorFieldType && f->RenderSubKey) return i;
  }
  return -1;
}

// Records count from 1. The code is written only when the answer is true, so a caller must not use
// it after false; a table without a class-code field or a number past the table's count gives
// false.
bool ClassCodeOf(OrvLayer* layer, int kind, int record, int* code) {
  OrvDb* db = layer->GetKindDb(kind);
  const int field = FirstClassCodeField(db);
  if (field < 0 || record < 1 || record > db->GetCount(0)) return false;
  *code = db->GetCellInt(field, record, 0);
  return true;
}

bool ColorFieldOf(OrvLayer* layer, int kind, int record, uint32_t* color) {
  OrvDb* db = layer->GetKindDb(kind);
  const int field = FirstColorField(db);
  if (field < 0 || record < 1 || record > db->GetCount(0)) return false;
  *color = static_cast<uint32_t>(db->GetCellIntRaw(field, record, 0));
  return true;
}

// Looks the symbology up by the layer's title for the kind. Null, as for a missing project or an
// empty title, is a normal result: the value rules then fall back on colour fields and defaults.
RenderParams* SymbologyOf(OrvMgr* project, OrvLayer* layer, int kind) {
  if (!project) return nullptr;
  const std::u16string* title = layer->GetKindTitle(kind);
  if (!title || title->empty()) return nullptr;
  return project->FindRenderParamsInFolders(title->c_str());
}

// The key is a pen width in thousandths of a millimetre, turned into pixels at 96 per inch: 500
// gives 0.5 / 25.4 * 96 = 1.89. Widths under one pixel are raised to 1, so the fallback key 1 from
// GetArcStyle comes out as one pixel.
std::string PixelWidth(int widthKey) {
  const double pixels = std::max(1.0, widthKey / 1000.0 / 25.4 * 96);
  return Num(pixels, kWidthDecimals);
}

// Texts for HTML cells: reserved characters become entities, so that a
// value shows as written and cannot add markup.
std::u16string HtmlCell(const std::u16string& text) { return QyXmlEscape(text, 1); }

// Reads the table's FieldDesc list in its own order, repeats included. A comma, blank or line end
// closes a name, so "a, b" gives two names, the blank after the comma finding nothing to close;
// names the table lacks are dropped. The flush after the loop takes the last name, which has no
// separator behind it.
std::vector<int> DescFields(OrvDb* db) {
  std::vector<int> fields;
  const std::u16string list = db->GetParam(u"FieldDesc", u"");
  std::u16string name;
  auto flush = [&]() {
    if (name.empty()) return;
    const int f = db->FindField(name.c_str());
    if (f >= 0) fields.push_back(f);
    name.clear();
  };
  for (char16_t c : list) {
    if (c == u',' || c == u' ' || c == u'\r' || c == u'\n') flush();
    else name += c;
  }
  flush();
  return fields;
}

_FPOINT Vertex(const double* xyz) {
  _FPOINT v(xyz[0], xyz[1]);
  v.z = xyz[2];
  return v;
}

// The larger of the width and height words of a pattern's attached record
// (its image's size for an image symbol).
int PatternPixelSize(const PntPat* pattern) {
  // The two words lie at byte offsets 4 and 8, so at least 12 bytes are needed; memcpy avoids
  // assuming alignment. Signs are dropped: 32 by -48 gives 48.
  if (!pattern->PatternData || pattern->PatternSize < 12) return 0;
  int32_t width = 0, height = 0;
  std::memcpy(&width, pattern->PatternData + 4, 4);
  std::memcpy(&height, pattern->PatternData + 8, 4);
  return std::max(std::abs(width), std::abs(height));
}

// A name that is empty, or begins or ends with "@", keeps a field out of the HTML tables. The
// single-value and name=value forms of DescriptionOf do not ask this.
bool SkippedInTable(const OrvDbField* f) {
  const std::u16string name(f->Name);
  return name.empty() || name.front() == u'@' || name.back() == u'@';
}

// One part of a <Style> (<LineStyle>, <PolyStyle>, ...): its tag and its
// elements in order, their texts escaped already.
struct KmlSubStyle {
  const char* tag;
  std::vector<std::pair<const char*, std::string>> elements;
};

}  // namespace

// The output: lines indented by their level, ending in CR LF.
struct KMLExport::Sink {
  ExchangeFile file;
  // Writes the text as given after one blank of indent per level; escaping is the caller's job,
  // since tags pass through here too.
  void Line(int level, const std::string& text) {
    std::string line(static_cast<size_t>(std::max(level, 0)), ' ');
    line += text;
    line += "\r\n";
    file.Write(line.data(), line.size());
  }
  void Element(int level, const char* name, const std::string& escapedText) {
    Line(level, std::string("<") + name + ">" + escapedText + "</" + name + ">");
  }
  // A <Style> of the id holding its parts.
  void Style(int level, const std::string& id, std::initializer_list<KmlSubStyle> parts) {
    Line(level, R"(<Style id=")" + id + R"(">)");
    for (const KmlSubStyle& part : parts) {
      Line(level + 1, std::string("<") + part.tag + ">");
      for (const auto& [name, text] : part.elements) Element(level + 2, name, text);
      Line(level + 1, std::string("</") + part.tag + ">");
    }
    Line(level, "</Style>");
  }
};

// Per kind section: the fields that make names, addresses and descriptions.
struct KMLExport::KindTexts {
  OrvLayer* layer = nullptr;
  int kind = 0;
  OrvDb* db = nullptr;
  std::vector<int> labelFields;
  // Annotation fields: those whose cell names the field of the text, and
  // those whose note definition does.
  std::vector<int> noteFields;
  std::vector<int> noteDefFields;
  std::vector<int> descFields;
  int addressField = -1;
  int phoneField = -1;
  int width1 = 200;
  int width2 = 350;
  int allFields = 0;
  // Keyed mode's class code, element id and name fields.
  int classField = -1;
  int elementField = -1;
  int nameField = -1;
  // The web-map attribute list's fields and roles.
  std::vector<int> webFields;
  int webName = -1;
  int webDesc = -1;
  int webMemo = -1;
};

KMLExport::KMLExport() = default;
KMLExport::~KMLExport() = default;

// Out-of-range values are pulled to the nearest allowed one: extrude 5 becomes 1 and -1 becomes 0.
// The altitude mode stops at 2 here, whereas a table's own AltitudeMode parameter may reach 4.
void KMLExport::SetGeometryOptions(int extrudeValue, int tessellateValue, int altitude) {
  extrude = (extrudeValue == 0 || extrudeValue == 1) ? extrudeValue : (extrudeValue >= 0 ? 1 : 0);
  tessellate = std::clamp(tessellateValue, 0, 1);
  altitudeMode = std::clamp(altitude, 0, 2);
}

void KMLExport::SetKindSwitches(int lines, int polygons, int points, int arcsSelected, int polygonsSelected,
                                int pointsSelected) {
  exportLines = lines;
  exportPolygons = polygons;
  exportPoints = points;
  selectedArcsOnly = arcsSelected;
  selectedPolygonsOnly = polygonsSelected;
  selectedPointsOnly = pointsSelected;
}

void KMLExport::SetDefaultStyle(uint32_t line, uint32_t fill, int width) {
  lineColor = line;
  fillColor = fill;
  lineWidth = width;
}

void KMLExport::SetOverlayOptions(int images, int pictureOverlays, int background) {
  layerImages = images;
  pictures = pictureOverlays;
  backgroundImages = background;
}

// For a KMZ the document is first written inside a temporary folder next to the target, and the
// target is replaced only after the document succeeded, so a cancel or failure before packing
// leaves an existing KMZ as it was. A plain KML is created at its own path from the start. Returns
// 0 when the folder or file cannot be made, on a cancel, on a failed close or zip, or when a
// position is out of range.
int KMLExport::Save(const std::u16string& path, OrvMgr* project, const QyArray<int>& layers, QyProgress* progress) {
  const bool kmz = ExchangeIs(path, ExchangeFormatId::kKmz);
  std::u16string documentPath = path;
  std::string folder;
  if (kmz) {
    // The document and its image folder are made in a folder of their own
    // and packed as "doc.kml" and "doc.kml.files/...".
    std::string pattern = plat::ToUtf8(path) + ".XXXXXX";
    if (!mkdtemp(pattern.data())) return 0;
    folder = pattern;
    documentPath = plat::FromUtf8(folder + "/doc.kml");
  }
  // While writing, outputPath names the document really being written, inside the temporary folder
  // for a KMZ; the caller's path is put back at the end.
  outputPath = documentPath;
  errorText.clear();
  currentObject.clear();
  rangeCheck.Reset();
  Sink out;
  int result = 0;
  if (out.file.Create(documentPath)) {
    result = WriteKml(out, project, layers, progress);
    if (!out.file.Close()) result = 0;
    if (rangeCheck.Failed()) {
      // Nothing of a document holding impossible positions is kept.
      result = 0;
      errorText = rangeCheck.Message(path);
      ExchangeRemoveFile(documentPath);
    }
  }
  if (kmz) {
    std::error_code ignored;
    const std::filesystem::path images = folder + "/doc.kml.files";
    if (result) {
      std::vector<std::pair<std::u16string, std::string>> entries = {{documentPath, "doc.kml"}};
      // With the error code passed, a missing image folder gives an empty sequence instead of an
      // exception, so a document without images is packed as doc.kml alone.
      for (const auto& entry : std::filesystem::directory_iterator(images, ignored)) {
        entries.emplace_back(plat::FromUtf8(entry.path().string()), "doc.kml.files/" + entry.path().filename().string());
      }
      ExchangeRemoveFile(path);
      result = QyZipFiles(entries, path);
    }
    std::filesystem::remove_all(folder, ignored);
  }
  outputPath = path;
  return result;
}

int KMLExport::WriteKml(Sink& out, OrvMgr* project, const QyArray<int>& layers, QyProgress* progress) {
  out.Line(0, R"(<?xml version="1.0" encoding="UTF-8"?>)");
  out.Line(0, R"(<kml xmlns="http://www.opengis.net/kml/2.2" xmlns:gx="http://www.google.com/kml/ext/2.2" )"
              R"(xmlns:atom="http://www.w3.org/2005/Atom" xmlns:xal="urn:oasis:names:tc:ciq:xsdschema:xAL:2.0" >)");
  const int result = WriteDocument(out, project, layers, progress);
  out.Line(0, "</kml>");
  return result;
}

// Writes the fallbacks that placemarks name when no style of their own applies: default_fill,
// default_line and default_pnt. The conditions follow the export switches that let such placemarks
// be written, so switches and ids must stay in step with WriteLayerPlacemarks. Colours are eight
// hex digits in the KML order alpha, blue, green, red.
void KMLExport::WriteDefaultStyles(Sink& out) {
  if (exportPolygons)
    out.Style(1, "default_fill", {{"PolyStyle", {{"color", Fmt("%08x", fillColor)}, {"outline", "0"}}}});
  if (exportLines || exportPolygons)
    out.Style(1, "default_line",
              {{"LineStyle", {{"color", Fmt("%08x", lineColor)}, {"width", Fmt("%d", lineWidth)}}}});
  if (exportPoints) {
    out.Line(1, R"(<Style id="default_pnt">)");
    out.Line(2, "<IconStyle>");
    out.Element(3, "color", Fmt("%08x", iconColor));
    if (keyedMode || defaultIconOn) {
      out.Line(3, "<Icon>");
      out.Element(4, "href", Esc(defaultIconHref));
      out.Line(3, "</Icon>");
    }
    out.Line(2, "</IconStyle>");
    out.Line(1, "</Style>");
  }
}

namespace {

OrvLayer* ListedLayer(OrvMgr* project, const QyArray<int>& layers, ptrdiff_t i) {
  return project ? project->GetLayerAt(layers[i]) : nullptr;
}

bool AnyArc(OrvLayer* layer) { return ExchangeAnyValidObject(layer, kOrvKindArc); }
bool AnyPolygon(OrvLayer* layer) { return ExchangeAnyValidObject(layer, kOrvKindPolygon); }
bool AnyPoint(OrvLayer* layer) { return ExchangeAnyValidObject(layer, kOrvKindPoint); }

// The per-object loops report every object whose number ANDed with the
// progress object's update mask is 1; Cancelled answers true on a cancel.
class ObjectLoop {
 public:
  ObjectLoop(QyProgress* progress, int count)
      : progress_(progress), count_(count), mask_(progress ? progress->GetUpdateMask(count, 0) : 0) {}
  // With a mask of 15 the objects 1, 17 and 33 report; a mask of 0 never matches, so nothing is
  // reported and no cancel is seen. Without a progress object the answer stays false.
  bool Cancelled(int n) const { return progress_ && (n & mask_) == 1 && progress_->SetProgress(n, count_) != 0; }

 private:
  QyProgress* progress_;
  int count_;
  unsigned mask_;
};

// Visits objects 1 to count in turn, each fetched by `get` and left out
// when missing or, with selectedOnly, not selected; false on a cancel.
template <class Get, class Visit>
bool EachListedObject(QyProgress* progress, int count, bool selectedOnly, Get get, Visit visit) {
  const ObjectLoop loop(progress, count);
  for (int n = 1; n <= count; ++n) {
    if (loop.Cancelled(n)) return false;
    const auto* record = get(n);
    if (!record || (selectedOnly && !(record->Flag & kOrvFlagSelected))) continue;
    visit(n, record);
  }
  return true;
}

bool Report(QyProgress* progress, const char* format, OrvLayer* layer, ptrdiff_t i, ptrdiff_t n) {
  if (!progress) return false;
  const std::u16string text = plat::FromUtf8(Fmt(format, Utf8(layer->GetTitle()).c_str()));
  progress->SetText(text.c_str());
  return progress->SetProgress(i, n) != 0;
}

// The nesting depth of every valid polygon other than a hole, by number: 1
// without a parent, one more per ancestor; 0 for the others. A chain of
// parents that runs in a circle stops after as many steps as there are
// polygons.
std::vector<int> PolygonDepths(OrvLayer* layer, int count) {
  std::vector<int> depths(static_cast<size_t>(count) + 1, 0);
  for (int n = 1; n <= count; ++n) {
    const OrvPolygonRecord* p = layer->GetPolygon(n, 0);
    if (!p || (p->Flag & kOrvFlagHole)) continue;
    int depth = 1;
    // Holes count as ancestors though their own depth stays 0. If polygon 3 has the hole 2 as
    // parent, and 2 has polygon 1, which has none, the loop climbs twice and gives 3 the depth 3,
    // while 1 keeps depth 1. The test of depth against count is what ends a circular chain.
    for (int parent = p->PAR; parent >= 1 && parent <= count && depth <= count; ++depth) {
      const OrvPolygonRecord* up = layer->GetPolygon(parent, 0);
      if (!up) break;
      parent = up->PAR;
    }
    depths[static_cast<size_t>(n)] = depth;
  }
  return depths;
}

}  // namespace

// Runs the style passes over the listed layers before the first placemark, because the placemark
// code looks up written ids and names kind folders after the first recorded style. Then follow the
// layers, either in list order or through the project's folder tree, the picture and background
// overlays, and last the screen overlays, outside the document folder. Returns 0 as soon as a
// progress call reports a cancel, and otherwise 1.
int KMLExport::WriteDocument(Sink& out, OrvMgr* project, const QyArray<int>& layers, QyProgress* progress) {
  out.Line(0, "<Document>");
  const std::u16string title = project ? project->GetTitle() : u"";
  const std::u16string docName =
      !documentName.empty() ? documentName : project ? project->GetParam(u"foldernameT", title.c_str()) : title;
  const std::u16string folderName =
      !documentName.empty() ? documentName : project ? project->GetParam(u"foldername", title.c_str()) : title;
  // The folder-tree form replaces the document folder with the project's
  // own layer folders.
  const bool folderTree = project && project->GetParamInt(u"FolderMode", 0) != 0;
  if (EqualsNoFolder(folderName) || folderTree) documentFolder = 0;
  out.Element(1, "name", Esc(docName));
  out.Element(1, "visibility", "1");
  out.Element(1, "open", "1");
  WriteDefaultStyles(out);
  // These sets keep each style id single within one document. Without the clearing, a second Save
  // with the same object would leave out styles that the first had written.
  lineStyleKeys.clear();
  polyStyleColors.clear();
  textStyleColors.clear();
  patternStyleKeys.clear();
  // The per-object loops report to a progress object of their own, when the
  // given one makes one.
  std::unique_ptr<QyProgress> objects(progress ? progress->CreateSubProgress() : nullptr);
  if (objects) objects->Begin(17, 1, -1, -1, -1);
  areaStyleIds.clear();

  const ptrdiff_t count = layers.GetSize();
  struct Pass {
    bool on;
    bool (*has)(OrvLayer*);
    const char* status;
    int kind;
  } passes[] = {{exportLines != 0 || lineStylesAlways != 0, AnyArc, "ExportKML pass1A : %s", kOrvKindArc},
                {exportPolygons != 0, AnyPolygon, "ExportKML pass1P : %s", kOrvKindPolygon},
                {exportPoints != 0, AnyPoint, "ExportKML pass1T : %s", kOrvKindPoint}};
  // Each kind goes through the listed layers in turn, skipping those without a valid object of the
  // kind. lineStylesAlways lets the line styles be written even when the arcs themselves are not
  // exported.
  for (const Pass& pass : passes) {
    if (!pass.on) continue;
    for (ptrdiff_t i = 0; i < count; ++i) {
      OrvLayer* layer = ListedLayer(project, layers, i);
      if (!layer || !pass.has(layer)) continue;
      layer->LoadDeferred(0, nullptr);
      if (Report(progress, pass.status, layer, i, count)) return 0;
      const int written = pass.kind == kOrvKindArc       ? WriteLineStyles(out, project, layer, 1, objects.get())
                          : pass.kind == kOrvKindPolygon ? WritePolyStyles(out, project, layer, 1, objects.get())
                                                         : WriteIconStyles(out, project, layer, 1, objects.get());
      // The passes answer 0 only on a cancel (a layer without the kind's
      // symbology still gets the styles of its colour fields).
      if (!written) return 0;
    }
  }

  const bool folderOpened = documentFolder != 0 && !webMapStyles;
  if (folderOpened) {
    out.Line(1, "<Folder>");
    out.Element(2, "name", Esc(folderName));
    out.Element(2, "visibility", "1");
    out.Element(2, "open", Fmt("%d", folderOpen));
    const std::u16string description = project ? project->GetParam(u"description", u"") : u"";
    if (!description.empty()) out.Element(2, "description", Esc(description));
  }
  if (folderTree) {
    // Only layers inside a subfolder of the root are written in this form.
    std::set<uint32_t> ids;
    // The tree is walked folder by folder, so the layer list serves here only as a set of object
    // ids, and its order has no effect on the output.
    for (ptrdiff_t i = 0; i < count; ++i)
      if (OrvLayer* layer = ListedLayer(project, layers, i)) ids.insert(static_cast<uint32_t>(layer->GetObjectId()));
    if (const OrvFolder<OrvLayer>* root = project->GetLayerFolder()) {
      for (int32_t i = 0; i < root->CountSubfolders(0); ++i) WriteFolder(out, project, root->GetSubfolderAt(i), ids, 2);
    }
  } else {
    for (ptrdiff_t i = 0; i < count; ++i) {
      OrvLayer* layer = ListedLayer(project, layers, i);
      if (!layer) continue;
      if (Report(progress, "ExportKML pass2 : %s", layer, i, count)) return 0;
      if (!WriteLayerPlacemarks(out, project, layer, folderOpened ? 2 : 1, objects.get())) return 0;
    }
  }
  if (pictures) {
    const std::string overlays = PictureOverlays(project, folderOpened ? 2 : 1);
    out.file.Write(overlays.data(), overlays.size());
  }
  if (backgroundImages) {
    const std::string overlays = BackgroundImageOverlays(project, folderOpened ? 2 : 1);
    out.file.Write(overlays.data(), overlays.size());
  }
  if (folderOpened) out.Line(1, "</Folder>");
  const std::string screens = ScreenOverlays(1);
  out.file.Write(screens.data(), screens.size());
  out.Line(0, "</Document>");
  return 1;
}

// Writes a folder if FindById finds at least one listed id in it, subfolders first and then its
// own layers; a folder without any returns before its subfolders are visited. Layers are written
// without a progress object, so they cannot be cancelled and the ignored result of
// WriteLayerPlacemarks is 1.
void KMLExport::WriteFolder(Sink& out, OrvMgr* project, const OrvFolder<OrvLayer>* folder,
                            const std::set<uint32_t>& ids, int level) {
  if (!folder) return;
  bool holdsListed = false;
  for (uint32_t id : ids) holdsListed = holdsListed || folder->FindById(id) != nullptr;
  if (!holdsListed) return;
  out.Line(level, "<Folder>");
  out.Element(level + 1, "name", Esc(folder->GetTitle()));
  out.Element(level + 1, "visibility", "1");
  out.Element(level + 1, "open", Fmt("%d", folderOpen));
  for (int32_t i = 0; i < folder->CountSubfolders(0); ++i)
    WriteFolder(out, project, folder->GetSubfolderAt(i), ids, level + 2);
  for (int32_t i = 0; i < folder->CountItems(0); ++i) {
    OrvLayer* layer = folder->GetItemAt(i);
    if (layer && ids.count(static_cast<uint32_t>(layer->GetObjectId())))
      WriteLayerPlacemarks(out, project, layer, level + 2, nullptr);
  }
  out.Line(level, "</Folder>");
}

// ---- Value rules.

int KMLExport::GetArcStyle(OrvLayer* layer, RenderParams* pens, int arc, uint32_t* color, int* widthKey) const {
  // Answers -1 for an arc not to be drawn, 1 when a pen or colour field decided its look, 0 when
  // the defaults stand. Once symbology exists, an arc without a class code, without a matching pen
  // or with the null pen gives -1, whatever its colour field holds. A pen width of 0.35 becomes
  // the key 350.
  int code = 0;
  bool known = false;
  *color = lineColor;
  *widthKey = 1;
  if (pens) {
    ArcPen* pen = ClassCodeOf(layer, kOrvKindArc, arc, &code) ? pens->FindArcPen(code, 1, nullptr) : nullptr;
    if (!pen || (pen->Style & 0x0F) == kNullPen) return -1;
    *color = (SymbolAlpha(layer, pen->Alpha) << 24) | (pen->Color & 0xFFFFFF);
    *widthKey = static_cast<int>(std::lround(pen->Width * 1000.0));
    known = true;
  }
  uint32_t field = 0;
  // The colour field replaces blue, green and red but leaves the alpha: 0x80112233 with the field
  // value 0x0000FF gives 0x800000FF. Without symbology the alpha is that of lineColor.
  if (ColorFieldOf(layer, kOrvKindArc, arc, &field)) {
    *color = (*color & 0xFF000000u) | (field & 0xFFFFFF);
    known = true;
  }
  return known ? 1 : 0;
}

// Answers as GetArcStyle does, but more leniently: a missing class code or brush falls back to the
// default fill with 0, unless a colour field decides. Holes, missing polygons and the hollow brush
// give -1, the last before the colour field is looked at.
int KMLExport::GetPolygonFill(OrvLayer* layer, RenderParams* brushes, int polygon, uint32_t* color) const {
  const OrvPolygonRecord* p = layer->GetPolygon(polygon, 0);
  if (!p || (p->Flag & kOrvFlagHole)) return -1;
  *color = fillColor;
  bool known = false;
  int code = 0;
  if (brushes && ClassCodeOf(layer, kOrvKindPolygon, polygon, &code)) {
    if (PolBrush* brush = brushes->FindPolBrush(code, 1, nullptr)) {
      if (brush->Pattern == kHollowBrush) return -1;
      *color = (SymbolAlpha(layer, brush->Alpha) << 24) | (brush->Color & 0xFFFFFF);
      known = true;
    }
  }
  uint32_t field = 0;
  if (ColorFieldOf(layer, kOrvKindPolygon, polygon, &field)) {
    *color = (*color & 0xFF000000u) | (field & 0xFFFFFF);
    known = true;
  }
  return known ? 1 : 0;
}

// The point display settings give the base colour, 0 without them; the first colour field marked
// DispKeyF overrides it. The alpha byte is dropped, because the Text style writes its own ff and
// its id has six digits.
uint32_t KMLExport::GetTextColor(OrvLayer* layer, int point) const {
  uint32_t color = 0;
  if (LayerDisp* disp = layer->GetDispFields(kOrvKindPoint, 1)) color = disp->FontColor;
  OrvDb* db = layer->GetKindDb(kOrvKindPoint);
  for (int i = 0; db && i < db->GetFieldCount(); ++i) {
    const OrvDbField* f = db->GetField(i);
    if (f->Type == kColorFieldType && f->DispKeyF) {
      color = static_cast<uint32_t>(db->GetCellInt(i, point, 0));
      break;
    }
  }
  return color & 0xFFFFFF;
}

// Null means that the point has no icon: no symbology, no class code, or a pattern that is neither
// image nor vector. The id and index are set only on success; together they form the style id,
// such as Pat-12-3, in the style pass and in the placemark alike.
const PntPat* KMLExport::GetIconPattern(OrvLayer* layer, RenderParams* patterns, int point, uint32_t* id,
                                        int* index) const {
  int code = 0;
  if (!patterns || !ClassCodeOf(layer, kOrvKindPoint, point, &code)) return nullptr;
  const PntPat* pattern = patterns->FindPntPat(code, 1, nullptr);
  const int kind = GetPntPatKind(pattern);
  if (kind != kImageSymbol && kind != kVectorSymbol) return nullptr;
  *id = static_cast<uint32_t>(patterns->GetObjectId());
  *index = patterns->IndexOfPntPat(code);
  return pattern;
}

// ---- Style passes. Every id is written once per document, and every id a
// placemark names is written here, colour-field colours included.

bool KMLExport::GetEdgeFill(OrvLayer* layer, RenderParams* brushes, int polygon, uint32_t* fill) const {
  // Without polygonEdgeStyles the default fill stands for any existing polygon that is not a hole,
  // and the brushes are not consulted; with it, a polygon under the hollow brush yields no edge
  // style.
  if (polygonEdgeStyles) return GetPolygonFill(layer, brushes, polygon, fill) >= 0;
  const OrvPolygonRecord* p = layer->GetPolygon(polygon, 0);
  if (!p || (p->Flag & kOrvFlagHole)) return false;
  *fill = fillColor;
  return true;
}

// Looks for a style that WriteLineStyles has written: first the PA form of polygon fill, arc
// colour and width key, then the AA form made for extruded arcs. An id is returned only if
// areaStyleIds holds it, so no placemark is pointed at a style that was not written; empty means
// that neither exists. The formats here must equal those in WriteLineStyles.
std::string KMLExport::AreaStyleOfArc(OrvLayer* layer, RenderParams* brushes, const OrvArcRecord& arc,
                                      uint32_t color, int widthKey) const {
  if (areaStyleIds.empty()) return {};
  uint32_t fill = 0;
  if (arc.RA > 0 && GetEdgeFill(layer, brushes, arc.RA, &fill)) {
    const std::string id = Fmt("PA-%08x-%08x-%d", fill, color, widthKey);
    if (areaStyleIds.count(id)) return id;
  }
  const std::string id = Fmt("AA-%08x-%08x-%d", color, color, widthKey);
  return areaStyleIds.count(id) ? id : std::string();
}

void KMLExport::WriteAreaStyle(Sink& out, int level, const std::string& id, uint32_t color, int widthKey,
                               uint32_t polyColor, int outline) {
  out.Style(level, id,
            {{"LineStyle", {{"color", Fmt("%08x", color)}, {"width", PixelWidth(widthKey)}}},
             {"PolyStyle", {{"color", Fmt("%08x", polyColor)}, {"outline", Fmt("%d", outline)}}}});
}

// Up to three styles can come from one arc: PA with a polygon's fill, AA for an extruded wall, and
// the plain Line style. Arcs for which GetArcStyle does not answer 1 add none, being either left
// out or drawn with the defaults.
int KMLExport::WriteLineStyles(Sink& out, OrvMgr* project, OrvLayer* layer, int level, QyProgress* progress) {
  RenderParams* pens = SymbologyOf(project, layer, kOrvKindArc);
  // Edge styles: an arc on the edge of a polygon that has a fill is drawn
  // with that fill on its side; an extruded arc gets a wall of its colour.
  bool edgeStyles = exportPolygons != 0;
  RenderParams* brushes = nullptr;
  if (edgeStyles && polygonEdgeStyles) {
    edgeStyles = AnyPolygon(layer);
    if (edgeStyles) {
      layer->LinkArcsToPolygons(0);
      brushes = SymbologyOf(project, layer, kOrvKindPolygon);
    }
  }
  // The arc table's Extrude parameter overrides the document's. Here it only has to be above 0,
  // while setUp clamps the same value to 0 or 1 for the placemarks.
  const int arcExtrude = layer->GetKindDb(kOrvKindArc)->GetParamInt(u"Extrude", extrude);
  const auto arcAt = [&](int n) { return layer->GetArc(n, 0); };
  const bool listed = EachListedObject(progress, layer->GetCount(kOrvKindArc, 1), selectedArcsOnly != 0, arcAt,
                                       [&](int n, const OrvArcRecord* arc) {
    uint32_t color = 0;
    int widthKey = 0;
    if (GetArcStyle(layer, pens, n, &color, &widthKey) != 1) return;
    uint32_t fill = 0;
    // This turns true only when the arc adds a new PA style. If that style exists already, an
    // extruded arc goes on and may add the AA style too.
    bool written = false;
    if (edgeStyles && arc->RA > 0 && GetEdgeFill(layer, brushes, arc->RA, &fill)) {
      const std::string id = Fmt("PA-%08x-%08x-%d", fill, color, widthKey);
      if (areaStyleIds.insert(id).second) {
        WriteAreaStyle(out, level, id, color, widthKey, fill, 1);
        written = true;
      }
    }
    if (!written && arcExtrude > 0) {
      const std::string id = Fmt("AA-%08x-%08x-%d", color, color, widthKey);
      if (areaStyleIds.insert(id).second) WriteAreaStyle(out, level, id, color, widthKey, color, 0);
    }
    // The Line style is written beside an area style too: the arc's own
    // placemark names it.
    if (!lineStyleKeys.insert({color, widthKey}).second) return;
    out.Style(level, Fmt("Line-%08x-%d", color, widthKey),
              {{"LineStyle", {{"color", Fmt("%08x", color)}, {"width", PixelWidth(widthKey)}}}});
    if (webMapStyles) {
      // The extended data is named by the width in millimetres with one decimal, the style by the
      // key: key 500 gives Line-ff0000ff-0.5 beside the style Line-ff0000ff-500.
      const double millimetres = widthKey / 1000.0;
      WriteExtendedData(out, level,
                        {{Fmt("Line-%08x-%.1f", color, millimetres), KmlLineStyleJson(color, millimetres)}});
    }
  });
  return listed ? 1 : 0;
}

// Makes one style per distinct fill in the document, not per polygon, so polygons of equal colour
// and alpha share an id across layers. Polygons with the default fill are passed over here; their
// placemarks name default_fill or an edge style.
int KMLExport::WritePolyStyles(Sink& out, OrvMgr* project, OrvLayer* layer, int level, QyProgress* progress) {
  RenderParams* brushes = SymbologyOf(project, layer, kOrvKindPolygon);
  const auto polygonAt = [&](int n) { return layer->GetPolygon(n, 0); };
  const bool listed = EachListedObject(progress, layer->GetCount(kOrvKindPolygon, 1), selectedPolygonsOnly != 0,
                                       polygonAt, [&](int n, const OrvPolygonRecord*) {
    uint32_t fill = 0;
    if (GetPolygonFill(layer, brushes, n, &fill) != 1) return;
    if (!polyStyleColors.insert(fill).second) return;
    const std::string id = Fmt("Pol-%08x", fill);
    out.Style(level, id, {{"PolyStyle", {{"color", Fmt("%08x", fill)}, {"outline", "0"}}}});
    if (webMapStyles) WriteExtendedData(out, level, {{id, KmlPolyStyleJson(id, fill)}});
  });
  return listed ? 1 : 0;
}

// A point with an icon pattern gets a Pat style, keyed by symbology id and pattern index; one
// without gets a Text style for its colour, whether or not it has a label. The placemark round
// looks at the label and may choose default_pnt instead.
int KMLExport::WriteIconStyles(Sink& out, OrvMgr* project, OrvLayer* layer, int level, QyProgress* progress) {
  RenderParams* patterns = SymbologyOf(project, layer, kOrvKindPoint);
  const auto pointAt = [&](int n) { return layer->GetPoint(n, 0); };
  const bool listed = EachListedObject(progress, layer->GetCount(kOrvKindPoint, 1), selectedPointsOnly != 0, pointAt,
                                       [&](int n, const OrvPointRecord*) {
    uint32_t id = 0;
    int index = 0;
    if (const PntPat* pattern = GetIconPattern(layer, patterns, n, &id, &index)) {
      if (!patternStyleKeys.insert({id, index}).second) return;
      out.Line(level, Fmt(R"(<Style id="Pat-%u-%d">)", id, index));
      out.Line(level + 1, "<IconStyle>");
      out.Line(level + 2, "<Icon>");
      const std::u16string name(pattern->Caption);
      const bool linked = name.find(u"http") != std::u16string::npos;
      // A symbol named by an address is shown from there; any other is
      // drawn into an icon file of the image folder.
      const std::u16string href = linked ? name : ExportSymbolIcon(id, index, pattern);
      if (!href.empty()) out.Element(level + 3, "href", Esc(linked ? href : KmlHref(href)));
      out.Line(level + 2, "</Icon>");
      if (!linked) {
        out.Line(level + 2, Fmt(R"(<hotSpot x="%d" y="%d" xunits="pixels" yunits="pixels"/>)",
                                static_cast<int>(std::round(pattern->Spot.x)),
                                static_cast<int>(std::round(pattern->Spot.y))));
      }
      out.Line(level + 1, "</IconStyle>");
      out.Line(level, "</Style>");
      if (webMapStyles) {
        WriteExtendedData(out, level,
                          {{Fmt("Pat-%u-%d", id, index), KmlSymbolStyleJson(PatternPixelSize(pattern), Utf8(href))}});
      }
      return;
    }
    const uint32_t color = GetTextColor(layer, n);
    if (!textStyleColors.insert(color).second) return;
    // An icon colour with alpha 00 makes the icon invisible, so that just the label shows; the
    // label itself gets full alpha.
    out.Style(level, Fmt("Text-%06x", color),
              {{"LabelStyle", {{"color", Fmt("ff%06x", color)}, {"scale", "1.0"}}},
               {"IconStyle", {{"color", "00000000"}}}});
  });
  return listed ? 1 : 0;
}

// ---- Placemarks.

_FPOINT KMLExport::LonLatOf(OrvLayer* layer, const _FPOINT& point) const {
  // Degree layers pass unchanged, height included; others are converted. setUp must have set the
  // kind's altitude mode beforehand, or heights would be kept or dropped by the previous kind's
  // mode. Each position is also range-checked under the name of the current object, or of its
  // layer when no object is named; a failure surfaces in Save, not here.
  _FPOINT lonLat = point;
  if (!layer->IsDegrees()) {
    _FPOINT converted;
    layer->ProjectedToLonLat(point, converted);
    lonLat.x = converted.x;
    lonLat.y = converted.y;
    // Heights are kept where they mean something: above sea level.
    lonLat.z = kindAltitudeMode == kAltitudeAbsolute ? point.z : 0;
  }
  rangeCheck.Check(lonLat, currentObject.empty() ? u"レイヤー「" + layer->GetTitle() + u"」" : currentObject);
  return lonLat;
}

std::string KMLExport::Coordinates(OrvLayer* layer, const _FPOINT& point) const {
  const _FPOINT lonLat = LonLatOf(layer, point);
  std::string text = Num(lonLat.x, kLonLatDecimals) + "," + Num(lonLat.y, kLonLatDecimals);
  if (!flatCoordinates) text += "," + Num(lonLat.z, kHeightDecimals);
  return text;
}

// Takes plain UTF-8 and escapes names and values here, so a caller must not escape them
// beforehand, or the quotes in a JSON value would be escaped twice.
void KMLExport::WriteExtendedData(Sink& out, int level,
                                  const std::vector<std::pair<std::string, std::string>>& data) {
  out.Line(level, "<ExtendedData>");
  for (const auto& [name, value] : data) {
    out.Line(level + 1, "<Data name=\"" + Esc(plat::FromUtf8(name)) + "\">");
    out.Element(level + 2, "value", Esc(plat::FromUtf8(value)));
    out.Line(level + 1, "</Data>");
  }
  out.Line(level, "</ExtendedData>");
}

// Opens a placemark and leaves it open: the caller adds the geometry and the closing tag.
// currentObject is set first because the range check of the coordinates that follow reports under
// it. The children keep KML's order of name, address, phoneNumber, description, styleUrl and
// ExtendedData, and empty texts get no element of their own.
void KMLExport::PlacemarkHead(Sink& out, int level, const KindTexts& texts, int record, const std::string& styleLine) {
  const char16_t* kind = texts.kind == 1 ? u"線" : texts.kind == 3 ? u"面" : u"点";
  currentObject = u"レイヤー「" + texts.layer->GetTitle() + u"」の" + kind + u" " +
                  plat::FromUtf8(std::to_string(record));
  out.Line(level, "<Placemark>");
  OrvDb* db = texts.db;
  std::u16string label, keyedDescription;
  if (keyedMode) {
    KmlKeyedDescription(texts.layer, texts.kind, record, texts.classField, texts.nameField, texts.elementField, &label,
                        &keyedDescription);
  } else {
    label = LabelOf(texts, record);
  }
  if (!label.empty()) out.Element(level + 1, "name", Esc(label));
  if (texts.addressField >= 0) {
    const std::u16string value = db->CellText(texts.addressField, record);
    if (!value.empty()) out.Element(level + 1, "address", Esc(value));
  }
  if (texts.phoneField >= 0) {
    const std::u16string value = db->CellText(texts.phoneField, record);
    if (!value.empty()) out.Element(level + 1, "phoneNumber", Esc(value));
  }
  std::u16string description;
  if (keyedMode) {
    // A CDATA section whose values are escaped as HTML: written as it is.
    description = keyedDescription;
    if (!description.empty()) out.Element(level + 1, "description", Utf8(description));
  } else {
    // A less-than sign in a table value is escaped twice, by HtmlCell and again here; the XML
    // reader undoes the outer layer and the HTML view the inner one, so both are needed.
    description = DescriptionOf(texts, record);
    // The HTML of tables is written as escaped text: viewers show it as
    // HTML, and no value can close the element or the document early.
    if (!description.empty()) out.Element(level + 1, "description", Esc(description));
  }
  out.Line(level + 1, styleLine);
  if (webMapStyles) {
    // KmlAttributeList receives the description by pointer after the description element is out,
    // so whatever it changes there can reach only the extended data below.
    const std::u16string attributes =
        KmlAttributeList(db, texts.webFields, texts.webMemo, record, texts.webDesc, &description);
    WriteExtendedData(out, level + 1,
                      {{"attribute", Utf8(attributes)},
                       {"description", Utf8(description)},
                       {"primitiveId", "cv001"},
                       {"crs", "JGD2000 / (L, B)"}});
  }
}

// Gathers the label in three steps, display fields, annotation fields and note definitions, and
// joins the non-empty texts with one blank. A field named by two of them appears twice.
// WriteLayerPlacemarks also calls this to choose between a Text style and default_pnt.
std::u16string KMLExport::LabelOf(const KindTexts& texts, int record) const {
  OrvDb* db = texts.db;
  std::u16string label;
  auto append = [&](int field) {
    const OrvDbField* f = db->GetField(field);
    // Both must hold for a field to be dropped: it is marked by ExOpt1, and bit 1 of the global
    // protection mask is set. The rule covers text fields named by annotations and note
    // definitions too, since they go through this same function.
    if (!f || (f->ExOpt1 && (OrvDbProtectionMask & kHideEncipheredLabels))) return;
    // A field linked to another table shows the linked values, joined by
    // spaces; any other field its display text.
    std::u16string value;
    if (f->DbLinkStatus == kLinkResolved) {
      std::vector<char16_t> buffer(kLabelTextLimit + 1);
      db->GetCellTextJoinedAtDepth(field, record, buffer.data(), static_cast<int>(buffer.size()), kLinkDepth);
      value = buffer.data();
    } else {
      value = db->CellDisplayText(field, record);
    }
    if (value.size() > kLabelTextLimit) value.resize(kLabelTextLimit);
    if (value.empty()) return;
    if (!label.empty()) label += u' ';
    label += value;
  };
  for (int field : texts.labelFields) append(field);
  // An annotation cell names the field that holds its text.
  for (int field : texts.noteFields) {
    OrvDbCellRef ref;
    if (!db->LocateCell(field, record, &ref, 1) || !ref.value || ref.isNull) continue;
    // The cell must begin with its own size, 316, or it is not taken as an annotation record; the
    // number at byte 8 is the text field. In a table of 5 fields the numbers 0 to 4 pass, while -1
    // and 5 are ignored.
    int32_t size = 0, textField = -1;
    std::memcpy(&size, ref.value, 4);
    if (size != kAnnotationRecordSize) continue;
    std::memcpy(&textField, static_cast<const uint8_t*>(ref.value) + 8, 4);
    if (textField >= 0 && textField < db->GetFieldCount()) append(textField);
  }
  // A note definition names its text field and, optionally, a field whose
  // value 0 leaves the note out.
  for (int field : texts.noteDefFields) {
    const OrvNoteDef* def = db->GetField(field)->GetNoteDef();
    if (!def || def->Index[kOrvNoteText] < 0 || def->Index[kOrvNoteText] >= db->GetFieldCount()) continue;
    // A negative condition index means that the note is shown without a condition.
    const int condition = def->Index[kOrvNoteCondition];
    if (condition >= 0 && db->GetCellInt(condition, record, 0) == 0) continue;
    append(def->Index[kOrvNoteText]);
  }
  return label;
}

// The settings choose the form: a table of all fields; the bare value of a single listed field; a
// table of the listed fields when FieldDesc2 is 1; otherwise name=value lines. With no listed
// field the last branch runs over nothing and the description stays empty, so PlacemarkHead writes
// no element.
std::u16string KMLExport::DescriptionOf(const KindTexts& texts, int record) {
  OrvDb* db = texts.db;
  std::u16string description;
  // A description's values are the cells' value texts with links followed:
  // a code field shows the value it is linked to (a staff code the staff's
  // name).
  auto value = [&](int field) {
    std::vector<char16_t> text(kDescriptionValueLimit + 1);
    return db->GetCellText(field, record, text.data(), static_cast<int>(text.size()), 1) ? std::u16string(text.data())
                                                                                        : std::u16string();
  };
  // Only the table of all fields aligns the values of right-aligned fields.
  auto row = [&](bool first, const OrvDbField* f, const std::u16string& value, bool aligned) {
    const char* align = aligned && f->Align == kAlignRight ? R"( align="right")" : "";
    std::u16string html;
    // Only the first row carries the column widths, which is enough to size the columns of the
    // table; a width below 1 in either column drops both.
    if (first && texts.width1 >= 1 && texts.width2 >= 1)
      html = plat::FromUtf8(Fmt(R"(<tr><td style="width:%dpx;">)", texts.width1)) + HtmlCell(f->Name) +
             plat::FromUtf8(Fmt(R"(</td><td style="width:%dpx;"%s>)", texts.width2, align)) + HtmlCell(value) +
             u"</td></tr>\r\n";
    else
      html = u"<tr><td>" + HtmlCell(f->Name) + plat::FromUtf8(Fmt("</td><td%s>", align)) + HtmlCell(value) +
             u"</td></tr>\r\n";
    return html;
  };
  auto table = [&](const std::vector<int>& fields, bool aligned) {
    std::u16string rows;
    for (int field : fields) {
      const OrvDbField* f = db->GetField(field);
      if (!f || SkippedInTable(f)) continue;
      rows += row(rows.empty(), f, value(field), aligned);
    }
    return rows;
  };
  if (texts.allFields) {
    std::vector<int> every;
    for (int i = 0; i < db->GetFieldCount(); ++i) every.push_back(i);
    const std::u16string rows = table(every, true);
    if (!rows.empty()) description = u"\r\n<table>\r\n" + rows + u"</table>\r\n";
  } else if (texts.descFields.size() == 1) {
    description = value(texts.descFields[0]);
  } else if (texts.descFields.size() > 1 && descTable == 1) {
    description = u"<table>\r\n" + table(texts.descFields, false) + u"</table>";
  } else {
    for (int field : texts.descFields)
      description += std::u16string(db->GetField(field)->Name) + u"=" + value(field) + u"\r\n";
  }
  return description;
}

// Holes are passed with reversed set and go out last vertex first: a ring of vertices 0 to 3 is
// written as 3, 2, 1, 0. The vertices go out just as given, no closing vertex being added, and a
// flat ring carries 9 decimals and no heights.
void KMLExport::WriteRing(Sink& out, int level, OrvLayer* layer, const std::vector<_FPOINT>& ring, bool reversed,
                          const char* boundary) {
  auto vertex = [&](size_t i) { return reversed ? ring[ring.size() - 1 - i] : ring[i]; };
  out.Line(level, std::string("<") + boundary + ">");
  out.Line(level + 1, "<LinearRing>");
  if (flatCoordinates) {
    // The whole ring on one line of "lon,lat" pairs.
    std::string pairs;
    for (size_t i = 0; i < ring.size(); ++i) {
      const _FPOINT lonLat = LonLatOf(layer, vertex(i));
      if (i) pairs += ' ';
      pairs += Num(lonLat.x, kFlatRingDecimals) + "," + Num(lonLat.y, kFlatRingDecimals);
    }
    out.Element(level + 2, "coordinates", pairs);
  } else {
    out.Line(level + 2, "<coordinates>");
    for (size_t i = 0; i < ring.size(); ++i) out.Line(level + 3, Coordinates(layer, vertex(i)));
    out.Line(level + 2, "</coordinates>");
  }
  out.Line(level + 1, "</LinearRing>");
  out.Line(level, std::string("</") + boundary + ">");
}

// Writes one layer: arcs, polygons and points, each under its own switch, then the layer image,
// all inside the layer's folder when it has one. Returns 0 only on a cancel.
int KMLExport::WriteLayerPlacemarks(Sink& out, OrvMgr* project, OrvLayer* layer, int level, QyProgress* progress) {
  const std::u16string folderName = layer->GetParam(u"foldername", layer->GetTitle().c_str());
  // "@NoFolder" leaves this one layer without a folder.
  const bool folder = layerFolders && !webMapStyles && !EqualsNoFolder(folderName);
  const int inner = folder ? level + 1 : level;
  if (folder) {
    out.Line(level, "<Folder>");
    // In the order of the KML schema: name, visibility, open, description.
    out.Element(level + 1, "name", Esc(folderName));
    out.Element(level + 1, "visibility", "1");
    out.Element(level + 1, "open", Fmt("%d", keyedMode ? 1 : layerFolderOpen));
    const std::u16string description = layer->GetParam(u"description", u"");
    if (!description.empty()) out.Element(level + 1, "description", Esc(description));
  }
  // Widths are looked up from table to layer to document: the document's value is the default for
  // the layer's, and the layer's for the table's.
  const int layerWidth1 = layer->GetParamInt(u"TWidth1", tableWidth1);
  const int layerWidth2 = layer->GetParamInt(u"TWidth2", tableWidth2);

  // Collects the field numbers of one kind and also sets members of the exporter: the extrude,
  // tessellate, altitude and description-table values. These hold for one kind at a time, so setUp
  // must run before the kind's first placemark and not be called for another kind in between.
  auto setUp = [&](int kind) {
    KindTexts texts;
    texts.layer = layer;
    texts.kind = kind;
    texts.db = layer->GetKindDb(kind);
    // The front display fields; enciphered ones are left out while the
    // tables hide them (protection bit 2).
    OrvDispFieldMap map;
    int listed[kMaxLabelFields];
    const int labels = layer->MapDispFields(kind, &map, listed, kMaxLabelFields, 0, nullptr, kHideEncipheredListed, -1);
    texts.labelFields.assign(listed, listed + labels);
    texts.noteFields.assign(map.TextAttrib, map.TextAttrib + map.TextAttribCount);
    texts.noteDefFields.assign(map.TextAttribB, map.TextAttribB + map.TextAttribBCount);
    texts.descFields = DescFields(texts.db);
    texts.addressField = texts.db->FindField(u"address");
    texts.phoneField = texts.db->FindField(u"phoneNumber");
    texts.classField = texts.db->FindField(u"分類コード");
    texts.elementField = texts.db->FindField(u"要素識別番号");
    texts.nameField = texts.db->FindField(u"名称");
    if (webMapStyles) KmlClassifyFields(texts.db, &texts.webFields, &texts.webName, &texts.webDesc, &texts.webMemo);
    texts.width1 = texts.db->GetParamInt(u"TWidth1", layerWidth1);
    texts.width2 = texts.db->GetParamInt(u"TWidth2", layerWidth2);
    // Points take the full table for any non-zero setting, arcs and polygons for 1 alone; a
    // setting of 2 therefore gives points the table and leaves the others their listed fields.
    texts.allFields = kind == kOrvKindPoint ? attributeTable != 0 : attributeTable == 1;
    kindExtrude = std::clamp(texts.db->GetParamInt(u"Extrude", extrude), 0, 1);
    kindTessellate = std::clamp(texts.db->GetParamInt(u"Tessellate", tessellate), 0, 1);
    // The clamp keeps the mode inside the five entries of kAltitudeModes, which is indexed without
    // a further check.
    kindAltitudeMode = std::clamp(texts.db->GetParamInt(u"AltitudeMode", altitudeMode), 0, 4);
    descTable = texts.db->GetParamInt(u"FieldDesc2", 0);
    return texts;
  };
  // The kind's own folder: in the web-map form one named by the first style
  // of the kind, else one when kind folders are on; "<layer title>（ライン）",
  // "（ポリゴン）" or "（ポイント）" with the table's description.
  bool kindFolderOpen = false;
  // Returns the level for the placemarks: inner + 1 inside a folder, inner without one. In the
  // web-map form the folder id comes from the first style recorded for the whole document, not for
  // this layer; with none recorded, the kindFolders switch decides.
  auto openKindFolder = [&](const KindTexts& texts, const char16_t* suffix) {
    std::string head;
    if (webMapStyles && texts.kind == kOrvKindArc && !lineStyleKeys.empty())
      head = Fmt(R"(<Folder id="Arc-%08x-%d">)", lineStyleKeys.begin()->first, lineStyleKeys.begin()->second / 1000);
    else if (webMapStyles && texts.kind == kOrvKindPolygon && !polyStyleColors.empty())
      head = Fmt(R"(<Folder id="Pol-%08x">)", *polyStyleColors.begin());
    else if (webMapStyles && texts.kind == kOrvKindPoint && !patternStyleKeys.empty())
      head = Fmt(R"(<Folder id="Pat-%u-%d">)", patternStyleKeys.begin()->first, patternStyleKeys.begin()->second);
    else if (kindFolders)
      head = "<Folder>";
    kindFolderOpen = !head.empty();
    if (!kindFolderOpen) return inner;
    out.Line(inner, head);
    out.Element(inner + 1, "name", Esc(layer->GetTitle() + suffix));
    const std::u16string description = texts.db->GetParam(u"description", u"");
    if (!description.empty()) out.Element(inner + 1, "description", Esc(description));
    return inner + 1;
  };
  auto closeKindFolder = [&]() {
    if (kindFolderOpen) out.Line(inner, "</Folder>");
  };
  auto geometryHead = [&](int at) {
    out.Element(at, "extrude", Fmt("%d", kindExtrude));
    out.Element(at, "tessellate", Fmt("%d", kindTessellate));
    out.Element(at, "altitudeMode", kAltitudeModes[kindAltitudeMode]);
  };

  if (exportLines && AnyArc(layer)) {
    KindTexts texts = setUp(kOrvKindArc);
    const int at = openKindFolder(texts, u"（ライン）");
    RenderParams* pens = SymbologyOf(project, layer, kOrvKindArc);
    RenderParams* edgeBrushes = polygonEdgeStyles ? SymbologyOf(project, layer, kOrvKindPolygon) : nullptr;
    const auto arcAt = [&](int n) { return layer->GetArc(n, 0); };
    const bool listed = EachListedObject(progress, layer->GetCount(kOrvKindArc, 1), selectedArcsOnly != 0, arcAt,
                                         [&](int n, const OrvArcRecord* arc) {
      if (arc->PointCount < 2) return;
      uint32_t color = 0;
      int widthKey = 0;
      const int style = GetArcStyle(layer, pens, n, &color, &widthKey);
      if (style < 0) return;
      // A style of 1 names the Line style that WriteLineStyles made from the same selection and
      // the same GetArcStyle result. For 0, an area style that matches is tried before
      // default_line.
      const std::string area = style == 1 ? std::string() : AreaStyleOfArc(layer, edgeBrushes, *arc, color, widthKey);
      const std::string styleLine = style == 1        ? Fmt("<styleUrl>#Line-%08x-%d</styleUrl>", color, widthKey)
                                    : !area.empty() ? "<styleUrl>#" + area + "</styleUrl>"
                                                    : std::string("<styleUrl>#default_line</styleUrl>");
      PlacemarkHead(out, at, texts, n, styleLine);
      out.Line(at + 1, "<LineString>");
      geometryHead(at + 2);
      out.Element(at + 2, "gx:drawOrder", Fmt("%d", layer->GetOrderValue()));
      out.Line(at + 2, "<coordinates>");
      for (int i = 0; i < arc->PointCount; ++i)
        out.Line(at + 3, Coordinates(layer, Vertex(arc->AP + 3 * i)));
      out.Line(at + 2, "</coordinates>");
      out.Line(at + 1, "</LineString>");
      out.Line(at, "</Placemark>");
    });
    if (!listed) return 0;
    closeKindFolder();
  }

  if (exportPolygons && AnyPolygon(layer)) {
    KindTexts texts = setUp(kOrvKindPolygon);
    const int at = openKindFolder(texts, u"（ポリゴン）");
    RenderParams* brushes = SymbologyOf(project, layer, kOrvKindPolygon);
    RenderParams* pens = SymbologyOf(project, layer, kOrvKindArc);
    const int count = layer->GetCount(kOrvKindPolygon, 1);
    const ObjectLoop loop(progress, count);
    // Nested: one sweep per depth, the deepest first, so that a polygon
    // inside another's hole is drawn above it; otherwise one sweep.
    const std::vector<int> depths = nestedPolygons ? PolygonDepths(layer, count) : std::vector<int>();
    const int deepest = depths.empty() ? 1 : std::max(1, *std::max_element(depths.begin(), depths.end()));
    std::vector<_FPOINT> outer;
    // If the depths found are 1 and 3, the sweeps run 3, 2, 1 and the middle one writes nothing.
    // Without nesting there is one sweep and the depth test below is bypassed.
    for (int depth = deepest; depth >= 1; --depth) {
      for (int n = 1; n <= count; ++n) {
        // Progress and cancel are handled in the last sweep alone, so that the reported number
        // runs from 1 to the count just once.
        if (depth == 1 && loop.Cancelled(n)) return 0;
        const OrvPolygonRecord* p = layer->GetPolygon(n, 0);
        if (!p || (p->Flag & kOrvFlagHole) || (selectedPolygonsOnly && !(p->Flag & kOrvFlagSelected))) continue;
        if (nestedPolygons && depths[static_cast<size_t>(n)] != depth) continue;
        outer.clear();
        if (!layer->GetOuterRing(n, outer, 0) || outer.empty()) continue;
        uint32_t fill = 0;
        const int known = GetPolygonFill(layer, brushes, n, &fill);
        if (known < 0) continue;
        std::vector<std::vector<_FPOINT>> holes;
        // Nested output writes a polygon without its holes; the polygons inside it are placemarks
        // of their own, written in an earlier sweep.
        if (!nestedPolygons && p->ChildCount > 0) layer->GetPolygonRings(n, holes, 0);
        // Hole vertices take the height of the outer ring's first vertex. That vertex exists, as
        // polygons with an empty outer ring were skipped above.
        if (vertexHeightMode == 1)
          for (auto& hole : holes)
            for (_FPOINT& v : hole) v.z = outer.front().z;
        std::string styleLine = known == 1 ? Fmt("<styleUrl>#Pol-%08x</styleUrl>", fill)
                                           : std::string("<styleUrl>#default_fill</styleUrl>");
        // A polygon without a fill of its own is drawn by the edge style of
        // its first arc, when one was written.
        uint32_t edgeColor = 0;
        int edgeWidth = 0;
        // A boundary entry may be negative, so its absolute value gives the arc number. With known
        // at 0 the fill is still fillColor, and the edge style is used only if the style pass
        // wrote a PA style with this same fill, colour and width key.
        if (known == 0 && !areaStyleIds.empty() && p->BoundaryCount > 0 &&
            GetArcStyle(layer, pens, std::abs(p->PBA[0]), &edgeColor, &edgeWidth) == 1) {
          const std::string id = Fmt("PA-%08x-%08x-%d", fill, edgeColor, edgeWidth);
          if (areaStyleIds.count(id)) styleLine = "<styleUrl>#" + id + "</styleUrl>";
        }
        PlacemarkHead(out, at, texts, n, styleLine);
        out.Line(at + 1, "<Polygon>");
        geometryHead(at + 2);
        WriteRing(out, at + 2, layer, outer, false, "outerBoundaryIs");
        for (const auto& hole : holes)
          if (!hole.empty()) WriteRing(out, at + 2, layer, hole, true, "innerBoundaryIs");
        out.Line(at + 1, "</Polygon>");
        out.Line(at, "</Placemark>");
      }
    }
    closeKindFolder();
  }

  if (exportPoints && AnyPoint(layer)) {
    KindTexts texts = setUp(kOrvKindPoint);
    const int at = openKindFolder(texts, u"（ポイント）");
    RenderParams* patterns = SymbologyOf(project, layer, kOrvKindPoint);
    const auto pointAt = [&](int n) { return layer->GetPoint(n, 0); };
    const bool listed = EachListedObject(progress, layer->GetCount(kOrvKindPoint, 1), selectedPointsOnly != 0, pointAt,
                                         [&](int n, const OrvPointRecord* p) {
      // The choice falls first on the icon pattern, then on a Text style for a labelled point, and
      // last on default_pnt.
      const bool labelled = !LabelOf(texts, n).empty();
      uint32_t patternId = 0;
      int patternIndex = 0;
      const std::string styleLine =
          GetIconPattern(layer, patterns, n, &patternId, &patternIndex)
              ? Fmt("<styleUrl>#Pat-%u-%d</styleUrl>", patternId, patternIndex)
          : labelled ? Fmt("<styleUrl>#Text-%06x</styleUrl>", GetTextColor(layer, n))
                     : std::string("<styleUrl>#default_pnt</styleUrl>");
      PlacemarkHead(out, at, texts, n, styleLine);
      out.Line(at + 1, "<Point>");
      // tessellate is left out here, since KML's Point has no such element.
      out.Element(at + 2, "extrude", Fmt("%d", kindExtrude));
      out.Element(at + 2, "altitudeMode", kAltitudeModes[kindAltitudeMode]);
      out.Element(at + 2, "coordinates", Coordinates(layer, Vertex(p->P)));
      out.Line(at + 1, "</Point>");
      out.Line(at, "</Placemark>");
    });
    if (!listed) return 0;
    closeKindFolder();
  }
  if (layerImages) {
    const std::string overlay = LayerImageOverlay(layer, inner);
    out.file.Write(overlay.data(), overlay.size());
  }
  if (folder) out.Line(level, "</Folder>");
  return 1;
}
