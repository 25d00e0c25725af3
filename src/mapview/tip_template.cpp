/*
 * Expands an HTML tip template for the objects under the cursor. ExpandTipTemplate hands the text
 * to an Expansion, which walks it once from left to right and keeps a current layer, table and
 * record, at first those of the first hit. Field and file references read from that current
 * object, and a NextLayer or NextDb command changes it for the text after the command, so the
 * order of the markers matters. Cell values are fetched by GetTipFieldValue and paths are found by
 * ResolveTipLink. The other functions load template files, turn line breaks into tags and compare
 * names without regard to case.
 */
#include "mapview/tip_template.h"

#include <memory>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_cell_ref.h"
#include "foundation/qy_file.h"
#include "foundation/qy_open_mem_file.h"
#include "foundation/qy_path_inside.h"
#include "foundation/qy_resolve_path.h"
#include "foundation/qy_temp_name.h"
#include "layers/orv_layer.h"
#include "platform/plat_file.h"
#include "platform/plat_fs.h"
#include "raster/orv_image.h"

namespace {

// The most values of one cell an element number reaches.
constexpr size_t kMaxCellValues = 10;
// A longer title in a NextLayer or NextDb command is cut to this length before it is compared.
constexpr size_t kMaxTitleLength = 1022;
// Room for short texts to grow: ten line feeds become 40 characters, while twice the input is only
// 20.
constexpr size_t kBreakSlack = 8192;
// The longest display text of a cell read for a tip, its end included.
constexpr int kDisplayTextUnits = 8192;

// Only A to Z change, so 'A' (65) becomes 'a' (97); accented letters stay as they are and must
// match exactly.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// The last slash is kept, so a name can be appended directly; a path without a slash gives an
// empty folder.
std::u16string FolderOf(const std::u16string& path) {
  const size_t slash = path.find_last_of(u"/\\");
  return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash + 1);
}

// The text's path resolved against the folder of the object's file; empty
// when the object has no file or nothing exists there.
std::u16string ExistingAgainst(OrvBase* object, const std::u16string& link) {
  // ResolveTipLink passes a table's layer and project here without testing them, so null has to be
  // accepted.
  if (object == nullptr) return {};
  const std::u16string base = object->GetPathName();
  if (base.empty()) return {};
  const std::u16string found = QyResolvePath(link, FolderOf(base));
  return plat::PathExists(found) ? found : std::u16string();
}

// Decides by the ending alone. A path with another ending, such as ".png", goes into the tip as it
// is, without a copy.
bool IsRasterCopyExtension(const std::u16string& path) {
  static const char16_t* const kExtensions[] = {u".bmp", u".nai", u".tif", u".tiff",
                                                u".pcx", u".tga", u".ecw", u".sid"};
  for (const char16_t* ext : kExtensions)
    if (EndsWithNoCase(path, ext)) return true;
  return false;
}

// A dot in first place does not start an extension: "map.v2.tif" gives "map.v2", while ".bmp"
// stays whole.
std::u16string BaseNameWithoutExtension(const std::u16string& path) {
  std::u16string name = FileNamePart(path);
  const size_t dot = name.rfind(u'.');
  if (dot != std::u16string::npos && dot > 0) name.resize(dot);
  return name;
}

// The tags are searched in small letters, anywhere in the text, so "<TABLE" does not count.
bool HoldsHtml(const std::u16string& text) {
  for (std::u16string_view tag : {u"<html", u"<table", u"<font"})
    if (text.find(tag) != std::u16string::npos) return true;
  return false;
}

// The expander's walk over one template.
class Expansion {
 public:
  // The hit list and the folder are held by reference, so both must outlive this object. The list
  // must not be empty, because its front is read here.
  Expansion(const std::vector<TipHitItem>& hits, const std::u16string& folder, std::vector<std::u16string>* images,
            TipCommandResults* results)
      : hits_(hits), folder_(folder), images_(images), results_(results) {
    MakeCurrent(hits_.front());
  }

  // Inserted values are not scanned again, so an "@{" inside a field's value stays plain text. An
  // unclosed marker ends the walk: a field or file reference leaves "-", a link keeps the rest as
  // written, and a command drops the rest.
  std::u16string Run(const std::u16string& t) {
    std::u16string out;
    size_t i = 0;
    while (i < t.size()) {
      const char16_t c = t[i];
      if (c != u'@' || i + 1 >= t.size()) {
        i += CopyUnit(t, i, &out);
        continue;
      }
      const char16_t form = t[i + 1];
      if (form == u'{' || form == u'[' || form == u'(') {
        const char16_t closing = form == u'{' ? u'}' : form == u'[' ? u']' : u')';
        std::u16string name;
        int element = 0;
        if (!ParseTipFieldRef(t, &i, closing, &name, &element)) {
          out += u"-";
          return out;
        }
        // The file form passes no element number on, so "@(Photo$2)" reads the same cell text as
        // "@(Photo)".
        if (form == u'(') out += TipHtmlEscaped(FileReference(name));
        else out += TipValueHtml(FieldValue(name, element, form == u'{'));
      } else if (form == u'<') {
        const size_t end = t.find(u'>', i + 2);
        if (end == std::u16string::npos) {
          out.append(t, i, std::u16string::npos);
          return out;
        }
        // For "@<a.htm>" at position 0 the ">" is at 7, so 5 characters are taken from position 2.
        // An empty "@<>" writes nothing.
        const std::u16string text = t.substr(i + 2, end - i - 2);
        if (!text.empty()) out += TipHtmlEscaped(ResolveTipLink(table_, text));
        i = end + 1;
      } else if (form == u'$') {
        if (!Command(t, &i, &out)) return out;
      } else {
        // An at sign before anything else stays as written.
        out += c;
        // Only the at sign is consumed, so what follows is still examined: "@@{Name}" gives an at
        // sign and then the value of Name.
        ++i;
      }
    }
    return out;
  }

 private:
  // Answers how many code units were copied, which is how far the caller must advance.
  static size_t CopyUnit(const std::u16string& t, size_t i, std::u16string* out) {
    // Surrogate pairs are copied whole.
    const bool pair = t[i] >= 0xD800 && t[i] <= 0xDBFF && i + 1 < t.size() && t[i + 1] >= 0xDC00 && t[i + 1] <= 0xDFFF;
    out->append(t, i, pair ? 2 : 1);
    return pair ? 2 : 1;
  }

  void MakeCurrent(const TipHitItem& hit) {
    layer_ = nullptr;
    table_ = nullptr;
    ResolveTipItem(hit, &layer_, &table_);
    record_ = static_cast<int32_t>(hit.number);
  }

  int Field(const std::u16string& name) const {
    if (table_ == nullptr) return -1;
    return table_->FindField(name.c_str());
  }

  // A missing table or field shows as "-", but a missing element shows as empty text, because
  // GetTipFieldValue leaves the value cleared.
  std::u16string FieldValue(const std::u16string& name, int element, bool formatted) {
    const int field = Field(name);
    if (field < 0) return u"-";
    std::u16string value;
    GetTipFieldValue(table_, field, record_, element, &value, formatted ? 1 : 0);
    return value;
  }

  // A raster of a listed type is loaded and saved again as a new ".bmp" file, and the copy's path
  // takes the place of its own. When loading, naming or saving fails, the original path is used,
  // so the tip still has something to show.
  std::u16string FileReference(const std::u16string& name) {
    const int field = Field(name);
    if (field < 0) return u"-";
    std::u16string value;
    GetTipFieldValue(table_, field, record_, -1, &value, 0);
    if (value.empty()) return {};
    // A closing quote is removed only if there was an opening one.
    if (value.front() == u'"') {
      value.erase(0, 1);
      if (!value.empty() && value.back() == u'"') value.pop_back();
    }
    const std::u16string path = ResolveTipLink(table_, value);
    if (!IsRasterCopyExtension(path)) return path;
    OrvImage image;
    int status = 0;
    if (!image.LoadFileByType(path, &status, 0, nullptr)) return path;
    std::u16string folder = folder_;
    // An empty folder gets no slash, since a lone slash would name the root.
    if (!folder.empty() && folder.back() != u'/' && folder.back() != u'\\') folder += u'/';
    const std::u16string copy = QyMakeUniqueName(folder, BaseNameWithoutExtension(path), u".bmp");
    int code = 0;
    if (copy.empty() || !image.SaveFile(copy, &code, nullptr)) return path;
    // Listed only after the save succeeded, so the caller gets no name of a file that was not
    // written.
    if (images_ != nullptr) images_->push_back(copy);
    return copy;
  }

  // Reads "$"-ended text from `*i`; false when no "$" follows.
  static bool ReadTo(const std::u16string& t, size_t* i, std::u16string* text) {
    const size_t end = t.find(u'$', *i);
    if (end == std::u16string::npos) return false;
    *text = t.substr(*i, end - *i);
    *i = end + 1;
    return true;
  }

  // For "@$ID$" at position 0 the name starts at 2, its "$" is at 4 and the walk goes on at 5. An
  // unknown name writes nothing and is passed over. False, which ends the expansion, means that a
  // "$" was missing.
  bool Command(const std::u16string& t, size_t* i, std::u16string* out) {
    size_t at = *i + 2;
    std::u16string name;
    if (!ReadTo(t, &at, &name)) return false;
    // These two come first because they read a second part ended by "$", the title. The size test
    // asks for the whole word, so "NextLayers" does not match.
    if (MatchPrefixNoCase(name, u"NextLayer") == 9 && name.size() == 9) return NextLayer(t, &at, i);
    if (MatchPrefixNoCase(name, u"NextDb") == 6 && name.size() == 6) return NextLayer(t, &at, i);
    *i = at;
    auto is = [&](std::u16string_view word) {
      return name.size() == word.size() && MatchPrefixNoCase(name, word) == static_cast<int>(word.size());
    };
    // The owners are reached through the current table, so without a table LayerID, DbID, DbType
    // and ProjectID all write 0.
    OrvBase* owner = table_ != nullptr ? table_->GetOwnerLayer() : nullptr;
    OrvBase* project = table_ != nullptr ? table_->GetOwnerProject() : nullptr;
    if (is(u"AutoDeleteOff")) {
      if (results_) results_->autoDelete = -1;
    } else if (is(u"AutoDeleteOn")) {
      if (results_) results_->autoDelete = 1;
    } else if (is(u"UseShell")) {
      if (results_) results_->useShell = 1;
    } else if (is(u"LayerID")) {
      *out += Number(owner != nullptr ? owner->GetObjectId() : 0);
    } else if (is(u"DbID")) {
      *out += Number(table_ != nullptr ? table_->GetObjectId() : 0);
    } else if (is(u"ID")) {
      *out += Number(record_);
    } else if (is(u"DbType")) {
      *out += Number(table_ != nullptr ? table_->GetObjectKind() : 0);
    } else if (is(u"ProjectID")) {
      *out += Number(project != nullptr ? project->GetObjectId() : 0);
    }
    return true;
  }

  // Makes the first hit with the given title current. The search starts at the front of the list
  // each time, so repeating a title lands on the same hit again. Titles are compared exactly, with
  // case.
  bool NextLayer(const std::u16string& t, size_t* at, size_t* i) {
    std::u16string title;
    if (!ReadTo(t, at, &title)) return false;
    if (title.size() > kMaxTitleLength) title.resize(kMaxTitleLength);
    *i = *at;
    for (const TipHitItem& hit : hits_) {
      OrvLayer* layer = nullptr;
      OrvDb* table = nullptr;
      ResolveTipItem(hit, &layer, &table);
      const std::u16string hitTitle =
          layer != nullptr ? layer->GetTitle() : table != nullptr ? table->GetTitle() : std::u16string();
      // The null tests keep a hit that resolves to nothing from matching an empty title.
      if ((layer != nullptr || table != nullptr) && hitTitle == title) {
        layer_ = layer;
        table_ = table;
        record_ = static_cast<int32_t>(hit.number);
        return true;
      }
    }
    // No hit has the title: later field references then give "-" and ID gives 0, rather than
    // values of the previous object.
    layer_ = nullptr;
    table_ = nullptr;
    record_ = 0;
    return true;
  }

  static std::u16string Number(int64_t n) {
    const std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
  }

  const std::vector<TipHitItem>& hits_;
  const std::u16string& folder_;
  std::vector<std::u16string>* images_;
  TipCommandResults* results_;
  OrvLayer* layer_ = nullptr;
  OrvDb* table_ = nullptr;
  int32_t record_ = 0;
};

// The field-marker step: where "@F:" stands, the text ends at the first "("
// after it.
std::u16string StripFieldMarkers(const std::u16string& text) {
  const size_t marker = text.find(u"@F:");
  if (marker == std::u16string::npos) return text;
  // Without a "(" the position is npos, and substr then keeps the whole text.
  const size_t paren = text.find(u'(', marker + 3);
  return text.substr(0, paren);
}

}  // namespace

void ResolveTipItem(const TipHitItem& item, OrvLayer** layer, OrvDb** table) {
  *layer = nullptr;
  *table = nullptr;
  // A sketch's owner is an index and could coincide with some layer's id, so sketches go by table
  // id. An owner id that finds no layer leaves both results null; the table id is not tried then.
  if (item.owner != 0 && item.kind != kTipKindSketch) {
    *layer = OrvFindLayerById(static_cast<int>(item.owner));
    if (*layer != nullptr) *table = (*layer)->GetKindDb(item.kind);
    return;
  }
  if (item.tableId != 0) *table = OrvFindDbById(static_cast<int>(item.tableId));
}

std::u16string TipDisplayText(OrvDb* table, int field, int32_t record) {
  // The value evaluated, linked fields followed (a code shows the text of
  // its code list), and formatted for display.
  std::vector<char16_t> buffer(kDisplayTextUnits, 0);
  table->GetCellDisplayText(field, record, buffer.data(), kDisplayTextUnits, 1);
  // The string ends at the first zero; the buffer starts as zeros, so it is empty if nothing was
  // written.
  const std::u16string text = buffer.data();
  // Only outer spaces go: in "  12 " the first other character is at 2 and the last at 3, which
  // leaves 2 characters.
  const size_t first = text.find_first_not_of(u' ');
  if (first == std::u16string::npos) return {};
  return text.substr(first, text.find_last_not_of(u' ') - first + 1);
}

int GetTipFieldValue(OrvDb* table, int field, int32_t record, int element, std::u16string* out, int formatted) {
  out->clear();
  if (table == nullptr || field < 0 || field >= table->GetFieldCount()) return 0;
  if (element == 0) {
    *out = formatted ? TipDisplayText(table, field, record) : table->CellText(field, record);
    return 1;
  }
  if (element < 0) {
    *out = table->CellText(field, record);
    return 1;
  }
  // Elements count from 1: with three values, element 3 reads refs[2] and element 4 answers 0.
  // Values past the tenth are cut off, so element 11 is never found.
  std::vector<OrvDbCellRef> refs;
  table->EvaluateCell(field, record, &refs, 10);
  if (refs.size() > kMaxCellValues) refs.resize(kMaxCellValues);
  if (static_cast<size_t>(element) > refs.size()) return 0;
  // A value names the cell it stands for by its own table, field and record, so the text is read
  // there and not from the table passed in.
  const OrvDbCellRef& ref = refs[static_cast<size_t>(element) - 1];
  if (ref.table == nullptr || ref.fieldIndex < 0) return 0;
  *out = formatted ? TipDisplayText(ref.table, ref.fieldIndex, ref.record)
                   : ref.table->CellText(ref.fieldIndex, ref.record);
  return 1;
}

// "@{Name$2}" gives the name "Name" and element 2, and "@{Name}" gives element 0. The digits end
// at the first other character, so "$2x" also means 2 and a bare "$" means 0. In "@{$2}" nothing
// precedes the "$", so "$2" is itself the name.
bool ParseTipFieldRef(std::u16string_view text, size_t* cursor, char16_t closing, std::u16string* name,
                      int* element) {
  const size_t start = *cursor + 2;
  const size_t end = text.find(closing, start);
  *element = 0;
  if (end == std::u16string_view::npos) {
    *cursor = text.size();
    return false;
  }
  std::u16string inside(text.substr(start, end - start));
  const size_t dollar = inside.rfind(u'$');
  if (dollar != std::u16string::npos && dollar >= 1) {
    const std::u16string digits = inside.substr(dollar + 1);
    int n = 0;
    for (char16_t d : digits) {
      if (d < u'0' || d > u'9') break;
      n = n * 10 + (d - u'0');
    }
    *element = n;
    inside.resize(dollar);
  }
  *name = inside;
  *cursor = end + 1;
  return true;
}

// The order decides which file wins when several folders hold the same name: the link as given,
// then the folders of the table, its layer and its project. Callers get a path even if nothing
// exists there.
std::u16string ResolveTipLink(OrvDb* table, const std::u16string& link) {
  if (link.compare(0, 5, u"http:") == 0) return link;
  const std::u16string full = plat::GetFullPathName(link);
  if (plat::PathExists(link)) return full;
  const bool unc = link.size() >= 2 && link[0] == u'\\' && link[1] == u'\\';
  if (table != nullptr && !unc) {
    OrvBase* owners[] = {table, table->GetOwnerLayer(), table->GetOwnerProject()};
    for (OrvBase* owner : owners) {
      const std::u16string found = ExistingAgainst(owner, link);
      if (!found.empty()) return found;
    }
  }
  return full;
}

namespace {

// Where a template file a project names is read: a web address as it
// stands; a plain name or a "file:" URL inside the project's folder (a name
// made on Windows found as the path resolver finds it, with backslashes or
// in another case, and then kept inside); empty for anything else.
std::u16string TemplatePlace(const std::u16string& name, OrvBase* project) {
  if (MatchPrefixNoCase(name, u"http:") || MatchPrefixNoCase(name, u"https:") || MatchPrefixNoCase(name, u"ftp:"))
    return name;
  if (project == nullptr) return {};
  const std::u16string folder = FolderOf(project->GetPathName());
  if (folder.empty()) return {};
  // The inside check comes last, on the path that the resolver returned, because that is the path
  // to be opened.
  const std::u16string inside = QyResolveDocumentName(folder, name);
  if (inside.empty()) return {};
  return QyResolveInsideFolder(folder, QyResolvePath(inside, folder));
}

}  // namespace

bool LoadTipTemplateFile(const std::u16string& name, OrvBase* project, std::u16string* out) {
  out->clear();
  if (name.empty()) return false;
  const std::u16string where = TemplatePlace(name, project);
  if (where.empty()) return false;
  std::unique_ptr<CFile> file(QyOpenMemFile(where));
  if (!file) return false;
  CFile* converted = QyConvertTextEncoding(file.get());
  if (converted == nullptr) return false;
  // The converter may hand back the same file or another one. Only another one is owned here;
  // owning the same file twice would delete it twice.
  std::unique_ptr<CFile> owned(converted != file.get() ? converted : nullptr);
  const uint64_t position = converted->GetPosition();
  const uint64_t length = converted->GetLength();
  // Counts from the current position, not from the start, in units of two bytes, so an odd last
  // byte is left out. The text starts as zeros, so units that a short read leaves unfilled go with
  // the trailing zeros below.
  std::u16string text((length - position) / 2, u'\0');
  if (!text.empty()) converted->Read(text.data(), static_cast<unsigned>(text.size() * 2));
  while (!text.empty() && text.back() == u'\0') text.pop_back();
  *out = std::move(text);
  return true;
}

std::u16string ConvertLineBreaks(const std::u16string& text, int flags) {
  // 5000 line feeds have a limit of 18192, so the output stops after 4548 breaks and the remaining
  // input is dropped.
  const size_t limit = text.size() * 2 + kBreakSlack;
  std::u16string out;
  for (size_t i = 0; i < text.size() && out.size() < limit; ++i) {
    if ((flags & kTipBreakBackslashN) && text[i] == u'\\' && i + 1 < text.size() && text[i + 1] == u'n') {
      out += u"<br>";
      ++i;
    } else if ((flags & kTipBreakLineFeed) && text[i] == u'\n') {
      out += u"<br>";
    } else {
      out += text[i];
    }
  }
  // The loop tests the size before adding, so a last "<br>" can pass the limit by up to 3
  // characters.
  if (out.size() > limit) out.resize(limit);
  return out;
}

std::u16string FileNamePart(const std::u16string& path) {
  const size_t slash = path.find_last_of(u"/\\");
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// An empty word also gives 0, the same answer as no match.
int MatchPrefixNoCase(std::u16string_view text, std::u16string_view word) {
  if (text.size() < word.size()) return 0;
  for (size_t i = 0; i < word.size(); ++i)
    if (Lower(text[i]) != Lower(word[i])) return 0;
  return static_cast<int>(word.size());
}

// The size test must come first, or the subtraction would wrap around for a text shorter than the
// tail. An empty tail gives false.
bool EndsWithNoCase(std::u16string_view text, std::u16string_view tail) {
  return text.size() >= tail.size() && MatchPrefixNoCase(text.substr(text.size() - tail.size()), tail) != 0;
}

std::u16string LowerAscii(std::u16string text) {
  for (char16_t& c : text) c = Lower(c);
  return text;
}

std::u16string TipHtmlEscaped(const std::u16string& text) {
  std::u16string out;
  out.reserve(text.size());
  // One pass over the input, so the "&" of an entity just written is not escaped again; an "&lt;"
  // in the input becomes "&amp;lt;".
  for (char16_t c : text) {
    if (c == u'&') out += u"&amp;";
    else if (c == u'<') out += u"&lt;";
    else if (c == u'>') out += u"&gt;";
    else if (c == u'"') out += u"&quot;";
    else out += c;
  }
  return out;
}

std::u16string TipValueHtml(const std::u16string& value) {
  return HoldsHtml(value) ? value : TipHtmlEscaped(value);
}

int ExpandTipTemplate(const std::u16string& tmpl, const std::vector<TipHitItem>& hits, std::u16string* out,
                      const std::u16string& imageFolder, std::vector<std::u16string>* images,
                      TipCommandResults* results, int /*options*/) {
  // Expansion reads the first hit when it is built, so an empty list has to be dealt with before.
  if (hits.empty()) {
    *out = tmpl;
    return 1;
  }
  Expansion expansion(hits, imageFolder, images, results);
  *out = StripFieldMarkers(expansion.Run(tmpl));
  return 1;
}
