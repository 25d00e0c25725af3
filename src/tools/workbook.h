// The workbook layer: an .xlsx or .xlsm file read into memory, its sheets,
// cells, shared strings, styles, merged cells, print areas, page breaks and
// drawings changed, and the whole written back as a package. Whatever the
// layer does not change (styles, column widths, page set-up, themes, the
// template's pictures and shapes) is written back as it was found.
//
// Texts are UTF-8 here; the report engine converts at its boundary.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tools/xlsx_cell_ref.h"
#include "tools/xlsx_package.h"
#include "tools/xlsx_xml.h"

class Workbook;

struct WorkbookCell {
  std::string style;  // the "s" attribute: index into the cell formats; empty for none
  std::string type;   // the "t" attribute: "s" shared string, "n" or empty number, "str", "b", ...
  std::string value;  // the text of <v>, escaped as written
  std::string before;  // markup kept before <v> (a formula), as written
  std::string after;   // markup kept after <v> (inline strings, extensions), as written
  std::vector<std::pair<std::string, std::string>> attrs;  // other attributes, as written
};

struct WorkbookRow {
  std::vector<std::pair<std::string, std::string>> attrs;  // all but "r" and "spans"
  std::map<int, WorkbookCell> cells;
};

struct WorkbookDefinedName {
  std::vector<std::pair<std::string, std::string>> attrs;  // all but "localSheetId"
  std::string value;  // unescaped
  std::string Name() const;
};

class WorkbookSheet {
 public:
  std::string name;
  std::string part;  // "xl/worksheets/sheet1.xml"
  std::string relId;    // its relationship in the workbook's relationships
  std::string sheetId;  // the workbook's sheetId
  std::vector<std::pair<std::string, std::string>> entryAttrs;  // its entry in the sheet list, as found
  std::unique_ptr<XlsxNode> root;  // the worksheet without its cells, merges and row breaks
  std::unique_ptr<XlsxNode> rels;  // its relationships (may be null)
  std::map<int, WorkbookRow> rows;
  std::vector<XlsxRange> merges;
  std::vector<int> rowBreaks;  // each the last row above a break
  std::vector<WorkbookDefinedName> localNames;  // names that belong to this sheet
  // The drawing part, loaded when first asked for.
  std::string drawingPart;
  std::unique_ptr<XlsxNode> drawing;
  std::unique_ptr<XlsxNode> drawingRels;
  Workbook* book = nullptr;

  WorkbookCell* FindCell(int col, int row);
  WorkbookCell& GetCell(int col, int row);
  // The merged block holding the cell, or the cell alone.
  XlsxRange MergeArea(int col, int row) const;
  // To be called after merges were removed or changed in place (appending
  // needs no call).
  void MergesChanged();

  // The plain text of a cell as a reader shows its stored value.
  std::string CellText(int col, int row) const;
  // The same of a cell of this sheet.
  std::string CellText(const WorkbookCell& cell) const;
  // Writes a text as a spreadsheet program takes typed input: a plain
  // decimal number becomes a number, an empty text clears the value, any
  // other text becomes a string; the cell's format stays.
  void SetCellText(int col, int row, std::string_view text);

  // Makes the cell the selected and active one of every view of the sheet
  // (a view without panes' selections gets one).
  void SelectCell(int col, int row);

  // The print area's text ("$A$1:$H$40" without the sheet name), or empty.
  std::string PrintArea() const;
  void SetPrintArea(std::string_view area);
  // Row heights in points (the sheet's default for rows without one).
  double RowHeight(int row) const;
  void SetRowHeight(int row, double points);
  double ColumnWidthPoints(int col) const;
  // Left and top of a cell's corner, in points from the sheet's origin.
  double ColumnLeft(int col) const;
  double RowTop(int row) const;

  // Copies the cells, row formats, merges and drawing anchors of rows
  // first..last of the source sheet (columns 1..lastColumn) to start at row
  // targetFirst here, replacing what those cells held. Without drawings
  // the anchors stay behind (for a paste onto a copy that has them).
  void PasteRows(const WorkbookSheet& source, int first, int last, int lastColumn, int targetFirst,
                 bool withDrawings = true);

  // The drawing of this sheet, created empty when it has none.
  XlsxNode& Drawing();

 private:
  friend class Workbook;
  double DefaultRowHeight() const;
  void IndexMerges() const;
  // Rows to the merges that cover them, for the merges indexed so far.
  mutable std::unordered_map<int, std::vector<size_t>> mergeRows_;
  mutable size_t mergesIndexed_ = 0;
};

class Workbook {
 public:
  Workbook();
  ~Workbook();
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  // False with a reason when the file is no readable workbook.
  bool Open(const std::string& path, std::string* error = nullptr);
  // Format 0 saves a workbook without macros, 1 a macro-enabled one (the
  // template's macro project kept).
  bool SaveAs(const std::string& path, int format);

  int SheetCount() const { return static_cast<int>(sheets_.size()); }
  // Sheet 1 is the first; null outside 1..count.
  WorkbookSheet* Sheet(int number) const;
  WorkbookSheet* FindSheet(std::string_view name) const;
  int SheetNumber(const WorkbookSheet* sheet) const;
  bool RenameSheet(WorkbookSheet* sheet, const std::string& name);
  // Copies a sheet of this or another workbook opened from the same
  // template in front of sheet number `before` (count + 1: at the end).
  WorkbookSheet* CopySheet(const WorkbookSheet& source, int before);
  void DeleteSheet(int number);
  void SelectSheet(int number) { activeSheet_ = number; }
  void SetTitle(const std::string& title) { title_ = title; }
  bool HasMacroProject() const;

  // The index of a plain shared string, added when new.
  int SharedString(std::string_view text);
  std::string SharedStringText(int index) const;

  // Cell formats derived from an existing one, cached by the change's key.
  // The change function edits a copy of the format (and may add fonts and
  // fills through AddFont / AddFill); the new format's index comes back.
  int DeriveFormat(int format, const std::string& key, void (*change)(Workbook&, XlsxNode&, const void*),
                   const void* argument);
  XlsxNode* Styles() const { return styles_.get(); }
  // Appends the font or fill and answers its index.
  int AddFont(std::unique_ptr<XlsxNode> font);
  int AddFill(std::unique_ptr<XlsxNode> fill);
  XlsxNode* FontAt(int index) const;

  XlsxPackage& Package() { return package_; }
  // Adds an Override content type (or a Default for an extension).
  void SetContentType(const std::string& partName, const std::string& type);
  void SetDefaultContentType(const std::string& extension, const std::string& type);
  // Loads the sheet's drawing part (when it has one).
  void LoadDrawing(WorkbookSheet& sheet);
  // A new relationship of a relationships root; its id comes back.
  static std::string AddRelationship(XlsxNode& rels, const std::string& type, const std::string& target);
  static std::unique_ptr<XlsxNode> NewRelationships();

 private:
  bool LoadSheet(WorkbookSheet& sheet);
  void WriteSheet(const WorkbookSheet& sheet, std::string& out) const;
  void WriteSharedStrings();
  std::string NewSheetPart();
  std::string ConvertSharedString(const Workbook& from, const std::string& value);
  friend class WorkbookSheet;

  XlsxPackage package_;
  std::unique_ptr<XlsxNode> contentTypes_;
  std::unique_ptr<XlsxNode> workbook_;
  std::unique_ptr<XlsxNode> workbookRels_;
  std::unique_ptr<XlsxNode> styles_;
  std::vector<std::unique_ptr<WorkbookSheet>> sheets_;
  std::vector<WorkbookDefinedName> globalNames_;
  std::string workbookPart_;
  std::string stylesPart_;
  std::string sharedStringsPart_;
  std::vector<std::string> sharedStrings_;  // the markup inside each <si>
  std::unordered_map<std::string, int> stringIndex_;  // markup -> index
  std::map<std::pair<int, std::string>, int> derivedFormats_;
  std::string title_;
  int activeSheet_ = 0;  // 0: as the file had it
  int nextSheetId_ = 1;

  friend class WorkbookSheet;
};

// The part a relationship target names, resolved against the source part.
std::string XlsxResolveTarget(const std::string& sourcePart, const std::string& target);
// The relationships a drawing element uses (r:embed, r:link, r:id), copied
// from the source drawing's relationships and renamed in the element.
void XlsxCopyAnchorRels(XlsxNode& node, const XlsxNode& fromRels, XlsxNode& toRels);
// Gives every shape of a drawing a distinct id (from 2).
void XlsxRenumberShapeIds(XlsxNode& drawing);
// The place of a worksheet child element in the schema's sequence.
int XlsxWorksheetRank(std::string_view localName);
// The relationships part of a part ("xl/_rels/workbook.xml.rels").
std::string XlsxRelsPart(const std::string& part);
