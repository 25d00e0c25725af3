// The walk: calculated fields of the survey records in the attribute
// database. The survey layer's point table gains two calculated fields, the
// record number and the caption its number has among the point patterns of
// the project's rendering parameters "測点区分"; 編集 → 属性データベース...
// then shows both columns, each record's caption that of its number.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTableWidget>

#include "../../support/symbol_record.h"
#include "acceptance_walk.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "project/orv_mgr.h"
#include "render/symbology/render_params.h"
#include "survey/gui/attr_db_dlg.h"
#include "walk_attr_db_close.h"

namespace acceptance_walk {
namespace {

void AddCalculatedField(OrvDb& table, const char16_t* name, const char16_t* expression) {
  auto* field = new OrvDbField(0);
  field->CalcMode = 3;
  field->SetFieldCalc(expression);
  table.AttachField(field);
  table.SetFieldName(table.GetFieldCount() - 1, name);
}

TEST_F(AcceptanceWalk, CalculatedFieldsShowTheCaptionsOfTheRecordsClassCodes) {
  RunProgram([&](CVelunorDlg& dialog) {
    DbListWnd& pane = dialog.GetDbListWnd()->Pane();
    ASSERT_TRUE(WaitFor([&] { return pane.GetSurveyLayer() != nullptr; }));
    OrvDb* points = pane.GetSurveyLayer()->GetKindDb(kOrvKindPoint);
    auto* params = new RenderParams;
    params->SetTitle(u"測点区分");
    const PntPat patterns[] = {SymbolRecord<PntPat>(1, 2, u"基準点"), SymbolRecord<PntPat>(3, 9999, u"引照点")};
    params->AppendPntPats(patterns, 2, 0);
    dialog.GetProject()->AddRenderParams(params);
    AddCalculatedField(*points, u"@番号", u"$ID");
    AddCalculatedField(*points, u"@区分", u"RenderCaptionEx('測点区分', 4, $ID)");

    bool checked = false;
    WhenModalShows<CAttrDbDlg>([&](CAttrDbDlg& database) {
      QTableWidget* grid = database.Grid();
      ASSERT_NE(grid, nullptr);
      const int number = ColumnNamed(grid, QStringLiteral("@番号"));
      const int caption = ColumnNamed(grid, QStringLiteral("@区分"));
      ASSERT_GE(number, 0);
      ASSERT_GE(caption, 0);
      ASSERT_GE(grid->rowCount(), 3);
      grid->scrollToItem(grid->item(0, caption));
      ShotOfDialog(database, "calc-fields-1-captions");
      for (int r = 0; r < grid->rowCount(); ++r) {
        const int record = grid->item(r, number)->text().toInt();
        EXPECT_GE(record, 1) << r;
        EXPECT_EQ(grid->item(r, caption)->text(), record <= 2 ? QStringLiteral("基準点") : QStringLiteral("引照点"))
            << "row " << r << " record " << record;
      }
      checked = true;
      CloseWithoutSaving(database);
    });
    QAbstractButton* edit = ButtonNamed(&dialog, QStringLiteral("編集"));
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(ChooseFromMenu(edit, QStringLiteral("属性データベース...")));
    EXPECT_TRUE(checked);
  });
}

}  // namespace
}  // namespace acceptance_walk
