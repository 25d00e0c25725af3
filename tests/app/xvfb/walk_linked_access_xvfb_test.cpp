// A table linked to an Access database under a real X server: the sample
// project's survey point table is copied into an Access file beside the
// project (written by the test, its first text field marked "Access n") and
// linked to it by DAO; the program opens the project, fetches the records
// through the MDBTools driver, and the record pane lists the points with
// the values mdb-export prints of the file (the marked field in every
// record, and every text field).
#include <cstdlib>
#include <string>
#include <vector>

#include "acceptance_walk.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_db_links.h"
#include "attrdb/orv_field_types.h"
#include "walk_record_list.h"
#include "../../support/access_fixture.h"

namespace acceptance_walk {
namespace {

constexpr char kAccessTable[] = "調査点 台帳";

// The point table's stored fields as the columns of an Access table of
// texts, its records as rows; the first text field marked.
jet4::Table AccessCopyOf(OrvDb& table, int* marked) {
  jet4::Table copy{kAccessTable, {}, {}};
  std::vector<int> fields;
  *marked = -1;
  for (int f = 0; f < table.GetFieldCount(); ++f) {
    if (table.IsFieldComputed(f)) continue;
    if (*marked < 0 && table.GetField(f)->Type == kOrvFieldString) *marked = static_cast<int>(fields.size());
    fields.push_back(f);
    copy.columns.push_back({plat::ToUtf8(table.GetFieldName(f)), jet4::Kind::kText, 255});
  }
  for (int r = 1; r <= table.GetCount(0); ++r) {
    jet4::Row row;
    for (size_t i = 0; i < fields.size(); ++i) {
      const std::string text = plat::ToUtf8(table.CellText(fields[i], r));
      if (static_cast<int>(i) == *marked) row.push_back("Access " + std::to_string(r));
      else if (text.empty()) row.push_back(std::nullopt);
      else row.push_back(text);
    }
    copy.rows.push_back(row);
  }
  return copy;
}

TEST_F(AcceptanceWalk, AProjectWhoseTableLinksToAnAccessTableShowsItsRecords) {
  if (std::system("odbcinst -q -d -n MDBTools > /dev/null 2>&1") != 0 ||
      std::system("command -v mdb-export > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "the MDBTools ODBC driver (odbc-mdbtools) or mdb-export (mdbtools) is not installed";
  const std::string mdb = (site / "調査点台帳.mdb").string();
  int marked = -1;
  // The copy written beside the project, the point table linked to it, the
  // project saved as the program does.
  RunProgram([&](CVelunorDlg& dialog) {
    DbListWnd& pane = dialog.GetDbListWnd()->Pane();
    ASSERT_TRUE(WaitFor([&] { return pane.GetSurveyLayer() != nullptr; }));
    OrvLayer* survey = pane.GetSurveyLayer();
    OrvDb& table = *survey->GetKindDb(kOrvKindPoint);
    const jet4::Table copy = AccessCopyOf(table, &marked);
    ASSERT_GE(marked, 0) << "the point table has no text field";
    ASSERT_GE(copy.rows.size(), 5u);
    std::string why;
    ASSERT_TRUE(jet4::WriteMdb(mdb, {copy}, &why)) << why;
    OrvDaoLink link;
    link.Mode = 1;
    link.Path = plat::FromUtf8(mdb);
    link.TableName = plat::FromUtf8(kAccessTable);
    table.SetDaoLink(link, 1, 1);
    survey->SetModified(1);
    EXPECT_EQ(dialog.SaveProject(nullptr, 1, 0), 1);
  });
  ASSERT_GE(marked, 0);
  const std::vector<std::vector<std::string>> exported = access_fixture::MdbExportRows(mdb, kAccessTable);
  ASSERT_GE(exported.size(), 5u) << "mdb-export does not read the written file";
  std::string expected;
  for (const auto& row : exported) expected += row[static_cast<size_t>(marked)] + "\n";

  RunProgram([&](CVelunorDlg& dialog) {
    DbListWnd& pane = dialog.GetDbListWnd()->Pane();
    ASSERT_TRUE(WaitFor([&] { return pane.GetSurveyLayer() != nullptr; }));
    OrvDb& table = *pane.GetSurveyLayer()->GetKindDb(kOrvKindPoint);
    EXPECT_TRUE(table.IsDaoLinked());
    EXPECT_EQ(table.GetDaoLink().TableName, plat::FromUtf8(kAccessTable));
    // The marked field of every record, as the layer holds it after the
    // load; the pane lists every record.
    int markedField = -1, seen = -1;
    for (int f = 0; f < table.GetFieldCount() && markedField < 0; ++f)
      if (!table.IsFieldComputed(f) && ++seen == marked) markedField = f;
    ASSERT_GE(markedField, 0);
    std::string shown;
    for (int r = 1; r <= table.GetCount(0); ++r) shown += plat::ToUtf8(table.CellText(markedField, r)) + "\n";
    EXPECT_EQ(shown, expected);
    // Every text field holds the file's values.
    seen = -1;
    for (int f = 0; f < table.GetFieldCount(); ++f) {
      if (table.IsFieldComputed(f)) continue;
      const size_t column = static_cast<size_t>(++seen);
      if (table.GetField(f)->Type != kOrvFieldString) continue;
      for (int r = 1; r <= table.GetCount(0) && r <= static_cast<int>(exported.size()); ++r)
        EXPECT_EQ(plat::ToUtf8(table.CellText(f, r)), exported[static_cast<size_t>(r - 1)][column])
            << plat::ToUtf8(table.GetFieldName(f)) << ", record " << r;
    }
    EXPECT_EQ(ListedRecords(pane).size(), exported.size());
    Shot("linked-access-1-table");
  });
}

}  // namespace
}  // namespace acceptance_walk
