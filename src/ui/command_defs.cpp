/*
 * Reads the definitions file line by line, splits lines into fields and turns them into settings,
 * colours or button entries. Load drives this: it empties the entries, passes the fields of a line
 * to ReadLine, and at the end copies the multimap into the flat list. ReadLine tries the fixed
 * keys first and takes what is left as a button line. Colour lines go on to ApplyButtonColor,
 * which works on entries stored by earlier lines, so the order of lines matters. The pointers from
 * FindFirst and EntriesOf point into the multimap and dangle after the next load that opens its
 * file.
 */
#include "ui/command_defs.h"

#include <memory>

#include "foundation/qy_char16.h"
#include "foundation/qy_number_parse.h"
#include "foundation/qy_open_mem_file.h"
#include "foundation/qy_text_file.h"
#include "foundation/qy_tokenize.h"
#include "platform/plat_fs.h"
#include "platform/plat_wformat.h"

namespace {

constexpr int kLineBufferSize = 4096;
constexpr int kMaxFields = 100;

// Field-list colour names by code, then record-list colour names by code.
constexpr const char16_t* kFieldColorNames[] = {
    u"@択一項目タイトル色", u"@複数選択タイトル色", u"@入力項目タイトル色",
    u"@参照項目タイトル色", u"@項目名色",           u"@項目背景色",
    u"@リスト背景色",       u"@リスト2背景色",      u"@リスト3背景色"};
constexpr const char16_t* kRecordColorNames[] = {
    u"@ID背景色",         u"@ID項目背景色",       u"@ID選択項目背景色",
    u"@ID一部入力済背景色", u"@ID入力済背景色",     u"@ID未入力文字色",
    u"@ID一部入力済文字色", u"@ID入力済文字色",     u"@ID旧データ項目背景色"};

int ToInt(const std::u16string& text) { return qy_text::ToInt(text.c_str()); }
uint32_t ToColor(const std::u16string& text) { return QyParseHexColor(text.c_str()); }

bool Is(const std::u16string& field, const char16_t* key) { return plat::EqualIgnoreCase(field, key); }

// Two characters shrink to one LF, so the search resumes at the very next position: a caption of
// A, backslash, n, B goes from four characters to three.
std::u16string WithLineBreaks(std::u16string text) {
  for (size_t at = text.find(u"\\n"); at != std::u16string::npos; at = text.find(u"\\n", at + 1))
    text.replace(at, 2, u"\n");
  return text;
}

// Stores the colour of a colour-name line; the first line for a name wins.
bool StoreNamedColor(const std::u16string& name, const std::u16string& value,
                     const char16_t* const (&names)[9], std::map<int, uint32_t>& colors) {
  // The position in the table is the colour's code, so reordering a table changes the codes;
  // @項目背景色 is 5. Names must match exactly here, while keys tested with Is may differ in case.
  for (int code = 0; code < 9; ++code) {
    if (name != names[code]) continue;
    colors.emplace(code, ToColor(value));
    return true;
  }
  return false;
}

std::u16string Format(const char16_t* format, int a, int b = 0) {
  return plat::Format(format, a, b);
}

}  // namespace

int CommandDefs::Load(const std::u16string& path) {
  std::unique_ptr<CFile> file(QyOpenMemFile(path));
  // This test has to stay ahead of the clears, or a failed open would lose the entries of an
  // earlier load.
  if (!file) return -1;
  entries_.clear();
  entryList_.clear();
  QyTextFile text(file.release());
  std::u16string line(kLineBufferSize, u'\0');
  std::vector<std::u16string> fields;
  while (text.ReadLine(line.data(), kLineBufferSize)) {
    const char16_t first = line[0];
    if (first == u'#' || first == u'/' || first == u'\'') continue;
    // Building from c_str() stops at the terminator instead of taking all 4096 characters of the
    // buffer, and gives the tokenizer a copy of its own.
    std::u16string cut(line.c_str());
    cut += u'\n';
    fields.clear();
    char16_t* cursor = nullptr;
    // The first call passes the text and later ones null, with the cursor keeping the place.
    // Fields beyond the hundredth are dropped, but the line still counts.
    for (char16_t* field = QyNextCsvFieldEx(cut.data(), &cursor);
         field && static_cast<int>(fields.size()) < kMaxFields;
         field = QyNextCsvFieldEx(nullptr, &cursor))
      fields.emplace_back(field);
    ReadLine(fields);
  }
  for (const auto& [id, entry] : entries_) entryList_.push_back(entry);
  return EntryCount();
}

void CommandDefs::ReadLine(std::vector<std::u16string>& fields) {
  if (fields.size() < 2) return;
  const std::u16string& key = fields[0];
  const std::u16string& value = fields[1];
  // A setting that appears twice keeps its last value, whereas a named colour keeps its first.
  if (Is(key, u"@ButtonAlign")) { buttonAlign_ = ToInt(value); return; }
  if (Is(key, u"@ButtonStyle")) { buttonStyle_ = ToInt(value); return; }
  if (Is(key, u"@ItemHeight")) { itemHeight_ = ToInt(value); return; }
  if (Is(key, u"@UidWidth")) { uidWidth_ = ToInt(value); return; }
  if (Is(key, u"@メインウィンドウ背景色")) { backgroundColor_ = ToColor(value); return; }
  if (Is(key, u"@スプリットバー色")) { splitterColor_ = ToColor(value); return; }
  if (Is(key, u"@終了コード")) { exitCode_ = value; return; }
  if (StoreNamedColor(key, value, kFieldColorNames, fieldColors_)) return;
  if (StoreNamedColor(key, value, kRecordColorNames, recordColors_)) return;
  // The rest needs three fields: a two-field line with an unknown key is dropped, and @ButtonSize
  // without a height changes neither size.
  if (fields.size() < 3) return;
  if (Is(key, u"@ButtonSize")) {
    buttonWidth_ = ToInt(value);
    buttonHeight_ = ToInt(fields[2]);
    return;
  }
  if (Is(key, u"@ButtonColor")) {
    ApplyButtonColor(fields);
    return;
  }
  CommandButtonEntry entry;
  entry.id = ToInt(key);
  entry.caption = WithLineBreaks(value);
  entry.command = fields[2];
  if (fields.size() > 3) entry.image = fields[3];
  if (fields.size() > 4) entry.check = ToInt(fields[4]);
  if (fields.size() > 5) entry.help = fields[5];
  // An equal key goes after the existing ones, so file order is kept.
  entries_.emplace(entry.id, std::move(entry));
}

// After the id come two background colours, two text colours, the font face and the font size. An
// id without an entry gets one with an empty caption, so a colour line alone can supply the id 999
// entry whose font the button bar uses as its common font.
void CommandDefs::ApplyButtonColor(const std::vector<std::u16string>& fields) {
  const int32_t id = ToInt(fields[1]);
  auto found = entries_.find(id);
  if (found == entries_.end()) {
    CommandButtonEntry created;
    created.id = id;
    found = entries_.emplace(id, std::move(created));
  }
  CommandButtonEntry& entry = found->second;
  // The first colour of a pair fills both halves and the second replaces the latter: A alone gives
  // A and A, A with B gives A and B. Fields left out keep the entry's present values.
  entry.color1 = entry.color2 = ToColor(fields[2]);
  if (fields.size() > 3) entry.color2 = ToColor(fields[3]);
  if (fields.size() > 4) entry.color3 = entry.color4 = ToColor(fields[4]);
  if (fields.size() > 5) entry.color4 = ToColor(fields[5]);
  if (fields.size() > 6) entry.fontFace = fields[6];
  if (fields.size() > 7) entry.fontSize = qy_text::ToDouble(fields[7].c_str());
}

const CommandButtonEntry* CommandDefs::FindFirst(int32_t id) const {
  const auto found = entries_.find(id);
  return found == entries_.end() ? nullptr : &found->second;
}

std::vector<const CommandButtonEntry*> CommandDefs::EntriesOf(int32_t id) const {
  std::vector<const CommandButtonEntry*> list;
  const auto [begin, end] = entries_.equal_range(id);
  for (auto it = begin; it != end; ++it) list.push_back(&it->second);
  return list;
}

std::u16string CommandDefs::CheckProblems() const {
  std::u16string problems;
  if (entries_.empty()) problems += u"有効なメニュー記述がありませんでした\r\n";
  if (buttonWidth_ < 10 || buttonHeight_ < 10)
    problems += Format(u"@ButtonSize(%d X %d)が小さすぎます\r\n", buttonWidth_, buttonHeight_);
  if (itemHeight_ < 10) problems += Format(u"@ItemHeight(%d)が小さすぎます\r\n", itemHeight_);
  // The default 0 passes; 1 to 9 are reported and 10 is the first accepted width above that.
  if (uidWidth_ >= 1 && uidWidth_ <= 9) problems += Format(u"@UidWidth(%d)が小さすぎます", uidWidth_);
  return problems;
}
