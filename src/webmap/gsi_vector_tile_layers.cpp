// Reading one GSI vector tile into a layer and dressing it by its theme.
#include "webmap/gsi_vector_tile_layers.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "exchange/geojson_import.h"
#include "layers/layer_disp.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "platform/plat_utf8.h"
#include "raster/waline/orv_waline_open.h"
#include "webmap/vector_tile_layer.h"

namespace {

// These numbers go into the Type of a field definition, through FieldSpec or directly in
// LandformClasses, so they have to match the table's own type codes.
constexpr int32_t kTypeText = 0, kTypeInt = 1, kTypeFont = 11, kTypeColour = 12, kTypeAlign = 15,
                  kTypeRotation = 16;

// Server key, then the system's field name; the first of a repeated key counts.
constexpr const char16_t* kFieldNames[][2] = {
    {u"", u""},
    {u"class", u"クラス名"},
    {u"rID", u"レコード ID"},
    {u"lfSpanFr", u"整備データ登録日"},
    {u"lfSpanTo", u"整備データ削除日"},
    {u"tmpFlg", u"暫定フラグ"},
    {u"orgGILvl", u"出典地理情報レベル"},
    {u"ftCode", u"地物種別コード"},
    {u"admCode", u"行政コード"},
    {u"devDate", u"整備完了日"},
    {u"type", u"種別"},
    {u"name", u"名称"},
    {u"rdCtg", u"道路分類"},
    {u"state", u"道路状態"},
    {u"lvOrder", u"階層順"},
    {u"comName", u"通称"},
    {u"admOfcRd", u"道路管理主体"},
    {u"rnkWidth", u"幅員区分"},
    {u"Width", u"実幅員"},
    {u"sectID", u"区間ID"},
    {u"tollSect", u"有料区分"},
    {u"medSect", u"分離帯区分"},
    {u"motorway", u"自動車専用道路"},
    {u"repLtdLvl", u"表示限界地図情報レベル"},
    {u"rtCode", u"路線コード"},
    {u"snglDbl", u"単複"},
    {u"railState", u"鉄道状態"},
    {u"lvOrder", u"階層順"},
    {u"staCode", u"駅コード"},
    {u"rtCode", u"路線コード"},
    {u"annoCtg", u"注記分類"},
    {u"knj", u"漢字"},
    {u"kana", u"読み"},
    {u"arrng", u"字列"},
    {u"arrngAgl", u"配置角度"},
    {u"repPt", u"代表点表示"},
    {u"gaiji", u"外字フラグ"},
    {u"noChar", u"総文字数"},
    {u"preName", u"都道府県名"},
    {u"citName", u"市区町村名"},
    {u"tobichiFlg", u"飛び地フラグ"},
    {u"gaijiFlg", u"外字フラグ"},
    {u"rj", u"ローマ字"},
    {u"pfName", u"名称"},
    {u"Address", u"住所"},
};

// Built on the first call and then shared. The pair of empty strings maps an empty name to itself,
// which GsiFieldNameFor reports as no change.
const std::map<std::u16string, std::u16string>& FieldNameTable() {
  static const std::map<std::u16string, std::u16string> table = [] {
    std::map<std::u16string, std::u16string> made;
    for (const auto& entry : kFieldNames) made.emplace(entry[0], entry[1]);  // emplace keeps the first
    return made;
  }();
  return table;
}

// The photo library's page of one photo, by the record's {ID}.
constexpr char16_t kPhotoExpression[] =
    u"\"https://mapps.gsi.go.jp/map-lib-api/apiContentsView.do?specificationId=\" & {ID}";

// A null table or a negative field index reads as empty text, so the code rules can pass on the
// result of FindField untested. The limit of 1023 leaves the last zeroed unit of the buffer as
// terminator.
std::u16string CellText(OrvDb* table, int field, int32_t record) {
  if (table == nullptr || field < 0) return {};
  char16_t buffer[1024] = {};
  table->GetCellText(field, record, buffer, 1023, 0);
  return buffer;
}

int FindField(OrvDb* table, const char16_t* name) { return table != nullptr ? table->FindField(name) : -1; }

// After this the server keys are gone from the table, and lookups must use the translated names.
// Whether a theme calls it before or after its lookups is therefore significant.
void RenameFields(OrvDb* table) {
  if (table == nullptr) return;
  for (int i = 0; i < table->GetFieldCount(); ++i) {
    const char16_t* current = table->GetFieldName(i);
    // The name is copied before the field is renamed, so the table's own text is not used while it
    // is being replaced.
    std::u16string name = current != nullptr ? current : u"";
    if (GsiFieldNameFor(name)) table->SetFieldName(i, name.c_str());
  }
}

// A negative limit means every field present at the time of the call. Fields added afterwards are
// not marked, which is why the point themes call this before adding "@Render".
void MarkQuickDisplay(OrvDb* table, int limit = -1) {
  if (table == nullptr) return;
  const int count = limit < 0 ? table->GetFieldCount() : std::min(limit, table->GetFieldCount());
  for (int i = 0; i < count; ++i)
    if (OrvDbField* field = table->GetField(i)) field->Qdisp = 1;
}

void MarkDisplayKey(OrvDb* table, const char16_t* name) {
  if (OrvDbField* field = table != nullptr ? table->GetField(table->FindField(name)) : nullptr) {
    field->DispKeyF = 1;
    field->DispKeyB = 1;
  }
}

// The defaults let a call name only what differs. Designated initializers must follow the member
// order, so moving a member breaks the calls below.
struct FieldSpec {
  const char16_t* name;
  int32_t type = kTypeText;
  int32_t size = 32;
  uint8_t keys = 0;  // DispKeyF and DispKeyB
  const char16_t* mapField = nullptr;  // looked up in "注記DIC"
  const char16_t* calc = nullptr;
  int32_t calcMode = 0;
};

// Returns the index of the new field, which is the last one in the table, or -1 when it could not
// be added.
int AddField(OrvDb* table, const FieldSpec& spec) {
  _DBFIELD_DATA data;
  data.name = spec.name;
  data.type = spec.type;
  data.fieldSize = spec.size;
  data.dispKeyF = spec.keys;
  data.dispKeyB = spec.keys;
  // Makes this a linked field: the record's "@注記分類コード" is matched with "コード" in "注記DIC", and
  // mapField names the column to take from there.
  if (spec.mapField != nullptr) {
    data.dbLinkStatus = 1;
    data.dbLinkMode = 1;
    data.refField = u"@注記分類コード";
    data.dbName = u"注記DIC";
    data.keyField = u"コード";
    data.mapField = spec.mapField;
  }
  data.calcText = spec.calc;
  OrvDbField field;
  field.FromFieldData(data);
  // Set after FromFieldData so that the conversion cannot overwrite it.
  if (spec.calc != nullptr) field.CalcMode = spec.calcMode;
  return table->AddFieldFromDef(&field) ? table->GetFieldCount() - 1 : -1;
}

// The integer "@Render" field at the end of the table, the table's render key.
int AddRenderField(OrvDb* table) {
  const int field = AddField(table, {.name = u"@Render", .type = kTypeInt});
  // FieldSpec has no member for the render key, so it is set on the field the table now holds.
  if (OrvDbField* f = table->GetField(field)) f->RenderKey = 1;
  return field;
}

// Display options by their byte number in the display record's values.
void SetDisplayOption(OrvLayer* layer, int kind, int set, int option, uint8_t value) {
  LayerDisp* disp = layer->GetDispFields(kind, set);
  if (disp == nullptr) return;
  // Options 0 to 7 are LDShape, 8 to 15 LDAttrib, 16 to 19 the four single flags and 20 to 23
  // LDExtra. Option 4 is thus LDShape[4] and option 21 is LDExtra[1]; a number outside 0 to 23
  // changes nothing.
  uint8_t* bytes[24] = {};
  for (int i = 0; i < 8; ++i) bytes[i] = &disp->LDShape[i], bytes[8 + i] = &disp->LDAttrib[i];
  bytes[16] = &disp->Horzontal, bytes[17] = &disp->SizeFix, bytes[18] = &disp->NoGdiplus, bytes[19] = &disp->NoMark;
  for (int i = 0; i < 4; ++i) bytes[20 + i] = &disp->LDExtra[i];
  if (option >= 0 && option < 24) *bytes[option] = value;
}

// Writes the code of every record, from the last to the first.
template <typename Classify>
void WriteCodes(OrvDb* table, int renderField, Classify classify) {
  // Record numbers start at 1, so the count itself is the last valid one.
  for (int32_t record = table->GetCount(0); record >= 1; --record)
    table->SetCellInt(renderField, record, classify(record));
}

// The rules look fields up by server key, so the codes must be written before RenameFields runs.
// The other way round "rdCtg" and "type" would no longer be found, and each road would get code
// 14.
void ClassifyArcs(OrvLayer* layer, int (*rule)(OrvDb*, int32_t)) {
  OrvDb* arcs = layer->GetKindDb(kOrvKindArc);
  if (arcs == nullptr) return;
  const int render = AddRenderField(arcs);
  WriteCodes(arcs, render, [&](int32_t record) { return rule(arcs, record); });
  RenameFields(arcs);
  layer->SetKindTitle(kOrvKindArc, kGsiVectorRenderSet);
}

// The category decides first, and the type is read only when none of the three categories matches.
// A "国道" record gets 10 whatever its type; one without either field gets 14.
int RoadCode(OrvDb* arcs, int32_t record) {
  const std::u16string category = CellText(arcs, FindField(arcs, u"rdCtg"), record);
  if (category == u"国道") return 10;
  if (category == u"都道府県道") return 11;
  if (category == u"高速自動車国道等") return 12;
  return CellText(arcs, FindField(arcs, u"type"), record) == u"通常部" ? 13 : 14;
}

// Only the exact text "駅部分" gives 31; any other value, or a missing field, gives 32.
int RailwayCode(OrvDb* arcs, int32_t record) {
  return CellText(arcs, FindField(arcs, u"snglDbl"), record) == u"駅部分" ? 31 : 32;
}

// Searches within the text, unlike the exact comparisons for roads and railways, so a longer type
// name containing "河川中心線" also gives 22.
int RiverCode(OrvDb* arcs, int32_t record) {
  return CellText(arcs, FindField(arcs, u"type"), record).find(u"河川中心線") != std::u16string::npos ? 22 : 21;
}

void ControlPoints(OrvLayer* layer) {
  static constexpr std::pair<const char16_t*, int> kKinds[] = {
      {u"電子基準点", 476}, {u"一等三角点", 201}, {u"二等三角点", 202}, {u"三等三角点", 203},
      {u"四等三角点", 204}, {u"経緯度原点", 205}, {u"一等水準点", 206}, {u"二等水準点", 207}};
  OrvDb* points = layer->GetKindDb(kOrvKindPoint);
  if (points == nullptr) return;
  // Fields are appended at the end, so this index stays right after "@Render" is added. Without
  // the field it is -1, the text reads empty and each point gets 205.
  const int kindField = points->FindField(u"基準点種別");
  MarkQuickDisplay(points);
  const int render = AddRenderField(points);
  WriteCodes(points, render, [&](int32_t record) {
    const std::u16string text = CellText(points, kindField, record);
    // The first name contained in the text wins. Text that matches none falls through to 205, the
    // code that "経緯度原点" also has.
    for (const auto& [name, code] : kKinds)
      if (text.find(name) != std::u16string::npos) return code;
    return 205;
  });
  SetDisplayOption(layer, kOrvKindPoint, 1, 4, 0);
  layer->SetKindTitle(kOrvKindPoint, kGsiVectorRenderSet);
}

void PhotoPoints(OrvLayer* layer) {
  OrvDb* points = layer->GetKindDb(kOrvKindPoint);
  if (points == nullptr) return;
  // Marked before the two new fields exist, so "@Render" stays out of the quick display; the photo
  // field is marked separately below.
  MarkQuickDisplay(points);
  const int render = AddRenderField(points);
  const int photo = AddField(points, {.name = u"写真", .size = 64, .keys = 0, .calc = kPhotoExpression, .calcMode = 3});
  if (OrvDbField* f = points->GetField(photo)) {
    // The field's text is an address calculated from the record's ID, and this flag is added to
    // whatever display flags the field already has.
    f->DispFlags |= kOrvDispRelation;
    f->Qdisp = 1;
    f->DispKeyB = 1;
  }
  // All photo points share the single code 0, so they are drawn alike.
  WriteCodes(points, render, [](int32_t) { return 0; });
  SetDisplayOption(layer, kOrvKindPoint, 1, 4, 0);
  layer->SetKindTitle(kOrvKindPoint, kGsiVectorRenderSet);
}

void Annotations(OrvLayer* layer) {
  OrvDb* points = layer->GetKindDb(kOrvKindPoint);
  if (points == nullptr) return;
  // The renaming comes first here, unlike in ClassifyArcs: the formula, both field lookups and the
  // display key below all use the translated names.
  RenameFields(points);
  const int align = AddField(points, {.name = u"@配置", .type = kTypeAlign, .size = 74, .keys = 1});
  // This field and the next refer to "@注記分類コード", which is added only after them, so the link has
  // to go by name and not by index.
  AddField(points, {.name = u"@書体", .type = kTypeFont, .size = 78, .keys = 1, .mapField = u"フォント"});
  AddField(points, {.name = u"@字色", .type = kTypeColour, .size = 65, .keys = 1, .mapField = u"文字色"});
  const int rotation = AddField(points, {.name = u"@回転角度", .type = kTypeRotation, .size = 52, .keys = 1});
  // Combines the feature code with the direction of the text: code 1234 gives 12342 when "字列" is 2
  // and 12341 otherwise. The two linked fields above look up their values by this number.
  AddField(points, {.name = u"@注記分類コード",
                    .type = kTypeInt,
                    .size = 83,
                    .calc = u"{地物種別コード} * 10 + cond(eq({字列}, 2), 2, 1)",
                    .calcMode = 3});
  const int arrangement = points->FindField(u"字列");
  const int angle = points->FindField(u"配置角度");
  for (int32_t record = points->GetCount(0); record >= 1; --record) {
    // A missing angle field counts as 0 degrees, so the rotation is still written for each record.
    double degrees = angle >= 0 ? points->GetCellDouble(angle, record, 0) : 0;
    // Text with arrangement 2 is turned back by a quarter turn: an angle of 30 becomes -60. The
    // result is not brought back into 0 to 360.
    if (arrangement >= 0 && points->GetCellInt(arrangement, record, 0) == 2) degrees -= 90;
    points->SetCellDouble(rotation, record, degrees);
    points->SetCellInt(align, record, 4);
  }
  MarkDisplayKey(points, u"漢字");
  SetDisplayOption(layer, kOrvKindPoint, 1, 4, 0);
  for (int set = 0; set < 2; ++set) SetDisplayOption(layer, kOrvKindPoint, set, 21, 0);
  layer->SetKindTitle(kOrvKindPoint, kGsiVectorRenderSet);
}

// Adds no "@Render" field and sets no kind title, so the named render set is not applied to these
// points.
void PlaceNames(OrvLayer* layer) {
  OrvDb* points = layer->GetKindDb(kOrvKindPoint);
  if (points == nullptr) return;
  RenameFields(points);
  SetDisplayOption(layer, kOrvKindPoint, 1, 4, 0);
  for (int set = 0; set < 2; ++set) {
    SetDisplayOption(layer, kOrvKindPoint, set, 7, 1);
    SetDisplayOption(layer, kOrvKindPoint, set, 21, 0);
  }
  // "名称" exists only once RenameFields has translated "name" or "pfName", so this must stay after
  // it.
  MarkDisplayKey(points, u"名称");
}

void LandformClasses(OrvLayer* layer) {
  OrvDb* polygons = layer->GetKindDb(kOrvKindPolygon);
  if (polygons == nullptr) return;
  const int code = polygons->FindField(u"code");
  if (code >= 0) {
    // The clone is a working definition owned here and freed at the end of the block. Editing a
    // copy leaves the table's field untouched until ReplaceFieldDef swaps the definition in.
    std::unique_ptr<OrvDbField> integer(polygons->GetField(code)->Clone());
    integer->Type = kTypeInt;
    integer->RenderKey = 1;
    polygons->ReplaceFieldDef(code, integer.get(), nullptr);
    // Set again on the field the table holds after the replacement, so the result does not depend
    // on the flag being carried over from the definition.
    if (OrvDbField* f = polygons->GetField(code)) f->RenderKey = 1;
    // The caption is calculated from the code through the render set named below, so the class
    // name need not be stored in the tile.
    const int caption = AddField(polygons, {.name = u"種別", .size = 64, .calc = u"RenderCaption({code})", .calcMode = 1});
    if (OrvDbField* f = polygons->GetField(caption)) f->Qdisp = 1;
  }
  SetDisplayOption(layer, kOrvKindArc, 1, 4, 0);
  layer->SetKindTitle(kOrvKindPolygon, kGsiVectorRenderSet);
}

// One closed arc per map sheet from its point's "図郭座標" (x1 y1 x2 y2),
// carrying the point's attributes, then one polygon per closed arc.
void MapSheetFrames(OrvLayer* layer) {
  OrvDb* points = layer->GetKindDb(kOrvKindPoint);
  OrvDb* arcs = layer->GetKindDb(kOrvKindArc);
  if (points == nullptr || arcs == nullptr) return;
  // The missing point fields are added to the arcs before the name map is made, so that the map
  // finds a partner for them.
  for (int i = 0; i < points->GetFieldCount(); ++i)
    if (arcs->FindField(points->GetFieldName(i)) < 0) arcs->AddFieldCopy(points->GetField(i));
  std::vector<int> map;
  arcs->MapFieldsByName(points, &map);
  const int frame = points->FindField(u"図郭座標");
  const int count = layer->GetCount(kOrvKindPoint, 1);
  // Without the frame field the loop does not run at all, but the polygon step below still does.
  for (int n = 1; n <= count && frame >= 0; ++n) {
    if (layer->GetPoint(n, 0) == nullptr) continue;
    const std::string text = plat::ToUtf8(CellText(points, frame, n));
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    char rest = 0;
    // The final %c detects surplus text: only exactly four numbers, with blanks allowed after
    // them, return 4. "1 2 3 4 5" returns 5 and "1 2 3" returns 3, and both records are skipped.
    if (std::sscanf(text.c_str(), "%lf %lf %lf %lf %c", &x1, &y1, &x2, &y2, &rest) != 4) continue;
    // The fifth point repeats the first, which closes the arc; an open arc would give no polygon.
    // "0 0 2 1" runs (0,0), (0,1), (2,1), (2,0), (0,0).
    const _FPOINT ring[5] = {_FPOINT(x1, y1, 0), _FPOINT(x1, y2, 0), _FPOINT(x2, y2, 0), _FPOINT(x2, y1, 0),
                             _FPOINT(x1, y1, 0)};
    const int arc = layer->AddArc(ring, 5, 0, 0);
    // A positive result is the new arc's record number, and the attributes of point n are copied
    // to it through the field map.
    if (arc > 0) arcs->CopyRecordMapped(arc, n, points, map);
  }
  // Runs once after the loop, when all the frames are in the layer.
  layer->BuildPolygonsFromClosedArcsDefault(0, nullptr);
  MarkQuickDisplay(layer->GetKindDb(kOrvKindPolygon), 2);
}

// "@Render" found or added as the render key.
void RenderKeyPoints(OrvLayer* layer, bool imageRelation) {
  OrvDb* points = layer->GetKindDb(kOrvKindPoint);
  if (points == nullptr) return;
  int render = points->FindField(u"@Render");
  // Unlike AddRenderField, this keeps an "@Render" field that came with the tile, together with
  // its values. A newly added one gets no codes here.
  if (render < 0) render = AddField(points, {.name = u"@Render", .type = kTypeInt});
  if (OrvDbField* f = points->GetField(render)) f->RenderKey = 1;
  if (imageRelation)
    if (OrvDbField* f = points->GetField(points->FindField(u"Image"))) f->DispFlags |= kOrvDispRelation;
  layer->SetKindTitle(kOrvKindPoint, kGsiVectorRenderSet);
}

void ApplyTheme(OrvLayer* layer, const std::u16string& path) {
  // The whole path is searched, folders included, and the first matching theme wins, so the order
  // of the tests counts when a path contains two of these texts.
  auto has = [&](const char16_t* text) { return path.find(text) != std::u16string::npos; };
  if (has(u"rdcl")) return ClassifyArcs(layer, RoadCode);
  if (has(u"railcl")) return ClassifyArcs(layer, RailwayCode);
  if (has(u"rvrcl")) return ClassifyArcs(layer, RiverCode);
  if (has(u"gcp")) return ControlPoints(layer);
  if (has(u"pphoto")) return PhotoPoints(layer);
  if (has(u"anno")) return Annotations(layer);
  if (has(u"nrpt") || has(u"nnfpt") || has(u"pfpt")) return PlaceNames(layer);
  // Returns early on purpose of the flow: such a layer skips the titles that the last line gives
  // to unrecognized themes.
  if (has(u"jhj")) return;
  if (has(u"landformclassification1") || has(u"landformclassification2")) return LandformClasses(layer);
  if (has(u"zk25000")) return MapSheetFrames(layer);
  if (has(u"skhb0")) return RenderKeyPoints(layer, false);
  if (has(u"disaster_lore")) return RenderKeyPoints(layer, true);
  // A tile of any other theme gets the render set for all three kinds, but no "@Render" field and
  // no renamed fields.
  for (int kind : {kOrvKindArc, kOrvKindPolygon, kOrvKindPoint}) layer->SetKindTitle(kind, kGsiVectorRenderSet);
}

}  // namespace

// Changes the name in place and returns 1 only if it became different. "rdCtg" becomes "道路分類" with
// result 1; a second call finds no such key and returns 0, so renaming a table twice does no harm.
int GsiFieldNameFor(std::u16string& name) {
  const auto& table = FieldNameTable();
  const auto found = table.find(name);
  if (found == table.end() || found->second == name) return 0;
  name = found->second;
  return 1;
}

OrvLayer* GsiVectorTileLayers(const std::u16string& path, const char16_t* password, int flags, CFile* file,
                              QyProgress* progress) {
  (void)file;
  // Refused before the opener or the importer is given the path. A null result is the single
  // failure answer of this function, whatever the cause.
  if (path.empty() || path[0] == u'@') return nullptr;
  // The layer-file opener first: a layer file as it stands (".nav" with the
  // password given).
  if (const OrvLayerFileOpener open = OrvGetLayerFileOpener()) {
    int code = 0;
    if (OrvLayer* layer = open(path, password, flags, &code, progress)) return layer;
  }
  if (!TileFileHasExtension(path, u".geojson") && !TileFileHasExtension(path, u".topojson")) return nullptr;
  GeoJsonImport reader;
  reader.SetBackgroundReading(true);
  // Zero counts as a failure as well as a negative result, so a tile from which nothing was
  // imported gives no layer.
  if (reader.ImportFile(path, progress) <= 0) return nullptr;
  // Taken out of the reader, which is destroyed on return, so the layer can be handed to the
  // caller.
  OrvLayer* layer = reader.DetachLayer();
  if (layer == nullptr) return nullptr;
  // The theme is chosen from the path argument, so it does not need the title and path name set
  // below.
  ApplyTheme(layer, path);
  layer->SetTitle(TileFileStem(path).c_str());
  layer->SetPathName(path.c_str());
  return layer;
}
