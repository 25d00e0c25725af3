// The layer set-ups of the feature types: the layer with its title, the
// common and own fields of each kind, the code maps and code lists, and the
// display defaults. The control points and the survey-record fields too.
#include "exchange/fgd/fgd_feature_types.h"

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "layers/orv_layer.h"

namespace {

// Appends one column at the end of the database, so the order of calls decides the column numbers
// that the attribute rows and the control-point map rely on.
void FgdAddField(OrvDb* db, const FgdOwnField& def) {
  _DBFIELD_DATA data;
  data.name = def.name;
  data.head = def.head;
  data.type = def.type;
  data.charSize = def.charSize;
  data.fieldSize = def.size;
  data.disp1 = 0;
  data.disp2 = def.disp2;
  data.dispKeyF = def.label != 0;
  data.dispKeyB = def.label == 1;
  data.renderKey = def.render;
  // The link is made by title, so the list need not exist yet: SetUpFeatureLayer adds the columns
  // first and builds most lists afterwards.
  if (def.codeList) {
    data.dbLinkStatus = 1;
    data.dbName = def.codeList;
    data.keyField = u"CODE";
    // The view makes this a comparison of the characters; two bare pointers would compare
    // addresses. The name must equal the text field the list is built with, and AddFeatureFields
    // builds 更新フラグ with FLAG.
    data.mapField = std::u16string_view(def.codeList) == u"更新フラグ" ? u"FLAG" : u"種別";
  }
  OrvDbField field;
  field.FromFieldData(data);
  db->AddFieldFromDef(&field);
}

// The plain-mode control-point own fields and their elements.
const FgdOwnField kFgdGcpPlainFields[] = {
    {.name = u"助言番号", .type = 0, .size = 32},
    {.name = u"計画機関名", .type = 0, .size = 40},
    {.name = u"種別", .type = 1, .size = 40, .codeList = u"基準点種別"},
    {.name = u"等級種別", .type = 0, .size = 40},
    {.name = u"基準点コード", .type = 0, .size = 32},
    {.name = u"点名称", .type = 0, .size = 32, .label = 1},
    {.name = u"B", .type = 0, .size = 32},
    {.name = u"L", .type = 0, .size = 32},
    {.name = u"標高", .type = 0, .size = 8, .charSize = 1},
    {.name = u"標高値有効小数桁数", .type = 1, .size = 32, .disp2 = 2},
    {.name = u"@等級種別", .type = 1, .size = 40, .codeList = u"基準点種別EX", .render = 1},
};
const FgdOwnField kFgdGcpExtendedFields[] = {
    {.name = u"種別", .type = 1, .size = 40, .codeList = u"基準点種別", .render = 1},
    {.name = u"取込年月日", .type = 1, .size = 40},
};
// Flags that share one int with a column number, so they must stay above the highest column. With
// 8 common columns, `type` (own field 2) becomes 10 | 0x1000 = 0x100A, and `alti` (own field 8)
// becomes 16 | 0x8000 = 0x8010.
constexpr int kFgdGcpText = 0, kFgdGcpCode = 0x1000, kFgdGcpSeconds = 0x2000, kFgdGcpHeight = 0x8000;
struct FgdGcpElement {
  const char16_t* element;
  int own;
  int how;
};
// The middle number is the position in kFgdGcpPlainFields, so reordering that array means
// renumbering here. Its last column, @等級種別, is the target of no element.
constexpr FgdGcpElement kFgdGcpElements[] = {
    {u"advNo", 0, kFgdGcpText},   {u"orgName", 1, kFgdGcpText}, {u"type", 2, kFgdGcpCode},   {u"gcpClass", 3, kFgdGcpText},
    {u"gcpCode", 4, kFgdGcpText}, {u"name", 5, kFgdGcpText},    {u"B", 6, kFgdGcpSeconds},   {u"L", 7, kFgdGcpSeconds},
    {u"alti", 8, kFgdGcpHeight},  {u"altiAcc", 9, kFgdGcpText},
};

// Writes the values by position into LDShape. A negative value leaves its byte as it was but still
// uses up its position. The length is not checked against the array, so a list must not be longer
// than LDShape.
void FgdSetShapes(OrvLayer* layer, int kind, std::initializer_list<int> values) {
  LayerDisp* disp = layer->GetDispFields(kind, 1);
  if (!disp) return;
  int i = 0;
  for (int v : values) {
    if (v >= 0) disp->LDShape[i] = static_cast<uint8_t>(v);
    ++i;
  }
}

void FgdSetTextColour(OrvLayer* layer, uint8_t red, uint8_t green, uint8_t blue) {
  if (LayerDisp* disp = layer->GetDispFields(kOrvKindPoint, 1))
    disp->FontColor = static_cast<uint32_t>(red) | static_cast<uint32_t>(green) << 8 | static_cast<uint32_t>(blue) << 16;
}

void FgdApplyDisplayDefault(OrvLayer* layer, FgdDisplayDefault display) {
  switch (display) {
    case kFgdDisplayLine: FgdSetShapes(layer, kOrvKindArc, {1, 0, 0, 0}); break;
    case kFgdDisplayAreaFill: FgdSetShapes(layer, kOrvKindArc, {0, 0, 0, 0}); break;
    case kFgdDisplayPoint: FgdSetShapes(layer, kOrvKindPoint, {0, 1}); break;
    case kFgdDisplayPointRed:
      FgdSetShapes(layer, kOrvKindPoint, {0, 1});
      FgdSetTextColour(layer, 255, 0, 0);
      break;
    case kFgdDisplayPointBlue:
      FgdSetShapes(layer, kOrvKindPoint, {0, 1});
      FgdSetTextColour(layer, 0, 0, 255);
      break;
    case kFgdDisplayNone: break;
  }
}

}  // namespace

// The caller owns the returned database. Column 0 holds the code and column 1 the text, and
// `preferred` may be null, in which case the first text of a code stands.
OrvDb* FGDImport::MakeCodeListDb(const char16_t* title, const char16_t* keyField, const char16_t* textField,
                                 const FgdCodeMap& codes, const FgdCodeMap* preferred) const {
  auto* db = new OrvDb();
  db->SetTitle(title);
  db->AddFieldNamed(1, keyField, 0, 0);
  db->AddFieldNamed(0, textField, 0, 0);
  for (int f : {0, 1})
    if (OrvDbField* field = db->GetField(f)) {
      field->FieldSize = 0;
      field->ModeEx = 1;
    }
  db->SetStatus(0);
  // One record per code: where several texts share a code, the text of the
  // set-up that builds the list stands for it; otherwise the first by text.
  std::map<int, std::u16string> byCode;
  for (const auto& [text, code] : codes) {
    auto [at, added] = byCode.emplace(code, text);
    // If texts A and B both have code 1, A comes first and is kept; B replaces it only when
    // `preferred` holds B and not A.
    if (!added && preferred && preferred->count(text) && !preferred->count(at->second)) at->second = text;
  }
  int32_t record = 0;
  for (const auto& [code, text] : byCode) {
    db->AppendRecords(1, 0);
    // Counted up before the cells are written, because records are numbered from 1.
    ++record;
    db->SetCellInt(0, record, code);
    db->SetCellParsed(1, record, text.c_str(), 0);
  }
  const int keys[] = {0};
  const int order[] = {0};
  db->SortRecords(keys, order, 1);
  return db;
}

// Hands the list over to the caller, who must delete or store it; null when none is held. The
// pointer is read before the erase, which invalidates the iterator.
OrvDb* FGDImport::TakeCodeList(const std::u16string& title) {
  auto found = codeListDbs.find(title);
  if (found == codeListDbs.end()) return nullptr;
  OrvDb* db = found->second;
  codeListDbs.erase(found);
  return db;
}

// Adds to what the map already holds, and emplace keeps an existing text's code, so the first
// set-up to file a text decides its code.
void FGDImport::FillMap(const std::u16string& title, const FgdCodeEntry* entries, size_t count) {
  FgdCodeMap& map = codeMaps[title];
  for (size_t i = 0; i < count; ++i) map.emplace(entries[i].text, entries[i].code);
}

void FGDImport::BuildList(const std::u16string& title, const FgdCodeEntry* entries, size_t count, int rule,
                          const char16_t* textField) {
  FgdCodeMap& map = codeMaps[title];
  // The two rules look at different things, the map here and the held list in the next line.
  // Either return leaves both map and list unchanged.
  if (rule == kFgdListOnce && !map.empty()) return;
  if (rule == kFgdListWhenAbsent && codeListDbs.count(title)) return;
  FillMap(title, entries, count);
  // The map may also hold texts from other set-ups of the same title; this one holds just the
  // entries passed in, so that they win for a shared code.
  FgdCodeMap own;
  for (size_t i = 0; i < count; ++i) own.emplace(entries[i].text, entries[i].code);
  // Frees the list being replaced, so pointers to it must not be kept across a rebuild. Deleting
  // null is fine when there was none.
  delete TakeCodeList(title);
  codeListDbs[title] = MakeCodeListDb(title.c_str(), u"CODE", textField, map, &own);
}

void FGDImport::AddFeatureFields(OrvDb* db, const FgdOwnField* own, size_t count) {
  if (!db) return;
  if (extendedMode) {
    for (const FgdOwnField& field : kFgdExtendedCommon) FgdAddField(db, field);
    if (maintenanceDateTitles) {
      // The existence period is fields 7 and 8 of the extended layout.
      db->SetFieldTitle(7, u"整備データ登録日");
      db->SetFieldTitle(8, u"整備データ削除日");
    }
  } else {
    // The own columns start at this number, so a change here also moves the columns that
    // attributes are filed into.
    const int common = updateFlagField ? 9 : 8;
    for (int i = 0; i < common; ++i) FgdAddField(db, kFgdPlainCommon[i]);
    if (OrvDbField* field = db->GetField(3)) field->ZeroNul = 1;
    // This runs for each kind of each layer; the test on the map lets the first run alone build
    // the list.
    if (updateFlagField && codeMaps[u"更新フラグ"].empty()) {
      const FgdCodeTable* table = FgdFindCodeTable(u"更新フラグ");
      BuildList(u"更新フラグ", table->entries.begin(), table->entries.size(), kFgdListRebuild, u"FLAG");
    }
    if (maintenanceDateTitles) {
      db->SetFieldTitle(2, u"整備データ登録日");
      db->SetFieldTitle(3, u"整備データ削除日");
    }
  }
  for (size_t i = 0; i < count; ++i) FgdAddField(db, own[i]);
}

void FGDImport::SetupRoadCodeLists() {
  for (const char16_t* title : {u"道路管理者種別", u"道路種別", u"道路構成線種別", u"道路幅員種別", u"道路区分面種別"}) {
    // The width column 幅員 occurs only in the extended field lists.
    if (std::u16string_view(title) == u"道路幅員種別" && !extendedMode) continue;
    const FgdCodeTable* table = FgdFindCodeTable(title);
    BuildList(title, table->entries.begin(), table->entries.size(), kFgdListOnce);
  }
}

// Call it after the own fields are added, since the columns go at the end. Control points and
// 整備作業用実測点 share the lists, so the second layer reuses those of the first.
void FGDImport::AddSurveyRecordFields(OrvLayer* layer) {
  OrvDb* db = layer->GetKindDb(kOrvKindPoint);
  for (const FgdOwnField& field : kFgdSurveyRecordFields) FgdAddField(db, field);
  for (const char16_t* title : kFgdSurveyRecordLists) {
    const FgdCodeTable* table = FgdFindCodeTable(title);
    BuildList(title, table->entries.begin(), table->entries.size(), kFgdListWhenAbsent);
  }
}

OrvLayer* FGDImport::SetUpFeatureLayer(FgdLayerSlot slot) {
  // A repeated call must stop here, or a second layer would replace the first.
  if (layers[slot]) return layers[slot];
  const FgdFeatureDef& def = FgdFeature(slot);
  auto* layer = new OrvLayer();
  layers[slot] = layer;
  layer->SetTitle(def.title);

  if (slot == kFgdGcp) {
    OrvDb* points = layer->GetKindDb(kOrvKindPoint);
    if (extendedMode) {
      AddFeatureFields(points, kFgdGcpExtendedFields, std::size(kFgdGcpExtendedFields));
      AddSurveyRecordFields(layer);
    } else {
      AddFeatureFields(points, kFgdGcpPlainFields, std::size(kFgdGcpPlainFields));
      const FgdCodeTable* ex = FgdFindCodeTable(u"基準点種別EX");
      // Fills the map alone; no list database is built for this title.
      FillMap(u"基準点種別EX", ex->entries.begin(), ex->entries.size());
      const int first = FirstOwnColumn();
      for (const FgdGcpElement& e : kFgdGcpElements) gcpElementMap.emplace(e.element, (first + e.own) | e.how);
    }
  } else {
    for (const FgdKindFields& kind : def.kinds) {
      // An empty extended list means that the plain fields serve both modes.
      const auto& fields = extendedMode && kind.extended.size() ? kind.extended : kind.plain;
      AddFeatureFields(layer->GetKindDb(kind.kind), fields.begin(), fields.size());
    }
    if (slot == kFgdSagyoPt) AddSurveyRecordFields(layer);
  }

  // The code lists.
  auto build = [&](const char16_t* title, const char16_t* variant, int rule) {
    const FgdCodeTable* table = FgdFindCodeTable(title, variant);
    if (table) BuildList(title, table->entries.begin(), table->entries.size(), rule);
  };
  switch (slot) {
    case kFgdRdSgmtA:
    case kFgdRdArea:
    case kFgdRdCompt:
    case kFgdRdEdg: SetupRoadCodeLists(); break;
    case kFgdBldL: build(u"建物種別", nullptr, kFgdListWhenAbsent); break;
    case kFgdBldA: build(u"建物種別", nullptr, kFgdListRebuild); break;
    // Three slots share this title. If AdmPt comes first and AdmArea later, the list is rebuilt
    // from the merged map, with AdmArea's texts preferred; if AdmArea comes first, the point
    // layers leave its list as it is.
    case kFgdCommPt: build(u"行政区画種別", u"CommPt", kFgdListWhenAbsent); break;
    case kFgdAdmPt: build(u"行政区画種別", u"AdmPt", kFgdListWhenAbsent); break;
    case kFgdAdmArea: build(u"行政区画種別", u"AdmArea", kFgdListRebuild); break;
    case kFgdCommBdry:
    case kFgdAdmBdry:
      if (!codeListDbs.count(u"行政区画界線種別")) {
        const FgdCodeTable* lookup = FgdFindCodeTable(kFgdBoundaryLookup);
        FillMap(kFgdBoundaryLookup, lookup->entries.begin(), lookup->entries.size());
        build(u"行政区画界線種別", nullptr, kFgdListWhenAbsent);
      }
      break;
    case kFgdCntr: {
      // The map holds the entries of the current mode only.
      codeMaps.erase(u"等高線種別");
      // Without the erase, the other mode's texts would stay, because FillMap only adds.
      build(u"等高線種別", extendedMode ? u"extended" : u"plain", kFgdListRebuild);
      break;
    }
    case kFgdSbaPt:
    case kFgdSbBdry:
    case kFgdLeveeEdge:
    case kFgdRvrMgtBdry:
    case kFgdRdMgtBdry:
    case kFgdRdASL:
    case kFgdTinPolygon: break;
    default:
      for (const char16_t* title : def.listsAfterPlacing) build(title, nullptr, kFgdListRebuild);
      break;
  }

  FgdApplyDisplayDefault(layer, def.display);
  if (def.polygonLayer)
    if (OrvDb* arcs = layer->GetKindDb(kOrvKindArc)) arcs->SetParamInt(u"AttrInq", 0);
  return layer;
}
