// The table's own undo and redo history of cell edits.
#include <gtest/gtest.h>

#include <string>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"

namespace {

constexpr int kUndo = 1;
constexpr int kJoin = 16;

struct Table {
  OrvDb db;
  Table(int depth = 50) {
    db.undoDepth = depth;
    db.AddField(1, 0, 16);
    db.AddField(0, 0, 16);
    db.AppendRecords(3, -99);
  }
};

}  // namespace

TEST(OrvDbUndo, UndoAndRedoRestoreGroupsOfCells) {
  Table t;
  t.db.SetCellParsed(0, 1, u"5", kUndo);
  t.db.SetCellParsed(1, 2, u"あ", kUndo);
  t.db.SetCellParsed(0, 3, u"7", kUndo | kJoin);  // joins the text edit's group
  int kind = 0, field = -1;
  int32_t record = 0;
  EXPECT_EQ(t.db.Undo(0, &kind, &record, &field, nullptr), 1);  // a look only
  EXPECT_EQ(record, 3);
  EXPECT_EQ(t.db.GetCellInt(0, 3, 1), 7);
  EXPECT_EQ(t.db.Undo(1, &kind, &record, &field, nullptr), 1);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(record, 2);  // the group's oldest entry
  EXPECT_EQ(field, 1);
  EXPECT_EQ(t.db.CellText(1, 2), u"");
  EXPECT_EQ(t.db.GetCellInt(0, 3, 1), 0);
  EXPECT_EQ(t.db.GetCellInt(0, 1, 1), 5);
  EXPECT_EQ(t.db.Redo(1, nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(t.db.CellText(1, 2), u"あ");
  EXPECT_EQ(t.db.GetCellInt(0, 3, 1), 7);
  EXPECT_EQ(t.db.Undo(1, nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(t.db.Undo(1, nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(t.db.GetCellInt(0, 1, 1), 0);
  // Nothing left: 0, and the redo history is lost with it.
  EXPECT_EQ(t.db.Undo(1, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(t.db.Redo(1, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST(OrvDbUndo, DepthNewEditsAndShapeChangesBoundTheHistory) {
  Table t(2);
  t.db.SetCellParsed(0, 1, u"1", kUndo);
  t.db.SetCellParsed(0, 1, u"2", kUndo);
  t.db.SetCellParsed(0, 1, u"3", kUndo);
  EXPECT_EQ(t.db.GetUndoStack().groupStarts.size(), 2u);
  EXPECT_EQ(t.db.Undo(1, nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(t.db.Undo(1, nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(t.db.GetCellInt(0, 1, 1), 1);  // the oldest edit can no longer be undone
  // A new edit after an undo empties the redo history.
  t.db.SetCellParsed(0, 2, u"9", kUndo);
  EXPECT_TRUE(t.db.GetRedoStack().entries.empty());
  // Edits without the undo flag push nothing.
  const size_t before = t.db.GetUndoStack().entries.size();
  t.db.SetCellParsed(0, 2, u"8", 0);
  EXPECT_EQ(t.db.GetUndoStack().entries.size(), before);
  t.db.DeleteRecords(3, 1, 0);
  EXPECT_EQ(t.db.Undo(1, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST(OrvDbUndo, AFailedStructuredParseLeavesTheHistoryAsItWas) {
  OrvDb db;
  db.AddField(11, 0, 16);  // a font field
  db.AppendRecords(1, -99);
  db.SetCellParsed(0, 1, u"-16:0:0:0:400:0:0:0:128:0:0:0:0:Gothic", kUndo);
  const size_t entries = db.GetUndoStack().entries.size();
  const size_t groups = db.GetUndoStack().groupStarts.size();
  db.SetCellParsed(0, 1, u"not a font", kUndo);
  db.SetCellParsed(0, 1, u"not a font", kUndo | kJoin);
  EXPECT_EQ(db.GetUndoStack().entries.size(), entries);
  EXPECT_EQ(db.GetUndoStack().groupStarts.size(), groups);
  // With undo switched off nothing is kept.
  db.undoEnabled = false;
  db.SetCellParsed(0, 1, u"-12:0:0:0:400:0:0:0:128:0:0:0:0:Mincho", kUndo);
  EXPECT_EQ(db.GetUndoStack().entries.size(), entries);
}
