/*
 * Reads and edits one sheet in memory: cell texts, merges, print area, selection, row and column
 * measures, drawings and copied blocks of rows. Cells and row attributes live in the rows map,
 * merges in a list with a lazily built row index, and the remaining settings in the XML tree under
 * root. Shared strings, package parts and content types belong to the book, so text and drawing
 * edits go through it. Nothing here writes the sheet's XML; edits stay in these structures until
 * the workbook is saved. Code that removes or reorders merges must call MergesChanged, or the
 * index points at the wrong entries.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "tools/workbook.h"

namespace {

constexpr const char* kDrawingRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing";
constexpr const char* kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kDrawingType = "application/vnd.openxmlformats-officedocument.drawing+xml";
// Points per character of column width: 7 pixels at 96 dots per inch.
constexpr double kPointsPerWidthUnit = 7 * 0.75;

// A missing attribute and an empty one both give an empty string, so callers cannot tell them
// apart.
std::string AttrOf(const std::vector<std::pair<std::string, std::string>>& attrs, std::string_view name) {
  for (const auto& [key, value] : attrs)
    if (key == name) return value;
  return {};
}

// Replaces the value in place if the name exists, because an XML element may not carry the same
// attribute twice.
void SetAttrOf(std::vector<std::pair<std::string, std::string>>& attrs, std::string_view name, std::string value) {
  for (auto& [key, stored] : attrs)
    if (key == name) {
      stored = std::move(value);
      return;
    }
  attrs.emplace_back(std::string(name), std::move(value));
}

// A plain decimal number as typed into a cell: sign, digits, one point,
// an exponent; nothing before or after.
bool IsPlainNumber(std::string_view text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  size_t digits = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
  }
  // Digits on both sides of the point count together, so one on either side is enough.
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    size_t exponent = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++exponent;
    if (exponent == 0) return false;
  }
  return i == text.size();
}

// Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 comes out as 0.3. The longest
// result, with sign, point and a three-digit exponent, is 22 characters and fits the buffer.
std::string FormatNumber(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.15g", value);
  return buffer;
}

}  // namespace

// Returns null for an absent cell and creates nothing, unlike GetCell. The pointer goes stale when
// the cell is erased, for instance by PasteRows.
WorkbookCell* WorkbookSheet::FindCell(int col, int row) {
  auto rowIt = rows.find(row);
  if (rowIt == rows.end()) return nullptr;
  auto cellIt = rowIt->second.cells.find(col);
  return cellIt == rowIt->second.cells.end() ? nullptr : &cellIt->second;
}

// Creates the row and the cell when they are missing, so a plain lookup should use FindCell. An
// existing cell keeps its style.
WorkbookCell& WorkbookSheet::GetCell(int col, int row) {
  WorkbookRow& rowData = rows[row];
  auto [it, added] = rowData.cells.try_emplace(col);
  if (added) {
    // A new cell takes the format of its row, or else of its column.
    std::string style;
    if (AttrOf(rowData.attrs, "customFormat") == "1") style = AttrOf(rowData.attrs, "s");
    if (style.empty())
      if (XlsxNode* cols = root->Child("cols"))
        for (XlsxNode* spec : cols->Children("col"))
          if (col >= std::atoi(spec->Attr("min").c_str()) && col <= std::atoi(spec->Attr("max").c_str()))
            style = spec->Attr("style");
    // Style 0 is the default format and is stored as empty, which leaves the s attribute out when
    // the sheet is written.
    it->second.style = style == "0" ? "" : style;
  }
  return it->second;
}

// Needed after a removal or reordering, since the index stores positions in merges. Plain appends
// need no call: IndexMerges picks them up.
void WorkbookSheet::MergesChanged() {
  mergeRows_.clear();
  mergesIndexed_ = 0;
}

// Indexes only the merges added since the last call. A shrunken list is noticed by its size and
// indexed afresh, but a removal followed by as many additions would go unseen without
// MergesChanged.
void WorkbookSheet::IndexMerges() const {
  if (mergesIndexed_ > merges.size()) {
    mergeRows_.clear();
    mergesIndexed_ = 0;
  }
  for (; mergesIndexed_ < merges.size(); ++mergesIndexed_) {
    const XlsxRange& merge = merges[mergesIndexed_];
    // A merge is listed under each row it covers, so one over rows 3 to 5 is found from any of the
    // three.
    for (int row = merge.row1; row <= merge.row2; ++row) mergeRows_[row].push_back(mergesIndexed_);
  }
}

// A cell outside all merges gives a range of just itself, so callers need no separate case. The
// row index limits the search to merges that touch the row.
XlsxRange WorkbookSheet::MergeArea(int col, int row) const {
  IndexMerges();
  auto it = mergeRows_.find(row);
  if (it != mergeRows_.end())
    for (size_t index : it->second)
      if (merges[index].Contains(col, row)) return merges[index];
  return XlsxRange{col, row, col, row};
}

std::string WorkbookSheet::CellText(int col, int row) const {
  auto rowIt = rows.find(row);
  if (rowIt == rows.end()) return {};
  auto cellIt = rowIt->second.cells.find(col);
  if (cellIt == rowIt->second.cells.end()) return {};
  return CellText(cellIt->second);
}

// The type decides where the text lives: s holds an index into the book's shared strings,
// inlineStr keeps its markup around the value, and other types hold the escaped text itself.
std::string WorkbookSheet::CellText(const WorkbookCell& cell) const {
  if (cell.type == "s") return book->SharedStringText(std::atoi(cell.value.c_str()));
  if (cell.type == "inlineStr") {
    // The <is> element is kept before <v> when the cell has none (as
    // writers of inline strings leave it) and after it otherwise.
    const std::string markup = cell.before + cell.after;
    std::string text;
    // Formatted text is split into runs with a t element each, and the pieces are joined: runs
    // holding ab and c give abc.
    for (size_t at = markup.find("<t"); at != std::string::npos; at = markup.find("<t", at + 2)) {
      const size_t open = markup.find('>', at), close = markup.find("</t>", open);
      if (close != std::string::npos) text += XlsxUnescape(markup.substr(open + 1, close - open - 1));
    }
    return text;
  }
  return XlsxUnescape(cell.value);
}

// Replaces the content but keeps the cell's style. Clearing before and after drops a formula or
// inline string, which would otherwise stand beside the new value.
void WorkbookSheet::SetCellText(int col, int row, std::string_view text) {
  WorkbookCell& cell = GetCell(col, row);
  cell.before.clear();
  cell.after.clear();
  if (text.empty()) {
    cell.type.clear();
    cell.value.clear();
  } else if (IsPlainNumber(text)) {
    cell.type.clear();
    // The number is stored in normal form, so 007 becomes 7 and 1.50 becomes 1.5.
    cell.value = FormatNumber(std::strtod(std::string(text).c_str(), nullptr));
  } else {
    cell.type = "s";
    cell.value = std::to_string(book->SharedString(text));
  }
}

std::string WorkbookSheet::PrintArea() const {
  for (const WorkbookDefinedName& name : localNames)
    if (name.Name() == "_xlnm.Print_Area") {
      // The last exclamation mark is used because a quoted sheet name may contain one itself.
      const size_t bang = name.value.rfind('!');
      return bang == std::string::npos ? name.value : name.value.substr(bang + 1);
    }
  return {};
}

// An empty area removes the print area; otherwise the existing name is updated or a new one added,
// so the sheet does not gain a second one.
void WorkbookSheet::SetPrintArea(std::string_view area) {
  auto it = std::find_if(localNames.begin(), localNames.end(),
                         [](const WorkbookDefinedName& name) { return name.Name() == "_xlnm.Print_Area"; });
  if (area.empty()) {
    if (it != localNames.end()) localNames.erase(it);
    return;
  }
  std::string quoted = "'";
  // Quotes inside the sheet name are doubled: Year's Plan with $A$1:$D$20 gives 'Year''s
  // Plan'!$A$1:$D$20.
  for (char c : name) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  const std::string value = quoted + "'!" + std::string(area);
  if (it != localNames.end()) {
    it->value = value;
  } else {
    WorkbookDefinedName added;
    added.attrs.emplace_back("name", "_xlnm.Print_Area");
    added.value = value;
    localNames.push_back(std::move(added));
  }
}

void WorkbookSheet::SelectCell(int col, int row) {
  const std::string cell = XlsxColumnLetters(col) + std::to_string(row);
  auto& kids = root->children;
  XlsxNode* views = root->Child("sheetViews");
  if (!views) {
    const int rank = XlsxWorksheetRank("sheetViews");
    // Finds the first element that must stand after sheetViews; if there is none, the new element
    // goes to the end.
    auto at = std::find_if(kids.begin(), kids.end(), [&](const auto& kid) {
      return kid->kind == XlsxNode::kElement && XlsxWorksheetRank(kid->LocalName()) > rank;
    });
    views = kids.insert(at, XlsxNode::Element("sheetViews"))->get();
  }
  if (!views->Child("sheetView")) views->Append(XlsxNode::Element("sheetView")).SetAttr("workbookViewId", "0");
  for (XlsxNode* view : views->Children("sheetView")) {
    // The selections of split or frozen panes go with the pane choice: one
    // selection of the cell stands after the pane, before pivot selections
    // and extensions.
    auto& items = view->children;
    items.erase(std::remove_if(items.begin(), items.end(),
                               [](const auto& item) {
                                 return item->kind == XlsxNode::kElement && item->LocalName() == "selection";
                               }),
                items.end());
    // Looked up after the removal above, since erasing from the vector invalidates earlier
    // iterators.
    auto at = std::find_if(items.begin(), items.end(), [](const auto& item) {
      return item->kind == XlsxNode::kElement && item->LocalName() != "pane";
    });
    auto selection = XlsxNode::Element("selection");
    if (const XlsxNode* pane = view->Child("pane")) {
      const std::string active = pane->Attr("activePane");
      selection->SetAttr("pane", active.empty() ? "bottomRight" : active);
    }
    selection->SetAttr("activeCell", cell).SetAttr("sqref", cell);
    items.insert(at, std::move(selection));
  }
}

double WorkbookSheet::DefaultRowHeight() const {
  if (XlsxNode* format = root->Child("sheetFormatPr")) {
    const std::string height = format->Attr("defaultRowHeight");
    if (!height.empty()) return std::strtod(height.c_str(), nullptr);
  }
  return 15.0;
}

// A hidden row counts as 0 even when it has a stored height, so positions below it move up.
double WorkbookSheet::RowHeight(int row) const {
  auto it = rows.find(row);
  if (it != rows.end()) {
    if (AttrOf(it->second.attrs, "hidden") == "1") return 0;
    const std::string height = AttrOf(it->second.attrs, "ht");
    if (!height.empty()) return std::strtod(height.c_str(), nullptr);
  }
  return DefaultRowHeight();
}

// customHeight marks the height as set by hand, so that a spreadsheet program does not fit the row
// to its content again. A hidden row stays hidden, and RowHeight still gives 0 for it.
void WorkbookSheet::SetRowHeight(int row, double points) {
  WorkbookRow& rowData = rows[row];
  SetAttrOf(rowData.attrs, "ht", FormatNumber(points));
  SetAttrOf(rowData.attrs, "customHeight", "1");
}

// The default comes from defaultColWidth, else from baseColWidth plus 5/7 of a character for
// padding, else from 8 characters plus the same padding. A col element covering the column
// overrides it, and a hidden one gives 0.
double WorkbookSheet::ColumnWidthPoints(int col) const {
  double width = 0;
  if (XlsxNode* format = root->Child("sheetFormatPr")) {
    const std::string text = format->Attr("defaultColWidth");
    if (!text.empty()) width = std::strtod(text.c_str(), nullptr);
    else if (!format->Attr("baseColWidth").empty())
      width = std::strtod(format->Attr("baseColWidth").c_str(), nullptr) + 5.0 / 7.0;
  }
  if (width <= 0) width = 8 + 5.0 / 7.0;
  if (XlsxNode* cols = root->Child("cols"))
    for (XlsxNode* spec : cols->Children("col"))
      if (col >= std::atoi(spec->Attr("min").c_str()) && col <= std::atoi(spec->Attr("max").c_str())) {
        if (spec->Attr("hidden") == "1") return 0;
        width = std::strtod(spec->Attr("width").c_str(), nullptr);
      }
  // Widths snap to whole pixels before they become points: the built-in default of 8 5/7
  // characters is 61 pixels, or 45.75 points.
  return std::round(width * 7) * 0.75 * (kPointsPerWidthUnit / kPointsPerWidthUnit);
}

double WorkbookSheet::ColumnLeft(int col) const {
  double left = 0;
  for (int c = 1; c < col; ++c) left += ColumnWidthPoints(c);
  return left;
}

// Starts as if all rows above had the default height, then corrects for those stored in the map.
// With a default of 15, row 4 starts at 45; if row 2 is 30 high, it starts at 60. The map is
// sorted, so the loop can stop at the row itself.
double WorkbookSheet::RowTop(int row) const {
  const double standard = DefaultRowHeight();
  double top = standard * (row - 1);
  for (auto it = rows.begin(); it != rows.end() && it->first < row; ++it) top += RowHeight(it->first) - standard;
  return top;
}

// Returns the existing drawing if there is one. Otherwise it creates the drawing with its part
// name, content type, sheet relationship and drawing element, all of which must agree for the
// drawing to show.
XlsxNode& WorkbookSheet::Drawing() {
  book->LoadDrawing(*this);
  if (drawing) return *drawing;
  XlsxPackage& package = book->Package();
  drawingPart = package.UnusedName("xl/drawings/drawing", ".xml");
  package.Get(drawingPart);
  book->SetContentType(drawingPart, kDrawingType);
  drawing = XlsxNode::Element("xdr:wsDr");
  drawing->SetAttr("xmlns:xdr", "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing")
      .SetAttr("xmlns:a", "http://schemas.openxmlformats.org/drawingml/2006/main");
  drawingRels = Workbook::NewRelationships();
  if (!rels) rels = Workbook::NewRelationships();
  // The target is relative to the sheet's folder: xl/drawings/drawing3.xml becomes
  // ../drawings/drawing3.xml.
  const std::string id = Workbook::AddRelationship(
      *rels, kDrawingRel, "../drawings/" + drawingPart.substr(drawingPart.rfind('/') + 1));
  auto element = XlsxNode::Element("drawing");
  element->SetAttr("xmlns:r", kRelNs).SetAttr("r:id", id);
  const int rank = XlsxWorksheetRank("drawing");
  auto& kids = root->children;
  auto at = std::find_if(kids.begin(), kids.end(), [&](const auto& kid) {
    return kid->kind == XlsxNode::kElement && XlsxWorksheetRank(kid->LocalName()) > rank;
  });
  kids.insert(at, std::move(element));
  return *drawing;
}

namespace {

// Rows of an anchor's corner element (from / to), 0-based.
XlsxNode* MarkerRow(XlsxNode& anchor, std::string_view corner) {
  XlsxNode* marker = anchor.Child(corner);
  return marker ? marker->Child("row") : nullptr;
}

// A null node is accepted because an anchor with a fixed size has no to corner.
void ShiftRow(XlsxNode* rowNode, int offset) {
  if (rowNode) rowNode->SetText(std::to_string(std::atoi(rowNode->Text().c_str()) + offset));
}

}  // namespace

// Ids are local to one relationship list, so a copied anchor's old id could name nothing, or
// another picture, in the target. Each reference found gets a new relationship there and is
// rewritten to its id; the recursion reaches pictures inside groups.
void XlsxCopyAnchorRels(XlsxNode& node, const XlsxNode& fromRels, XlsxNode& toRels) {
  for (auto& [key, value] : node.attrs) {
    const size_t colon = key.find(':');
    if (colon == std::string::npos || key.compare(0, colon, "xmlns") == 0) continue;
    const std::string local = key.substr(colon + 1);
    if (local != "embed" && local != "link" && local != "id") continue;
    for (XlsxNode* rel : fromRels.Children("Relationship"))
      if (rel->Attr("Id") == XlsxUnescape(value)) {
        std::string id = Workbook::AddRelationship(toRels, rel->Attr("Type"), rel->Attr("Target"));
        // An external target keeps its mode, or it would be read as a part inside the package. The
        // line relies on the new relationship being the last child.
        if (rel->HasAttr("TargetMode")) toRels.children.back()->SetAttr("TargetMode", rel->Attr("TargetMode"));
        value = XlsxEscape(id);
        break;
      }
  }
  for (auto& child : node.children)
    if (child->kind == XlsxNode::kElement) XlsxCopyAnchorRels(*child, fromRels, toRels);
}

// Gives the shapes fresh ids from 2 upwards, so copies no longer share the ids of their originals.
// The numbers follow the stack's order, not document order, and previous ids are lost.
void XlsxRenumberShapeIds(XlsxNode& drawing) {
  int next = 1;
  std::vector<XlsxNode*> stack{&drawing};
  while (!stack.empty()) {
    XlsxNode* node = stack.back();
    stack.pop_back();
    if (node->LocalName() == "cNvPr") node->SetAttr("id", std::to_string(next++ + 1));
    for (auto& child : node->children)
      if (child->kind == XlsxNode::kElement) stack.push_back(child.get());
  }
}

void WorkbookSheet::PasteRows(const WorkbookSheet& source, int first, int last, int lastColumn, int targetFirst,
                              bool withDrawings) {
  // Added to a source row to get its target row: with first 10 and targetFirst 40 it is 30, and
  // row 12 lands on row 42.
  const int offset = targetFirst - first;
  const bool otherBook = source.book != book;
  for (int r = first; r <= last; ++r) {
    WorkbookRow& target = rows[r + offset];
    auto from = source.rows.find(r);
    // Clears columns 1 to lastColumn and leaves cells to the right of the block in place.
    target.cells.erase(target.cells.begin(), target.cells.upper_bound(lastColumn));
    if (from == source.rows.end()) {
      target.attrs.clear();
      continue;
    }
    target.attrs = from->second.attrs;
    for (auto it = from->second.cells.begin(); it != from->second.cells.end() && it->first <= lastColumn; ++it) {
      WorkbookCell& cell = target.cells[it->first] = it->second;
      // A shared string's index is valid only in its own book, so it is translated for another
      // one.
      if (otherBook && cell.type == "s") cell.value = book->ConvertSharedString(*source.book, cell.value);
      // Shared formulas name their group by position; a copy keeps its value only.
      if (cell.before.find("t=\"shared\"") != std::string::npos) cell.before.clear();
    }
  }
  const XlsxRange area{1, targetFirst, lastColumn, targetFirst + (last - first)};
  auto overlaps = [&](const XlsxRange& m) {
    return m.col1 <= area.col2 && m.col2 >= area.col1 && m.row1 <= area.row2 && m.row2 >= area.row1;
  };
  // Merges that reach into the target rows go; the row index finds them
  // without a walk over every merge of a long sheet.
  IndexMerges();
  bool anyOverlap = false;
  for (int row = area.row1; row <= area.row2 && !anyOverlap; ++row) {
    auto it = mergeRows_.find(row);
    if (it != mergeRows_.end())
      for (size_t index : it->second) anyOverlap = anyOverlap || overlaps(merges[index]);
  }
  if (anyOverlap) {
    // A merge that only partly reaches into the area is removed whole, since overlapping merges
    // make a sheet invalid.
    merges.erase(std::remove_if(merges.begin(), merges.end(), overlaps), merges.end());
    MergesChanged();
  }
  for (const XlsxRange& merge : source.merges)
    if (merge.row1 >= first && merge.row2 <= last && merge.col2 <= lastColumn)
      merges.push_back(XlsxRange{merge.col1, merge.row1 + offset, merge.col2, merge.row2 + offset});

  // Pictures and shapes anchored in the rows go with them.
  if (!withDrawings) return;
  // LoadDrawing stores the parsed drawing in the source sheet, which is why the const has to be
  // lifted here.
  WorkbookSheet& from = const_cast<WorkbookSheet&>(source);
  source.book->LoadDrawing(from);
  if (!from.drawing) return;
  // The clones are gathered first because source and target may share one drawing; appending
  // during the loop would change the list being walked.
  std::vector<std::unique_ptr<XlsxNode>> copies;
  for (const auto& anchor : from.drawing->children) {
    if (anchor->kind != XlsxNode::kElement || anchor->LocalName() == "absoluteAnchor") continue;
    XlsxNode* fromRow = MarkerRow(*anchor, "from");
    if (!fromRow) continue;
    // Anchors count rows from 0, while first and last count from 1.
    const int row = std::atoi(fromRow->Text().c_str()) + 1;
    if (row < first || row > last) continue;
    auto copy = anchor->Clone();
    ShiftRow(MarkerRow(*copy, "from"), offset);
    ShiftRow(MarkerRow(*copy, "to"), offset);
    copies.push_back(std::move(copy));
  }
  // Leaving here keeps Drawing from creating an empty drawing on a sheet that needs none.
  if (copies.empty()) return;
  XlsxNode& target = Drawing();
  // The clones may use prefixes declared only on the source's root, so missing declarations are
  // carried over.
  for (const auto& [key, value] : from.drawing->attrs)
    if (key.compare(0, 6, "xmlns:") == 0 && !target.HasAttr(key)) target.attrs.emplace_back(key, value);
  for (auto& copy : copies) {
    if (from.drawingRels) XlsxCopyAnchorRels(*copy, *from.drawingRels, *drawingRels);
    if (otherBook && from.drawingRels)
      for (XlsxNode* rel : from.drawingRels->Children("Relationship")) {
        const std::string part = XlsxResolveTarget(from.drawingPart, rel->Attr("Target"));
        if (!book->Package().Has(part))
          if (const std::string* bytes = source.book->Package().Find(part)) book->Package().Get(part) = *bytes;
      }
    target.Append(std::move(copy));
  }
  XlsxRenumberShapeIds(target);
}
