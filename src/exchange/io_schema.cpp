/*
 * Applies an XML schema to a layer or table: it changes titles and edits, adds or removes field
 * definitions. ReadAll pulls nodes from one forward-only reader, and Dispatch chooses a handler by
 * element name, mode and target; the handler then consumes nodes itself, normally up to its
 * block's end tag. Import edits the caller's object directly, export edits a duplicate of the
 * source layer. InitFieldTypeNames creates the reader and so must run before ReadAll. Field
 * renames are remembered across blocks so that later links can follow them.
 */
#include "exchange/io_schema.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "exchange/exchange_file.h"
#include "exchange/exchange_helpers.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "net/qy_xml_reader.h"
#include "platform/plat_file.h"
#include "platform/plat_utf8.h"

namespace {

constexpr int kModeExport = 0;
constexpr int kModeImport = 1;
// Dup flags of the working copy: the whole layer, tables with their records.
constexpr int kDupWhole = 1 | 4096;
constexpr uint32_t kAllFieldStates = 0xFFFFFFFFu;
// 255 + 255 * 256 + 255 * 65536, all three bytes full; ReadColorValue falls back to it.
constexpr uint32_t kWhite = 16777215;

// Decimal with leading blanks and one sign; clamped to 32 bits.
int ParseInt(const std::u16string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  long long value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i] - u'0');
    // Held at 2147483648 after each digit, so a long run of digits cannot overflow the 64-bit
    // value. That is one above the largest int on purpose: negated it is the smallest int, and the
    // final clamp brings the positive case down to 2147483647.
    if (value > 2147483648LL) value = 2147483648LL;
  }
  if (negative) value = -value;
  return static_cast<int>(std::clamp<long long>(value, -2147483648LL, 2147483647LL));
}

void CopyText(char16_t* to, size_t capacity, const std::u16string& text) {
  // Capacity counts char16_t units, not bytes, and must be at least 1; one unit is kept for the
  // terminator, so a field of 256 holds 255.
  const size_t n = std::min(text.size(), capacity - 1);
  std::memcpy(to, text.data(), n * sizeof(char16_t));
  to[n] = 0;
}

// Runs parallel to the kinds below: the entry at an index names the block for the kind at that
// index, so both arrays must change together.
const char16_t* const kFieldDefs[4] = {u"ArcFieldDef", u"NodeFieldDef", u"PolFieldDef", u"PntFieldDef"};
const int kFieldDefKinds[4] = {kOrvKindArc, kOrvKindNode, kOrvKindPolygon, kOrvKindPoint};

}  // namespace

IOSchema::IOSchema() = default;
IOSchema::~IOSchema() = default;

int IOSchema::InitFieldTypeNames() {
  static const std::pair<const char16_t*, int> kNames[] = {
      {u"文字", 0},        {u"整数", 1},       {u"先行ゼロ整数", 2}, {u"長整数", 3},     {u"実数", 4},
      {u"BOOL", 5},        {u"度分秒", 6},     {u"分数", 7},         {u"フォント", 11},  {u"カラー", 12},
      {u"文字サイズ", 13}, {u"マスク", 14},    {u"文字整列", 15},    {u"回転角度", 16},  {u"サークル表示", 17},
      {u"アーク矢印", 18}, {u"文字ボックス", 22}, {u"日付時刻", 23}, {u"縮尺表示制御", 24}, {u"注記属性", 25},
      {u"チャート", 26},   {u"注記属性B", 27}, {u"BLOB", 30}};
  // Assignment makes a repeated call harmless to the map, while the reader is created anew for
  // each load.
  for (const auto& [name, code] : kNames) typeNames_[name] = code;
  reader_ = std::make_unique<QyXmlReader>();
  return reader_->Init(0, nullptr) ? 1 : 0;
}

// ---- Values: the node right after the start tag.

std::u16string IOSchema::ReadValue() {
  // An empty element takes whatever node follows it.
  if (reader_->Read() != 1) return {};
  // For an element written as a start and end tag with nothing between, the node read here is the
  // end tag: it is consumed and the value is empty.
  const int type = reader_->GetNodeType();
  if (type == QyXmlReaderText || type == QyXmlReaderWhitespace || type == QyXmlReaderCData) return reader_->GetValue();
  return {};
}

int IOSchema::ReadIntValue() { return ParseInt(ReadValue()); }

int IOSchema::ReadTypeValue() {
  auto found = typeNames_.find(ReadValue());
  // An unknown type name gives 0, the same code as the plain text type.
  return found == typeNames_.end() ? 0 : found->second;
}

uint32_t IOSchema::ReadColorValue() {
  const std::u16string text = ReadValue();
  if (text.empty()) return 0;
  // The first number lands in the low byte: "255,128,0" gives 255 + 128 * 256 = 33023. Numbers
  // keep their low 8 bits, so 256 becomes 0, and text after the third is ignored. An empty value
  // gives 0, while one or two numbers give white.
  int numbers[3];
  int count = 0;
  size_t i = 0;
  while (count < 3 && i < text.size()) {
    while (i < text.size() && std::u16string_view(u" ,\t:;").find(text[i]) != std::u16string_view::npos) ++i;
    if (i >= text.size()) break;
    const size_t start = i;
    while (i < text.size() && std::u16string_view(u" ,\t:;").find(text[i]) == std::u16string_view::npos) ++i;
    numbers[count++] = ParseInt(text.substr(start, i - start)) & 0xFF;
  }
  if (count < 3) return kWhite;
  return static_cast<uint32_t>(numbers[0] + numbers[1] * 256 + numbers[2] * 65536);
}

// ---- Navigation. Each answers -1 when the input ends or fails first.

int IOSchema::SkipToEnd(const std::u16string& name) {
  for (;;) {
    // Stops at the first end tag of that name without counting nested elements of the same name.
    const int read = reader_->Read();
    if (read != 1) return -1;
    if (reader_->GetNodeType() == QyXmlReaderEndElement && ExchangeSameNoCase(reader_->GetQualifiedName(), name)) return 1;
  }
}

int IOSchema::SkipToStartNamed(const char16_t* name) {
  for (;;) {
    if (reader_->Read() != 1) return -1;
    if (reader_->GetNodeType() == QyXmlReaderElement && ExchangeSameNoCase(reader_->GetQualifiedName(), name)) return 1;
  }
}

int IOSchema::ReadAll(const std::u16string& path, Target& target) {
  if (!reader_->Open(path, -1)) return 0;
  for (;;) {
    const int read = reader_->Read();
    if (read == 0) return 1;
    if (read < 0) return 0;
    // Other node kinds are passed over. An element that no handler takes is not skipped as a
    // whole; its children come through this loop like any others.
    if (reader_->GetNodeType() != QyXmlReaderElement) continue;
    const std::u16string name = reader_->GetQualifiedName();
    const int result = Dispatch(name, target);
    if (result < 0) {
      // A negative result means a handler ran out of input. The reader's last result separates a
      // document that simply ended, which is a success, from one that failed to parse.
      const uint32_t last = reader_->GetLastResult();
      return last == QyXmlResultEnd || last == QyXmlResultOk ? 1 : 0;
    }
  }
}

// The target decides which blocks count: a layer import has only a layer, a table import only a
// table, and an export has both, the table being the one of the exported kind.
int IOSchema::Dispatch(const std::u16string& name, Target& target) {
  const bool exporting = mode_ == kModeExport;
  if (target.layer && ExchangeSameNoCase(name, u"LayerRestrict")) return ReadRestrict(target.layer->GetTitle());
  if (target.table && (exporting || !target.layer) && ExchangeSameNoCase(name, u"DbRestrict"))
    return ReadRestrict(target.table->GetTitle());
  if (!exporting && target.table && !target.layer && ExchangeSameNoCase(name, u"FieldDef")) {
    // The result is dropped on purpose of the loop in ReadAll: a block naming an unknown field
    // costs just that block, and an ended input is noticed at the next Read.
    ReadFieldDef(target.table);
    return 0;
  }
  for (int i = 0; target.layer && i < 4; ++i) {
    if (!ExchangeSameNoCase(name, kFieldDefs[i])) continue;
    if (!exporting) {
      ReadFieldDef(target.layer->GetKindDb(kFieldDefKinds[i]));
      return 0;
    }
    // In an export a block for another kind falls through to the end; its children then reach
    // Dispatch one by one and match nothing there.
    if (target.exportKind == kFieldDefKinds[i]) {
      ReadFieldDef(target.table);
      return 0;
    }
  }
  if (target.layer && ExchangeSameNoCase(name, u"LayerTitle")) return ReadLayerTitle(target.layer, !exporting);
  if (target.table && (exporting || !target.layer) && ExchangeSameNoCase(name, u"Title"))
    return ReadTableTitle(target.table, !exporting);
  return 0;
}

int IOSchema::ReadRestrict(const std::u16string& title) {
  const std::u16string name = reader_->GetQualifiedName();
  // Without an attribute, or when the first one equals the title exactly, the block's contents are
  // processed as usual. The title is the present one, so a title block earlier in the document
  // affects this comparison.
  if (reader_->GetAttributeCount() < 1 || reader_->GetAttributeValue(0) == title) return 0;
  // An empty element has no end tag to stop at: the rest of the document
  // is passed over.
  return SkipToEnd(name);
}

// Fills the field in hand and nothing else. RefField is stored as written; ReadFieldDef swaps in a
// new name after the whole block is read.
int IOSchema::ReadDbLink(OrvDbField* field) {
  for (;;) {
    if (reader_->Read() != 1) return -1;
    const int type = reader_->GetNodeType();
    const std::u16string name = reader_->GetQualifiedName();
    if (type == QyXmlReaderEndElement && ExchangeSameNoCase(name, u"DBLink")) return 1;
    if (type != QyXmlReaderElement) continue;
    if (ExchangeSameNoCase(name, u"DbName")) CopyText(field->DbName, 256, ReadValue());
    else if (ExchangeSameNoCase(name, u"KeyField")) CopyText(field->KeyField, 256, ReadValue());
    else if (ExchangeSameNoCase(name, u"MapField")) CopyText(field->MapField, 256, ReadValue());
    else if (ExchangeSameNoCase(name, u"RefField")) CopyText(field->RefField, 256, ReadValue());
    else if (ExchangeSameNoCase(name, u"Mode")) field->DbLinkMode = ReadIntValue();
    else if (ExchangeSameNoCase(name, u"Status")) field->DbLinkStatus = ReadIntValue();
  }
}

// Edits gather in a new field or a clone and reach the table only after the block's end tag, so
// input that breaks off midway leaves the definition unchanged. The delete word is the exception
// and acts at once.
int IOSchema::ReadFieldDef(OrvDb* table) {
  const std::u16string block = reader_->GetQualifiedName();
  if (!table) return SkipToEnd(block);
  // The name that finds the existing field depends on the direction: import looks up OrgName and
  // renames to OrvName, export looks up OrvName and renames to DestName or OrgName.
  const char16_t* openName = mode_ == kModeImport ? u"OrgName" : u"OrvName";
  std::unique_ptr<OrvDbField> field;
  // Stays -1 for a field to be created; otherwise the index of the field being replaced.
  int target = -1;
  bool temporal = false;
  for (;;) {
    if (reader_->Read() != 1) return -1;
    const int type = reader_->GetNodeType();
    const std::u16string name = reader_->GetQualifiedName();
    if (type == QyXmlReaderEndElement) {
      if (ExchangeSameNoCase(name, block)) break;
      continue;
    }
    if (type != QyXmlReaderElement) continue;
    if (ExchangeSameNoCase(name, openName)) {
      // One block commits one field: a further opening name starts over and drops the edits
      // gathered so far.
      field.reset();
      const std::u16string value = ReadValue();
      if (value == u"@新規" || value == u"@Create") {
        field = std::make_unique<OrvDbField>(0);
        target = -1;
        continue;
      }
      target = table->FindField(value.c_str());
      if (target < 0) {
        SkipToEnd(block);
        return -1;
      }
      field.reset(table->GetField(target)->Clone());
      continue;
    }
    // Elements before the opening name are ignored, so that name has to come first in the block.
    if (!field) continue;
    const bool rename = mode_ == kModeImport ? ExchangeSameNoCase(name, u"OrvName")
                                             : (ExchangeSameNoCase(name, u"DestName") || ExchangeSameNoCase(name, u"OrgName"));
    if (rename) {
      const std::u16string value = ReadValue();
      if (value == u"@削除" || value == u"@Delete") {
        // A field still being created has no index and nothing to remove. Returning here also
        // skips the commit below.
        if (target >= 0) table->RemoveField(target, 0);
        SkipToEnd(block);
        return 1;
      }
      // Recorded before the next statement overwrites the old name, which is the key for later
      // lookups.
      renames_.emplace(std::u16string(field->Name), value);
      CopyText(field->Name, 256, value);
      continue;
    }
    OrvDbField& f = *field;
    if (ExchangeSameNoCase(name, u"Prefix") || ExchangeSameNoCase(name, u"Header")) CopyText(f.Head, 32, ReadValue());
    else if (ExchangeSameNoCase(name, u"Suffix") || ExchangeSameNoCase(name, u"Tailer")) CopyText(f.Tail, 32, ReadValue());
    else if (ExchangeSameNoCase(name, u"PrefixHide")) f.HeadHide = static_cast<uint8_t>(ReadIntValue());
    else if (ExchangeSameNoCase(name, u"SuffixHide")) f.TailHide = static_cast<uint8_t>(ReadIntValue());
    else if (ExchangeSameNoCase(name, u"FieldType")) f.Type = ReadTypeValue();
    else if (ExchangeSameNoCase(name, u"Mode")) f.DispFlags = ReadIntValue();
    else if (ExchangeSameNoCase(name, u"Align")) f.Align = ReadIntValue();
    else if (ExchangeSameNoCase(name, u"Disp1")) f.Disp1 = ReadIntValue();
    else if (ExchangeSameNoCase(name, u"Disp2")) f.Disp2 = ReadIntValue();
    else if (ExchangeSameNoCase(name, u"RenderKey")) f.RenderKey = static_cast<uint8_t>(ReadIntValue());
    else if (ExchangeSameNoCase(name, u"RenderSubKey")) f.RenderSubKey = static_cast<uint8_t>(ReadIntValue());
    else if (ExchangeSameNoCase(name, u"DispF")) f.DispKeyF = static_cast<uint8_t>(ReadIntValue());
    else if (ExchangeSameNoCase(name, u"DispB")) f.DispKeyB = static_cast<uint8_t>(ReadIntValue());
    else if (ExchangeSameNoCase(name, u"HideWindow")) f.Hide[0] = static_cast<uint8_t>(ReadIntValue());
    else if (ExchangeSameNoCase(name, u"HideInq")) f.Hide[1] = static_cast<uint8_t>(ReadIntValue());
    else if (ExchangeSameNoCase(name, u"HideSearch")) f.Hide[2] = static_cast<uint8_t>(ReadIntValue());
    else if (ExchangeSameNoCase(name, u"HideTouch")) f.Hide[3] = static_cast<uint8_t>(ReadIntValue());
    else if (ExchangeSameNoCase(name, u"QuickDisp")) f.Qdisp = static_cast<uint8_t>(ReadIntValue());
    else if (ExchangeSameNoCase(name, u"CharSize")) f.CharSize = ReadIntValue();
    else if (ExchangeSameNoCase(name, u"FieldSize")) f.FieldSize = ReadIntValue();
    else if (ExchangeSameNoCase(name, u"ZeroNul")) f.ZeroNul = static_cast<uint8_t>(ReadIntValue());
    else if (ExchangeSameNoCase(name, u"Html")) f.Html = static_cast<uint8_t>(ReadIntValue());
    else if (ExchangeSameNoCase(name, u"MarkWhite")) f.MarkWhite = static_cast<uint8_t>(ReadIntValue());
    else if (ExchangeSameNoCase(name, u"BackColor")) {
      f.BackColor = ReadColorValue();
      // Set whatever the value was, so a colour of 0 also counts as given.
      f.BackColorSet = 1;
    } else if (ExchangeSameNoCase(name, u"DBLink")) {
      if (ReadDbLink(&f) < 0) return -1;
    } else {
      // Six tags share one procedure: the table gives the calculation mode, 1 or 3, and tells
      // whether the field is marked stored and whether the calculation is dropped again after the
      // refresh.
      struct Calc {
        const char16_t* name;
        int mode;
        bool suspend;
        bool temporal;
      } static const kCalcs[] = {{u"CalcDef", 1, false, false},        {u"CalcDef1", 3, false, false},
                                 {u"TriggerCalcDef", 1, true, false},  {u"TriggerCalcDef1", 3, true, false},
                                 {u"TemporalCalcDef", 1, true, true},  {u"TemporalCalcDef1", 3, true, true}};
      for (const Calc& calc : kCalcs) {
        if (!ExchangeSameNoCase(name, calc.name)) continue;
        const std::u16string text = ReadValue();
        f.SetFieldCalc(text.c_str());
        // An empty text still replaces the calculation but leaves the mode and the stored mark
        // alone.
        if (!text.empty()) {
          f.CalcMode = calc.mode;
          if (calc.suspend) f.Stored = 1;
          if (calc.temporal) temporal = true;
        }
        break;
      }
    }
  }
  if (!field) return 1;
  // A link written with the old name is pointed at the new one. This works for renames already
  // read, so the renaming block must come before the block that links to it.
  if (field->DbLinkStatus != 0 && field->RefField[0]) {
    auto renamed = renames_.find(std::u16string(field->RefField));
    if (renamed != renames_.end()) CopyText(field->RefField, 256, renamed->second);
  }
  if (target < 0) {
    if (!table->AddFieldCopy(field.get())) return 1;
    // The new field is the last one: in a table that had 3 fields its index is 3.
    target = table->GetFieldCount() - 1;
  } else {
    table->ReplaceFieldDef(target, field.get(), nullptr);
  }
  table->ResolveFieldLinks(target);
  table->RefreshStoredCalcField(target, nullptr);
  // For the two temporal tags the calculation is in force only during the refresh above; mode and
  // stored mark are then cleared on the table's own field, since the local copy has already been
  // handed over.
  if (temporal) {
    if (OrvDbField* stored = table->GetField(target)) {
      stored->CalcMode = 0;
      stored->Stored = 0;
    }
  }
  return 1;
}

int IOSchema::ReadLayerTitle(OrvLayer* layer, bool importForm) {
  const std::u16string block = reader_->GetQualifiedName();
  // The element that identifies the layer comes first and the new title after it; the two names
  // swap roles between import and export.
  const char16_t* first = importForm ? u"OrgName" : u"OrvName";
  const char16_t* second = importForm ? u"OrvName" : u"DestName";
  for (;;) {
    if (reader_->Read() != 1) return -1;
    const int type = reader_->GetNodeType();
    const std::u16string name = reader_->GetQualifiedName();
    if (type == QyXmlReaderEndElement && ExchangeSameNoCase(name, block)) return 1;
    if (type != QyXmlReaderElement || !ExchangeSameNoCase(name, first)) continue;
    // Compared with the present title, so pairs in one block can chain: A to B followed by B to C
    // ends at C.
    if (ReadValue() != layer->GetTitle()) continue;
    if (SkipToStartNamed(second) < 0) return -1;
    const std::u16string title = ReadValue();
    if (!title.empty()) layer->SetTitle(title.c_str());
  }
}

int IOSchema::ReadTableTitle(OrvDb* table, bool importForm) {
  const std::u16string block = reader_->GetQualifiedName();
  for (;;) {
    if (reader_->Read() != 1) return -1;
    const int type = reader_->GetNodeType();
    const std::u16string name = reader_->GetQualifiedName();
    if (type == QyXmlReaderEndElement && ExchangeSameNoCase(name, block)) return 1;
    if (type != QyXmlReaderElement) continue;
    if (importForm && ExchangeSameNoCase(name, u"OrgName")) {
      if (ReadValue() != table->GetTitle()) continue;
      if (SkipToStartNamed(u"OrvName") < 0) return -1;
      const std::u16string title = ReadValue();
      if (!title.empty()) table->SetTitle(title.c_str());
    } else if (!importForm && (ExchangeSameNoCase(name, u"DestName") || ExchangeSameNoCase(name, u"OrgName"))) {
      // The export form runs the other way round from the layer's: the new title comes first and
      // is held until the OrvName after it proves to be this table's title.
      const std::u16string wanted = ReadValue();
      if (SkipToStartNamed(u"OrvName") < 0) return -1;
      if (ReadValue() == table->GetTitle()) table->SetTitle(wanted.c_str());
    }
  }
}

// ---- Entry points.

ImportSchema::ImportSchema() { mode_ = kModeImport; }

// Works on the caller's layer itself. A result of 0 after reading has begun does not undo the
// edits already applied.
int ImportSchema::LoadForLayer(const std::u16string& path, OrvLayer* layer) {
  if (!layer || !InitFieldTypeNames()) return 0;
  Target target;
  target.layer = layer;
  return ReadAll(path, target);
}

int ImportSchema::LoadForDb(const std::u16string& path, OrvDb* table) {
  if (!table || !InitFieldTypeNames()) return 0;
  Target target;
  target.table = table;
  return ReadAll(path, target);
}

// The reader opens a path, so the rest of the file, from its current position, is copied to a
// temporary file that is loaded by name.
int ImportSchema::LoadForDbFromFile(CFile* file, OrvDb* table) {
  if (!file) return 0;
  std::string pattern = "/tmp/ImportSchema-XXXXXX";
  if (const char* folder = std::getenv("TMPDIR")) pattern = std::string(folder) + "/ImportSchema-XXXXXX";
  // mkstemp replaces the X characters in place and creates the file, so the path may be taken from
  // the pattern only after this call. The descriptor is closed because the copy is written through
  // a file object of its own.
  const int descriptor = mkstemp(pattern.data());
  if (descriptor < 0) return 0;
  close(descriptor);
  const std::u16string path = plat::FromUtf8(pattern);
  ExchangeFile copy;
  if (!copy.Create(path)) return 0;
  char buffer[65536];
  for (unsigned got; (got = file->Read(buffer, sizeof buffer)) > 0;) copy.Write(buffer, got);
  // Closed before loading so that the reader sees the complete text; if closing fails nothing is
  // loaded, and the temporary file is removed either way.
  const int closed = copy.Close();
  const int result = closed ? LoadForDb(path, table) : 0;
  ExchangeRemoveFile(path);
  return result;
}

ExportSchema::ExportSchema(OrvLayer* source) : source_(source) { mode_ = kModeExport; }

ExportSchema::~ExportSchema() = default;

// Edits go to a duplicate owned by copy_, and the source layer is only read. table_ points into
// that duplicate, so a further Load replaces both and ends the life of the earlier table.
int ExportSchema::Load(const std::u16string& path, int kind) {
  if (!source_ || !source_->GetKindDb(kind)) return 0;
  if (!InitFieldTypeNames()) return 0;
  copy_.reset(source_->Dup(kDupWhole));
  if (!copy_) return 0;
  // LayerRestrict and LayerTitle compare against this title, so the copy must carry the source's
  // before the schema is read.
  copy_->SetTitle(source_->GetTitle().c_str());
  table_ = copy_->GetKindDb(kind);
  Target target;
  target.layer = copy_.get();
  target.table = table_;
  target.exportKind = kind;
  const int result = ReadAll(path, target);
  // Runs whatever ReadAll answered, because a load that failed midway may already have changed
  // fields.
  table_->RefreshFieldStates(kAllFieldStates);
  return result;
}
