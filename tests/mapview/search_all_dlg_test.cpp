// The search window over the map tools' bench: a search lists the survey
// points' codes, the key moves to the top of the history without a twin,
// 次の位置 after the last row wraps to the first and 前の位置 before the first
// to the last, and closing stores the history with the current key first.
#include "mapview/gui/search_all_dlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>

#include "../support/test_scratch.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_resources.h"
#include "platform/gui/plat_qt_icon.h"
#include "track_fixture.h"

namespace {

class SearchAllWindow : public TrackFixture {
 protected:
  SearchAllWindow() {
    QyResetProfileStore();
    QySetProfileFile(scratch.Wide("velunor.ini").c_str());
    QyWriteProfileString(u"SearchAllDlg", u"Key0", u"old");
    QyWriteProfileString(u"SearchAllDlg", u"Key1", u"12");
    OrvDb* table = survey->GetKindDb(kOrvKindPoint);
    for (int r = 1; r <= 3; ++r) table->SetCellInt(0, r, 12 * r);  // 12, 24, 36
  }
  ~SearchAllWindow() override { QyResetProfileStore(); }
  void Press(CSearchAllDlg* dialog, int id) { qobject_cast<QAbstractButton*>(dialog->GetDlgItem(id))->click(); }
  int SelectedRow(CSearchAllDlg* dialog) {
    const auto rows = dialog->Results()->selectedItems();
    return rows.size() == 1 ? dialog->Results()->indexOfTopLevelItem(rows.front()) : -1;
  }
  TestScratch scratch;
};

TEST_F(SearchAllWindow, HistoryRowsAndWrappingSteps) {
  const std::u16string previous = QyResources::SetMainFolder(plat::FromUtf8(VELUNOR_SOURCE_DIR "/resources/"));
  OpenSearchAllDialog(&view);
  CSearchAllDlg* dialog = SearchAllDialog();
  ASSERT_NE(dialog, nullptr);
  // The window shows the program's own icon.
  HICON icon = QyResources::LoadIconById(kQyAppIconId);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(dialog->windowIcon().pixmap(32, 32).toImage(), plat::QtIcon(icon).pixmap(32, 32).toImage());
  QyResources::SetMainFolder(previous);
  auto* combo = qobject_cast<QComboBox*>(dialog->GetDlgItem(CSearchAllDlg::kKeyId));
  ASSERT_EQ(combo->count(), 2);
  EXPECT_EQ(combo->currentText(), "old");
  combo->lineEdit()->setText("12");
  Press(dialog, CSearchAllDlg::kSearchId);
  ASSERT_EQ(combo->count(), 2);  // 12 moved to the top, old after it
  EXPECT_EQ(combo->itemText(0), "12");
  EXPECT_EQ(combo->itemText(1), "old");
  // Of the codes 12, 24 and 36 only 12 holds the key.
  ASSERT_EQ(dialog->Results()->topLevelItemCount(), 1);
  EXPECT_EQ(dialog->Results()->topLevelItem(0)->text(3), QString::fromUtf16(u"ポイント（点）"));
  combo->lineEdit()->setText("");
  EXPECT_FALSE(dialog->GetDlgItem(CSearchAllDlg::kSearchId)->isEnabled());
  combo->lineEdit()->setText("2");
  EXPECT_TRUE(dialog->GetDlgItem(CSearchAllDlg::kSearchId)->isEnabled());
  Press(dialog, CSearchAllDlg::kSearchId);  // 12 and 24
  ASSERT_EQ(dialog->Results()->topLevelItemCount(), 2);
  EXPECT_FALSE(dialog->GetDlgItem(CSearchAllDlg::kNextId)->isEnabled());
  dialog->Results()->topLevelItem(1)->setSelected(true);
  EXPECT_TRUE(dialog->GetDlgItem(CSearchAllDlg::kNextId)->isEnabled());
  Press(dialog, CSearchAllDlg::kNextId);
  EXPECT_EQ(SelectedRow(dialog), 0);
  Press(dialog, CSearchAllDlg::kPreviousId);
  EXPECT_EQ(SelectedRow(dialog), 1);
  dialog->close();
  QApplication::processEvents();
  EXPECT_EQ(SearchAllDialog(), nullptr);
  EXPECT_EQ(QyGetProfileString(u"SearchAllDlg", u"Key0", u""), u"2");
  EXPECT_EQ(QyGetProfileString(u"SearchAllDlg", u"Key1", u""), u"12");
  EXPECT_EQ(QyGetProfileString(u"SearchAllDlg", u"Key2", u""), u"old");
  EXPECT_EQ(QyGetProfileString(u"SearchAllDlg", u"Key3", u"x"), u"");
}

TEST_F(SearchAllWindow, WhileItSearchesTheStopButtonShowsTheBusyCursorAndTheRestTheWaitCursor) {
  OpenSearchAllDialog(&view);
  CSearchAllDlg* dialog = SearchAllDialog();
  ASSERT_NE(dialog, nullptr);
  auto* combo = qobject_cast<QComboBox*>(dialog->GetDlgItem(CSearchAllDlg::kKeyId));
  combo->lineEdit()->setText("12");
  QWidget* stop = dialog->GetDlgItem(CSearchAllDlg::kSearchId);
  Qt::CursorShape onDialog = Qt::ArrowCursor, onStop = Qt::ArrowCursor;
  bool seen = false;
  const Qt::CursorShape dialogBefore = dialog->cursor().shape(), stopBefore = stop->cursor().shape();
  // Runs at the search's first pump, after its one hit.
  QTimer::singleShot(0, dialog, [&] {
    seen = true;
    onDialog = dialog->cursor().shape();
    onStop = stop->cursor().shape();
  });
  Press(dialog, CSearchAllDlg::kSearchId);
  ASSERT_TRUE(seen);
  EXPECT_EQ(onDialog, Qt::WaitCursor);
  EXPECT_EQ(onStop, Qt::BusyCursor);
  EXPECT_EQ(dialog->cursor().shape(), dialogBefore);
  EXPECT_EQ(stop->cursor().shape(), stopBefore);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  dialog->close();
  QApplication::processEvents();
}

}  // namespace
