// The record list view's rules that need no window: the columns built from
// the point table's fields, the background of a data cell, the rows looked
// at when column widths are fitted, and the colour settings.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class OrvDb;

struct DbViewColumn {
  int field = 0;
  std::u16string title;  // two lines ("group\r\nname") under a group title
};

// The field that holds a record's survey status: "EndFlg" (stamped by the
// registration), else field 1 of a table without one; -1 when neither.
int DbViewStatusField(const OrvDb& table);

// The columns: "ID" shows the field "UID" (field 0 without one),
// "ステータス" the status field above, "担当者ID" the field "StaffID"
// (field 2 without one); then the other fields in field order, where group
// headers make no column and lend their title to the members after them and
// a field "UID" above index 0 makes none.
std::vector<DbViewColumn> BuildDbViewColumns(const OrvDb& table);

// The rows whose texts the column widths are fitted to.
int DbViewFitRowCount(int fieldCount);

// The colours of DbListView, read once (-1 is "not used").
struct DbViewColors {
  uint32_t currentRowHeading = 0xC8E6FF;  // RGB(255, 230, 200)
  uint32_t currentColumnHeading = 0xC8E6FF;
  int64_t currentRowCell = 0xDCFFFF;      // RGB(255, 255, 220)
  int64_t currentColumnCell = -1;
  int64_t stripe = 0xE6FFE6;              // RGB(230, 255, 230)
  uint32_t selected = 0xFFFF80;           // RGB(128, 255, 255)
  uint32_t slots[10] = {0xDCC8C8, 0xFFFFFF, 0xFFDEDE, 0xC8DEDE, 0xDCFCFC, 0x808080, 0, 0x008000, 0, 0};
};
// Reads DbListView's settings, the Command.prm record-list colours over the
// slots.
DbViewColors ReadDbViewColors(const std::map<int, uint32_t>& recordColors);

// What a data cell's background depends on.
struct DbViewCellState {
  bool statusColumn = false;  // the column of the status field
  int status = 0;             // the record's status value
  bool currentRow = false;
  bool currentColumn = false;
  bool selected = false;      // in the table's selection list
  bool fieldColorSet = false;
  uint32_t fieldColor = 0xFFFFFF;
  int64_t record = 0;
};
// The background colour (a COLORREF) of a data cell, in the order the view
// decides it (a colour stored for the cell itself is the caller's).
uint32_t DbViewCellBackground(const DbViewColors& colors, const DbViewCellState& cell);
