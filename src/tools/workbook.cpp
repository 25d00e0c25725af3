/*
 * Reads an xlsx package into an editable workbook and lets sheets be copied, renamed and deleted,
 * and strings, fonts, fills and cell formats be added. Open has to succeed first, since it fills
 * the trees and lists the other methods work on. Rows, merges, row breaks, sheet entries and
 * defined names are taken out of the XML trees into structures of their own, while the trees keep
 * the rest. Shared strings and derived formats are looked up before they are added, so a repeated
 * request gets the same index.
 */
#include "tools/workbook.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "tools/workbook_sheet_data.h"

namespace {

constexpr const char* kRelsNs = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr const char* kWorksheetRel =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
constexpr const char* kWorksheetType = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
constexpr const char* kDrawingType = "application/vnd.openxmlformats-officedocument.drawing+xml";

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// The value of the attribute whose local name is "id" under a prefix
// (r:id, whatever the prefix).
std::string RelIdAttr(const XlsxNode& node) {
  for (const auto& [key, value] : node.attrs) {
    // An attribute without a prefix does not count, and xmlns:id is left out because it declares a
    // prefix that happens to be called id.
    const size_t colon = key.find(':');
    if (colon != std::string::npos && key.compare(colon + 1, std::string::npos, "id") == 0 &&
        key.compare(0, colon, "xmlns") != 0)
      return XlsxUnescape(value);
  }
  return {};
}

XlsxNode* FindRel(const XlsxNode* rels, const std::string& id) {
  if (!rels) return nullptr;
  for (XlsxNode* rel : rels->Children("Relationship"))
    if (rel->Attr("Id") == id) return rel;
  return nullptr;
}

// Comparing only the tail of the type lets both the transitional and the strict OOXML namespaces
// match, as both end in "/styles" for a styles part. The first match in document order is
// returned; null rels give null.
XlsxNode* FindRelByType(const XlsxNode* rels, std::string_view typeTail) {
  if (!rels) return nullptr;
  for (XlsxNode* rel : rels->Children("Relationship"))
    if (EndsWith(rel->Attr("Type"), typeTail)) return rel;
  return nullptr;
}

// Removes direct children only. The local name is compared, so elements with a namespace prefix go
// too, while text between elements stays.
void RemoveChildren(XlsxNode& node, std::string_view localName) {
  auto& kids = node.children;
  kids.erase(std::remove_if(kids.begin(), kids.end(),
                            [&](const std::unique_ptr<XlsxNode>& child) {
                              return child->kind == XlsxNode::kElement && child->LocalName() == localName;
                            }),
             kids.end());
}

// A relative target from one part to another ("worksheets/sheet2.xml").
std::string RelativeTarget(const std::string& fromPart, const std::string& toPart) {
  // From xl/workbook.xml to xl/worksheets/sheet2.xml this gives worksheets/sheet2.xml. A part
  // outside the source's folder gets a leading slash, which XlsxResolveTarget reads as starting at
  // the package root.
  const size_t slash = fromPart.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : fromPart.substr(0, slash + 1);
  if (!folder.empty() && toPart.compare(0, folder.size(), folder) == 0) return toPart.substr(folder.size());
  return "/" + toPart;
}

}  // namespace

// xl/workbook.xml gives xl/_rels/workbook.xml.rels; a part at the root gives _rels/ and its name.
std::string XlsxRelsPart(const std::string& part) {
  const size_t slash = part.rfind('/');
  if (slash == std::string::npos) return "_rels/" + part + ".rels";
  return part.substr(0, slash + 1) + "_rels/" + part.substr(slash + 1) + ".rels";
}

std::string XlsxResolveTarget(const std::string& sourcePart, const std::string& target) {
  std::string path;
  if (!target.empty() && target.front() == '/') {
    path = target.substr(1);
  } else {
    const size_t slash = sourcePart.rfind('/');
    path = (slash == std::string::npos ? "" : sourcePart.substr(0, slash + 1)) + target;
  }
  std::vector<std::string> steps;
  size_t begin = 0;
  while (begin <= path.size()) {
    size_t end = path.find('/', begin);
    if (end == std::string::npos) end = path.size();
    const std::string step = path.substr(begin, end - begin);
    if (step == "..") {
      // A ".." with nothing left to remove is ignored, so the result stays inside the package.
      if (!steps.empty()) steps.pop_back();
    } else if (!step.empty() && step != ".") {
      steps.push_back(step);
    }
    begin = end + 1;
  }
  std::string joined;
  for (const std::string& step : steps) joined += (joined.empty() ? "" : "/") + step;
  return joined;
}

// The attributes are held in the escaped form they were read in, so the value is unescaped here.
// Without a name attribute the result is empty.
std::string WorkbookDefinedName::Name() const {
  for (const auto& [key, value] : attrs)
    if (key == "name") return XlsxUnescape(value);
  return {};
}

Workbook::Workbook() = default;
Workbook::~Workbook() = default;

std::unique_ptr<XlsxNode> Workbook::NewRelationships() {
  auto rels = XlsxNode::Element("Relationships");
  rels->SetAttr("xmlns", kRelsNs);
  return rels;
}

std::string Workbook::AddRelationship(XlsxNode& rels, const std::string& type, const std::string& target) {
  // The first free "rIdN", found in one pass over the relationships (a
  // drawing of a thousand pictures has a thousand of them).
  const std::vector<XlsxNode*> existing = rels.Children("Relationship");
  // With n relationships at least one of rId1 to rId(n+1) is free, so n + 2 flags, the one for 0
  // unused, guarantee that the search below stops inside the list.
  std::vector<bool> taken(existing.size() + 2, false);
  for (const XlsxNode* rel : existing) {
    const std::string id = rel->Attr("Id");
    // At most 12 characters leave at most nine digits, which stoull can take without overflow. Ids
    // of another form cannot clash with the new one.
    if (id.size() < 4 || id.compare(0, 3, "rId") != 0 || id.size() > 12) continue;
    if (id.find_first_not_of("0123456789", 3) != std::string::npos) continue;
    const unsigned long long number = std::stoull(id.substr(3));
    // Larger numbers need no flag, because the search cannot reach them.
    if (number < taken.size()) taken[number] = true;
  }
  size_t number = 1;
  while (taken[number]) ++number;
  const std::string id = "rId" + std::to_string(number);
  auto rel = XlsxNode::Element("Relationship");
  rel->SetAttr("Id", id).SetAttr("Type", type).SetAttr("Target", target);
  rels.Append(std::move(rel));
  return id;
}

// Part names are passed without the leading slash that the content types list uses. An existing
// entry is changed in place, so a part does not get a second one.
void Workbook::SetContentType(const std::string& partName, const std::string& type) {
  const std::string name = "/" + partName;
  for (XlsxNode* entry : contentTypes_->Children("Override"))
    if (entry->Attr("PartName") == name) {
      entry->SetAttr("ContentType", type);
      return;
    }
  auto entry = XlsxNode::Element("Override");
  entry->SetAttr("PartName", name).SetAttr("ContentType", type);
  contentTypes_->Append(std::move(entry));
}

// An extension that is already listed keeps its type, whatever is asked for. New entries go to the
// front, ahead of the Override entries.
void Workbook::SetDefaultContentType(const std::string& extension, const std::string& type) {
  for (XlsxNode* entry : contentTypes_->Children("Default"))
    if (entry->Attr("Extension") == extension) return;
  auto entry = XlsxNode::Element("Default");
  entry->SetAttr("Extension", extension).SetAttr("ContentType", type);
  contentTypes_->children.insert(contentTypes_->children.begin(), std::move(entry));
}

// The order of reading matters: relationships lead to the other parts, and the shared strings must
// be known before the sheets, whose cells are checked against them. On failure the sheet list is
// emptied and error, if given, receives the reason.
bool Workbook::Open(const std::string& path, std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = why;
    sheets_.clear();
    return false;
  };
  if (!package_.Load(path)) return fail("not a zip package");
  const std::string* types = package_.Find("[Content_Types].xml");
  const std::string* rootRels = package_.Find("_rels/.rels");
  if (!types || !rootRels) return fail("no content types or package relationships");
  contentTypes_ = XlsxParse(*types);
  auto packageRels = XlsxParse(*rootRels);
  XlsxNode* office = FindRelByType(packageRels.get(), "/officeDocument");
  if (!contentTypes_ || !office) return fail("no workbook part");
  // Targets in the package's own relationships count from the root, hence the empty source part.
  const std::string workbookPart = XlsxResolveTarget("", office->Attr("Target"));
  const std::string* workbookText = package_.Find(workbookPart);
  if (!workbookText || !(workbook_ = XlsxParse(*workbookText))) return fail("the workbook part does not read");
  workbookPart_ = workbookPart;
  const std::string* relsText = package_.Find(XlsxRelsPart(workbookPart));
  workbookRels_ = relsText ? XlsxParse(*relsText) : nullptr;
  // An empty tree takes the place of a missing part, so later code can use workbookRels_ without a
  // null test.
  if (!workbookRels_) workbookRels_ = NewRelationships();

  // A workbook may have no styles, and the format methods allow for that; a styles part that is
  // named but cannot be read is an error.
  if (XlsxNode* rel = FindRelByType(workbookRels_.get(), "/styles")) {
    stylesPart_ = XlsxResolveTarget(workbookPart, rel->Attr("Target"));
    const std::string* text = package_.Find(stylesPart_);
    if (!text || !(styles_ = XlsxParse(*text))) return fail("the styles part does not read");
  }
  if (XlsxNode* rel = FindRelByType(workbookRels_.get(), "/sharedStrings")) {
    sharedStringsPart_ = XlsxResolveTarget(workbookPart, rel->Attr("Target"));
    const std::string* text = package_.Find(sharedStringsPart_);
    auto sst = text ? XlsxParse(*text) : nullptr;
    if (!sst) return fail("the shared strings do not read");
    for (XlsxNode* si : sst->Children("si")) {
      std::string markup;
      // A string is kept as the markup inside its <si> element, so formatted runs and phonetic
      // text survive.
      for (const auto& child : si->children) XlsxWriteNode(*child, markup);
      // If the same markup occurs twice, the index keeps the first position but the list takes
      // both. Cells refer to strings by position, so no entry may be left out.
      stringIndex_.emplace(markup, static_cast<int>(sharedStrings_.size()));
      sharedStrings_.push_back(std::move(markup));
    }
  }
  // The calculation chain lists formula cells by position; it goes, and the
  // reading program rebuilds it.
  if (XlsxNode* rel = FindRelByType(workbookRels_.get(), "/calcChain")) {
    const std::string part = XlsxResolveTarget(workbookPart, rel->Attr("Target"));
    // The part, its content type entry and its relationship go together, as either entry would
    // otherwise name a part that is gone.
    package_.Remove(part);
    auto& overrides = contentTypes_->children;
    overrides.erase(std::remove_if(overrides.begin(), overrides.end(),
                                   [&](const std::unique_ptr<XlsxNode>& entry) {
                                     return entry->Attr("PartName") == "/" + part;
                                   }),
                    overrides.end());
    auto& rels = workbookRels_->children;
    // rel was found in this same list, so the search by address always succeeds; the pointer must
    // not be used after the erase.
    rels.erase(std::find_if(rels.begin(), rels.end(), [&](const auto& r) { return r.get() == rel; }));
  }

  XlsxNode* sheetsNode = workbook_->Child("sheets");
  if (!sheetsNode) return fail("the workbook lists no sheets");
  for (XlsxNode* entry : sheetsNode->Children("sheet")) {
    auto sheet = std::make_unique<WorkbookSheet>();
    sheet->book = this;
    sheet->name = entry->Attr("name");
    sheet->sheetId = entry->Attr("sheetId");
    sheet->relId = RelIdAttr(*entry);
    // Keeps every attribute of the entry, so those without a member here, such as the hidden
    // state, are not lost.
    sheet->entryAttrs = entry->attrs;
    XlsxNode* rel = FindRel(workbookRels_.get(), sheet->relId);
    if (!rel) return fail("a sheet without its part");
    sheet->part = XlsxResolveTarget(workbookPart, rel->Attr("Target"));
    if (!LoadSheet(*sheet)) return fail("a sheet part does not read");
    // A cell naming a shared string the workbook does not have is damage
    // (a reader would show the wrong texts).
    for (const auto& [number, row] : sheet->rows)
      for (const auto& [column, cell] : row.cells)
        if (cell.type == "s" &&
            (cell.value.empty() || static_cast<size_t>(std::atoll(cell.value.c_str())) >= sharedStrings_.size()))
          return fail("a cell names a shared string that is missing");
    // Stays above every id in the file, so CopySheet can hand out ids without a clash: ids 1, 4
    // and 2 bring it to at least 5.
    nextSheetId_ = std::max(nextSheetId_, std::atoi(sheet->sheetId.c_str()) + 1);
    sheets_.push_back(std::move(sheet));
  }
  // From here on sheets_ alone tells which sheets there are and in what order; the emptied element
  // keeps its place in the tree.
  sheetsNode->children.clear();
  if (XlsxNode* names = workbook_->Child("definedNames")) {
    for (XlsxNode* entry : names->Children("definedName")) {
      WorkbookDefinedName name;
      int local = -1;
      for (const auto& attr : entry->attrs) {
        // localSheetId is a position counted from 0, which shifts when sheets are inserted or
        // deleted. The name is therefore stored with its sheet and the attribute dropped.
        if (attr.first == "localSheetId") local = std::atoi(attr.second.c_str());
        else name.attrs.push_back(attr);
      }
      name.value = entry->Text();
      // Works only after the sheets are loaded, since the position is looked up in sheets_.
      if (local >= 0 && local < SheetCount()) sheets_[static_cast<size_t>(local)]->localNames.push_back(name);
      else globalNames_.push_back(name);
    }
    names->children.clear();
  }
  return true;
}

namespace {

// Where the rows of a UTF-8 worksheet begin: just after its one plain
// "<sheetData>" tag, with no comment or character data before it; npos
// otherwise.
size_t PlainSheetDataStart(const std::string& xml) {
  // Without a declaration there is no encoding to check, and XML then defaults to UTF-8.
  const size_t declarationEnd = xml.compare(0, 5, "<?xml") == 0 ? xml.find("?>") : 0;
  if (declarationEnd == std::string::npos) return std::string::npos;
  const std::string declaration = xml.substr(0, declarationEnd);
  const size_t encoding = declaration.find("encoding=");
  if (encoding != std::string::npos) {
    // "encoding=" has nine characters and a quote follows, so the name starts ten further on. Five
    // characters are enough to compare with utf-8.
    std::string name = declaration.substr(encoding + 10, 5);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name != "utf-8") return std::string::npos;
  }
  const size_t tag = xml.find("<sheetData");
  // Any other form, such as a tag with attributes or the empty <sheetData/>, is left to the tree
  // reader.
  if (tag == std::string::npos || xml.compare(tag, 11, "<sheetData>") != 0) return std::string::npos;
  const std::string_view before(xml.data(), tag);
  // A comment or CDATA section could contain the tag as mere text, so any "<!" ahead of it rules
  // out the direct way.
  if (before.find("<!") != std::string_view::npos) return std::string::npos;
  return tag + 11;
}

}  // namespace

bool Workbook::LoadSheet(WorkbookSheet& sheet) {
  const std::string* text = package_.Find(sheet.part);
  if (!text) return false;
  // The rows of plain markup are read straight from the bytes and the rest
  // of the part as a tree; any other sheet is read as a tree whole.
  bool plain = false;
  const size_t rowsStart = PlainSheetDataStart(*text);
  size_t rowsEnd = 0;
  if (rowsStart != std::string::npos && WorkbookReadPlainSheetData(*text, rowsStart, &sheet, &rowsEnd)) {
    // Joins what stands before the rows with what follows them, so the tree still has a sheetData
    // element but holds no rows. A large sheet is thus never built as nodes; if the rest does not
    // parse, the whole part is read as a tree.
    std::string rest;
    rest.reserve(rowsStart + (text->size() - rowsEnd));
    rest.append(*text, 0, rowsStart).append(*text, rowsEnd, std::string::npos);
    plain = (sheet.root = XlsxParse(rest)) != nullptr;
  }
  if (!plain) {
    // The direct reader may have stored rows before it gave up, and they would mix with those from
    // the tree.
    sheet.rows.clear();
    if (!(sheet.root = XlsxParse(*text))) return false;
  }
  if (const std::string* rels = package_.Find(XlsxRelsPart(sheet.part))) sheet.rels = XlsxParse(*rels);
  // Null after the direct way, whose rows are already in place.
  if (XlsxNode* data = plain ? nullptr : sheet.root->Child("sheetData")) {
    int rowNumber = 0;
    for (XlsxNode* rowNode : data->Children("row")) {
      const std::string r = rowNode->Attr("r");
      // The row number is optional in the format: a row without one follows its predecessor, so 6
      // comes after 5.
      rowNumber = r.empty() ? rowNumber + 1 : std::atoi(r.c_str());
      WorkbookRow& row = sheet.rows[rowNumber];
      // The number is the key in rows, and spans is a mere hint that would no longer fit once
      // cells are added, so neither is kept.
      for (const auto& attr : rowNode->attrs)
        if (attr.first != "r" && attr.first != "spans") row.attrs.push_back(attr);
      int column = 0;
      for (XlsxNode* cellNode : rowNode->Children("c")) {
        // A cell without a reference takes the next column: after C5 comes column 4. A reference
        // sets the column, while the cell stays in the row whose element holds it.
        int col = column + 1, rowOfCell = rowNumber;
        const std::string ref = cellNode->Attr("r");
        if (!ref.empty()) XlsxParseCell(ref, &col, &rowOfCell);
        column = col;
        WorkbookCell cell;
        for (const auto& attr : cellNode->attrs) {
          if (attr.first == "r") continue;
          if (attr.first == "s") cell.style = attr.second;
          else if (attr.first == "t") cell.type = attr.second;
          else cell.attrs.push_back(attr);
        }
        // Everything but the value, a formula for example, is kept as markup. Whether it stood
        // before or after the value is remembered, because the format prescribes the order of a
        // cell's children.
        bool seenValue = false;
        for (const auto& child : cellNode->children) {
          if (child->kind == XlsxNode::kElement && child->LocalName() == "v") {
            // The value is held in escaped form, ready for use as markup.
            cell.value = XlsxEscape(child->Text(), false);
            seenValue = true;
          } else {
            XlsxWriteNode(*child, seenValue ? cell.after : cell.before);
          }
        }
        row.cells[col] = std::move(cell);
      }
    }
    // The cells now live in rows; dropping the nodes frees their memory and leaves one place to
    // edit.
    data->children.clear();
  }
  if (XlsxNode* merges = sheet.root->Child("mergeCells")) {
    for (XlsxNode* merge : merges->Children("mergeCell")) {
      XlsxRange range;
      // A reference that does not parse as a range is left out.
      if (XlsxParseRange(merge->Attr("ref"), &range)) sheet.merges.push_back(range);
    }
  }
  if (XlsxNode* breaks = sheet.root->Child("rowBreaks"))
    for (XlsxNode* brk : breaks->Children("brk")) sheet.rowBreaks.push_back(std::atoi(brk->Attr("id").c_str()));
  // Merges and breaks now live in the sheet's lists, and the dimension would no longer fit after
  // an edit. Left in the tree, they would be a second account that contradicts the first.
  RemoveChildren(*sheet.root, "mergeCells");
  RemoveChildren(*sheet.root, "rowBreaks");
  RemoveChildren(*sheet.root, "dimension");
  return true;
}

// Sheets are numbered from 1; any number outside the list gives null.
WorkbookSheet* Workbook::Sheet(int number) const {
  if (number < 1 || number > SheetCount()) return nullptr;
  return sheets_[static_cast<size_t>(number - 1)].get();
}

WorkbookSheet* Workbook::FindSheet(std::string_view name) const {
  for (const auto& sheet : sheets_)
    if (sheet->name == name) return sheet.get();
  return nullptr;
}

// Gives 0 for a sheet that is not in this workbook, a number for which Sheet returns null.
int Workbook::SheetNumber(const WorkbookSheet* sheet) const {
  for (size_t i = 0; i < sheets_.size(); ++i)
    if (sheets_[i].get() == sheet) return static_cast<int>(i + 1);
  return 0;
}

namespace {

// An apostrophe inside the name is doubled, as formulas demand: A's becomes 'A''s'.
std::string QuotedSheetName(const std::string& name) {
  std::string quoted = "'";
  for (char c : name) {
    quoted += c;
    if (c == '\'') quoted += '\'';
  }
  return quoted + "'";
}

// Sheet-local names refer to their sheet by name; the prefix follows it.
void RenameReferences(std::vector<WorkbookDefinedName>& names, const std::string& oldName,
                      const std::string& newName) {
  const std::string forms[2] = {QuotedSheetName(oldName) + "!", oldName + "!"};
  // The new name is written quoted, which is valid for any sheet name. The search goes on behind
  // each replacement, so it ends even when the old and the new name are equal.
  const std::string replacement = QuotedSheetName(newName) + "!";
  for (WorkbookDefinedName& name : names)
    for (const std::string& form : forms)
      for (size_t at = name.value.find(form); at != std::string::npos;
           at = name.value.find(form, at + replacement.size()))
        name.value.replace(at, form.size(), replacement);
}

}  // namespace

bool Workbook::RenameSheet(WorkbookSheet* sheet, const std::string& name) {
  // A spreadsheet program refuses empty names, names over 31 characters,
  // names with []:*?/\ and names another sheet has (without regard to case).
  if (name.empty() || name.find_first_of("[]:*?/\\") != std::string::npos) return false;
  size_t characters = 0;
  // Counts the bytes that do not continue a UTF-8 character, so 表1 is four bytes but two
  // characters.
  for (unsigned char c : name) characters += (c & 0xC0) != 0x80;
  if (characters > 31) return false;
  for (const auto& other : sheets_) {
    // The sheet itself is passed over, so changing only the letter case of its name is allowed.
    // Letters are compared byte by byte, which is why names of different length cannot match.
    if (other.get() == sheet || other->name.size() != name.size()) continue;
    if (std::equal(name.begin(), name.end(), other->name.begin(),
                   [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); }))
      return false;
  }
  // Comes before the assignment because it still needs the old name.
  RenameReferences(sheet->localNames, sheet->name, name);
  sheet->name = name;
  return true;
}

// Gives the lowest free number. The sheet list is searched as well as the package, because
// CopySheet notes the part name in the sheet without creating the part.
std::string Workbook::NewSheetPart() {
  for (int n = 1;; ++n) {
    std::string part = "xl/worksheets/sheet" + std::to_string(n) + ".xml";
    bool used = package_.Has(part);
    for (const auto& sheet : sheets_) used = used || sheet->part == part;
    if (!used) return part;
  }
}

// An index means nothing in another workbook, so the markup is carried over and indexed here. If
// string 7 there has the markup of string 2 here, "7" becomes "2". Values from this same workbook,
// or outside the source's list, are returned unchanged.
std::string Workbook::ConvertSharedString(const Workbook& from, const std::string& value) {
  const int index = std::atoi(value.c_str());
  if (&from == this || index < 0 || index >= static_cast<int>(from.sharedStrings_.size())) return value;
  const std::string& markup = from.sharedStrings_[static_cast<size_t>(index)];
  // The size before the push is the index the string will get. If the markup is already known,
  // emplace changes nothing and yields the existing index.
  auto [it, added] = stringIndex_.emplace(markup, static_cast<int>(sharedStrings_.size()));
  if (added) sharedStrings_.push_back(markup);
  return std::to_string(it->second);
}

// before is the position the copy will have, counted from 1; one more than the number of sheets
// puts it last. The source may belong to another workbook, in which case its strings and the parts
// it refers to are brought over too.
WorkbookSheet* Workbook::CopySheet(const WorkbookSheet& source, int before) {
  before = std::clamp(before, 1, SheetCount() + 1);
  auto sheet = std::make_unique<WorkbookSheet>();
  sheet->book = this;
  std::string name = source.name;
  // Copies of Form are called Form (2), Form (3) and so on, the first that is free.
  for (int n = 2; FindSheet(name); ++n) name = source.name + " (" + std::to_string(n) + ")";
  sheet->name = name;
  sheet->part = NewSheetPart();
  sheet->entryAttrs = source.entryAttrs;
  sheet->sheetId = std::to_string(nextSheetId_++);
  // The sheet is reached through this relationship and recognised by its content type, so a new
  // part needs both.
  sheet->relId = AddRelationship(*workbookRels_, kWorksheetRel, RelativeTarget(workbookPart_, sheet->part));
  SetContentType(sheet->part, kWorksheetType);
  sheet->root = source.root->Clone();
  sheet->merges = source.merges;
  sheet->rowBreaks = source.rowBreaks;
  sheet->localNames = source.localNames;
  // The copied local names still point at the source sheet; here they are turned to the copy.
  RenameReferences(sheet->localNames, source.name, name);
  sheet->rows = source.rows;
  // Within one workbook the string indexes already fit.
  if (source.book != this)
    for (auto& [number, row] : sheet->rows)
      for (auto& [col, cell] : row.cells)
        if (cell.type == "s") cell.value = ConvertSharedString(*source.book, cell.value);
  if (source.rels) {
    sheet->rels = NewRelationships();
    for (XlsxNode* rel : source.rels->Children("Relationship")) {
      const std::string type = rel->Attr("Type");
      if (EndsWith(type, "/table")) continue;  // tables need names of their own; the copy has none
      // The clone keeps its Id, because the cloned sheet markup refers to its relationships by
      // that Id.
      auto copy = rel->Clone();
      // An external target is an address outside the package, so there is no part to copy.
      if (rel->Attr("TargetMode") != "External") {
        const std::string target = XlsxResolveTarget(source.part, rel->Attr("Target"));
        if (EndsWith(type, "/drawing")) {
          // The drawing is the sheet's own: the copy gets a copy of it.
          WorkbookSheet& from = const_cast<WorkbookSheet&>(source);
          source.book->LoadDrawing(from);
          if (from.drawing) {
            sheet->drawingPart = package_.UnusedName("xl/drawings/drawing", ".xml");
            // Creates the entry at once, so the next search for an unused name does not find the
            // same one.
            package_.Get(sheet->drawingPart);
            SetContentType(sheet->drawingPart, kDrawingType);
            sheet->drawing = from.drawing->Clone();
            sheet->drawingRels = from.drawingRels ? from.drawingRels->Clone() : NewRelationships();
            // Within one workbook both drawings can share the picture parts.
            if (source.book != this && from.drawingRels)
              for (XlsxNode* media : from.drawingRels->Children("Relationship")) {
                const std::string mediaPart = XlsxResolveTarget(from.drawingPart, media->Attr("Target"));
                if (!package_.Has(mediaPart))
                  if (const std::string* bytes = source.book->package_.Find(mediaPart)) package_.Get(mediaPart) = *bytes;
              }
            // The copy's part lies in xl/worksheets, so the drawings folder is reached one level
            // up.
            copy->SetAttr("Target", "../drawings/" + sheet->drawingPart.substr(sheet->drawingPart.rfind('/') + 1));
          }
        } else if (source.book != this && !package_.Has(target)) {
          if (const std::string* bytes = source.book->package_.Find(target)) package_.Get(target) = *bytes;
        }
      }
      sheet->rels->Append(std::move(copy));
    }
    // The table relationships were left out above, so the markup that refers to them has to go as
    // well.
    RemoveChildren(*sheet->root, "tableParts");
  }
  // Taken before the move. The list holds pointers, so the sheet keeps its address when other
  // sheets are inserted later.
  WorkbookSheet* raw = sheet.get();
  sheets_.insert(sheets_.begin() + (before - 1), std::move(sheet));
  return raw;
}

// Does nothing for a number without a sheet. Otherwise the part, its relationships, its entry
// among the workbook's relationships and its content type all go, so nothing names the deleted
// part.
void Workbook::DeleteSheet(int number) {
  WorkbookSheet* sheet = Sheet(number);
  if (!sheet || SheetCount() < 2) return;  // a workbook keeps at least one sheet
  package_.Remove(sheet->part);
  package_.Remove(XlsxRelsPart(sheet->part));
  auto& rels = workbookRels_->children;
  rels.erase(std::remove_if(rels.begin(), rels.end(),
                            [&](const auto& rel) { return rel->Attr("Id") == sheet->relId; }),
             rels.end());
  auto& overrides = contentTypes_->children;
  overrides.erase(std::remove_if(overrides.begin(), overrides.end(),
                                 [&](const auto& entry) { return entry->Attr("PartName") == "/" + sheet->part; }),
                  overrides.end());
  // Comes last because it destroys the sheet, whose part and relId the steps above still read.
  sheets_.erase(sheets_.begin() + (number - 1));
  // Keeps the active sheet within the list: with the third of three sheets active, deleting one
  // makes it the second.
  if (activeSheet_ > SheetCount()) activeSheet_ = SheetCount();
}

// Goes by the workbook's relationships and not by the file name.
bool Workbook::HasMacroProject() const { return FindRelByType(workbookRels_.get(), "/vbaProject") != nullptr; }

int Workbook::SharedString(std::string_view text) {
  std::string markup = "<t";
  // XML readers may drop white space at the ends of a text unless it is marked to be preserved.
  if (!text.empty() && (text.front() == ' ' || text.back() == ' ' || text.front() == '\n' || text.back() == '\n' ||
                        text.front() == '\t' || text.back() == '\t'))
    markup += " xml:space=\"preserve\"";
  markup += '>';
  XlsxAppendEscaped(markup, text, false);
  markup += "</t>";
  // The finished markup is the key, so the same text gives the same index each time. The map gets
  // its own copy, which leaves the string free to be moved into the list.
  auto [it, added] = stringIndex_.emplace(markup, static_cast<int>(sharedStrings_.size()));
  if (added) sharedStrings_.push_back(std::move(markup));
  return it->second;
}

std::string Workbook::SharedStringText(int index) const {
  if (index < 0 || index >= static_cast<int>(sharedStrings_.size())) return {};
  const std::string& markup = sharedStrings_[static_cast<size_t>(index)];
  // The text of the <t> elements; phonetic runs (<rPh>) are not part of it.
  std::string text;
  size_t at = 0;
  while ((at = markup.find("<t", at)) != std::string::npos) {
    // Passes over elements whose names merely begin with t.
    if (markup.compare(at, 3, "<t>") != 0 && markup.compare(at, 3, "<t ") != 0) {
      at += 2;
      continue;
    }
    const size_t open = markup.find('>', at);
    // An empty <t/> has no end tag; searching for one would run into the next element's text.
    if (markup[open - 1] == '/') {
      at = open;
      continue;
    }
    const size_t close = markup.find("</t>", open);
    if (close == std::string::npos) break;
    // Finds the last phonetic run that starts before this text. The text counts if there is none
    // or if that run has already ended; inside a run it is only a reading aid.
    const size_t rph = markup.rfind("<rPh", at);
    const size_t rphEnd = rph == std::string::npos ? std::string::npos : markup.find("</rPh>", rph);
    if (rph == std::string::npos || rphEnd < at) text += XlsxUnescape(markup.substr(open + 1, close - open - 1));
    at = close + 4;
  }
  return text;
}

// Returns the node inside the styles tree, so changing it would change every format that uses this
// font. Null without a font list or for an index outside it.
XlsxNode* Workbook::FontAt(int index) const {
  XlsxNode* fonts = styles_ ? styles_->Child("fonts") : nullptr;
  if (!fonts) return nullptr;
  auto list = fonts->Children("font");
  return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<size_t>(index)] : nullptr;
}

namespace {

// The number of items before the append is the index of the new one, counted from 0. The count
// attribute is set from the real number of items, not from its former value.
int AppendCounted(XlsxNode* list, std::string_view itemName, std::unique_ptr<XlsxNode> item) {
  const int index = static_cast<int>(list->Children(itemName).size());
  list->Append(std::move(item));
  list->SetAttr("count", std::to_string(index + 1));
  return index;
}

}  // namespace

// Does not look for an equal font, so each call adds one; repeated requests are caught by the
// cache in DeriveFormat. Without a font list the font is dropped and index 0 returned.
int Workbook::AddFont(std::unique_ptr<XlsxNode> font) {
  XlsxNode* fonts = styles_ ? styles_->Child("fonts") : nullptr;
  return fonts ? AppendCounted(fonts, "font", std::move(font)) : 0;
}

int Workbook::AddFill(std::unique_ptr<XlsxNode> fill) {
  XlsxNode* fills = styles_ ? styles_->Child("fills") : nullptr;
  return fills ? AppendCounted(fills, "fill", std::move(fill)) : 0;
}

// Gives the index of a format that equals the given one but for a change. The key stands for that
// change: for a known pair of format and key, change is not called again, so the key has to cover
// everything in argument that affects the result.
int Workbook::DeriveFormat(int format, const std::string& key, void (*change)(Workbook&, XlsxNode&, const void*),
                           const void* argument) {
  XlsxNode* cellXfs = styles_ ? styles_->Child("cellXfs") : nullptr;
  // Without a list of cell formats there is nothing to derive, and the cell keeps the format it
  // has.
  if (!cellXfs) return format;
  auto cached = derivedFormats_.find({format, key});
  if (cached != derivedFormats_.end()) return cached->second;
  auto list = cellXfs->Children("xf");
  std::unique_ptr<XlsxNode> xf;
  // Works on a clone, since other cells may use the original. An index outside the list starts
  // from a plain format with all its references at 0.
  if (format >= 0 && format < static_cast<int>(list.size())) xf = list[static_cast<size_t>(format)]->Clone();
  else xf = XlsxNode::Element("xf"), xf->SetAttr("numFmtId", "0").SetAttr("fontId", "0").SetAttr("fillId", "0").SetAttr("borderId", "0");
  // change receives the workbook so that it can add a font or fill and enter the index in xf. The
  // format joins the list only afterwards, complete.
  change(*this, *xf, argument);
  const int index = AppendCounted(cellXfs, "xf", std::move(xf));
  derivedFormats_[{format, key}] = index;
  return index;
}
