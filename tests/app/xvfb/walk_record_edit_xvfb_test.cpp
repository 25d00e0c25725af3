// The record pane's 編集 menu under a real X server: a point is chosen in the
// record list, deleted through the menu (the question answered yes), and
// the hidden deleted-points layer is written beside the project; the restore
// menu lists it, and choosing it brings the point back and makes it current;
// the point is then duplicated under the same UID; its inputs are kept as a
// pattern and offered back, cleared, the record list is hidden and shown,
// and the survey status is counted. Everything is
// done by clicks on the pane's button and on the items of its menus.
#include "acceptance_walk.h"

#include "app/app_images.h"
#include "platform/plat_logfont.h"
#include "survey/db_list_controls.h"
#include "survey/gui/db_list_wnd_widget.h"
#include "ui/gui/owner_draw_menu.h"
#include "ui/gui/qy_log_font.h"

namespace acceptance_walk {
namespace {

// Waits in the event loop of an open menu for the popup of that object name,
// takes the screenshot, and clicks its first item.
class FirstItemOfPopup {
 public:
  FirstItemOfPopup(const char* objectName, std::string shot) : name_(objectName), shot_(std::move(shot)) {
    timer_.setInterval(50);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr || menu->objectName() != name_ || menu->actions().isEmpty()) return;
      timer_.stop();
      QAction* first = menu->actions().front();
      firstText = first->text();
      itemCount = static_cast<int>(menu->actions().size());
      if (auto* touch = dynamic_cast<COwnerDrawMenu*>(menu)) touchItemHeight = touch->ItemHeight();
      Shot(shot_);
      Click(menu, menu->actionGeometry(first).center());
    });
    timer_.start();
  }
  QString firstText;
  int itemCount = 0;
  int touchItemHeight = 0;  // the item height of a touch menu, 0 for another menu

 private:
  QString name_;
  std::string shot_;
  QTimer timer_;
};

int LiveCount(OrvLayer* layer) {
  int live = 0;
  for (int n = 1; n <= layer->GetCount(kOrvKindPoint, 1); ++n)
    if (const OrvPointRecord* point = layer->GetPoint(n, 1); point && point->Valid == 1) ++live;
  return live;
}

TEST_F(AcceptanceWalk, DeletingRestoringAndDuplicatingAPointThroughTheEditMenu) {
  RunProgram([&](CVelunorDlg& dialog) {
    DbListWnd& pane = dialog.GetDbListWnd()->Pane();
    ASSERT_TRUE(WaitFor([&] { return pane.GetSurveyLayer() != nullptr; }));
    OrvLayer* layer = pane.GetSurveyLayer();
    UIDListBoxWidget* list = nullptr;
    for (UIDListBoxWidget* widget : xvfb_program::ChildrenOfType<UIDListBoxWidget>(dialog.GetDbListWnd()))
      if (widget->Model() == pane.GetRecordList() && widget->isVisible()) list = widget;
    ASSERT_NE(list, nullptr);
    const int rows = list->Model()->GetCount();
    ASSERT_GE(rows, 3);
    const int live = LiveCount(layer);
    // The second row in view.
    const int y = list->Model()->GetRowHeight(0) * 3 / 2;
    const int row = list->RowAt(y);
    ASSERT_GE(row, 0);
    Click(list, QPoint(20, y));
    ASSERT_EQ(pane.GetCurrentRow(), row);
    const int record = pane.GetCurrentRecord();
    const std::u16string uid = pane.GetCurrentUid();
    ASSERT_FALSE(uid.empty());

    QAbstractButton* edit = ButtonNamed(&dialog, QStringLiteral("編集"));
    ASSERT_NE(edit, nullptr) << "no 編集 button in the record pane";
    // The menu's first item deletes the current point.
    FirstItemOfPopup menu("PopupMenu", "record-edit-0-menu");
    Click(edit);
    EXPECT_EQ(menu.firstText, QStringLiteral("調査点を削除"));
    // A touch menu whose items are measured in the interface font at twice
    // its size: higher than the touch menu's least item height.
    {
      LOGFONTW twice{};
      ASSERT_NE(GetVelunorUiFont(&twice, 2.0), 0);
      COwnerDrawMenu reference;
      reference.AppendItem(10001);
      reference.MeasureItems(QyFontFromLogFont(twice), {{10001, u"調査点を削除"}});
      EXPECT_EQ(menu.touchItemHeight, reference.ItemHeight());
      EXPECT_GT(menu.touchItemHeight, 40);
    }
    ASSERT_FALSE(boxes.texts.empty());
    EXPECT_EQ(boxes.texts.back(), u"現在のポイント(UID=" + uid + u") を削除します\r\n　よろしいですか？");
    EXPECT_EQ(LiveCount(layer), live - 1);
    EXPECT_EQ(list->Model()->GetCount(), rows - 1);
    OrvLayer* deleted = dialog.GetProject()->FindLayer((u"@@" + layer->GetTitle()).c_str());
    ASSERT_NE(deleted, nullptr) << "no deleted-points layer";
    EXPECT_EQ(deleted->GetStatus(), 0);
    EXPECT_TRUE(fs::exists(plat::ToUtf8(deleted->GetPathName()))) << plat::ToUtf8(deleted->GetPathName());
    EXPECT_EQ(fs::path(plat::ToUtf8(deleted->GetPathName())).parent_path(), site);
    Shot("record-edit-1-deleted");

    // The restore menu opens from the same button; its first entry is the
    // point just deleted.
    FirstItemOfPopup restore("ItemMenu", "record-edit-2-restore-menu");
    EXPECT_TRUE(ChooseFromMenu(edit, QStringLiteral("削除した調査点を復元...")));
    ASSERT_TRUE(WaitFor([&] { return restore.itemCount > 0 && LiveCount(layer) == live; }))
        << "the restore menu did not bring the point back";
    EXPECT_EQ(restore.itemCount, 1);
    EXPECT_TRUE(restore.firstText.startsWith(QString::fromStdU16String(pane.FindFriendlyNameField(record)) + " ") ||
                restore.firstText.startsWith(QString::fromStdU16String(uid) + " "))
        << restore.firstText.toStdString();
    EXPECT_EQ(pane.GetCurrentUid(), uid);
    EXPECT_EQ(list->Model()->GetCount(), rows);

    // A duplicate of the restored point under the same UID.
    EXPECT_TRUE(ChooseFromMenu(edit, QStringLiteral("調査点を複製")));
    EXPECT_EQ(LiveCount(layer), live + 1);
    EXPECT_EQ(list->Model()->GetCount(), rows + 1);
    EXPECT_EQ(pane.GetCurrentUid(), uid);
    Shot("record-edit-3-duplicated");

    // The inputs kept as pattern 1 and offered back by name.
    {
      FirstItemOfPopup slotMenu("ItemMenu", "record-edit-4-pattern-slots");
      EXPECT_TRUE(ChooseFromMenu(edit, QStringLiteral("入力をパターンに登録...")));
      ASSERT_TRUE(WaitFor([&] { return slotMenu.itemCount > 0; }));
      EXPECT_EQ(slotMenu.itemCount, 10);
      EXPECT_EQ(slotMenu.firstText, QStringLiteral("  パターン1"));
    }
    {
      FirstItemOfPopup stored("ItemMenu", "record-edit-5-patterns");
      EXPECT_TRUE(ChooseFromMenu(edit, QStringLiteral("パターンから入力...")));
      ASSERT_TRUE(WaitFor([&] { return stored.itemCount > 0; }));
      EXPECT_EQ(stored.itemCount, 1);
      EXPECT_EQ(stored.firstText, QStringLiteral("パターン1"));
    }

    // Clearing the inputs of the current point empties its '@' fields.
    OrvDb* table = layer->GetKindDb(kOrvKindPoint);
    const int remarks = table->FindField(u"@所見");
    ASSERT_GE(remarks, 0);
    const int current = pane.GetCurrentRecord();
    table->SetCellParsed(remarks, current, u"消す所見", 0);
    EXPECT_TRUE(ChooseFromMenu(edit, QStringLiteral("入力をクリア")));
    EXPECT_EQ(boxes.texts.back(), u"選択・入力項目をクリアーします");
    EXPECT_EQ(table->CellText(remarks, current), u"");

    // The record list hidden and shown again.
    EXPECT_TRUE(ChooseFromMenu(edit, QStringLiteral("調査点リストの表示切替")));
    EXPECT_EQ(pane.GetHideRecordList(), 1);
    EXPECT_TRUE(WaitFor([&] { return !list->isVisible() || list->width() == 0; }));
    Shot("record-edit-6-list-hidden");
    EXPECT_TRUE(ChooseFromMenu(edit, QStringLiteral("調査点リストの表示切替")));
    EXPECT_EQ(pane.GetHideRecordList(), 0);
    EXPECT_TRUE(WaitFor([&] { return list->isVisible() && list->width() > 0; }));

    // The survey status counts.
    EXPECT_TRUE(ChooseFromMenu(edit, QStringLiteral("調査状況の集計")));
    ASSERT_FALSE(boxes.texts.empty());
    EXPECT_EQ(boxes.texts.back().rfind(u"未調査  ", 0), 0u) << plat::ToUtf8(boxes.texts.back());
  });
}

// The photo-name tag, set by a command of the record pane, becomes the photo
// button's tooltip (the shipped resources hold no picture for the button, so
// it stays hidden; its tooltip entry is what a picture would show).
TEST_F(AcceptanceWalk, ThePhotoNameTagShowsInThePhotoButtonsTooltip) {
  RunProgram([&](CVelunorDlg& dialog) {
    DbListWndWidget* window = dialog.GetDbListWnd();
    DbListWnd& pane = window->Pane();
    ASSERT_TRUE(WaitFor([&] { return pane.GetSurveyLayer() != nullptr; }));
    ASSERT_NE(window->Child(kPhotoButton), nullptr);
    EXPECT_EQ(window->ToolTipText(kPhotoButton), u"写真を撮る");
    pane.RunCommandString(kPhotoButton, u"SetCameraFHD 全景");
    EXPECT_EQ(window->ToolTipText(kPhotoButton), u"写真を撮る 全景");
    pane.RunCommandString(kPhotoButton, u"SetCameraFHD");
    EXPECT_EQ(window->ToolTipText(kPhotoButton), u"写真を撮る ");
  });
}

}  // namespace
}  // namespace acceptance_walk
