// The walk on a portrait tablet of 800 x 1280: the program fills the screen
// and each dialog the walk opens from its buttons and menus (the attribute
// database, the new-project dialog and its background list, the Excel report
// tool, the management tool) shows wholly inside the screen, whatever width
// its own layout asks for. Each is photographed as it shows.
#include <QDialog>
#include <QScreen>

#include "acceptance_walk.h"
#include "walk_new_project.h"

namespace acceptance_walk {
namespace {

constexpr int kPortraitWidth = 800, kPortraitHeight = 1280;

class WalkPortrait : public AcceptanceWalk {
 protected:
  void SetUp() override {
    AcceptanceWalk::SetUp();
    QySetProfileFile(scratch.Wide("settings/velunor.ini").c_str());
    xvfb_program::WriteMainWindowPlacement(0, 0, kPortraitWidth, kPortraitHeight);
    QyResetProfileStore();
  }

  // Where a shown window stands against the screen: "" when wholly inside.
  static std::string OffScreen(QWidget& window) {
    const QRect screen = window.screen() ? window.screen()->geometry() : QRect();
    const QRect frame = window.frameGeometry();
    if (screen.contains(frame)) return "";
    return window.windowTitle().toStdString() + " at " + std::to_string(frame.x()) + "," + std::to_string(frame.y()) +
           " " + std::to_string(frame.width()) + "x" + std::to_string(frame.height());
  }

  // Runs what opens a modal window, photographs it, notes where it stands and
  // closes it (Escape's way, reject).
  void CheckModal(const std::string& name, const std::function<void()>& open) {
    bool shown = false;
    WhenModalAccepted([](QWidget& modal) { return dynamic_cast<CVelunorDlg*>(&modal) == nullptr; }, [&](QWidget& window) {
      shown = true;
      ShotOfDialog(window, "portrait-" + name);
      const std::string off = OffScreen(window);
      EXPECT_EQ(off, "") << name << " lies off the screen";
      std::printf("%s: %d,%d %dx%d\n", name.c_str(), window.frameGeometry().x(), window.frameGeometry().y(),
                  window.frameGeometry().width(), window.frameGeometry().height());
      if (auto* dialog = qobject_cast<QDialog*>(&window)) dialog->reject();
      else window.close();
    });
    open();
    EXPECT_TRUE(WaitFor([&] { return shown; })) << name << " never showed";
    WaitFor([] { return dynamic_cast<CVelunorDlg*>(QApplication::activeModalWidget()) != nullptr; });
  }
};

TEST_F(WalkPortrait, EveryDialogOfTheWalkShowsInsideThePortraitScreen) {
  RunProgram([&](CVelunorDlg& dialog) {
    ASSERT_NE(dialog.screen(), nullptr);
    ASSERT_EQ(dialog.screen()->geometry().width(), kPortraitWidth) << "not a portrait screen";
    EXPECT_EQ(OffScreen(dialog), "");
    Shot("portrait-0-main");
    DbListWnd& pane = dialog.GetDbListWnd()->Pane();
    ASSERT_TRUE(WaitFor([&] { return pane.GetSurveyLayer() != nullptr; }));
    QAbstractButton* edit = ButtonNamed(&dialog, QStringLiteral("編集"));
    ASSERT_NE(edit, nullptr);
    CheckModal("1-attribute-database", [&] { EXPECT_TRUE(ChooseFromMenu(edit, QStringLiteral("属性データベース..."))); });
    QAbstractButton* tools = ButtonNamed(&dialog, QStringLiteral("ツール"));
    ASSERT_NE(tools, nullptr);
    CheckModal("2-excel-report-tool", [&] { EXPECT_TRUE(ChooseFromMenu(tools, QStringLiteral("Excel 帳票ツール"))); });
    CheckModal("3-management-tool", [&] { EXPECT_TRUE(ChooseFromMenu(tools, QStringLiteral("管理ツール"))); });
    OnNewProjectDialog(dialog, [&](QDialog& made) {
      ShotOfDialog(made, "portrait-4-new-project");
      EXPECT_EQ(OffScreen(made), "") << "the new-project dialog lies off the screen";
      QAbstractButton* list = ButtonNamed(&made, QStringLiteral(">>"));
      ASSERT_NE(list, nullptr);
      CheckModal("5-background-list", [&] { Click(list); });
    });
  });
}

}  // namespace
}  // namespace acceptance_walk
