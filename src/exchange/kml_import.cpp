// KmlReader::Import: a read KML document becomes a new project. Each folder
// with placemarks gets a pair of layers (the shape layer for points, lines
// and polygons; the label layer for points whose style has a LabelStyle),
// or one pair serves the whole document in single-layer mode; the KML
// styles become one symbology set whose class codes the objects carry in
// "@Render"; overlays and links follow (kml_import_overlays.cpp).
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "exchange/kml_import.h"
#include "exchange/kml_import_run.h"
#include "exchange/kml_read.h"
#include "exchange/layer_extent.h"
#include "foundation/qy_profile_values.h"
#include "layers/layer_disp.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "platform/plat_utf8.h"
#include "project/orv_mgr.h"
#include "render/symbology/render_params.h"
#include "render/symbology/symbol_record_copy.h"
#include "render/symbology/symbol_records.h"

namespace {

// Converts KML line widths, which are in pixels, to pen widths in millimetres at 96 dpi: a width
// of 4 gives 4 * 25.4 / 96, about 1.06 mm.
constexpr double kMmPerPixel = 25.4 / 96;
constexpr uint32_t kGeometricPen = 0x10000;
constexpr uint32_t kNullPen = 5;
constexpr uint8_t kHollowFill = 8;

const char16_t kName[] = u"名前";
const char16_t kDescription[] = u"説明";
const char16_t kStyleField[] = u"@Style";
const char16_t kRenderField[] = u"@Render";
const char16_t kIconFactor[] = u"@アイコンファクター";
const char16_t kColorField[] = u"@Color";
const char16_t kSizeField[] = u"@Size";
const char16_t kFolderField[] = u"@Folder";
const char16_t kMultiField[] = u"@MultiGeometry";
const char16_t kLinkField[] = u"@Link";

struct FieldDef {
  const char16_t* name;
  int type;
  bool dispKeys;
  bool renderKey;
  int decimals;
};
// AddFixedField can create only the fields listed here. "@MultiGeometry" and "@Link" are absent
// because they are written by other routes: KmlSetIntField in AddPlacemark and EnsureField in
// ImportFolder.
const FieldDef kFieldDefs[] = {
    {kName, 0, true, false, 0},       {kDescription, 0, false, false, 0}, {kStyleField, 0, false, false, 0},
    {kRenderField, 1, false, true, 0}, {kIconFactor, 4, false, true, 2},    {kColorField, 12, true, false, 0},
    {kSizeField, 13, true, false, 0},  {kFolderField, 0, false, false, 0},
};

// Looks the name up by its text and adds the first matching definition to the table. A name
// without an entry in kFieldDefs changes nothing and reports nothing, so a new field needs an
// entry there first.
void AddFixedField(OrvDb* table, const char16_t* name) {
  for (const FieldDef& def : kFieldDefs) {
    if (std::u16string_view(def.name) != name) continue;
    _DBFIELD_DATA data;
    data.name = def.name;
    data.type = def.type;
    data.charSize = 8;
    data.fieldSize = 64;
    data.disp1 = 0;
    data.disp2 = def.decimals;
    data.dispKeyF = data.dispKeyB = def.dispKeys ? 1 : 0;
    data.renderKey = def.renderKey ? 1 : 0;
    OrvDbField field;
    field.FromFieldData(data);
    table->AddFieldFromDef(&field);
    return;
  }
}

// Answers null when the table lacks the field, so callers test the result before they touch its
// flags.
OrvDbField* Field(OrvDb* table, const char16_t* name) {
  const int index = table->FindField(name);
  return index < 0 ? nullptr : table->GetField(index);
}

std::u16string Numbered(const std::u16string& title, int depth) {
  return title + u"_" + plat::FromUtf8(std::to_string(depth));
}

}  // namespace

// Gives each style a number n, counted from 1 in the order of reader.styles, and appends its
// symbols under that class code. The code is stored back in the style, where FindStyle reads it,
// so this has to run before any placemark is added. The set takes the run's title, which must be
// settled by then as well.
void KmlImportRun::MakeSymbology() {
  auto* set = new RenderParams();
  set->SetTitle(title.c_str());
  // Fallback point symbol: the first one of the active project's "KML" symbology. It stays zeroed
  // when there is no active project, no such symbology or no point symbol in it.
  PntPat templatePattern{};
  if (OrvMgr* active = OrvGetActiveProject())
    if (RenderParams* kml = active->FindRenderParamsInFolders(u"KML"))
      if (PntPatEntry* first = kml->GetPntPatAt(0)) CopyPntPatRecord(&templatePattern, &first->Rec);
  // Icon addresses that could not be turned into a symbol. Styles that share such an address go
  // straight to the fallback instead of trying it again.
  std::set<std::u16string> failedIcons;
  int n = 0;
  for (auto& [id, style] : reader.styles) {
    ++n;
    if (!style.iconHref.empty()) {
      int code = 0;
      if (!failedIcons.count(style.iconHref)) code = reader.MakeIconSymbol(style.iconHref, 1.0, set, n);
      if (code > 0) {
        // The code answered by MakeIconSymbol is kept rather than n, since that is the code the
        // points must carry to find the symbol.
        style.symbolCode = code;
        continue;
      }
      failedIcons.insert(style.iconHref);
      PntPat pattern = templatePattern;
      // A range with equal ends makes the symbol apply to exactly one class code, that of this
      // style.
      pattern.Range0 = pattern.Range1 = n;
      pattern.Factor = 1.0f;
      set->AppendPntPats(&pattern, 1, 0);
      style.symbolCode = n;
      continue;
    }
    // Pen and brush share the code n, so a line, a polygon and a polygon's boundary arc of one
    // style can all carry the same "@Render" value.
    style.symbolCode = n;
    ArcPen pen{};
    pen.Range0 = pen.Range1 = n;
    pen.Style = kGeometricPen;
    pen.Width = static_cast<float>(style.lineWidth * kMmPerPixel);
    // KML colours hold alpha in the top byte and blue, green and red below it: 0x7f00ff00 splits
    // into the colour 0x00ff00 and the alpha 127.
    pen.Color = style.lineColor & 0xFFFFFF;
    pen.Alpha = static_cast<uint8_t>(style.lineColor >> 24);
    // A fully transparent line gets the null pen, so no edge is drawn; its colour and alpha fields
    // then take the fill's values.
    if ((style.lineColor >> 24) == 0) {
      pen.Color = style.polyColor & 0xFFFFFF;
      pen.Alpha = static_cast<uint8_t>(style.polyColor >> 24);
      pen.Style = kNullPen;
    }
    set->AppendArcPens(&pen, 1, 0);
    PolBrush brush{};
    brush.Range0 = brush.Range1 = n;
    brush.Pattern = 0;
    brush.Color = style.polyColor & 0xFFFFFF;
    brush.Alpha = static_cast<uint8_t>(style.polyColor >> 24);
    // An alpha of 0 means no fill, which is expressed by the hollow pattern and not by the alpha
    // alone.
    if (brush.Alpha == 0) brush.Pattern = kHollowFill;
    set->AppendPolBrushes(&brush, 1, 0);
  }
  set->SortPntPats(1);
  set->SortArcPens(1);
  set->SortPolBrushes(1);
  // True when no style had an icon, for instance in a document of plain lines or without any
  // styles. Points would otherwise have no symbol to be drawn with.
  if (set->GetPntPatCount() == 0) {
    // A catch-all symbol for every class code.
    PntPat pattern = templatePattern;
    pattern.Range0 = INT32_MIN;
    pattern.Range1 = INT32_MAX;
    set->AppendPntPats(&pattern, 1, 0);
  }
  project->AddRenderParams(set);
  // Releases the template's data block after the last use of the template; when no template was
  // found the pointer is null and the call does nothing.
  std::free(templatePattern.PatternData);
}

// Resolves a styleUrl through at most one style map, then looks for the style itself; a map entry
// that names another map is not followed. An unknown url answers the default KmlStyleUse, so
// callers must test use.style before reading from it. An icon scale of zero or less becomes 1.0.
KmlStyleUse KmlImportRun::FindStyle(const std::u16string& url) const {
  KmlStyleUse use;
  auto mapped = reader.styleMaps.find(url);
  auto style = reader.styles.find(mapped != reader.styleMaps.end() ? mapped->second : url);
  if (style == reader.styles.end()) return use;
  use.style = &style->second;
  use.code = style->second.symbolCode;
  use.iconScale = style->second.iconScale > 0 ? style->second.iconScale : 1.0;
  return use;
}

// Creates an empty layer that belongs to the run until Finish adds it to the project or deletes
// it, or until ImportFolder merges it into its partner. A label layer gets fields for points only,
// including the text colour and size; a shape layer gets fields for points, arcs and polygons.
OrvLayer* KmlImportRun::NewLayer(const KmlFolder& folder, bool label) {
  auto* layer = new OrvLayer();
  if (!folder.name.empty()) layer->SetTitle(folder.name.c_str());
  // A negative visibility leaves the layer's default status. In single-layer mode a layer can
  // serve several folders, so no single folder's visibility is applied to it.
  if (!single && folder.visibility >= 0) layer->SetStatus(folder.visibility);
  KmlSetDescriptionParam(layer, folder.description);
  layer->SetCoordType(kCoordDegrees);
  layer->SetDatum(1);
  auto addFields = [&](int kind, std::initializer_list<const char16_t*> names) {
    OrvDb* table = layer->GetKindDb(kind);
    for (const char16_t* name : names) AddFixedField(table, name);
  };
  if (label) {
    addFields(kOrvKindPoint, {kName, kDescription, kStyleField, kRenderField, kIconFactor, kColorField, kSizeField});
  } else {
    addFields(kOrvKindPoint, {kName, kDescription, kStyleField, kRenderField, kIconFactor});
    addFields(kOrvKindArc, {kName, kDescription, kStyleField, kRenderField});
    addFields(kOrvKindPolygon, {kName, kDescription, kStyleField, kRenderField});
  }
  return layer;
}

// Chooses the pair of layers, creating it when needed, then adds the placemarks, unions and field
// display. Layers that no later folder can add to are finished here; shared and regional pairs
// wait for Import.
void KmlImportRun::ImportFolder(const KmlFolder& folder) {
  Pair* pair = hasSinglePair ? &singlePair : nullptr;
  ScaleDispControl control;
  const bool regional = KmlRegionScaleControl(folder.minLodPixels, folder.maxLodPixels, folder.region, &control) != 0;
  if (regional) {
    lastRegionControl = control;
    // A folder with a region never goes into the common pair, because the scale limits are set on
    // the whole layer. In single-layer mode it joins an earlier regional pair only if the control
    // mode and both scale limits are equal.
    pair = nullptr;
    if (single)
      for (Pair& earlier : regionPairs)
        if (earlier.control.Ctrl == control.Ctrl && earlier.control.MinDenomi == control.MinDenomi &&
            earlier.control.MaxDenomi == control.MaxDenomi)
          pair = &earlier;
  }
  // Lives until the end of the call, so pair may point to it when the layers are not shared with
  // later folders.
  Pair made;
  if (!single || !pair) {
    made.shape = NewLayer(folder, false);
    made.label = NewLayer(folder, true);
    made.control = control;
    for (OrvLayer* layer : {made.shape, made.label}) {
      // The common pair holds objects of many folders: it takes the document title in place of the
      // folder's, and "@Folder" records where each object came from. The label layer needs that
      // field for points only.
      if (single && !regional) {
        layer->SetTitle(title.c_str());
        for (int kind : {kOrvKindPoint, kOrvKindArc, kOrvKindPolygon})
          if (layer != made.label || kind == kOrvKindPoint) AddFixedField(layer->GetKindDb(kind), kFolderField);
      } else if (regional) {
        layer->SetScaleDispControl(control);
      }
    }
    for (OrvLayer* layer : {made.shape, made.label}) {
      OrvDb* points = layer->GetKindDb(kOrvKindPoint);
      const int link = points->EnsureField(kLinkField, 0, 0, 1);
      if (OrvDbField* f = points->GetField(link)) f->DispFlags |= kOrvDispRelation;
      points->SetParam(u"FieldDesc", kName);
      points->SetParamInt(u"@SizeFactor", 1);
    }
    for (int kind : {kOrvKindArc, kOrvKindPolygon}) made.shape->GetKindDb(kind)->SetParam(u"FieldDesc", kName);
    for (OrvLayer* layer : {made.shape, made.label})
      for (int kind : {kOrvKindPoint, kOrvKindArc, kOrvKindPolygon})
        if (OrvDbField* f = Field(layer->GetKindDb(kind), kDescription)) f->Html = 1;
    if (single && !regional) {
      // Copies the layer pointers, not the layers; from here on singlePair is what later folders
      // and Import use.
      singlePair = made;
      hasSinglePair = true;
      pair = &singlePair;
    } else if (regional) {
      regionShapes.push_back(made.shape);
      regionLabels.push_back(made.label);
      if (single) {
        regionPairs.push_back(made);
        // The address is taken after the insertion and used only during this call, so later growth
        // of regionPairs does not affect it.
        pair = &regionPairs.back();
      } else {
        pair = &made;
      }
    } else {
      pair = &made;
    }
  }
  for (const KmlPlacemark& placemark : folder.placemarks) AddPlacemark(*pair, folder, placemark);
  MakeUnions(pair->shape);
  MakeUnions(pair->label);
  SetFieldDisplay(*pair);
  // A folder holding nothing but labelled points ends up as one layer: the points move into the
  // shape layer and the label layer goes away.
  if (!single && pair->label->GetCount(kOrvKindPoint, 0) > 0 && pair->shape->GetCount(kOrvKindPoint, 0) == 0 &&
      pair->shape->GetCount(kOrvKindArc, 0) == 0 && pair->shape->GetCount(kOrvKindPolygon, 0) == 0) {
    pair->shape->AppendLayer(pair->label, 0xFFF, nullptr);
    // Import later finishes every layer in regionLabels, so the pointer has to leave the list
    // before the layer is deleted.
    if (regional) std::erase(regionLabels, pair->label);
    delete pair->label;
    pair->label = nullptr;
  }
  // Regional layers are left to Import, which adds them to the project after all the ordinary
  // ones.
  if (!single && !regional) {
    Finish(pair->shape, false, false);
    if (pair->label) Finish(pair->label, true, false);
  }
}

// Turns one placemark into a point, a line or a polygon with holes, by its number of coordinates
// and isPolygon. Record numbers start at 1; zero or less means the object was not made, and the
// placemark is dropped without a message.
void KmlImportRun::AddPlacemark(Pair& pair, const KmlFolder& folder, const KmlPlacemark& placemark) {
  const KmlStyleUse use = FindStyle(placemark.styleUrl);
  auto describe = [&](OrvDb* table, int record) {
    table->SetCellParsed(table->FindField(kName), record, placemark.name.c_str(), 0);
    table->SetCellParsed(table->FindField(kDescription), record, placemark.description.c_str(), 0);
    if (OrvDbField* f = Field(table, kDescription); f && !f->Html && placemark.description.find(u"<table") != std::u16string::npos)
      f->Html = 1;
    table->SetCellParsed(table->FindField(kStyleField), record, placemark.styleUrl.c_str(), 0);
    if (single && table->FindField(kFolderField) >= 0)
      table->SetCellParsed(table->FindField(kFolderField), record, folder.name.c_str(), 0);
  };
  auto attributes = [&](OrvDb* table, int record) {
    // Names and values are paired by position; surplus entries of the longer list are ignored.
    for (size_t i = 0; i < placemark.fieldNames.size() && i < placemark.fieldValues.size(); ++i)
      KmlSetTextField(table, placemark.fieldNames[i].c_str(), record, placemark.fieldValues[i]);
  };
  if (placemark.coordinates.size() < 2) {
    const _FPOINT position = placemark.coordinates.empty() ? placemark.point : placemark.coordinates[0];
    // Without a coordinate list, a point of exactly 0,0 counts as no position. The same position
    // given as a single list coordinate is kept.
    if (placemark.coordinates.empty() && position.x == 0 && position.y == 0) return;
    const bool labelled = use.style && use.style->hasLabelStyle;
    // A LabelStyle sends the point to the label layer, the only one whose table has the colour and
    // size fields filled below.
    OrvLayer* layer = labelled && pair.label ? pair.label : pair.shape;
    const int record = layer->AddPoint(1, &position, 0);
    if (record <= 0) return;
    OrvDb* table = layer->GetKindDb(kOrvKindPoint);
    describe(table, record);
    table->SetCellInt(table->FindField(kRenderField), record, use.code);
    table->SetCellDouble(table->FindField(kIconFactor), record, use.iconScale);
    if (labelled && layer == pair.label) {
      const uint32_t color = use.style->labelColor & 0xFFFFFF;
      table->SetCellRaw(table->FindField(kColorField), record, &color, 0);
      // The text size is three times the label scale, so a scale of 2 gives a value that begins
      // with 6.
      const std::u16string size = plat::FromUtf8(std::to_string(use.style->labelScale * 3) + ":0:0:0");
      table->SetCellParsed(table->FindField(kSizeField), record, size.c_str(), 0);
    }
    attributes(table, record);
    if (placemark.multiGeometry > 0) KmlSetIntField(table, kMultiField, record, placemark.multiGeometry);
    table->SetCellParsed(table->FindField(kLinkField), record, placemark.linkHref.c_str(), 0);
    return;
  }
  OrvLayer* layer = pair.shape;
  const int arc = layer->AddArc(placemark.coordinates.data(), static_cast<int>(placemark.coordinates.size()), 0, 0);
  if (arc <= 0) return;
  OrvDb* arcs = layer->GetKindDb(kOrvKindArc);
  // Set before the polygon test because the outer ring is an arc too, and its edge is drawn with
  // the pen of the same class code.
  arcs->SetCellInt(arcs->FindField(kRenderField), arc, use.code);
  if (!placemark.isPolygon) {
    describe(arcs, arc);
    attributes(arcs, arc);
    if (placemark.multiGeometry > 0) KmlSetIntField(arcs, kMultiField, arc, placemark.multiGeometry);
    return;
  }
  const int32_t outerArc = arc;
  const int outer = layer->AddPolygon(&outerArc, 1, 0, 0, 0);
  if (outer <= 0) return;
  OrvDb* polygons = layer->GetKindDb(kOrvKindPolygon);
  describe(polygons, outer);
  polygons->SetCellInt(polygons->FindField(kRenderField), outer, use.code);
  attributes(polygons, outer);
  // Each inner ring becomes an arc and a polygon of its own, tied to the outer one and flagged as
  // a hole. Holes get no name, description or attributes. A ring that is too short or fails is
  // skipped, and the rest of the polygon stays.
  for (const std::vector<_FPOINT>& ring : placemark.innerRings) {
    if (ring.size() < 2) continue;
    const int32_t innerArc = layer->AddArc(ring.data(), static_cast<int>(ring.size()), 0, 0);
    if (innerArc <= 0) continue;
    arcs->SetCellInt(arcs->FindField(kRenderField), innerArc, use.code);
    const int hole = layer->AddPolygon(&innerArc, 1, 0, outer, 0);
    if (hole > 0) layer->SetRecordFlags(kOrvKindPolygon, hole, 0, kOrvFlagHole);
  }
  // Only the outer polygon carries the group number, not its arcs or holes, so MakeUnions joins
  // whole polygons.
  if (placemark.multiGeometry > 0) KmlSetIntField(polygons, kMultiField, outer, placemark.multiGeometry);
}

// Joins the objects that came from one MultiGeometry by grouping records on their "@MultiGeometry"
// value. With values 7, 7 and 9 in records 1, 2 and 3, records 1 and 2 form a union and record 3
// stays alone. Tables without the field are skipped.
void KmlImportRun::MakeUnions(OrvLayer* layer) {
  if (!layer) return;
  for (int kind : {kOrvKindNode, kOrvKindArc, kOrvKindPolygon, kOrvKindPoint}) {
    OrvDb* table = layer->GetKindDb(kind);
    const int field = table ? table->FindField(kMultiField) : -1;
    if (field < 0) continue;
    std::map<int, std::vector<int32_t>> groups;
    const int count = layer->GetCount(kind, 1);
    for (int record = 1; record <= count; ++record) {
      const int group = table->GetCellInt(field, record, 0);
      if (group > 0) groups[group].push_back(record);
    }
    for (auto& [group, members] : groups)
      if (members.size() > 1) layer->AddUnion(kind, 1, static_cast<int>(members.size()), members.data());
  }
}

// Names in the label layer are always set to display, since the text is the point of that layer;
// names in the shape layer follow the NameDisp setting.
void KmlImportRun::SetFieldDisplay(Pair& pair) {
  auto apply = [&](OrvDb* table, int nameKeys) {
    if (OrvDbField* name = Field(table, kName)) {
      name->DispKeyF = name->DispKeyB = static_cast<uint8_t>(nameKeys);
      name->Qdisp = static_cast<uint8_t>(qdisp);
    }
    if (OrvDbField* description = Field(table, kDescription)) {
      description->Qdisp = static_cast<uint8_t>(qdisp);
      description->Html = 1;
    }
  };
  for (int kind : {kOrvKindPoint, kOrvKindArc, kOrvKindPolygon}) apply(pair.shape->GetKindDb(kind), nameDisp);
  if (pair.label) apply(pair.label->GetKindDb(kOrvKindPoint), 1);
}

// Ends the run's ownership of a layer: an empty one is deleted, any other gets its extent and goes
// to the project. The pointer must not be used for adding objects afterwards.
void KmlImportRun::Finish(OrvLayer* layer, bool label, bool afterLast) {
  if (!layer) return;
  QyDRect rect;
  int count = 0;
  if (label) {
    if (layer->GetCount(kOrvKindPoint, 0) > 0) count = layer->GetBoundingRect(kOrvKindPoint, 0, 0, rect);
  } else {
    // Polygons need no measuring of their own because their rings are stored as arcs in the same
    // layer. The point count is handed to the second call, whose answer replaces it.
    count = layer->GetBoundingRect(kOrvKindPoint, 0, 0, rect);
    count = layer->GetBoundingRect(kOrvKindArc, 0, count, rect);
  }
  if (count <= 0) {
    delete layer;
    return;
  }
  // Outwards to whole minutes of arc.
  const double m = 1.0 / 60;
  // With m = 1/60, a left edge of 139.71 is 8382.6 minutes and moves down to 8382, which is 139.7
  // degrees.
  rect.x1 = std::floor(rect.x1 / m) * m;
  rect.y1 = std::floor(rect.y1 / m) * m;
  // The small addition pushes an edge lying on a whole minute to the next one: 8370 becomes 8371.
  // A single point at such a position therefore still gets an extent one minute wide.
  rect.x2 = std::ceil(rect.x2 / m + 1e-9) * m;
  rect.y2 = std::ceil(rect.y2 / m + 1e-9) * m;
  SetLayerExtentAround(*layer, rect);
  layer->SetKindTitle(0, title.c_str());
  if (afterLast)
    for (int set : {0, 1})
      if (LayerDisp* disp = layer->GetDispFields(kOrvKindPoint, set)) disp->LDShape[3] = 1;
  project->AddLayer(layer);
}

// Answers null when there are no folders or overlays, else a new project. Bit 0 of flags asks for
// single-layer mode and bit 1 for following links; a depth above 0 is appended to the title used
// for layers and symbology.
OrvMgr* KmlReader::Import(const char16_t* name, unsigned flags, int depth) {
  if (folders.empty() && groundOverlays.empty() && screenOverlays.empty()) return nullptr;
  KmlImportRun run(*this);
  run.single = (flags & 1) != 0;
  int withPlacemarks = 0;
  for (const KmlFolder& folder : folders)
    if (!folder.placemarks.empty()) ++withPlacemarks;
  // Too many folders would give too many layers. With the default limit, 100 folders with
  // placemarks keep their own pairs and 101 switch to single-layer mode.
  if (!run.single && withPlacemarks > QyGetProfileInt(u"KMLImport", u"MaxFolder", 100)) run.single = true;

  run.project = OrvNewProject();
  bool titled = false;
  // Searched from the end, so the last named folder of level 0 titles the project; the name
  // argument serves only when there is none.
  for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
    if (folder->level != 0 || folder->name.empty()) continue;
    run.project->SetTitle(folder->name.c_str());
    KmlSetDescriptionParam(run.project, folder->description);
    titled = true;
    break;
  }
  if (!titled && name && *name) run.project->SetTitle(name);
  run.title = run.project->GetTitle();
  if (depth > 0) run.title = Numbered(run.title, depth);

  run.MakeSymbology();
  run.qdisp = QyGetProfileInt(u"KMLImport", u"QDisp", 1);
  run.nameDisp = QyGetProfileInt(u"KMLImport", u"NameDisp", 0);
  for (const KmlFolder& folder : folders)
    if (!folder.placemarks.empty()) run.ImportFolder(folder);
  // Shared layers are finished only now, when every folder has added its objects, because Finish
  // computes the extent from the content and may delete the layer.
  if (run.hasSinglePair) {
    run.Finish(run.singlePair.shape, false, true);
    run.Finish(run.singlePair.label, true, true);
  }
  for (OrvLayer* layer : run.regionShapes) run.Finish(layer, false, true);
  for (OrvLayer* layer : run.regionLabels) run.Finish(layer, true, true);
  run.ImportGroundOverlays();
  run.ImportScreenOverlays();
  if (flags & 2) run.ImportLinks(flags);
  return run.project;
}
