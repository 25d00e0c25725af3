// The office's search through the survey records, under a real X server:
// from the record pane's 検索 menu the attribute search dialog finds the
// points holding a value of a field, the records are sorted by UID in both
// directions and by status and UID, one UID is found through the keypad of
// the UID dialog, the list is narrowed to the surveyed points and the marks
// are cleared again. Only clicks and keys drive it.
#include <QComboBox>
#include <QLineEdit>

#include "acceptance_walk.h"
#include "platform/plat_collate.h"
#include "walk_record_list.h"
#include "survey/gui/find_by_attr_dlg.h"
#include "survey/gui/uid_find_dlg.h"
#include "survey/record_filter.h"

namespace acceptance_walk {
namespace {

std::u16string Text(OrvDb& table, int field, int record) {
  char16_t buffer[4096] = {};
  table.GetCellText(field, record, buffer, 4096, 1);
  return buffer;
}

TEST_F(AcceptanceWalk, TheOfficeSearchesSortsAndNarrowsTheRecords) {
  RunProgram([&](CVelunorDlg& dialog) {
    DbListWnd& pane = dialog.GetDbListWnd()->Pane();
    ASSERT_TRUE(WaitFor([&] { return pane.GetSurveyLayer() != nullptr; }));
    OrvLayer* layer = pane.GetSurveyLayer();
    OrvDb& table = *layer->GetKindDb(kOrvKindPoint);
    const int uidField = table.FindField(u"UID"), endFlg = table.FindField(u"EndFlg");
    ASSERT_GE(uidField, 0);
    ASSERT_GE(endFlg, 0);
    const int points = static_cast<int>(ListedRecords(pane).size());
    ASSERT_GE(points, 5);
    QAbstractButton* search = ButtonNamed(&dialog, QStringLiteral("検索"));
    ASSERT_NE(search, nullptr) << "no 検索 button in the record pane";

    // The attribute search: the first field whose value list offers values,
    // its first value, 部分一致.
    std::u16string fieldName, value;
    WhenModalShows<CFindByAttrMDlg>([&](CFindByAttrMDlg& find) {
      QComboBox* fields = find.Combo(CFindByAttrMDlg::kFieldCombo);
      QComboBox* values = find.Combo(CFindByAttrMDlg::kValueCombo);
      EXPECT_TRUE(find.Combo(CFindByAttrMDlg::kFieldCombo + 2)->isVisible());
      EXPECT_FALSE(find.Combo(CFindByAttrMDlg::kFieldCombo + 3)->isVisible());
      fields->setFocus();
      for (int i = 1; i < fields->count() && values->count() == 0; ++i) Key(fields, Qt::Key_Down);
      if (values->count() > 0) {
        fieldName = fields->currentText().toStdU16String();
        Key(values, Qt::Key_Down);
        value = values->currentText().toStdU16String();
      }
      EXPECT_LT(find.height(), 400);  // shortened to three rows
      ShotOfDialog(find, "search-1-attribute-dialog");
      Click(ButtonNamed(&find, QStringLiteral("検索")));
    });
    ASSERT_TRUE(ChooseFromMenu(search, QStringLiteral("属性検索...")));
    ASSERT_FALSE(value.empty()) << "no field of the sample offers values";
    std::vector<int> expected;
    const int field = table.FindField((u"@" + fieldName).c_str()) >= 0 ? table.FindField((u"@" + fieldName).c_str())
                                                                        : table.FindField((u"#" + fieldName).c_str());
    ASSERT_GE(field, 0);
    for (int r = 1; r <= table.GetCount(0); ++r) {
      const QString text = QString::fromStdU16String(Text(table, field, r));
      if (layer->IsValidObject(kOrvKindPoint, r, 0) && !text.isEmpty() &&
          text.contains(QString::fromStdU16String(value), Qt::CaseInsensitive))
        expected.push_back(r);
    }
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(ListedRecords(pane), expected);
    std::vector<int> marked;
    layer->CollectByFlag(kOrvKindPoint, kPointSearchMark, marked);
    EXPECT_EQ(marked, expected);
    Shot("search-2-found");

    // Clearing the selection lists every point again.
    ASSERT_TRUE(ChooseFromMenu(search, QStringLiteral("選択解除")));
    EXPECT_EQ(static_cast<int>(ListedRecords(pane).size()), points);
    EXPECT_EQ(layer->CountFlagged(kOrvKindPoint, kPointSearchMark | kPointHiddenFlag), 0);

    // Sorting: UID descending, then status with UID breaking the ties.
    auto uids = [&] {
      std::vector<QString> list;
      for (int r : ListedRecords(pane)) list.push_back(QString::fromStdU16String(table.CellText(uidField, r)));
      return list;
    };
    // Three UIDs in mixed case follow the language's order, not the code
    // units': a lower-case b between A and C.
    {
      const std::vector<int> listed = ListedRecords(pane);
      const char16_t* mixed[] = {u"C", u"A", u"b"};
      for (int k = 0; k < 3; ++k) table.SetCellParsed(uidField, listed[static_cast<size_t>(k)], mixed[k], 0);
    }
    ASSERT_TRUE(ChooseFromMenu(search, QStringLiteral("UID 逆順に並べ替え")));
    const std::vector<QString> down = uids();
    EXPECT_EQ(static_cast<int>(down.size()), points);
    auto collate = [](const QString& a, const QString& b) {
      return plat::CollateCompare(a.toStdU16String().c_str(), b.toStdU16String().c_str());
    };
    for (size_t i = 1; i < down.size(); ++i) EXPECT_GE(collate(down[i - 1], down[i]), 0) << i;
    const auto at = [&down](const char* uid) { return std::find(down.begin(), down.end(), QString(uid)) - down.begin(); };
    EXPECT_LT(at("C"), at("b"));
    EXPECT_LT(at("b"), at("A"));
    ASSERT_TRUE(ChooseFromMenu(search, QStringLiteral("調査状況と UID で並べ替え")));
    const std::vector<int> sorted = ListedRecords(pane);
    for (size_t i = 1; i < sorted.size(); ++i) {
      const int a = table.GetCellInt(endFlg, sorted[i - 1], 0), b = table.GetCellInt(endFlg, sorted[i], 0);
      EXPECT_LE(a, b) << i;
      if (a == b)
        EXPECT_LE(collate(QString::fromStdU16String(table.CellText(uidField, sorted[i - 1])),
                          QString::fromStdU16String(table.CellText(uidField, sorted[i]))),
                  0)
            << i;
    }
    Shot("search-3-sorted");

    // The UID dialog: the keypad types a UID of digits, other characters
    // go into the combo's edit field.
    const std::u16string wanted = table.CellText(uidField, sorted[sorted.size() / 2]);
    WhenModalShows<CUidFindDlg>([&](CUidFindDlg& find) {
      Click(ButtonNamed(&find, QStringLiteral("CLR")));
      for (char16_t c : wanted) {
        QAbstractButton* key = c >= u'0' && c <= u'9' ? ButtonNamed(&find, QString(QChar(c))) : nullptr;
        if (key) Click(key);
        else Type(find.Combo()->lineEdit(), QString(QChar(c)));
      }
      EXPECT_EQ(find.Combo()->currentText().toStdU16String(), wanted);
      ShotOfDialog(find, "search-4-uid-dialog");
      Click(ButtonNamed(&find, QStringLiteral("検索")));
    });
    ASSERT_TRUE(ChooseFromMenu(search, QStringLiteral("UID 検索...")));
    EXPECT_EQ(pane.GetCurrentUid(), wanted);

    // The list narrowed to the surveyed points through the filter menu,
    // then all of them again.
    auto chooseFilter = [&](const QString& item) {
      QTimer::singleShot(300, [&, item] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) return;
        Shot("search-5-filter-menu");
        for (QAction* action : menu->actions())
          if (action->text() == item) Click(menu, menu->actionGeometry(action).center());
      });
      return ChooseFromMenu(search, QStringLiteral("表示の絞り込み..."));
    };
    ASSERT_TRUE(chooseFilter(QStringLiteral("調査済ポイントのみ")));
    for (int r : ListedRecords(pane)) EXPECT_GE(table.GetCellInt(endFlg, r, 0), 1) << r;
    EXPECT_LT(static_cast<int>(ListedRecords(pane).size()), points);
    ASSERT_TRUE(chooseFilter(QStringLiteral("すべて表示")));
    EXPECT_EQ(static_cast<int>(ListedRecords(pane).size()), points);
  });
}

}  // namespace
}  // namespace acceptance_walk
