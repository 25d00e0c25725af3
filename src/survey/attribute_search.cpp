#include "survey/attribute_search.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "foundation/qy_number_format.h"
#include "foundation/qy_progress.h"
#include "foundation/qy_text_search.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "platform/plat_fs.h"
#include "platform/plat_wformat.h"
#include "survey/db_list_shell.h"
#include "survey/dictionary_input.h"
#include "survey/record_filter.h"

const char16_t* const kMatchModeTexts[kMatchModeCount] = {
    u"部分一致", u"厳密一致", u"＞ 大きい", u"＜ 小さい", u"先頭一致", u"末尾一致",
    u"厳密一致(ひらがなカタカナ 区別なし)", u"部分一致(1、2バイト文字 区別なし)",
};

namespace {

constexpr char16_t kSection[] = u"FindByAttrMDlg";
constexpr int kCellTextLength = 4096;
constexpr int kValueTextLength = 512;
constexpr int kHideMenu = 2;
constexpr int kProgressStep = 32;
constexpr int kDictionaryLinkStatus = 2;
// The QyMatchText mode of each text match mode (-1: compared as numbers).
constexpr int kTextMatchOf[kMatchModeCount] = {0, 2, -1, -1, 1, 5, 3, 4};

std::u16string Key(const char16_t* name, int row) { return plat::Format(u"%s%d", name, row); }
std::u16string HistoryKey(int row, int entry) { return plat::Format(u"%s%02d%02d", u"Key", row, entry); }

std::u16string FieldName(const OrvDb& table, int i) {
  const char16_t* name = table.GetFieldName(i);
  return name ? name : u"";
}

// The cell's display text in a buffer of the thread's that is not cleared
// between reads (a search reads every record); valid until the next read.
const char16_t* ReadCell(OrvDb& table, int field, int record) {
  thread_local std::vector<char16_t> buffer(kCellTextLength);
  buffer[0] = 0;
  if (!table.GetCellText(field, record, buffer.data(), kCellTextLength, 1)) buffer[0] = 0;
  buffer[kCellTextLength - 1] = 0;
  return buffer.data();
}

int ReadArgInt(const std::vector<std::u16string>& args, size_t i) {
  return i < args.size() ? static_cast<int>(ParseDecimal(args[i])) : 0;
}

}  // namespace

double ParseDecimal(const std::u16string& text) {
  std::string narrow;
  for (char16_t c : text) narrow.push_back(c < 0x80 ? static_cast<char>(c) : ' ');
  return std::strtod(narrow.c_str(), nullptr);
}

int IsOnValue(const std::u16string& text) {
  if (plat::EqualIgnoreCase(text, u"ON")) return 1;
  return ParseDecimal(text) >= 1 && text.find_first_not_of(u" 0123456789+") == std::u16string::npos ? 1 : 0;
}

AttributeSearchForm::AttributeSearchForm(DbListShell& settings, OrvDb* table, int rows, int otherLayer,
                                         int allFields, int marksPresent)
    : table(table),
      rows(std::clamp(rows, 1, kMaxRows)),
      otherLayer(otherLayer),
      allFields(allFields),
      marksPresent(marksPresent),
      settings_(settings) {}

void AttributeSearchForm::Load() {
  BuildCandidates();
  const int last = static_cast<int>(candidates.size());
  for (int r = 0; r < kMaxRows; ++r) {
    AttributeSearchRow& line = row[r];
    line.field = std::clamp(settings_.GetProfileInt(kSection, Key(u"Field", r + 1), 0), 0, last);
    line.mode = std::clamp(settings_.GetProfileInt(kSection, Key(u"FindMode", r + 1), 0), 0, kMatchModeCount - 1);
    line.history.clear();
    for (int e = 0; e < kHistorySize; ++e) {
      std::u16string entry = settings_.GetProfileString(kSection, HistoryKey(r + 1, e), u"");
      if (entry.empty()) break;
      line.history.push_back(std::move(entry));
    }
    line.text = line.history.empty() ? u"" : line.history.front();
  }
  mode = settings_.GetProfileInt(kSection, u"Mode", 0);
  narrow = settings_.GetProfileInt(kSection, u"Check1", 0);
  regularExpressions = settings_.GetProfileInt(kSection, u"RegEx", 0);
  narrowCandidates = settings_.GetProfileInt(kSection, u"Check23", 0);
  keyboardShown = settings_.GetProfileInt(kSection, u"OSK", 0);
  keyboard = settings_.GetProfileInt(kSection, u"OSKCheck", 0);
  maxList = settings_.GetProfileInt(kSection, u"MaxList", 1000);
  if (!marksPresent) narrow = 0;
}

void AttributeSearchForm::Save() {
  for (int r = 0; r < kMaxRows; ++r) {
    AttributeSearchRow& line = row[r];
    std::vector<std::u16string> history;
    if (!line.text.empty()) history.push_back(line.text);
    for (const std::u16string& entry : line.history) {
      if (history.size() >= static_cast<size_t>(kHistorySize)) break;
      if (!entry.empty() && entry != line.text) history.push_back(entry);
    }
    line.history = history;
    for (int e = 0; e < kHistorySize; ++e)
      settings_.WriteProfileString(kSection, HistoryKey(r + 1, e),
                                   e < static_cast<int>(history.size()) ? history[static_cast<size_t>(e)] : u"");
    settings_.WriteProfileInt(kSection, Key(u"Field", r + 1), line.field);
    settings_.WriteProfileInt(kSection, Key(u"FindMode", r + 1), line.mode);
  }
  settings_.WriteProfileInt(kSection, u"OSK", keyboardShown);
  settings_.WriteProfileInt(kSection, u"OSKCheck", keyboard);
  settings_.WriteProfileInt(kSection, u"Check1", narrow);
  settings_.WriteProfileInt(kSection, u"Check23", narrowCandidates);
  settings_.WriteProfileInt(kSection, u"RegEx", regularExpressions);
  settings_.WriteProfileInt(kSection, u"Mode", mode);
}

void AttributeSearchForm::ApplyOptions(const std::vector<std::u16string>& args) {
  int given = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    if (plat::EqualIgnoreCase(args[i], u"-Sel")) {
      narrow = ReadArgInt(args, ++i);
    } else if (plat::EqualIgnoreCase(args[i], u"-OSKCheck")) {
      keyboard = ReadArgInt(args, ++i);
    } else if (plat::EqualIgnoreCase(args[i], u"-Mode")) {
      mode = ReadArgInt(args, ++i);
    } else if (plat::EqualIgnoreCase(args[i], u"-SField")) {
      const int field = ReadArgInt(args, i + 1), match = ReadArgInt(args, i + 2);
      i += 2;
      if (given < kMaxRows) {
        row[given].field = std::clamp(field, 0, static_cast<int>(candidates.size()));
        row[given].mode = std::clamp(match, 0, kMatchModeCount - 1);
      }
      ++given;
    }
  }
  if (given > 0)
    for (int r = given; r < kMaxRows; ++r) row[r].field = 0;
}

void AttributeSearchForm::BuildCandidates() {
  candidates.clear();
  if (table == nullptr) return;
  const int count = table->GetFieldCount();
  auto offer = [&](int i, int code, std::u16string name) {
    const OrvDbField* field = table->GetField(i);
    if (field != nullptr && field->Hide[kHideMenu]) return;
    candidates.push_back({code, std::move(name)});
  };
  for (int i = 0; i < count;) {
    const std::u16string name = FieldName(*table, i);
    int group = 0;
    char16_t memberPrefix = u'@';
    if (name.rfind(u"@@@", 0) == 0) group = kSearchCheckGroup;
    else if (name.rfind(u"@@", 0) == 0) group = kSearchGroup;
    else if (name.rfind(u"$", 0) == 0) group = kSearchDollarGroup, memberPrefix = u'$';
    if (group != 0) {
      // The header is never offered; its run ends at the first field that is
      // neither a member nor a "*" field.
      for (++i; i < count; ++i) {
        const std::u16string member = FieldName(*table, i);
        const bool isMember = member.size() >= 2 && member[0] == memberPrefix && member[1] != memberPrefix;
        const bool isStar = !member.empty() && member[0] == u'*';
        if (!isMember && !isStar) break;
        if (isMember) offer(i, i + group, member.substr(1));
        else if (allFields) offer(i, i + group, member);
      }
      continue;
    }
    if (name.rfind(u"#", 0) == 0) offer(i, i + kSearchSharpField, name.substr(1));
    else if (otherLayer) offer(i, i, name);
    ++i;
  }
}

int AttributeSearchForm::CodeOfRow(int r) const {
  if (r < 0 || r >= kMaxRows) return -1;
  const int k = row[r].field;
  return k >= 1 && k <= static_cast<int>(candidates.size()) ? candidates[static_cast<size_t>(k - 1)].code : -1;
}

int AttributeSearchForm::FieldOfRow(int r) const {
  const int code = CodeOfRow(r);
  return code < 0 ? -1 : (code & kSearchFieldIndexMask);
}

std::vector<std::u16string> AttributeSearchForm::DictionaryValuesOfRow(int r) const {
  const int field = FieldOfRow(r);
  std::vector<DbDicTable::Condition> conditions;
  for (int earlier = 0; earlier < r; ++earlier) conditions.push_back({FieldOfRow(earlier), row[earlier].text});
  DbDicTable dictionary;
  std::vector<DbDicTable::Entry> entries;
  if (narrowCandidates && r > 0 && dictionary.BuildForSearch(table, field, conditions, 1, nullptr) > 0)
    entries = dictionary.Matched();
  // Without narrowing, or when it leaves nothing, every entry is offered.
  if (entries.empty() && dictionary.BuildForSearch(table, field, {}, 0, nullptr) > 0) {
    entries = dictionary.Matched();
    entries.insert(entries.end(), dictionary.Other().begin(), dictionary.Other().end());
  }
  std::vector<std::u16string> values;
  for (DbDicTable::Entry& entry : entries)
    if (!entry.value.empty()) values.push_back(std::move(entry.value));
  return values;
}

std::vector<std::u16string> AttributeSearchForm::ValuesOfRow(int r) const {
  const int field = FieldOfRow(r);
  if (field < 0 || table == nullptr) return {};
  const OrvDbField* linked = table->GetField(field);
  if (linked != nullptr && linked->DbLinkStatus == kDictionaryLinkStatus) {
    std::vector<std::u16string> values = DictionaryValuesOfRow(r);
    if (!values.empty()) return values;
  }
  const int32_t count = table->GetCount(0);
  const int kind = table->GetCellType(field, 1, 1);
  const OrvDbField* definition = table->GetField(field);
  const bool numeric = kind == 1 || kind == 3 || kind == 16 || (kind == 4 && definition && definition->Type != 23);
  const size_t limit = static_cast<size_t>(std::max(maxList, 0));
  std::vector<std::u16string> values;
  if (numeric) {
    std::set<double> numbers;
    for (int32_t s = 1; s <= count && numbers.size() <= limit; ++s) numbers.insert(table->GetCellDouble(field, s, 1));
    if (numbers.size() > limit) return {};
    for (double x : numbers) {
      if (kind == 1) values.push_back(plat::Format(u"%d", static_cast<int>(x)));
      else if (kind == 3) values.push_back(plat::Format(u"%lld", static_cast<long long>(x < 0 ? x - 0.5 : x + 0.5)));
      else values.push_back(QyFormatDouble(x, 10));
    }
    return values;
  }
  std::set<std::u16string> texts;
  for (int32_t s = 1; s <= count && texts.size() <= limit; ++s) {
    std::u16string text = ReadCell(*table, field, s);
    if (text.size() > static_cast<size_t>(kValueTextLength)) text.resize(kValueTextLength);
    if (!text.empty()) texts.insert(std::move(text));
  }
  if (texts.size() > limit) return {};
  return {texts.begin(), texts.end()};
}

AttributeSearchForm::RowReader AttributeSearchForm::ReaderOfRow(int r) const {
  RowReader reader;
  reader.field = FieldOfRow(r);
  if (reader.field < 0) return reader;
  const bool plain = !table->IsShadowTable() && !table->IsFieldComputed(reader.field) &&
                     table->GetFieldLinkStatus(reader.field) == 0;
  reader.textType = table->GetCellType(reader.field, 0, 1) == kOrvFieldString;
  reader.storedText = plain && reader.textType;
  // A zero shown empty is no value either: such fields read their text.
  reader.definition = table->GetField(reader.field);
  reader.storedNumber = plain && reader.definition != nullptr && !reader.definition->ZeroNul;
  reader.bound = ParseDecimal(row[r].text);
  return reader;
}

bool AttributeSearchForm::RowMatches(int r, const RowReader& reader, int record) const {
  const AttributeSearchRow& line = row[r];
  const bool numeric = line.mode == kMatchGreater || line.mode == kMatchLess;
  const bool checkBox = (CodeOfRow(r) & kSearchCheckGroup) != 0;
  if (numeric && !checkBox && reader.storedNumber) {
    // A plain field's display text is empty exactly when it holds no value.
    if (reader.definition->IsNull(record)) return false;
    if (reader.textType) {
      const void* stored = table->GetCellString(reader.field, record, 1, nullptr);
      if (stored == nullptr || *static_cast<const char16_t*>(stored) == 0) return false;
    }
  } else {
    const void* stored = reader.storedText ? table->GetCellString(reader.field, record, 1, nullptr) : nullptr;
    const char16_t* value = stored ? static_cast<const char16_t*>(stored) : ReadCell(*table, reader.field, record);
    if (value[0] == 0) return false;
    if (checkBox) return IsOnValue(line.text) == IsOnValue(value);
    if (!numeric) return QyMatchText(nullptr, line.text.c_str(), value, kTextMatchOf[line.mode]) != 0;
  }
  const double x = table->GetCellDouble(reader.field, record, 1);
  return line.mode == kMatchGreater ? x > reader.bound : x < reader.bound;
}

std::vector<int> AttributeSearchForm::Search(OrvLayer& layer, QyProgress* progress) {
  regularExpressions = 0;
  std::vector<int> hits;
  if (table == nullptr) return hits;
  const int32_t count = table->GetCount(0);
  std::vector<RowReader> readers(static_cast<size_t>(rows));
  for (int r = 0; r < rows; ++r) readers[static_cast<size_t>(r)] = ReaderOfRow(r);
  for (int32_t s = 1; s <= count; ++s) {
    if (progress && s % kProgressStep == 1 && progress->SetProgress(s, count)) return {};
    if (!layer.IsValidObject(kOrvKindPoint, s, 0)) continue;
    if (narrow && !layer.IsRecordFlagged(kOrvKindPoint, s, kPointSearchMark)) continue;
    bool match = mode == 0;
    for (int r = 0; r < rows; ++r) {
      const RowReader& reader = readers[static_cast<size_t>(r)];
      if (reader.field < 0) continue;
      const bool rowMatch = RowMatches(r, reader, s);
      if (mode == 0 && !rowMatch) {
        match = false;
        break;
      }
      if (mode != 0 && rowMatch) {
        match = true;
        break;
      }
    }
    if (match) hits.push_back(s);
  }
  return hits;
}
