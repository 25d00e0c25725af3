// Writing a workbook back as a package: sheets with their cells, merges and
// row breaks in the order the sheet schema wants, the workbook's sheet list
// and defined names, shared strings, styles, drawings and content types.
#include <algorithm>
#include <cstdlib>

#include "tools/workbook.h"

namespace {

// SaveAs declares the workbook part with this type or the macro-enabled one below, so the declared
// type agrees with whether a macro project may be inside.
constexpr const char* kMainType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
constexpr const char* kMacroMainType = "application/vnd.ms-excel.sheet.macroEnabled.main+xml";
constexpr const char* kSharedStringsRel =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings";
constexpr const char* kSharedStringsType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml";

}  // namespace

// The index in kOrder is the rank, and a smaller rank stands earlier in the sheet: mergeCells is
// 14, pageMargins 20, drawing 29. Code that inserts an element into a sheet compares these ranks
// to find its place, so a change to the sequence moves elements in the written XML.
int XlsxWorksheetRank(std::string_view name) {
  static constexpr std::string_view kOrder[] = {
      "sheetPr", "dimension", "sheetViews", "sheetFormatPr", "cols", "sheetData", "sheetCalcPr",
      "sheetProtection", "protectedRanges", "scenarios", "autoFilter", "sortState", "dataConsolidate",
      "customSheetViews", "mergeCells", "phoneticPr", "conditionalFormatting", "dataValidations", "hyperlinks",
      "printOptions", "pageMargins", "pageSetup", "headerFooter", "rowBreaks", "colBreaks", "customProperties",
      "cellWatches", "ignoredErrors", "smartTags", "drawing", "legacyDrawing", "legacyDrawingHF", "drawingHF",
      "picture", "oleObjects", "controls", "webPublishItems", "tableParts", "extLst"};
  for (size_t i = 0; i < std::size(kOrder); ++i)
    if (kOrder[i] == name) return static_cast<int>(i);
  // An unknown name gets 39, one past the last rank, and so counts as standing after all listed
  // elements.
  return static_cast<int>(std::size(kOrder));
}

namespace {

// Values go out exactly as stored, so they must already be escaped; a raw quote or ampersand would
// break the XML.
void WriteAttrs(const std::vector<std::pair<std::string, std::string>>& attrs, std::string& out) {
  for (const auto& [key, value] : attrs) {
    out += ' ';
    out += key;
    out += "=\"";
    out += value;
    out += '"';
  }
}

// The maps iterate in ascending key order, which gives the rising row and column order a sheet
// needs. Cell values and the markup in before and after are copied without escaping, so they must
// be stored as XML text.
void WriteRows(const std::map<int, WorkbookRow>& rows, std::string& out) {
  for (const auto& [number, row] : rows) {
    // PasteRows leaves such bare entries where the source had no row; they carry no information
    // and are skipped.
    if (row.cells.empty() && row.attrs.empty()) continue;
    const std::string rowText = std::to_string(number);
    out += "<row r=\"";
    out += rowText;
    out += '"';
    WriteAttrs(row.attrs, out);
    // A row without cells can still hold a height, a format or a hidden state, so it is written
    // for its attributes alone.
    if (row.cells.empty()) {
      out += "/>";
      continue;
    }
    out += '>';
    for (const auto& [col, cell] : row.cells) {
      out += "<c r=\"";
      out += XlsxColumnLetters(col);
      out += rowText;
      out += '"';
      if (!cell.style.empty()) out += " s=\"" + cell.style + '"';
      if (!cell.type.empty()) out += " t=\"" + cell.type + '"';
      WriteAttrs(cell.attrs, out);
      if (cell.value.empty() && cell.before.empty() && cell.after.empty()) {
        out += "/>";
        continue;
      }
      out += '>';
      out += cell.before;
      // A str cell may hold an empty text, such as the result of a formula, and keeps an empty v
      // element to say so.
      if (!cell.value.empty() || cell.type == "str") {
        out += "<v>";
        out += cell.value;
        out += "</v>";
      }
      out += cell.after;
      out += "</c>";
    }
    out += "</row>";
  }
}

}  // namespace

// Replaces out with the whole sheet part. Cells, merges and row breaks come from sheet.rows,
// sheet.merges and sheet.rowBreaks, and the other elements from the tree. A mergeCells or
// rowBreaks element left in the tree would be written as well, beside the one made from its list.
void Workbook::WriteSheet(const WorkbookSheet& sheet, std::string& out) const {
  out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<";
  const XlsxNode& root = *sheet.root;
  out += root.name;
  WriteAttrs(root.attrs, out);
  out += '>';
  // An empty list counts as done from the start, so no element with a count of 0 is written.
  bool mergesDone = sheet.merges.empty(), breaksDone = sheet.rowBreaks.empty();
  // Takes the rank of the element about to be written and first puts out the lists that belong
  // before it. A pageMargins child (20) brings out pending merges (14), while row breaks (23) wait
  // for something later, such as drawing (29). The flags stop a list from appearing twice.
  auto writePending = [&](int rank) {
    if (!mergesDone && rank > XlsxWorksheetRank("mergeCells")) {
      out += "<mergeCells count=\"" + std::to_string(sheet.merges.size()) + "\">";
      for (const XlsxRange& range : sheet.merges) out += "<mergeCell ref=\"" + range.Text() + "\"/>";
      out += "</mergeCells>";
      mergesDone = true;
    }
    if (!breaksDone && rank > XlsxWorksheetRank("rowBreaks")) {
      const std::string count = std::to_string(sheet.rowBreaks.size());
      out += "<rowBreaks count=\"" + count + "\" manualBreakCount=\"" + count + "\">";
      for (int id : sheet.rowBreaks) out += "<brk id=\"" + std::to_string(id) + "\" max=\"16383\" man=\"1\"/>";
      out += "</rowBreaks>";
      breaksDone = true;
    }
  };
  for (const auto& child : root.children) {
    if (child->kind != XlsxNode::kElement) continue;
    writePending(XlsxWorksheetRank(child->LocalName()));
    // The node lends only its name here; changes made to its children instead of sheet.rows would
    // not reach the file.
    if (child->LocalName() == "sheetData") {
      out += '<' + child->name + '>';
      WriteRows(sheet.rows, out);
      out += "</" + child->name + '>';
    } else {
      XlsxWriteNode(*child, out);
    }
  }
  // 1000 lies above all ranks, so lists that no later element brought out are written before the
  // root closes.
  writePending(1000);
  out += "</" + root.name + '>';
}

// Cells refer to these strings by index, so they are written in vector order and none may be
// dropped or sorted. The first save with strings but no part yet also adds a relationship and a
// content type.
void Workbook::WriteSharedStrings() {
  if (sharedStringsPart_.empty()) {
    if (sharedStrings_.empty()) return;
    sharedStringsPart_ = "xl/sharedStrings.xml";
    AddRelationship(*workbookRels_, kSharedStringsRel, "sharedStrings.xml");
    SetContentType(sharedStringsPart_, kSharedStringsType);
  }
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<sst "
      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"" +
      std::to_string(sharedStrings_.size()) + "\" uniqueCount=\"" + std::to_string(sharedStrings_.size()) + "\">";
  size_t total = out.size();
  // Nine characters cover the opening and closing si tags of one string, so the buffer is sized
  // once up front.
  for (const std::string& markup : sharedStrings_) total += markup.size() + 9;
  out.reserve(total + 8);
  for (const std::string& markup : sharedStrings_) {
    out += "<si>";
    out += markup;
    out += "</si>";
  }
  out += "</sst>";
  package_.Get(sharedStringsPart_) = std::move(out);
}

// Parses the drawing on first need. Once sheet.drawing is set, later calls return at once and
// leave edits in memory alone.
void Workbook::LoadDrawing(WorkbookSheet& sheet) {
  if (sheet.drawing || !sheet.rels) return;
  for (XlsxNode* rel : sheet.rels->Children("Relationship")) {
    const std::string type = rel->Attr("Type");
    // The slash matters: a type ending in /vmlDrawing has lDrawing as its last eight characters
    // and does not match.
    if (type.size() < 8 || type.compare(type.size() - 8, 8, "/drawing") != 0) continue;
    sheet.drawingPart = XlsxResolveTarget(sheet.part, rel->Attr("Target"));
    if (const std::string* text = package_.Find(sheet.drawingPart)) sheet.drawing = XlsxParse(*text);
    if (const std::string* text = package_.Find(XlsxRelsPart(sheet.drawingPart))) sheet.drawingRels = XlsxParse(*text);
    if (!sheet.drawingRels) sheet.drawingRels = NewRelationships();
    return;
  }
}

// Saving also changes the open workbook: with a format other than 1 the macro project leaves the
// trees and the package in memory, not just the written file.
bool Workbook::SaveAs(const std::string& path, int format) {
  if (!workbook_) return false;
  // Sheets, their relationships and drawings.
  for (size_t i = 0; i < sheets_.size(); ++i) {
    WorkbookSheet& sheet = *sheets_[i];
    // activeSheet_ counts from 1, and 0 leaves the stored selection alone. The mark is taken off
    // the other sheets because several selected tabs open as a group, where an edit goes to all of
    // them.
    if (activeSheet_ > 0)
      if (XlsxNode* views = sheet.root->Child("sheetViews"))
        for (XlsxNode* view : views->Children("sheetView")) {
          if (static_cast<int>(i + 1) == activeSheet_) view->SetAttr("tabSelected", "1");
          else view->RemoveAttr("tabSelected");
        }
    WriteSheet(sheet, package_.Get(sheet.part));
    if (sheet.rels) package_.Get(XlsxRelsPart(sheet.part)) = XlsxSerialize(*sheet.rels);
    // A drawing that was not loaded is not rewritten, so its part keeps the bytes it already has.
    if (sheet.drawing) {
      package_.Get(sheet.drawingPart) = XlsxSerialize(*sheet.drawing);
      if (sheet.drawingRels) package_.Get(XlsxRelsPart(sheet.drawingPart)) = XlsxSerialize(*sheet.drawingRels);
    }
  }
  // The sheet list and the defined names.
  XlsxNode* sheetsNode = workbook_->Child("sheets");
  bool rootDeclaresR = false;
  for (const auto& [key, value] : workbook_->attrs)
    if (key == "xmlns:r") rootDeclaresR = true;
  sheetsNode->children.clear();
  for (const auto& sheet : sheets_) {
    auto entry = XlsxNode::Element("sheet");
    // Starting from the stored attributes keeps extras such as a hidden state.
    entry->attrs = sheet->entryAttrs;
    std::string idKey;
    // Finds the relationship id under whatever prefix the entry uses, such as r:id; the xmlns:
    // test passes over the declaration of a prefix that is itself named id.
    for (const auto& [key, value] : entry->attrs)
      if (key.size() > 3 && key.compare(key.size() - 3, 3, ":id") == 0 && key.compare(0, 6, "xmlns:") != 0) idKey = key;
    if (idKey.empty()) {
      idKey = "r:id";
      if (!rootDeclaresR && !entry->HasAttr("xmlns:r"))
        entry->SetAttr("xmlns:r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships");
    }
    entry->SetAttr("name", sheet->name).SetAttr("sheetId", sheet->sheetId).SetAttr(idKey, sheet->relId);
    sheetsNode->Append(std::move(entry));
  }
  std::vector<std::unique_ptr<XlsxNode>> names;
  auto addName = [&](const WorkbookDefinedName& name, int local) {
    auto entry = XlsxNode::Element("definedName");
    entry->attrs = name.attrs;
    // The id is the sheet's zero-based position in sheets_, so it is set anew at each save and
    // follows sheets that have moved.
    if (local >= 0) entry->SetAttr("localSheetId", std::to_string(local));
    entry->SetText(name.value);
    names.push_back(std::move(entry));
  };
  for (const WorkbookDefinedName& name : globalNames_) addName(name, -1);
  for (size_t i = 0; i < sheets_.size(); ++i)
    for (const WorkbookDefinedName& name : sheets_[i]->localNames) addName(name, static_cast<int>(i));
  XlsxNode* namesNode = workbook_->Child("definedNames");
  if (!namesNode && !names.empty()) {
    auto& kids = workbook_->children;
    auto after = std::find_if(kids.begin(), kids.end(), [&](const auto& k) { return k.get() == sheetsNode; });
    // The schema wants definedNames after externalReferences, so an externalReferences element
    // directly behind sheets is stepped over.
    if (after != kids.end() && after + 1 != kids.end() && (*(after + 1))->LocalName() == "externalReferences") ++after;
    namesNode = kids.insert(after + 1, XlsxNode::Element("definedNames"))->get();
  }
  if (namesNode) {
    namesNode->children = std::move(names);
    if (namesNode->children.empty()) {
      auto& kids = workbook_->children;
      kids.erase(std::find_if(kids.begin(), kids.end(), [&](const auto& k) { return k.get() == namesNode; }));
    }
  }
  if (activeSheet_ > 0)
    if (XlsxNode* views = workbook_->Child("bookViews"))
      for (XlsxNode* view : views->Children("workbookView")) {
        // activeTab counts from 0: sheet 3 is stored as 2. Dropping firstSheet lets the tab bar
        // start at the first sheet again.
        view->SetAttr("activeTab", std::to_string(activeSheet_ - 1));
        view->RemoveAttr("firstSheet");
      }
  // The macro project stays only in a macro-enabled workbook.
  std::string mainType = kMainType;
  if (format == 1) {
    mainType = kMacroMainType;
  } else {
    auto& rels = workbookRels_->children;
    for (auto it = rels.begin(); it != rels.end();) {
      const std::string type = (*it)->Attr("Type");
      if (type.size() >= 11 && type.compare(type.size() - 11, 11, "/vbaProject") == 0) {
        const std::string part = XlsxResolveTarget(workbookPart_, (*it)->Attr("Target"));
        package_.Remove(part);
        package_.Remove(XlsxRelsPart(part));
        auto& types = contentTypes_->children;
        types.erase(std::remove_if(types.begin(), types.end(),
                                   [&](const auto& e) { return e->Attr("PartName") == "/" + part; }),
                    types.end());
        // erase returns the following element, so the iterator advances only in the other branch.
        it = rels.erase(it);
      } else {
        ++it;
      }
    }
  }
  SetContentType(workbookPart_, mainType);
  // This may add a relationship and a content type, so it has to run before both trees are
  // serialised below.
  WriteSharedStrings();
  package_.Get(workbookPart_) = XlsxSerialize(*workbook_);
  package_.Get(XlsxRelsPart(workbookPart_)) = XlsxSerialize(*workbookRels_);
  if (styles_) package_.Get(stylesPart_) = XlsxSerialize(*styles_);
  if (!title_.empty())
    if (std::string* core = package_.Find("docProps/core.xml"))
      if (auto props = XlsxParse(*core)) {
        XlsxNode* titleNode = props->Child("title");
        // A new title needs the dc prefix declared on the root; without it the element would make
        // the XML invalid, so the title is left out.
        if (!titleNode && props->HasAttr("xmlns:dc")) titleNode = &props->Append(XlsxNode::Element("dc:title"));
        if (titleNode) {
          titleNode->SetText(title_);
          *core = XlsxSerialize(*props);
        }
      }
  package_.Get("[Content_Types].xml") = XlsxSerialize(*contentTypes_);
  return package_.Save(path);
}
