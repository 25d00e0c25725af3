// The common mechanism of the class set-ups: the layer with its folder and
// title, the common and class fields, the code lists with their tables, the
// map from GML child elements to columns, then the class's extras.
#include <algorithm>
#include <array>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "exchange/basemap/ntxgml_class_defs.h"
#include "exchange/basemap/ntxgml_class_table.h"
#include "exchange/basemap/ntxgml_import.h"
#include "layers/orv_layer.h"

namespace {

// The nine common fields of the ordinary classes; zero blank on 1, 2, 4,
// 5, 6 and 7.
constexpr NtxgmlField kCommonFields[] = {
    NtxText(u"gmlid", 32),
    NtxText(u"レコードID", 32),
    NtxText(u"整備データ登録日", 67),
    NtxText(u"整備データ削除日", 67),
    NtxInt(u"暫定フラグ", 40),
    NtxText(u"出典地図情報レベル", 32),
    {.name = u"地物種別コード", .type = kNtxInt, .size = 32, .render = 1},
    NtxText(u"行政コード", 32),
    NtxText(u"整備完了日", 67),
};
// Indexes are zero-based positions in the finished table: 1 is レコードID and 7 is 行政コード, while gmlid
// (0), 整備データ削除日 (3) and 整備完了日 (8) are left alone. Reordering the field list above means
// renumbering these.
constexpr int kCommonZeroBlank[] = {1, 2, 4, 5, 6, 7};

// The six common fields of the place-name classes; zero blank on 3 and 4.
constexpr NtxgmlField kPlaceNameFields[] = {
    NtxText(u"gmlid", 32),
    NtxText(u"レコードID", 32),
    NtxText(u"地理識別子", 32),
    NtxInt(u"整備データ登録日", 67),
    NtxInt(u"整備データ削除日", 67),
    NtxText(u"出典地図情報レベル", 32),
};
constexpr int kPlaceNameZeroBlank[] = {3, 4};

constexpr NtxgmlField kAreaCodeOnArcs = {.name = u"@地物種別コード", .type = kNtxInt, .size = 40, .render = 1};

// Copies one definition into a field and appends it, so a column's number is the order in which it
// was added. Without a dbName the link members of the data keep their defaults.
void AddField(OrvDb* table, const NtxgmlField& def) {
  _DBFIELD_DATA data;
  data.name = def.name;
  data.head = def.head;
  data.type = def.type;
  data.align = def.align;
  data.charSize = def.charSize;
  data.fieldSize = def.size;
  data.disp1 = def.disp1;
  data.disp2 = def.disp2;
  data.dispKeyF = def.keyF;
  data.dispKeyB = def.keyB;
  data.renderKey = def.render;
  if (def.dbName) {
    data.dbLinkStatus = 1;
    data.dbLinkMode = def.linkMode;
    data.refField = def.refField;
    data.dbName = def.dbName;
    // CODE is the key column name SetupFeatureClass gives each code-list table, so a definition
    // need only name a key when it links elsewhere.
    data.keyField = def.keyField ? def.keyField : u"CODE";
    data.mapField = def.mapField ? def.mapField : u"種別";
  }
  data.calcText = def.calc;
  OrvDbField field;
  field.FromFieldData(data);
  if (def.calc) field.CalcMode = def.calcMode;
  table->AddFieldFromDef(&field);
}

// Common fields go in before class fields because both the zero-blank indexes and the class
// tables' column numbers count from the start of the table. In an empty table the first class
// field lands on column 9 for ordinary classes and on 6 for place-name classes.
template <size_t N, size_t M>
void AddFieldSet(OrvDb* table, const NtxgmlField (&fields)[N], const int (&zeroBlank)[M],
                 std::initializer_list<NtxgmlField> classFields) {
  for (const NtxgmlField& f : fields) AddField(table, f);
  for (const NtxgmlField& f : classFields) AddField(table, f);
  for (int column : zeroBlank)
    if (OrvDbField* field = table->GetField(column)) field->ZeroNul = 1;
}

}  // namespace

// Matches a class by its main or its variant code. A variantFtCode of 0 means there is no variant;
// without that test a lookup of 0 would hit the first class lacking one.
const NtxgmlClassDef* NtxgmlFindClassDef(int32_t ftCode) {
  for (auto group : {kNtxgmlBoundaryClasses, kNtxgmlTrafficClasses, kNtxgmlBuildingClasses, kNtxgmlWaterClasses,
                     kNtxgmlOtherClasses})
    for (const NtxgmlClassDef& def : group)
      if (def.ftCode == ftCode || (def.variantFtCode != 0 && def.variantFtCode == ftCode)) return &def;
  return nullptr;
}

// Switch n counts from 1 while LDShape counts from 0, so n = 3 sets LDShape[2]. A kind or set
// without display settings is skipped.
void NtxgmlSetDrawSwitch(OrvLayer* layer, int kind, int set, int n, bool on) {
  if (LayerDisp* disp = layer->GetDispFields(kind, set)) disp->LDShape[n - 1] = on ? 1 : 0;
}

// The colour is packed with red in the lowest byte: red 255, green 128, blue 0 gives 0x0080FF.
void NtxgmlSetLabelColour(OrvLayer* layer, int kind, int set, uint8_t red, uint8_t green, uint8_t blue) {
  if (LayerDisp* disp = layer->GetDispFields(kind, set))
    disp->FontColor = static_cast<uint32_t>(red) | static_cast<uint32_t>(green) << 8 | static_cast<uint32_t>(blue) << 16;
}

void NtxgmlSymbolPoints(OrvLayer* layer, uint8_t red, uint8_t green, uint8_t blue) {
  NtxgmlSetDrawSwitch(layer, kOrvKindPoint, 1, 1, false);
  NtxgmlSetDrawSwitch(layer, kOrvKindPoint, 1, 2, true);
  NtxgmlSetLabelColour(layer, kOrvKindPoint, 1, red, green, blue);
}

void NtxgmlNoArcInquiry(const NtxgmlSetupScope& scope) {
  if (OrvDb* arcs = scope.layer->GetKindDb(kOrvKindArc)) arcs->SetParamInt(u"AttrInq", 0);
}

// The map stores pointers into the static class rows, and emplace keeps the first row if an
// element name occurs twice.
void NtxgmlImport::BuildElementMap() {
  for (const NtxgmlClassRow& row : kNtxgmlClassRows) elementMap_.emplace(row.element, &row);
}

// Needs layer_ to exist already, since it also touches the arc table and the arc display whatever
// the kind is. For an area class the arc table gets its own class-code column, because the other
// fields go only to the table passed in.
void NtxgmlImport::AddCommonFields(OrvDb* table, int kind, std::initializer_list<NtxgmlField> classFields) {
  AddFieldSet(table, kCommonFields, kCommonZeroBlank, classFields);
  if (kind == kNtxgmlArea) AddField(layer_->GetKindDb(kOrvKindArc), kAreaCodeOnArcs);
  NtxgmlSetDrawSwitch(layer_, kOrvKindArc, 1, 1, true);
  for (int n = 2; n <= 4; ++n) NtxgmlSetDrawSwitch(layer_, kOrvKindArc, 1, n, false);
  NtxgmlSetDrawSwitch(layer_, kOrvKindArc, 0, 3, false);
}

void NtxgmlImport::AddPlaceNameFields(OrvDb* table, std::initializer_list<NtxgmlField> classFields) {
  AddFieldSet(table, kPlaceNameFields, kPlaceNameZeroBlank, classFields);
}

// Builds a whole code-list table, records included, and hands it to the caller to delete. The map
// yields its entries in text order, so the records are sorted by code afterwards.
OrvDb* NtxgmlImport::DefineFields(const char16_t* title, const char16_t* keyField, const char16_t* textField,
                                  const std::map<std::u16string, int>& codes) const {
  auto* table = new OrvDb();
  table->SetTitle(title);
  table->AddFieldNamed(kNtxInt, keyField, 0, 0);
  table->AddFieldNamed(kNtxText, textField, 0, 0);
  const int key = 0, text = 1;
  for (int f : {key, text})
    if (OrvDbField* field = table->GetField(f)) {
      field->FieldSize = 0;
      field->ModeEx = 1;
    }
  table->SetStatus(0);
  int32_t record = 0;
  for (const auto& [name, code] : codes) {
    table->AppendRecords(1, 0);
    // Data records count from 1; record 0 is not one of them, so the counter is raised before the
    // cells are written.
    ++record;
    table->SetCellInt(key, record, code);
    table->SetCellParsed(text, record, name.c_str(), 0);
  }
  const int keys[] = {key};
  const int descending[] = {0};
  table->SortRecords(keys, descending, 1);
  return table;
}

// Sets up the importer for one class, once: a second call returns 0 while a layer exists. The
// fields come first, then the code lists, the element map and the class's extras, which can
// therefore rely on the table being filled.
int NtxgmlImport::SetupFeatureClass(int ftCode, int kind) {
  const NtxgmlClassRow* row = NtxgmlFindClassRow(ftCode);
  if (!row) return 0;
  // Set before the checks below, so Is3d answers even for a known class that makes no layer.
  is3d_ = row->is3d;
  const NtxgmlClassDef* def = NtxgmlFindClassDef(ftCode);
  if (!def || layer_) return 0;  // the classes that make no layer, or a layer set up already
  const bool variant = def->variantFtCode == ftCode;
  const bool placeName = def->placeNameRender >= 0;

  layer_ = new OrvLayer();
  layerFtCode_ = ftCode;
  if (row->folder) layer_->SetParam(u"@Folder", row->folder);
  layer_->SetTitle(row->className);

  OrvDb* table = layer_->GetKindDb(kind);
  if (placeName) {
    AddPlaceNameFields(table, def->fields);
    // Record 0 of the last column holds the class's render value; ApplyClassToLayer later copies
    // such values into the records of a shapefile part. This must precede the variant fields, or
    // another column would be last.
    table->SetCellInt(table->GetFieldCount() - 1, 0, def->placeNameRender);
  } else {
    AddCommonFields(table, kind, def->fields);
  }
  if (variant)
    for (const NtxgmlField& f : def->variantFields) AddField(table, f);

  for (const NtxgmlCodeList& list : def->lists) {
    auto& map = codeMaps_[list.slot];
    map.clear();
    // A text listed twice keeps its first code. The table is built from this same map, so it
    // agrees with LookupCode.
    for (const NtxgmlCode& code : list.codes) map.emplace(code.text, code.code);
    delete codeTables_[list.slot];
    codeTables_[list.slot] = DefineFields(list.title, u"CODE", list.textField, map);
  }

  classAttributes_.clear();
  // Packs three numbers: column in bits 0 to 7, code list in bits 12 to 15, repeat in bits 16 to
  // 19. Column 9, list 2, repeat 1 gives 0x12009. The result is never negative, which leaves -1
  // free for LookupClassAttribute to mean unmapped. A repeated element name keeps its last entry.
  for (const NtxgmlAttr& attr : def->attrs)
    classAttributes_[attr.element] = (attr.column & 0xFF) | (attr.list & 15) << 12 | (attr.repeat & 15) << 16;

  if (def->extras) def->extras(NtxgmlSetupScope{layer_, table, kind});
  if (placeName) InitPlaceNameAttributeNames();
  return 1;
}

OrvDb* NtxgmlImport::GetCodeTable(int slot) const {
  return slot >= 1 && slot <= kCodeLists ? codeTables_[slot] : nullptr;
}

// A result of 0 can also be a listed code of 0; callers that must tell the two apart have to
// search the map themselves, as ApplyClassToLayer does.
int NtxgmlImport::LookupCode(int list, const std::u16string& text) const {
  if (list < 1 || list > kCodeLists) return 0;
  auto found = codeMaps_[list].find(text);
  return found == codeMaps_[list].end() ? 0 : found->second;
}

int NtxgmlImport::LookupClassAttribute(const std::u16string& element) const {
  auto found = classAttributes_.find(element);
  return found == classAttributes_.end() ? -1 : found->second;
}

// Clearing each slot lets this run again, or a later set-up delete the slot, without freeing a
// table twice.
void NtxgmlImport::DeleteCodeTables() {
  for (OrvDb*& table : codeTables_) {
    delete table;
    table = nullptr;
  }
}
