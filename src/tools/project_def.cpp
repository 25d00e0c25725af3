/*
 * Turns a definition text of comma-separated lines into a new survey project. ParseDefinition
 * duplicates the system project, ReadDefinition collects the lines into a ParseState, and the
 * Build, Fill, Set and Add helpers then change the duplicate from that state. Parsing ends before
 * building starts, so a text that cannot be used leaves no half-built project behind. Each defined
 * layer is a copy of the "Survey" layer with its own symbology set, found again by the layer's
 * title, and its own fields. Problems that do not end the work are gathered in the messages, which
 * can therefore be filled even when a project is returned.
 */
#include "tools/project_def.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "foundation/qy_string_copy.h"
#include "foundation/qy_file.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_open_mem_file.h"
#include "foundation/qy_path_inside.h"
#include "foundation/qy_split_path.h"
#include "foundation/qy_text_file.h"
#include "foundation/qy_tokenize.h"
#include "layers/orv_layer.h"
#include "platform/plat_compare_string.h"
#include "platform/plat_utf8.h"
#include "platform/plat_wformat.h"
#include "project/folder_tree.h"
#include "project/orv_mgr.h"
#include "render/symbology/render_params.h"
#include "render/symbology/symbol_record_copy.h"
#include "tools/project_def_symbols.h"

namespace project_def {

// Compares one UTF-16 unit at a time with case folded, so texts of different length never match.
bool SameText(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (plat::FoldCase(a[i]) != plat::FoldCase(b[i])) return false;
  return true;
}

namespace {

// Appends a field and answers its index (-1 when it was refused).
int AppendField(OrvDb& table, int type, const std::u16string& name) {
  // The outcome is read from the field count, and an accepted field is taken to be the last one.
  // Callers that want it elsewhere must move it.
  const int before = table.GetFieldCount();
  table.AddFieldNamed(type, name.c_str(), 0, 0);
  return table.GetFieldCount() > before ? table.GetFieldCount() - 1 : -1;
}

constexpr int kAllLevels = 9999;
constexpr int kLineCapacity = 4096;
constexpr int kMaxColumns = 256;
constexpr size_t kMaxNameLength = 256;
// Defined fields are placed from index 4 on, so the template's fields 0 to 3 keep their places.
constexpr int kFirstDefinedField = 4;
constexpr const char16_t* kTemplateLayer = u"Survey";
constexpr const char16_t* kMemoSymbols = u"@Velunor";
constexpr const char16_t* kStaffTable = u"M_Staff";
constexpr const char16_t* kGpsLayer = u"@GPS";

struct KindName {
  const char16_t* name;
  int code;
};

// First-column keywords, matched without regard to case. A text that is not listed here is the
// name of a sub-field.
constexpr KindName kKindNames[] = {
    {u"レイヤー名", kDefLayerName},     {u"択一項目", kDefSingleChoice},
    {u"複数選択項目", kDefMultiChoice}, {u"文字入力項目", kDefTextInput},
    {u"数値入力項目", kDefNumberInput}, {u"色入力項目", kDefColorInput},
    {u"日付入力項目", kDefDateInput},   {u"辞書入力項目", kDefDictionaryInput},
    {u"写真入力項目", kDefPhotoInput},  {u"文字入力項目R", kDefTextInputR},
    {u"辞書項目", kDefDictionaryEntry}, {u"辞書項目R", kDefDictionaryEntryR},
    {u"調査員", kDefStaff},             {u"メモ作図シンボル", kDefMemoSymbol},
    {u"描画シンボル", kDefSymbols},     {u"描画シンボルT", kDefSymbolTitles},
    {u"属性表示色", kDefAttributeColor},
};


// A decimal integer with optional sign after leading blanks; digits end it.
int64_t ReadInt64(const std::u16string& text) {
  // A text without leading digits, the empty one included, gives 0, and a number beyond 64 bits
  // gives the nearest limit. Callers that must tell a blank from 0 test the column first.
  return std::strtoll(plat::ToUtf8(text).c_str(), nullptr, 10);
}
int ReadInt(const std::u16string& text) { return static_cast<int>(ReadInt64(text)); }

std::vector<std::u16string> SplitColumns(const char16_t* line) {
  std::vector<std::u16string> columns;
  // The tokenizer needs a writable buffer, so it works on a copy and the caller's line stays whole
  // for the syntax messages.
  std::u16string work(line);
  char16_t* cursor = nullptr;
  char16_t* field = QyNextCsvFieldEx(work.data(), &cursor);
  // Columns beyond the 256th are dropped without a message.
  while (field && static_cast<int>(columns.size()) < kMaxColumns) {
    columns.emplace_back(field);
    field = QyNextCsvFieldEx(nullptr, &cursor);
  }
  return columns;
}

// The name cut to 256 characters; a final "@" is dropped and reported.
std::u16string CutName(const std::u16string& name, bool* marked) {
  // The cut comes before the test for "@": in a name of 257 characters that ends with "@", the
  // mark is cut off and not reported.
  std::u16string cut = name.substr(0, kMaxNameLength);
  *marked = !cut.empty() && cut.back() == u'@';
  if (*marked) cut.pop_back();
  return cut;
}

// Default type code of a sub-field without a known type, by item kind.
int DefaultTypeOfKind(int kind) {
  // The second byte carries the date and time detail, which AddDefinedField moves into
  // DateTimeType.
  switch (kind) {
    case kDefNumberInput: return kOrvFieldInteger;
    case kDefColorInput: return kOrvFieldColor;
    case kDefDateInput: return kOrvFieldDateTime | (0x12 << 8);
    default: return kOrvFieldString;
  }
}

// What the parse has gathered so far. At most one layer and one item are open at a time; they
// reach the lists only when closed, so lines that add to them always act on the latest one.
struct ParseState {
  std::u16string folder;  // the definition file's folder: symbol images lie in it
  std::vector<LayerDefinition> layers;
  std::vector<std::pair<int, std::u16string>> staff;
  std::vector<std::pair<std::u16string, std::u16string>> memoSymbols;
  std::unique_ptr<LayerDefinition> layer;
  std::unique_ptr<InputItemDefinition> item;

  void CloseItem() {
    // An item without an open layer is discarded.
    if (item && layer) layer->items.push_back(std::move(*item));
    item.reset();
  }
  void CloseLayer() {
    // The item must be closed first, while the layer it belongs to is still open.
    CloseItem();
    if (layer) layers.push_back(std::move(*layer));
    layer.reset();
  }
};

std::u16string SyntaxMessage(int line, const char16_t* text) {
  return plat::Format(u"構文不良 %5d：%s\r\n", line, text);
}

// An entry that the file gave no code keeps its provisional code (the
// sub-field count) unless another entry of the list has it; then it takes
// the next code that none has, so that no two entries share a code.
void AssignFreeCodes(std::vector<DictionaryEntry>& dictionary) {
  // The codes given in the file are collected from the whole list first, so a provisional code
  // cannot take one that is given further down. With entries a, b and c under an item's first
  // sub-field and only b given a code, 2, a and c both start at 1: a keeps 1, and c passes 1 and 2
  // and gets 3.
  std::set<int> used;
  for (const DictionaryEntry& entry : dictionary)
    if (entry.codeGiven) used.insert(entry.code);
  for (DictionaryEntry& entry : dictionary) {
    // Codes given in the file are never changed, not even when two of them are equal.
    if (entry.codeGiven) continue;
    while (used.count(entry.code)) ++entry.code;
    used.insert(entry.code);
  }
}

// Reads the file into the state; false when the parse must end.
bool ReadDefinition(CFile* file, ParseState& state, std::u16string& messages) {
  QyTextFile reader(file);
  std::vector<char16_t> buffer(kLineCapacity);
  int lineNumber = 0;
  while (reader.ReadLine(buffer.data(), kLineCapacity)) {
    // Counted before blank and remark lines are skipped, so the messages show the line's place in
    // the file.
    ++lineNumber;
    const char16_t* line = buffer.data();
    if (line[0] == 0 || line[0] == u'/' || line[0] == u'\'') continue;
    const std::vector<std::u16string> columns = SplitColumns(line);
    if (columns.empty() || columns[0].empty()) {
      messages += SyntaxMessage(lineNumber, line);
      continue;
    }
    const int code = InputKindFromName(columns[0]);
    // Answers null past the last column, which keeps a missing column apart from an empty one.
    const auto column = [&](size_t i) -> const std::u16string* { return i < columns.size() ? &columns[i] : nullptr; };
    if (code == kDefLayerName) {
      // The new layer line is what ends the layer before it; there is no closing line in the
      // format.
      state.CloseLayer();
      state.layer = std::make_unique<LayerDefinition>();
      if (const std::u16string* name = column(1)) state.layer->name = *name;
      if (const std::u16string* offset = column(2)) state.layer->uidOffset = ReadInt64(*offset);
      // A nameless layer is reported but kept; BuildLayer names it after the template and its
      // number.
      if (state.layer->name.empty()) messages += SyntaxMessage(lineNumber, line);
      continue;
    }
    const bool needsLayer = code < 100 || code == kDefSymbols || code == kDefSymbolTitles || code == kDefAttributeColor;
    // The one mistake that ends the parse. Other bad lines are reported or passed over, and
    // reading goes on.
    if (needsLayer && !state.layer) {
      messages += SyntaxMessage(lineNumber, line) + u"　↑「レイヤー名」を先に記述してください。";
      return false;
    }
    if (code >= 1 && code <= 19) {
      // Skipped before CloseItem, so after a nameless item line the item opened earlier stays open
      // and takes the sub-fields that follow.
      if (!column(1) || columns[1].empty()) continue;
      state.CloseItem();
      state.item = std::make_unique<InputItemDefinition>();
      state.item->kind = code;
      state.item->name = columns[1];
      if (code <= 9 && column(2)) state.item->number = ReadInt(columns[2]);
      continue;
    }
    // From here on, the sub-field and dictionary cases can rely on an open item.
    if ((code == kDefSubField || code == kDefDictionaryEntry || code == kDefDictionaryEntryR) && !state.item) {
      messages += SyntaxMessage(lineNumber, line);
      continue;
    }
    switch (code) {
      case kDefDictionaryEntry:
      case kDefDictionaryEntryR: {
        InputItemDefinition& item = *state.item;
        // A dictionary entry belongs to the latest sub-field, so it is ignored until the item has
        // one.
        if (!column(1) || item.subNames.empty()) break;
        DictionaryEntry entry;
        entry.text = columns[1];
        entry.codeGiven = column(2) && !columns[2].empty();
        // The provisional code is not final: AssignFreeCodes settles it after the whole file is
        // read.
        entry.code = entry.codeGiven ? ReadInt(columns[2]) : static_cast<int>(item.subNames.size());
        entry.rFlag = code == kDefDictionaryEntryR ? 1 : 0;
        item.dictionaries.back().push_back(entry);
        break;
      }
      case kDefSubField: {
        InputItemDefinition& item = *state.item;
        // The names, types and dictionaries of sub-fields are parallel lists. Each sub-field adds
        // one element to all three, because BuildLayerFields reads them with one index.
        item.subNames.push_back(columns[0]);
        const bool typed = column(1) && !columns[1].empty();
        // -1 stands for a type that is absent or not known. It is resolved only when the field is
        // built, since the default depends on the item's kind.
        item.subTypes.push_back(typed ? FieldTypeFromName(columns[1], column(2) ? columns[2] : u"",
                                                          column(3) ? columns[3] : u"")
                                      : -1);
        item.dictionaries.emplace_back();
        break;
      }
      case kDefStaff:
        if (column(2) && !columns[2].empty()) state.staff.emplace_back(ReadInt(columns[1]), columns[2]);
        break;
      case kDefMemoSymbol:
        if (column(2) && !columns[2].empty()) state.memoSymbols.emplace_back(columns[1], columns[2]);
        break;
      case kDefSymbols:
      case kDefSymbolTitles: {
        std::vector<std::u16string>& list = code == kDefSymbols ? state.layer->symbolFiles : state.layer->symbolTitles;
        // The first empty column ends the list, and further lines of the same kind add to it.
        // Titles go with files by position, so a title cannot be left blank in the middle.
        for (size_t i = 1; i < columns.size() && !columns[i].empty(); ++i) list.push_back(columns[i]);
        break;
      }
      case kDefAttributeColor:
        // The colour is taken only when the third part is present; a blank first or second part
        // counts as 0. Each part keeps its low 8 bits, the first in the lowest byte: 255, 128, 0
        // gives 255 + 256 * 128 = 33023 (0x0080FF).
        if (column(3) && !columns[3].empty())
          state.layer->color = (ReadInt(columns[1]) & 0xFF) + 256 * (ReadInt(columns[2]) & 0xFF) +
                               65536 * (ReadInt(columns[3]) & 0xFF);
        break;
      default:
        break;
    }
  }
  // No line follows the last layer to close it, so without this call it would be lost together
  // with its open item.
  state.CloseLayer();
  for (LayerDefinition& layer : state.layers)
    for (InputItemDefinition& item : layer.items)
      for (std::vector<DictionaryEntry>& dictionary : item.dictionaries) AssignFreeCodes(dictionary);
  return true;
}

void SetTableOwnership(OrvMgr& project) {
  if (OrvFolder<OrvDb>* folder = project.GetDbFolder()) folder->SetFlagWord(1, kAllLevels);
}

// The layer's symbology: a clone of the template set holding exactly the
// defined symbols.
// A symbol image named by the definition: beside it or below, never
// elsewhere; null when not found there.
uint8_t* LoadDefinedSymbol(const std::u16string& folder, const std::u16string& file, int mode, int* width = nullptr,
                           int* height = nullptr) {
  // A path that is refused and an image that cannot be loaded both give null, so callers report
  // them alike. An image that is returned belongs to the caller, to free or to attach to a
  // pattern.
  const std::u16string path = QyResolveInsideFolder(folder, file);
  return path.empty() ? nullptr : LoadSymbolImage(path, mode, width, height);
}

void BuildLayerSymbols(OrvMgr& project, OrvLayer& layer, const LayerDefinition& definition,
                       const std::u16string& folder, std::u16string& messages) {
  // Without a template set the layer goes on with the symbology it was duplicated with, and its
  // symbol files are not read.
  RenderParams* templateSet = project.FindRenderParams(kTemplateLayer);
  if (!templateSet) return;
  RenderParams* clone = CloneRenderParams(*templateSet);
  if (!clone) return;
  // The set must bear the layer's title: BuildLayerFields looks it up by that name to give the
  // patterns their codes.
  clone->SetTitle(layer.GetTitle().c_str());
  project.AddRenderParams(clone);
  layer.SetKindTitle(kOrvKindPoint, layer.GetTitle().c_str());
  const int files = static_cast<int>(definition.symbolFiles.size());
  for (int i = 0; i < files; ++i) {
    uint8_t* image = LoadDefinedSymbol(folder, definition.symbolFiles[i], kSymbolOnMagenta);
    if (!image) {
      messages += plat::Format(u"画像ファイル(%s)が見つかりません\r\n", definition.symbolFiles[i].c_str());
      continue;
    }
    const auto setCaption = [&](PntPat& pattern) {
      // A symbol without a title keeps the caption of the pattern it is built from.
      if (i < static_cast<int>(definition.symbolTitles.size())) SetPatternCaption(pattern, definition.symbolTitles[i]);
    };
    // While the template has a pattern at this index, it is changed in place. After that, new
    // patterns start as copies of the first one, so they take over its other settings.
    if (PntPatEntry* entry = clone->GetPntPatAt(i)) {
      setCaption(entry->Rec);
      AttachPatternData(&entry->Rec, image);
    } else if (PntPatEntry* first = clone->GetPntPatAt(0)) {
      PntPat copy{};
      CopyPntPatRecord(&copy, &first->Rec);
      setCaption(copy);
      AttachPatternData(&copy, image);
      clone->AppendPntPats(&copy, 1, 0);
      // The local copy still holds its own pattern data after the append and must release it. In
      // the branch above, the image stays with the entry in the set.
      FreePatternData(&copy);
    } else {
      // With no pattern to carry it, the image has no other owner and is freed here.
      std::free(image);
    }
  }
  // Goes from the end so that removals do not shift the indexes still to come. With five template
  // patterns and two files, 4, 3 and 2 are removed; with no files the set ends up empty.
  for (int i = clone->GetPntPatCount() - 1; i >= files; --i) clone->RemovePntPat(i);
}

void BuildLayerFields(OrvMgr& project, OrvLayer& layer, const LayerDefinition& definition) {
  OrvDb* table = layer.GetKindDb(kOrvKindPoint);
  if (!table) return;
  int position = kFirstDefinedField;
  int renderKey = -1;
  const std::vector<DictionaryEntry>* renderDictionary = nullptr;
  // Moves a field from the end of the table to the next defined position. A refused field (-1)
  // does not use up a position, so the defined fields stand without gaps in the file's order.
  const auto place = [&](int index) {
    if (index < 0) return;
    table->MoveField(position, index, 0);
    ++position;
  };
  for (const InputItemDefinition& item : definition.items) {
    bool marked = false;
    const std::u16string name = CutName(item.name, &marked);
    // An item becomes a header field followed by its sub-fields, told apart by prefix: a
    // single-choice item "Tree" with the sub-field "Pine" gives "@@@Tree" and "@Pine"; for other
    // kinds the header begins with "@@".
    const std::u16string header = (item.kind == kDefSingleChoice ? u"@@@" : u"@@") + name;
    const int headerIndex = AppendField(*table, kOrvFieldString, header);
    if (OrvDbField* field = table->GetField(headerIndex); field && marked) field->MarkWhite = 1;
    // Only whether the number is 0 matters here: the parameter is set to 1, not to the number.
    if (item.number != 0) table->SetParamInt(header.c_str(), 1);
    place(headerIndex);
    for (size_t s = 0; s < item.subNames.size(); ++s) {
      const int type = item.subTypes[s];
      const std::vector<DictionaryEntry>& dictionary = item.dictionaries[s];
      // A choice is stored as one yes/no field per sub-field. Single-choice items always use this
      // form, whatever type or dictionary the file gives; multiple-choice items use it only for
      // sub-fields without a type.
      if (item.kind == kDefSingleChoice || (item.kind == kDefMultiChoice && type == -1)) {
        place(AppendField(*table, kOrvFieldBool, u"@" + item.subNames[s]));
        continue;
      }
      int index = -1;
      int withR = 0;
      if (item.kind == kDefMultiChoice) {
        withR = AddDefinedField(project, *table, type, u"@" + item.subNames[s], dictionary, &index);
      } else {
        bool subMarked = false;
        const std::u16string subName = CutName(item.subNames[s], &subMarked);
        // AddDefinedField must not be given -1, whose bits would read as every flag set, so the
        // kind's default takes its place here.
        withR = AddDefinedField(project, *table, type == -1 ? DefaultTypeOfKind(item.kind) : type, u"@" + subName,
                                dictionary, &index);
        if (OrvDbField* field = table->GetField(index)) {
          if (subMarked) field->MarkWhite = 1;
          if (item.kind == kDefPhotoInput || item.kind == kDefTextInputR) field->DispFlags |= kOrvDispRelation;
          if (item.kind == kDefPhotoInput) field->Options = u"@PHOTO@";
        }
      }
      if (index < 0) continue;
      // Taken before place() advances the position. Later fields go in behind this one, so the
      // index still holds when the render key is set after the loop.
      const int at = position;
      place(index);
      if (withR) {
        // When several sub-fields have R entries, the last one decides the rendering.
        renderKey = at;
        renderDictionary = &dictionary;
      }
    }
  }
  if (renderKey < 0 || !renderDictionary || renderDictionary->empty()) return;
  // The old render key is cleared on all fields first, so that the table is left with just one.
  for (int f = 0; f < table->GetFieldCount(); ++f)
    if (OrvDbField* field = table->GetField(f)) field->RenderKey = 0;
  if (OrvDbField* field = table->GetField(renderKey)) field->RenderKey = 1;
  if (RenderParams* params = project.FindRenderParams(layer.GetTitle().c_str())) {
    // Entries and patterns are paired by order, and both range ends are set to the entry's code,
    // so a pattern stands for that one value. With codes 10, 20 and 30, the second pattern gets
    // the range 20 to 20. Entries beyond the last pattern are left without a symbol.
    for (size_t j = 0; j < renderDictionary->size(); ++j) {
      if (PntPatEntry* entry = params->GetPntPatAt(static_cast<int>(j))) {
        entry->Rec.Range0 = entry->Rec.Range1 = (*renderDictionary)[j].code;
      }
    }
  }
}

void BuildLayer(OrvMgr& project, OrvLayer& surveyTemplate, const LayerDefinition& definition, int n,
                int64_t uidStart, const std::u16string& folder, std::u16string& messages) {
  // The template is duplicated for each definition and stays in the project itself. A failed copy
  // skips this layer without a message.
  OrvLayer* layer = surveyTemplate.Dup(0);
  if (!layer) return;
  // The second nameless-or-not layer counts as n = 2, so without a name it becomes "Survey_2". The
  // formatted text lives until the call ends, which keeps the pointer valid.
  layer->SetTitle(definition.name.empty() ? plat::Format(u"%s_%d", surveyTemplate.GetTitle().c_str(), n).c_str()
                                          : definition.name.c_str());
  layer->SetParamInt(u"@SurveyLayer", n);
  // -1 means that the definition gave no colour; the template's display then stays as it is.
  if (definition.color != -1) {
    for (int set = 0; set < 2; ++set) {
      if (LayerDisp* disp = layer->GetDispFields(kOrvKindPoint, set)) {
        disp->FontColor = static_cast<uint32_t>(definition.color);
        disp->LDAttrib[4] = 1;
      }
    }
  }
  // Must follow SetTitle and come before BuildLayerFields: the set is named after the layer, and
  // the field step writes dictionary codes into its patterns.
  BuildLayerSymbols(project, *layer, definition, folder, messages);
  // Each layer has its own base: a start of 1000000 and an offset of 5000 give "1005000".
  if (OrvDb* table = layer->GetKindDb(kOrvKindPoint))
    table->SetParam(u"UIDBase", plat::Format(u"%lld", static_cast<long long>(uidStart + definition.uidOffset)).c_str());
  project.AddLayer(layer);
  BuildLayerFields(project, *layer, definition);
}

void FillStaff(OrvMgr& project, const ParseState& state, std::u16string& messages) {
  // Without staff lines the table keeps the people of the base project; otherwise they are
  // replaced, not added to.
  if (state.staff.empty()) return;
  OrvDb* staff = project.FindDb(kStaffTable);
  if (!staff) {
    messages += u"内部エラー：ベースプロジェクト(M_Staff)破損\r\n";
    return;
  }
  staff->DeleteRecords(1, 1000000, 0);
  for (const auto& [code, name] : state.staff) {
    staff->AppendRecords(1, 0);
    // Records count from 1, so after the append the count is the number of the new record.
    const int32_t record = staff->GetCount(0);
    staff->SetCellInt(0, record, code);
    staff->SetCellParsed(1, record, name.c_str(), 0);
  }
}

// A negative zone means paper, 0 longitude and latitude, and a positive one that plane rectangular
// zone. It runs after the layers are built so that they are covered too; the GPS layer keeps its
// own system.
void SetLayerSystems(OrvMgr& project, int zone) {
  for (int i = 0; i < project.GetLayerCount(); ++i) {
    OrvLayer* layer = project.GetLayerAt(i);
    if (!layer || layer->GetTitle() == kGpsLayer) continue;
    if (zone < 0) {
      layer->SetCoordType(kCoordPaper);
    } else if (zone == 0) {
      layer->SetCoordType(kCoordDegrees);
    } else {
      layer->SetCoordType(kCoordPlane);
      layer->Block().RectKei = zone;
    }
    layer->Recompute();
  }
}

void AddMemoSymbols(OrvMgr& project, const ParseState& state, std::u16string& messages) {
  RenderParams* memo = project.FindRenderParams(kMemoSymbols);
  if (!memo) return;
  // Both ends of each existing pattern's range count as taken. If 1 and 3 are in use, the new
  // symbols get 2 and 4.
  std::set<int> used;
  for (int i = 0; i < memo->GetPntPatCount(); ++i) {
    used.insert(memo->GetPntPatAt(i)->Rec.Range0);
    used.insert(memo->GetPntPatAt(i)->Rec.Range1);
  }
  int code = 1;
  for (const auto& [name, file] : state.memoSymbols) {
    while (used.count(code)) ++code;
    PntPat pattern{};
    SetPatternCaption(pattern, name);
    pattern.Range0 = pattern.Range1 = code;
    int width = 0, height = 0;
    if (uint8_t* image = LoadDefinedSymbol(state.folder, file, kSymbolOnWhite, &width, &height)) {
      AttachPatternData(&pattern, image);
      // White is made transparent because the image was loaded on a white background.
      pattern.tpMode = 1;
      pattern.ColorTP = 0xFFFFFF;
      // The reference point is the middle of the image in whole pixels: a width of 33 gives 16.
      pattern.Spot = {static_cast<double>(width / 2), static_cast<double>(height / 2)};
      memo->AppendPntPats(&pattern, 1, 0);
      FreePatternData(&pattern);
    } else {
      messages += plat::Format(u"画像ファイル(%s)が見つかりません\r\n", file.c_str());
    }
    // The code moves on even when the image was missing, so the codes of later symbols do not
    // depend on which files were found.
    ++code;
  }
  memo->SortPntPats(1);
}

}  // namespace

int InputKindFromName(const std::u16string& text) {
  for (const KindName& kind : kKindNames)
    if (SameText(text, kind.name)) return kind.code;
  return kDefSubField;
}

// Packs a type into one integer: the type code in the low byte, the detail in the second byte and
// the flags as further bits. "real" with size "3" gives the real code with 0x300 added, from which
// AddDefinedField reads 3 for Disp2.
int FieldTypeFromName(const std::u16string& typeName, const std::u16string& size, const std::u16string& flags) {
  int code = -1;
  if (SameText(typeName, u"integer")) code = kOrvFieldInteger;
  else if (SameText(typeName, u"longinteger")) code = kOrvFieldInteger64;
  else if (SameText(typeName, u"real")) code = kOrvFieldReal | ((ReadInt(size) & 0xFF) << 8);
  else if (SameText(typeName, u"bool")) code = kOrvFieldBool;
  else if (SameText(typeName, u"Color")) code = kOrvFieldColor;
  else if (SameText(typeName, u"DateTime")) {
    const int detail = ReadInt(size);
    // The size is read as a decimal number, so "18" means the same as the default 0x12, which also
    // replaces a blank or 0.
    code = kOrvFieldDateTime | (((!size.empty() && detail != 0) ? detail : 0x12) & 0xFF) << 8;
  } else if (SameText(typeName, u"Date")) code = kOrvFieldDateTime | (0x10 << 8);
  else if (SameText(typeName, u"Time")) code = kOrvFieldDateTime | (0x02 << 8);
  else if (SameText(typeName, u"string") || SameText(typeName, u"photo")) code = kOrvFieldString;
  // Returns before the flags are added, so that an unknown type stays exactly -1, the value
  // callers test for.
  if (code < 0) return -1;
  const int bits = ReadInt(flags);
  if (bits & 1) code |= static_cast<int>(kDefTypeDispKeys);
  if (bits & 2) code |= static_cast<int>(kDefTypeZeroNul);
  if (bits & 4) code |= static_cast<int>(kDefTypeSpare);
  return code;
}

int AddDefinedField(OrvMgr& project, OrvDb& table, int typeCode, const std::u16string& name,
                    const std::vector<DictionaryEntry>& dictionary, int* fieldIndex) {
  const uint32_t code = static_cast<uint32_t>(typeCode);
  // A field with a dictionary holds the entry's code, so it is an integer whatever type was named,
  // and the date and decimal details below do not apply to it.
  const int type = dictionary.empty() ? static_cast<int>(code & 0xFF) : kOrvFieldInteger;
  const int index = AppendField(table, type, name);
  if (fieldIndex) *fieldIndex = index;
  OrvDbField* field = table.GetField(index);
  if (!field) return 0;
  if (code & kDefTypeDispKeys) field->DispKeyF = field->DispKeyB = 1;
  if (code & kDefTypeZeroNul) field->ZeroNul = 1;
  if (type == kOrvFieldDateTime) field->DateTimeType = static_cast<uint8_t>(code >> 8);
  if (type == kOrvFieldReal) field->Disp2 = static_cast<int>((code >> 8) & 0x0F);
  if (dictionary.empty()) return 0;

  std::u16string title = name + u"@dic";
  // Each dictionary gets a table of its own, so a title in use is numbered: when "@Kind@dic"
  // exists, "@Kind@dic_1" is tried next, up to 99.
  for (int n = 1; project.FindDb(title.c_str()) && n <= 99; ++n) title = plat::Format(u"%s@dic_%d", name.c_str(), n);
  auto* codes = new OrvDb;
  codes->SetTitle(title.c_str());
  AppendField(*codes, kOrvFieldInteger, u"Code");
  AppendField(*codes, kOrvFieldString, u"Value");
  for (size_t i = 0; i < dictionary.size(); ++i) {
    codes->AppendRecords(1, 0);
    const int32_t record = static_cast<int32_t>(i) + 1;
    codes->SetCellInt(0, record, dictionary[i].code);
    codes->SetCellParsed(1, record, dictionary[i].text.c_str(), 0);
  }
  codes->SetStatus(0);
  project.AddDb(codes);
  // Links the field to the new table: the stored number is looked up in "Code" and stands for the
  // text in "Value". The names must match the two fields made above.
  field->DbLinkStatus = 1;
  field->DbLinkMode = 0;
  QyStrCopyN(field->DbName, title.c_str(), 256);
  QyStrCopyN(field->KeyField, u"Code", 256);
  QyStrCopyN(field->MapField, u"Value", 256);
  // Tells the caller that this field is to choose the layer's symbols.
  return std::any_of(dictionary.begin(), dictionary.end(), [](const DictionaryEntry& e) { return e.rFlag != 0; }) ? 1
                                                                                                              : 0;
}

// Copies an object by saving it to memory and loading it into fresh, which must be a new object of
// the same class. This function owns fresh from the start and deletes it when saving or loading
// fails.
OrvBase* CopyThroughBinary(OrvBase& source, OrvBase* fresh) {
  std::unique_ptr<OrvBase> copy(fresh);
  QyMemFile memory;
  int code = 0;
  if (!source.SaveBinary(&memory, &code, nullptr)) return nullptr;
  // Saving leaves the position at the end, where loading would find nothing.
  memory.SeekToBegin();
  if (copy->LoadBinary(&memory, &code, nullptr) <= 0) return nullptr;
  return copy.release();
}

OrvMgr* DuplicateProject(OrvMgr& project) {
  // Every section, the members kept in files of their own carried inline.
  constexpr uint32_t kAllSections = 0xFFFFFFFFu;
  return project.DuplicateWithMode(1, kAllSections);
}

// The cast holds because the object returned is the OrvDb passed in; a failed copy gives null.
OrvDb* DuplicateTable(OrvDb& table) { return static_cast<OrvDb*>(CopyThroughBinary(table, new OrvDb)); }

OrvMgr* ParseDefinition(OrvMgr& systemProject, const std::u16string& path, const std::u16string& uidStart, int zone,
                        std::u16string& messages) {
  // All changes go to this copy, so the system project stays as it was. Until the release at the
  // end the pointer owns the copy, and each early return discards it.
  std::unique_ptr<OrvMgr> project(DuplicateProject(systemProject));
  if (!project) {
    messages = u"内部エラー：ベースプロジェクト(Survey)破損";
    return nullptr;
  }
  SetTableOwnership(*project);
  OrvLayer* surveyTemplate = project->FindLayer(kTemplateLayer);
  if (!surveyTemplate) {
    messages = u"内部エラー：ベースプロジェクト(Survey)破損";
    return nullptr;
  }
  CFile* file = QyOpenMemFile(path);
  if (!file) {
    messages = plat::Format(u"%s を開くことができません", path.c_str());
    return nullptr;
  }
  ParseState state;
  state.folder = QySplitPath(path).GetFolder();
  // A bare file name has no folder; "." lets its symbol images be looked for in the current
  // folder.
  if (state.folder.empty()) state.folder = u".";
  // Stays in force until this function returns, so it covers the text reader that ReadDefinition
  // creates.
  const QyFile::Utf8CodeCheck sniffUnmarkedUtf8(1);
  if (!ReadDefinition(file, state, messages)) return nullptr;  // the reader deleted the file
  if (state.layers.empty()) {
    // Added to the messages rather than replacing them, so the syntax errors that may explain the
    // empty result are kept.
    messages += plat::Format(u"指定の定義ファイル(%s)に\r\n有効なフィールド定義がありませんでした\r\n", path.c_str());
    return nullptr;
  }
  // A blank start counts as 0, which leaves each layer's offset as its base.
  const int64_t start = ReadInt64(uidStart);
  for (size_t i = 0; i < state.layers.size(); ++i)
    BuildLayer(*project, *surveyTemplate, state.layers[i], static_cast<int>(i) + 1, start, state.folder, messages);
  FillStaff(*project, state, messages);
  SetLayerSystems(*project, zone);
  AddMemoSymbols(*project, state, messages);
  return project.release();
}

}  // namespace project_def
