// The colour chooser: the kit dialog with its pages, image buttons and
// pipette, the colour chosen added to the history and the page stored on
// OK; the standard dialog behind "StdColorDlg" with its 16 custom colours;
// the colour bar's other-colour button opening the chooser.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include "foundation/qy_profile_values.h"
#include "foundation/qy_resources.h"
#include "platform/plat_utf8.h"
#include "ui/gui/qy_buttons.h"
#include "ui/gui/qy_color_bar.h"
#include "ui/gui/qy_color_dialogs.h"
#include "ui/gui/qy_dialog_base.h"
#include "ui_test_dialog.h"

namespace {

using namespace ui_test;

// Drives the colour choosers through their real modal loops. QyChooseColor and DoModal block until
// the dialog closes, so each test first queues its actions with a zero timer, usually through
// WhenShown, and the dialog's own event loop then runs them; actions that leave the dialog open
// would leave the test waiting. Results are read once the call has returned, from the chosen
// colour and from the settings. The resource folder is global, so it is swapped for the fixture's
// lifetime and then put back.
class ColorDialogTest : public ::testing::Test, public DialogFixtureBase {
 protected:
  ColorDialogTest() { previous_ = QyResources::SetMainFolder(plat::FromUtf8(VELUNOR_SOURCE_DIR "/resources/")); }
  ~ColorDialogTest() override { QyResources::SetMainFolder(previous_); }

  // Acts on the modal dialog once it shows.
  template <class Dialog>
  static void WhenShown(std::function<void(Dialog&)> act) {
    // Fires only once an event loop turns, which here is the modal dialog's, so this has to come
    // before the call that opens the dialog.
    QTimer::singleShot(0, [act] {
      auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
      if (!dialog) {
        ADD_FAILURE() << "no dialog";
        // Without this the modal loop would go on and the test would hang.
        if (QApplication::activeModalWidget()) QApplication::activeModalWidget()->close();
        return;
      }
      act(*dialog);
    });
  }
  static QPushButton* ButtonOf(QWidget* dialog, int id) {
    return qobject_cast<QPushButton*>(plat::FindDlgItem(dialog, id));
  }
  static void Press(QWidget* widget, QPoint at) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // Sent directly, not queued, so the handler has finished when Press returns.
    QApplication::sendEvent(widget, &press);
  }
  static void Key(QWidget* widget, int key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
  }
  static uint32_t History(int k) {
    // A missing entry reads as ~0u, which no 24-bit colour can equal.
    return QyGetProfileColor(u"ColorCustom", (u"History" + QString::number(k).toStdU16String()).c_str(), ~0u);
  }
  std::u16string previous_;
};

TEST_F(ColorDialogTest, TheKitDialogPicksACellAndKeepsItInTheHistory) {
  QyWriteProfileColor(u"ColorCustom", u"History1", 0x123456);
  uint32_t chosen = 0;
  WhenShown<QyBCGPColorDialog>([](QyBCGPColorDialog& dialog) {
    EXPECT_EQ(dialog.ActivePage(), 0);
    EXPECT_EQ(dialog.Pages()->count(), 2);
    for (int id : {plat::IDOK, plat::IDCANCEL, QyBCGPColorDialog::kHelpId})
      EXPECT_NE(dynamic_cast<CShadeButtonST*>(plat::FindDlgItem(&dialog, id)), nullptr) << id;
    auto* pipette = dynamic_cast<CBCGPButtonEx*>(plat::FindDlgItem(&dialog, QyBCGPColorDialog::kPipetteId));
    ASSERT_NE(pipette, nullptr);
    EXPECT_FALSE(pipette->icon().isNull()) << "the pipette picture";
    EXPECT_EQ(pipette->iconSize(), QSize(26, 26)) << "two thirds of the button";
    // The history stands after the standard colours.
    QyColorBar* cells = dialog.Cells();
    ASSERT_EQ(cells->Colors().back(), 0x123456u);
    Press(cells, cells->CellRect(5).center());  // red
    EXPECT_EQ(dialog.GetColor(), 0x0000FFu);
    EXPECT_EQ(dialog.Editor()->currentColor(), QColor(255, 0, 0)) << "the editor page follows";
    // OK stores the page in front, so the Page setting checked below becomes 1.
    dialog.Pages()->setCurrentIndex(1);
    ButtonOf(&dialog, plat::IDOK)->click();
  });
  EXPECT_EQ(QyChooseColor(0x808080, chosen, -1), 1);
  EXPECT_EQ(chosen, 0x0000FFu);
  EXPECT_EQ(History(1), 0x0000FFu);
  EXPECT_EQ(History(2), 0x123456u);
  EXPECT_EQ(QyGetProfileInt(u"QyBCGPColorDialog", u"Page", -1), 1);

  // Cancel: nothing chosen, nothing kept; page 2 opens the editor.
  chosen = 7;
  WhenShown<QyBCGPColorDialog>([](QyBCGPColorDialog& dialog) {
    EXPECT_EQ(dialog.ActivePage(), 1);
    dialog.Editor()->setCurrentColor(QColor(1, 2, 3));
    EXPECT_EQ(dialog.GetColor(), 0x030201u);
    // The stored page is 1; leaving from page 0 makes a write on Cancel visible.
    dialog.Pages()->setCurrentIndex(0);
    ButtonOf(&dialog, plat::IDCANCEL)->click();
  });
  EXPECT_EQ(QyChooseColor(0x808080, chosen, 2), 0);
  EXPECT_EQ(chosen, 7u);
  EXPECT_EQ(History(1), 0x0000FFu);
  EXPECT_EQ(QyGetProfileInt(u"QyBCGPColorDialog", u"Page", -1), 1) << "the page is written on OK only";
}

std::vector<unsigned> g_colourHelp;

// The Help button asks for the dialogs' help and leaves the dialog open.
TEST_F(ColorDialogTest, TheHelpButtonShowsTheHelp) {
  g_colourHelp.clear();
  // The hook is a plain function pointer, so the lambda captures nothing and records into the
  // global; the plus sign makes the conversion explicit.
  const QyDialogHelp previous = QySetDialogHelp(+[](unsigned id) {
    g_colourHelp.push_back(id);
    return 1;
  });
  bool open = false;
  WhenShown<QyBCGPColorDialog>([&open](QyBCGPColorDialog& dialog) {
    ButtonOf(&dialog, QyBCGPColorDialog::kHelpId)->click();
    // Read between the two clicks, since Cancel closes the dialog.
    open = dialog.isVisible();
    ButtonOf(&dialog, plat::IDCANCEL)->click();
  });
  uint32_t chosen = 0;
  EXPECT_EQ(QyChooseColor(0x808080, chosen, -1), 0);
  EXPECT_TRUE(open);
  EXPECT_EQ(g_colourHelp, std::vector<unsigned>{QyBCGPColorDialog::kHelpDialogId});
  QySetDialogHelp(previous);
}

TEST_F(ColorDialogTest, ThePipetteTakesTheColourUnderTheNextClick) {
  QyBCGPColorDialog dialog(0, 0, nullptr, nullptr);
  // The dialog belongs to the test, so the action can hold a reference: DoModal returns before it
  // goes out of scope.
  QTimer::singleShot(0, [&dialog] {
    ButtonOf(&dialog, QyBCGPColorDialog::kPipetteId)->click();
    EXPECT_TRUE(dialog.Picking());
    Key(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.Picking()) << "escape ends the picking, not the dialog";
    EXPECT_TRUE(dialog.isVisible());
    ButtonOf(&dialog, plat::IDOK)->click();
  });
  EXPECT_EQ(dialog.DoModal(), plat::IDOK);
  EXPECT_EQ(dialog.GetColor(), 0u);
}

TEST_F(ColorDialogTest, TheStandardDialogKeepsItsCustomColoursWhateverTheAnswer) {
  // Makes QyChooseColor open QyColorDlg instead of the kit dialog.
  QyWriteProfileInt(u"SystemEnvMgr", u"StdColorDlg", 1);
  uint8_t stored[64];
  for (int i = 0; i < 64; ++i) stored[i] = static_cast<uint8_t>(i);
  QyWriteProfileBinary(u"QyColorDlg", u"CustumColors", stored, 8);  // the first two colours only
  uint32_t chosen = 0;
  WhenShown<QyColorDlg>([](QyColorDlg& dialog) {
    // Four stored bytes make one colour, low byte first: 0, 1, 2, 3 read as 0x03020100.
    EXPECT_EQ(dialog.CustomColors()[0], 0x03020100u);
    EXPECT_EQ(dialog.CustomColors()[1], 0x07060504u);
    EXPECT_EQ(dialog.CustomColors()[2], 0x0000FFu) << "the defaults after the stored bytes";
    // Qt keeps the custom colours in one static set, so they are read and changed through the
    // class, not through this dialog.
    EXPECT_EQ(QColorDialog::customColor(15), QColor(192, 192, 192));
    QColorDialog::setCustomColor(15, QColor(10, 20, 30));
    dialog.setCurrentColor(QColor(0, 128, 0));
    dialog.reject();
  });
  EXPECT_EQ(QyChooseColor(0, chosen, -1), 0);
  EXPECT_EQ(History(1), ~0u);
  uint8_t back[64] = {};
  // All 16 colours of 4 bytes are written, though only 8 bytes were there before and the dialog
  // was cancelled.
  ASSERT_EQ(QyGetProfileBinary(u"QyColorDlg", u"CustumColors", back, 64), 64);
  EXPECT_EQ(back[0], 0);
  EXPECT_EQ(back[3], 3) << "a stored top byte stays";
  // Colour 15 starts at byte 15 * 4 = 60; 10, 20, 30 are 0x0A, 0x14, 0x1E from the low byte up.
  EXPECT_EQ(back[60] | back[61] << 8 | back[62] << 16, 0x1E140A);

  WhenShown<QyColorDlg>([](QyColorDlg& dialog) {
    dialog.setCurrentColor(QColor(0, 128, 0));
    dialog.accept();
  });
  EXPECT_EQ(QyChooseColor(0, chosen, -1), 1);
  EXPECT_EQ(chosen, 0x008000u);
  EXPECT_EQ(History(1), 0x008000u);
}

TEST_F(ColorDialogTest, TheBarsOtherButtonOpensTheChooser) {
  QWidget host;
  QyColorBar bar(10, {0x00AA00}, QStringLiteral("その他..."), &host);
  int changes = 0;
  bar.SetChangeHandler([&] { ++changes; });
  bar.SetPage(2);
  ASSERT_NE(bar.OtherButton(), nullptr);
  WhenShown<QyBCGPColorDialog>([](QyBCGPColorDialog& dialog) {
    EXPECT_EQ(dialog.ActivePage(), 1);
    dialog.SetColor(0x445566);
    ButtonOf(&dialog, plat::IDOK)->click();
  });
  // Blocks until the chooser has closed, so the bar already holds the new colour on the next line.
  bar.OtherButton()->click();
  EXPECT_EQ(bar.GetColor(), 0x445566u);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(History(1), 0x445566u);
  // An empty caption gives no button, and the size is then that of the cells: 10 * 20 + 2 = 202
  // across and 3 * 20 + 2 = 62 down.
  QyColorBar plain(10, {}, QString(), &host, 20);
  EXPECT_EQ(plain.OtherButton(), nullptr);
  EXPECT_EQ(plain.height(), 2 + 3 * 20);
  EXPECT_EQ(plain.width(), 2 + 10 * 20);
}

}  // namespace
