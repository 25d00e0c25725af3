#include "survey/dictionary_input.h"

#include <algorithm>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "foundation/qy_progress.h"
#include "survey/db_list_shell.h"
#include "survey/db_list_wnd.h"
#include "survey/field_input.h"

namespace {

constexpr int kDictionaryLinkStatus = 2;
constexpr int kEntryTextLength = 1023;
constexpr int kMatchTextLength = 3999;
constexpr int kCurrentTextLength = 255;
constexpr int kTypedTextLength = 4095;
// The progress display's start flags.
constexpr int kProgressFlags = 17;

std::u16string KeyText(OrvDb* table, int field, int record) {
  char16_t buffer[kEntryTextLength + 1] = {};
  table->GetCellText(field, record, buffer, kEntryTextLength + 1, 0);
  return buffer;
}

// The cell as it is shown, unevaluated.
std::u16string ShownText(OrvDb* table, int field, int record, int length) {
  std::u16string buffer(static_cast<size_t>(length) + 1, u'\0');
  table->GetCellDisplayText(field, record, buffer.data(), length + 1, 0);
  buffer.resize(std::char_traits<char16_t>::length(buffer.c_str()));
  return buffer;
}

std::u16string FieldName(OrvDb* table, int field) {
  const char16_t* name = table->GetFieldName(field);
  return name ? name : u"";
}

bool IsLookupLink(const OrvDbField* field) { return (field->DbLinkMode & 1) != 0; }

// A progress display started for a large dictionary, ended when it goes.
class DictionaryProgress {
 public:
  DictionaryProgress(QyProgress* progress, int count) {
    if (!progress || count < DbDicTable::kLargeDictionary) return;
    mask_ = progress->GetUpdateMask(static_cast<uint64_t>(count / 10), 0);
    if (mask_ == 0) return;
    progress_ = progress;
    progress_->Begin(kProgressFlags, 0, 0, 0, 0);
  }
  ~DictionaryProgress() {
    if (progress_) progress_->End();
  }
  DictionaryProgress(const DictionaryProgress&) = delete;
  DictionaryProgress& operator=(const DictionaryProgress&) = delete;
  // False when the display asks to stop.
  bool Report(int record, int count) {
    if (!progress_ || (static_cast<unsigned>(record) & mask_) != 1) return true;
    return progress_->SetProgress(record, count) == 0;
  }

 private:
  QyProgress* progress_ = nullptr;
  unsigned mask_ = 0;
};

}  // namespace

bool IsDictionaryField(const OrvDbField* field) {
  return field && field->DbLinkStatus == kDictionaryLinkStatus && !IsLookupLink(field);
}

bool DbDicTable::HasKey(const std::u16string& key) const {
  auto same = [&key](const Entry& e) { return e.key == key; };
  return std::any_of(matched_.begin(), matched_.end(), same) || std::any_of(other_.begin(), other_.end(), same);
}

int DbDicTable::Build(OrvDb* table, int field, int record, int flags, QyProgress* progress) {
  table_ = table;
  field_ = field;
  record_ = record;
  matchFields_.clear();
  matched_.clear();
  other_.clear();
  link_ = table ? table->GetField(field) : nullptr;
  if (!link_ || link_->DbLinkStatus != kDictionaryLinkStatus) return 0;
  if (IsLookupLink(link_) && !(flags & kAcceptLookup)) return -1;
  dictionary_ = OrvFindDbById(link_->LinkTableId);
  if (!dictionary_) return 0;
  const int keyField = link_->LinkKeyIndex;
  const int valueField = link_->LinkMapIndex;

  // The earlier survey fields, nearest first, joined by name or by the
  // table's "@" option of the field's name.
  for (int s = field - 1; s >= 0; --s) {
    const std::u16string name = FieldName(table, s);
    const std::u16string option = table->GetParam((u"@" + name).c_str(), u"");
    for (int d = 1; d < valueField; ++d) {
      const std::u16string dictionaryName = FieldName(dictionary_, d);
      if (dictionaryName == name) {
        matchFields_.push_back({s, d});
        break;
      }
      if (!option.empty() && dictionaryName == option) {
        const bool used = std::any_of(matchFields_.begin(), matchFields_.end(),
                                      [d](const __MATCHFIELD& m) { return m.dictionaryField == d; });
        if (!used) matchFields_.push_back({s, d});
        break;
      }
    }
  }

  const int count = dictionary_->GetCount(0);
  const bool large = count >= kLargeDictionary;
  DictionaryProgress shown(progress, count);
  for (int n = 1; n <= count; ++n) {
    if (!shown.Report(n, count)) break;
    Entry entry{KeyText(dictionary_, keyField, n), {}};
    if (entry.key.empty() || (!large && HasKey(entry.key))) continue;
    entry.value = ShownText(dictionary_, valueField, n, kEntryTextLength);
    if (entry.value.empty()) continue;
    bool agrees = !matchFields_.empty();
    for (const __MATCHFIELD& m : matchFields_) {
      if (ShownText(table, m.surveyField, record, kMatchTextLength) !=
          ShownText(dictionary_, m.dictionaryField, n, kMatchTextLength)) {
        agrees = false;
        break;
      }
    }
    (agrees ? matched_ : other_).push_back(std::move(entry));
  }
  if (!matchFields_.empty() && (flags & kMatchedOnly)) other_.clear();
  return static_cast<int>(matched_.size() + other_.size());
}

int DbDicTable::BuildForSearch(OrvDb* table, int field, const std::vector<Condition>& conditions, int matchedOnly,
                               QyProgress* progress) {
  table_ = table;
  field_ = field;
  record_ = 0;
  matchFields_.clear();
  matched_.clear();
  other_.clear();
  link_ = table ? table->GetField(field) : nullptr;
  if (!link_ || link_->DbLinkStatus != kDictionaryLinkStatus) return 0;
  if (IsLookupLink(link_)) {
    // A lookup whose shown field is a dictionary field of the linked table:
    // that field's dictionary (one step only).
    OrvDb* linked = OrvFindDbById(link_->LinkTableId);
    const OrvDbField* shown = linked ? linked->GetField(link_->LinkMapIndex) : nullptr;
    if (!shown || shown->DbLinkStatus != kDictionaryLinkStatus) return 0;
    link_ = shown;
  }
  dictionary_ = OrvFindDbById(link_->LinkTableId);
  if (!dictionary_) return 0;
  const int count = dictionary_->GetCount(0);
  if (count >= kSearchLimit) return 0;
  const int keyField = link_->LinkKeyIndex;
  const int valueField = link_->LinkMapIndex;

  for (int s = 0; s < field; ++s) {
    const std::u16string name = FieldName(table, s);
    for (int d = 1; d < valueField; ++d) {
      if (FieldName(dictionary_, d) == name) {
        matchFields_.push_back({s, d});
        break;
      }
    }
  }

  const bool large = count >= kLargeDictionary;
  DictionaryProgress shown(progress, count);
  for (int n = 1; n <= count; ++n) {
    if (!shown.Report(n, count)) break;
    Entry entry{KeyText(dictionary_, keyField, n), {}};
    if (entry.key.empty() || (!large && HasKey(entry.key))) continue;
    entry.value = KeyText(dictionary_, valueField, n);
    if (entry.value.empty()) continue;
    bool passes = !matchFields_.empty();
    for (const __MATCHFIELD& m : matchFields_) {
      auto condition = std::find_if(conditions.begin(), conditions.end(),
                                    [&m](const Condition& c) { return c.field == m.surveyField; });
      if (condition == conditions.end()) continue;
      if (condition->value != ShownText(dictionary_, m.dictionaryField, n, kMatchTextLength)) {
        passes = false;
        break;
      }
    }
    if (passes) matched_.push_back(std::move(entry));
    else if (!matchedOnly) other_.push_back(std::move(entry));
  }
  return static_cast<int>(matched_.size() + other_.size());
}

// ---- the pane's dictionary input ----

int DbListWnd::InputFromDictionary(OrvDb* table, int field, int record, FieldInputUi& ui) {
  const OrvDbField* f = table ? table->GetField(field) : nullptr;
  if (!IsDictionaryField(f) || !OrvFindDbById(f->LinkTableId)) return 0;
  const bool hideKey = shell_.GetProfileInt(u"DbListWnd", u"DicHideKey", 0) != 0;
  const bool other = shell_.GetProfileInt(u"DbListWnd", u"DicOther", 1) != 0;
  DbDicTable dictionary;
  if (dictionary.Build(table, field, record, 0, nullptr) <= 0) return 0;
  const std::vector<DbDicTable::Entry> entries = dictionary.Matched().empty() ? dictionary.Other() : dictionary.Matched();
  const std::u16string current = KeyText(table, field, record).substr(0, kCurrentTextLength);

  std::vector<std::u16string> texts;
  std::vector<bool> checked;
  int preselect = -1;
  for (size_t i = 0; i < entries.size(); ++i) {
    texts.push_back(hideKey ? entries[i].value : u"[" + entries[i].key + u"] " + entries[i].value);
    checked.push_back(entries[i].key == current);
    if (checked.back()) preselect = static_cast<int>(i);
  }
  const int n = static_cast<int>(entries.size());
  int chosen = -1;
  if (DictionaryNeedsListDialog(n)) {
    if (other) texts.push_back(kDictionaryOtherText);
    int selection = preselect;
    if (ui.RunDicKey(texts, &selection) != 1 || selection < 0) return 0;
    chosen = selection;
  } else {
    const int id = ui.TrackPopupMenu(DictionaryMenuItems(texts, checked, other));
    if (id < kDictionaryMenuBase) return 0;
    chosen = id - kDictionaryMenuBase;
  }
  if (chosen < n) {
    table->SetCellParsed(field, record, entries[static_cast<size_t>(chosen)].key.c_str(), 0);
    return 1;
  }
  if (!other || chosen > n) return 0;
  std::u16string text;
  {
    std::u16string buffer(kTypedTextLength + 1, u'\0');
    table->GetCellText(field, record, buffer.data(), kTypedTextLength + 1, 0);
    text = buffer.c_str();
  }
  const char16_t* name = table->GetFieldName(field);
  const std::u16string title = name && name[0] ? std::u16string(name + 1) : std::u16string();
  if (ui.RunDbText(title, &text, u"", 0) != 1) return 0;
  table->SetCellParsed(field, record, text.c_str(), 0);
  return 1;
}
