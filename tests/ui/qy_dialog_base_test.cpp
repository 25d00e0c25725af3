// The dialog base on the offscreen platform: the template, placement kept in
// the settings section, minimum size, anchors, fonts, first focus, the modal
// run and the scroll bar of a tall fixed dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include "foundation/qy_profile_values.h"
#include "platform/gui/plat_controls.h"
#include "ui/gui/qy_list_controls.h"
#include "ui_test_dialog.h"

namespace {

using namespace ui_test;

// Creates dialogs from templates and checks the base from creation to close. Most tests steer it
// through settings: values written before Create or DoModal decide place, layout and fonts, and
// values read after DestroyWindow or the modal run show what was saved, so the order of these
// steps matters. Modal tests queue a zero timer before DoModal, which blocks until the dialog
// ends. The init callback runs while the dialog initialises, early enough to add anchors or to end
// it.
class DialogBaseTest : public ::testing::Test, public DialogFixtureBase {
 protected:
  // The fallback -999 is a value no test stores, so it stands for a key that was never written.
  static int Setting(const char16_t* key, int fallback = -999) { return QyGetProfileInt(u"TestDlg", key, fallback); }
  static QRect ScreenArea() { return QGuiApplication::primaryScreen()->geometry(); }
  // A place stored by an earlier run; a size of -1 stores none.
  static void StorePlace(int x, int y, int width = -1, int height = -1) {
    QyWriteProfileInt(u"TestDlg", u"XPos", x);
    QyWriteProfileInt(u"TestDlg", u"YPos", y);
    if (width >= 0) QyWriteProfileInt(u"TestDlg", u"XSize", width);
    if (height >= 0) QyWriteProfileInt(u"TestDlg", u"YSize", height);
  }
};

TEST_F(DialogBaseTest, ItemsComeFromTheTemplateWithIdsTextsAndPlaces) {
  TestDialog dialog;
  ASSERT_TRUE(dialog.Create(kTestTemplate));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("調査地点の設定"));
  QWidget* note = dialog.GetDlgItem(kNote);
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(plat::WindowClassName(note), QStringLiteral("Static"));
  EXPECT_EQ(note->geometry(), QRect(12, 78, 390, 22));
  EXPECT_EQ(dialog.GetDlgItemText(kBrowseButton), u"参照...");
  auto* ok = qobject_cast<QPushButton*>(dialog.GetDlgItem(plat::IDOK));
  ASSERT_NE(ok, nullptr);
  EXPECT_TRUE(ok->isDefault());
  EXPECT_EQ(dialog.GetDlgItem(4711), nullptr);
  dialog.DestroyWindow();
}

// The template's list boxes and combo boxes are the library's controls: a
// list entry too long for the list carries its text as tooltip, and the
// drop-down is fitted to the widest entry when it opens.
TEST_F(DialogBaseTest, TemplateListsAndCombosAreTheLibrarysControls) {
  // A module registered later is searched before the main one, so this copy with the added lists
  // stands in for the usual template until it is unregistered.
  const QyResourceModule module = QyRegisterResourceModule();
  QyDialogTemplate withLists = TestTemplate();
  const std::u16string longEntry = u"測量区域の境界線と基準点の一覧（令和六年度　第三次調査の成果を含む）";
  withLists.items.push_back({2001, QyDialogItemKind::kListBox, u"", 12, 200, 120, 60, {u"基準点", longEntry}});
  withLists.items.push_back({2002, QyDialogItemKind::kComboBox, u"", 140, 200, 100, 24, {u"1/2500", longEntry}});
  withLists.items.push_back({2003, QyDialogItemKind::kComboEdit, u"", 250, 200, 100, 24, {u"10"}});
  withLists.items.push_back({2004, QyDialogItemKind::kCheckListBox, u"", 360, 200, 120, 60, {u"道路", longEntry}});
  QyAddDialogTemplate(module, withLists);
  {
    TestDialog dialog;
    ASSERT_TRUE(dialog.Create(kTestTemplate));
    auto* list = dynamic_cast<QyListBox*>(dialog.GetDlgItem(2001));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->geometry(), QRect(12, 200, 120, 60));
    ASSERT_EQ(list->count(), 2);
    // Only an entry too wide for the list gets a tip; the short one returns a null string.
    EXPECT_TRUE(list->GetItemToolTip(0).isNull());
    EXPECT_EQ(list->GetItemToolTip(1).toStdU16String(), longEntry);
    auto* combo = dynamic_cast<QyComboBox*>(dialog.GetDlgItem(2002));
    ASSERT_NE(combo, nullptr);
    EXPECT_FALSE(combo->isEditable());
    dialog.show();
    combo->showPopup();
    EXPECT_GT(combo->DroppedWidth(), combo->fontMetrics().horizontalAdvance(QString::fromStdU16String(longEntry)));
    EXPECT_EQ(combo->DroppedRows(), 3);
    combo->hidePopup();
    combo->setCurrentIndex(1);
    // The closed combo carries the tip of its selected entry.
    EXPECT_EQ(combo->toolTip().toStdU16String(), longEntry);
    auto* edit = dynamic_cast<QyComboBox*>(dialog.GetDlgItem(2003));
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isEditable());
    // A check list: the library's check list, a "ListBox" with a check box
    // on each entry and the same tips.
    auto* checks = dynamic_cast<QyCheckListBox*>(dialog.GetDlgItem(2004));
    ASSERT_NE(checks, nullptr);
    EXPECT_EQ(plat::WindowClassName(checks), QStringLiteral("ListBox"));
    ASSERT_EQ(checks->count(), 2);
    EXPECT_TRUE(checks->item(0)->flags() & Qt::ItemIsUserCheckable);
    EXPECT_EQ(checks->GetCheck(1), 0);
    checks->SetCheck(1, 1);
    EXPECT_EQ(checks->GetCheck(1), 1);
    EXPECT_TRUE(checks->GetItemToolTip(0).isNull());
    EXPECT_EQ(checks->GetItemToolTip(1).toStdU16String(), longEntry);
    // The cast goes one way: a plain list is not a check list, even though a check list reports
    // the class "ListBox".
    EXPECT_EQ(dynamic_cast<QyCheckListBox*>(dialog.GetDlgItem(2001)), nullptr);
    dialog.DestroyWindow();
  }
  // The dialog's block has closed by now, so no window built from the module's template is left.
  QyUnregisterResourceModule(module);
}

TEST_F(DialogBaseTest, ModuleRegisteredLaterOverridesTheMainModule) {
  const QyResourceModule module = QyRegisterResourceModule();
  QyDialogTemplate replacement = TestTemplate();
  replacement.caption = u"差し替えた画面";
  // The copy keeps its id, which is how it takes the place of the main module's template.
  QyAddDialogTemplate(module, replacement);
  {
    TestDialog dialog;
    ASSERT_TRUE(dialog.Create(kTestTemplate));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("差し替えた画面"));
    dialog.DestroyWindow();
  }
  QyUnregisterResourceModule(module);
  TestDialog dialog;
  ASSERT_TRUE(dialog.Create(kTestTemplate));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("調査地点の設定"));
  dialog.DestroyWindow();
}

TEST_F(DialogBaseTest, WithoutTemplateNothingIsCreated) {
  QyDialogBase dialog(9999);
  EXPECT_FALSE(dialog.Create(9999));
  // A missing template ends the run at once with -1, which cannot be mistaken for a button's id.
  EXPECT_EQ(dialog.DoModal(), -1);
}

TEST_F(DialogBaseTest, ModeTwoRestoresPositionAndSizeOnTheNextOpen) {
  QSize frame;
  {
    TestDialog dialog(kQyPlacePositionSize);
    ASSERT_TRUE(dialog.Create(kTestTemplate));
    dialog.move(50, 60);
    dialog.resize(500, 380);
    // Taken before the window goes. The frame is what gets stored, while resize() above set the
    // size inside it.
    frame = dialog.frameGeometry().size();
    dialog.DestroyWindow();
  }
  // The window rectangle is stored: the frame's size, its top-left corner.
  EXPECT_EQ(Setting(u"XPos"), 50);
  EXPECT_EQ(Setting(u"YPos"), 60);
  EXPECT_EQ(Setting(u"XSize"), frame.width());
  EXPECT_EQ(Setting(u"YSize"), frame.height());
  EXPECT_EQ(Setting(u"Zoom"), 0);
  TestDialog again(kQyPlacePositionSize);
  ASSERT_TRUE(again.Create(kTestTemplate));
  EXPECT_EQ(again.pos(), QPoint(50, 60));
  // The frame's borders have to come off the stored size again; otherwise the dialog would grow by
  // them on each open.
  EXPECT_EQ(again.size(), QSize(500, 380));
  again.DestroyWindow();
}

TEST_F(DialogBaseTest, ModeOneRestoresOnlyThePosition) {
  StorePlace(30, 0, 600, 500);  // the monitor's top: taken in mode 1
  TestDialog dialog(kQyPlacePosition);
  ASSERT_TRUE(dialog.Create(kTestTemplate));
  EXPECT_EQ(dialog.pos(), QPoint(30, 0));
  EXPECT_EQ(dialog.size(), QSize(420, 300));
  dialog.move(70, 80);
  dialog.DestroyWindow();
  EXPECT_EQ(Setting(u"XPos"), 70);
  EXPECT_EQ(Setting(u"YPos"), 80);
  EXPECT_EQ(Setting(u"XSize"), 600);  // mode 1 writes no size
}

TEST_F(DialogBaseTest, StoredPlaceThatDoesNotFitLeavesTheDialogCentred) {
  // Only 101 pixels are left from this x to the screen's right edge, too few for a dialog 420
  // wide.
  StorePlace(ScreenArea().right() - 100, 40);
  TestDialog dialog(kQyPlacePosition);
  ASSERT_TRUE(dialog.Create(kTestTemplate));
  dialog.DestroyWindow();
  TestDialog modal(kQyPlacePosition);
  QPoint shownAt;
  // The place is noted while the dialog is up, and the run is then ended so that DoModal can
  // return.
  QTimer::singleShot(0, &modal, [&] {
    shownAt = modal.pos();
    modal.EndDialog(plat::IDCANCEL);
  });
  EXPECT_EQ(modal.DoModal(), plat::IDCANCEL);
  // Half of 420 x 300 off the centre; halving in integers may shift the result by one pixel.
  const QPoint centred = ScreenArea().center() - QPoint(210, 150);
  EXPECT_NEAR(shownAt.x(), centred.x(), 1);
  EXPECT_NEAR(shownAt.y(), centred.y(), 1);
}

TEST_F(DialogBaseTest, ModeZeroAndNegativeModesKeepNothing) {
  {
    TestDialog dialog(kQyPlaceNone);
    ASSERT_TRUE(dialog.Create(kTestTemplate));
    dialog.DestroyWindow();
  }
  EXPECT_EQ(Setting(u"XPos"), -999);
  StorePlace(5, 5);
  // A negative mode neither reads nor writes: the stored 5, 5 is not used here and still stands
  // afterwards.
  TestDialog negative(-1);
  ASSERT_TRUE(negative.Create(kTestTemplate));
  EXPECT_EQ(negative.pos(), QPoint(40, 30));  // the template's own position
  negative.DestroyWindow();
  EXPECT_EQ(Setting(u"XPos"), 5);
}

TEST_F(DialogBaseTest, DialogDestroyedBeforeItWasShownWritesNothing) {
  TestDialog dialog(kQyPlacePositionSize);
  // No Create came first, so there is no place to save and the keys must stay unwritten.
  dialog.DestroyWindow();
  EXPECT_EQ(Setting(u"XPos"), -999);
}

TEST_F(DialogBaseTest, MaximisedCloseWritesOnlyZoomAndTheNextOpenMaximises) {
  StorePlace(20, 25, 450, 320);
  {
    TestDialog dialog(kQyPlacePositionSize);
    ASSERT_TRUE(dialog.Create(kTestTemplate));
    // The normal place has to survive this close, as the maximised rectangle says nothing about
    // where the dialog belongs once it is restored.
    dialog.setWindowState(Qt::WindowMaximized);
    dialog.DestroyWindow();
  }
  EXPECT_EQ(Setting(u"Zoom"), 1);
  EXPECT_EQ(Setting(u"XPos"), 20);
  EXPECT_EQ(Setting(u"XSize"), 450);
  TestDialog again(kQyPlacePositionSize);
  ASSERT_TRUE(again.Create(kTestTemplate));
  EXPECT_TRUE(again.isMaximized());
  again.DestroyWindow();
}

TEST_F(DialogBaseTest, ModelessDialogShownAgainReturnsToItsStoredPlace) {
  StorePlace(15, 35);
  TestDialog dialog(kQyPlacePosition);
  ASSERT_TRUE(dialog.Create(kTestTemplate));
  dialog.move(200, 100);
  // Hiding does not save the 200, 100; showing goes back to the section and finds 15, 35.
  dialog.hide();
  dialog.show();
  EXPECT_EQ(dialog.pos(), QPoint(15, 35));
  dialog.DestroyWindow();
}

TEST_F(DialogBaseTest, ResizableDialogNeverGetsSmallerThanItsTemplate) {
  StorePlace(10, 10, 200, 100);
  TestDialog dialog(kQyPlacePositionSize);
  ASSERT_TRUE(dialog.Create(kTestTemplate));
  EXPECT_EQ(dialog.size(), QSize(420, 300));  // the stored size raised to the minimum
  dialog.resize(100, 100);
  EXPECT_EQ(dialog.size(), QSize(420, 300));
  dialog.resize(520, 310);
  EXPECT_EQ(dialog.size(), QSize(520, 310));
  dialog.DestroyWindow();
}

TEST_F(DialogBaseTest, AnchorsMoveAndStretchControlsOnResize) {
  TestDialog dialog;
  // Turns the layout on before Create, because the anchors are added while the dialog initialises
  // and are refused without it.
  EXPECT_TRUE(dialog.EnableResizeFromProfile(u"TestDlg"));
  bool anchored = false, missing = true;
  dialog.init = [&](TestDialog* d) {
    anchored = d->AddLayoutAnchor(plat::IDOK, 3, 0) && d->AddLayoutAnchor(kNote, 0, 1) &&
               d->AddLayoutAnchor(plat::IDCANCEL, 3, 0, {50, 100});
    // An id without a control is refused, and the anchors already added keep working.
    missing = d->AddLayoutAnchor(4711, 3, 0);
  };
  ASSERT_TRUE(dialog.Create(kTestTemplate));
  EXPECT_TRUE(anchored);
  EXPECT_FALSE(missing);
  dialog.resize(520, 350);
  // The dialog grew by 100 across and 50 down. OK moves by the whole of both; Cancel takes 50
  // percent across and 100 percent down, so it moves by 50 and 50. The note keeps its corner and
  // widens from 390 to 490.
  EXPECT_EQ(dialog.GetDlgItem(plat::IDOK)->geometry(), QRect(328, 312, 88, 28));
  EXPECT_EQ(dialog.GetDlgItem(plat::IDCANCEL)->geometry(), QRect(372, 312, 88, 28));
  EXPECT_EQ(dialog.GetDlgItem(kNote)->geometry(), QRect(12, 78, 490, 22));
  EXPECT_EQ(dialog.GetDlgItem(kNameEdit)->geometry(), QRect(110, 12, 200, 24));
  dialog.DestroyWindow();
}

TEST_F(DialogBaseTest, AnchorsNeedTheLayoutWhichTheSettingCanSwitchOff) {
  QyWriteProfileInt(u"TestDlg", u"EnableResize", 0);
  TestDialog dialog;
  EXPECT_FALSE(dialog.EnableResizeFromProfile(u"TestDlg"));
  // Starts as true, so the false below proves that the callback ran.
  bool anchored = true;
  dialog.init = [&](TestDialog* d) { anchored = d->AddLayoutAnchor(plat::IDOK, 3, 0); };
  ASSERT_TRUE(dialog.Create(kTestTemplate));
  EXPECT_FALSE(anchored);
  dialog.DestroyWindow();
}

TEST_F(DialogBaseTest, FirstFocusComesFromTheSection) {
  QyWriteProfileInt(u"TestDlg", u"FirstFocus", kValueEdit);
  TestDialog dialog;
  ASSERT_TRUE(dialog.Create(kTestTemplate));
  dialog.activateWindow();
  // 0 means the focus was set; an unknown id, an empty section name and a null one answer 1 and
  // leave the focus where it was.
  EXPECT_EQ(dialog.SetFirstFocus(u"TestDlg"), 0);
  EXPECT_EQ(dialog.focusWidget(), dialog.GetDlgItem(kValueEdit));
  QyWriteProfileInt(u"TestDlg", u"FirstFocus", 4711);
  EXPECT_EQ(dialog.SetFirstFocus(u"TestDlg"), 1);
  EXPECT_EQ(dialog.SetFirstFocus(u""), 1);
  EXPECT_EQ(dialog.SetFirstFocus(nullptr), 1);
  EXPECT_EQ(dialog.focusWidget(), dialog.GetDlgItem(kValueEdit));
  dialog.DestroyWindow();
}

TEST_F(DialogBaseTest, ModalRunEndsWithOkAfterTheExchangeAndSavesThePlace) {
  TestDialog dialog(kQyPlacePosition);
  int value = 0;
  // On OK the exchange runs from the controls to the variables, which is how the text 1234 reaches
  // the integer.
  dialog.exchange = [&](QyDataExchange* pDX) { dialog.DdxText(pDX, kValueEdit, value); };
  QTimer::singleShot(0, &dialog, [&] {
    dialog.SetDlgItemText(kValueEdit, u"1234");
    static_cast<QPushButton*>(dialog.GetDlgItem(plat::IDOK))->click();
  });
  EXPECT_EQ(dialog.DoModal(), plat::IDOK);
  EXPECT_EQ(value, 1234);
  EXPECT_EQ(dialog.commands, std::vector<int>({plat::IDOK}));
  EXPECT_NE(Setting(u"XPos"), -999);
}

TEST_F(DialogBaseTest, SecondModalRunSavesThePlaceAgain) {
  TestDialog dialog(kQyPlacePosition);
  // Each run has to save anew: if the place were saved once per object, XPos would still be 30
  // after the second run.
  for (int x : {30, 60}) {
    QTimer::singleShot(0, &dialog, [&dialog, x] {
      dialog.move(x, 40);
      dialog.EndDialog(plat::IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), plat::IDCANCEL);
    EXPECT_EQ(Setting(u"XPos"), x);
  }
}

TEST_F(DialogBaseTest, EscapeAndCloseCancel) {
  TestDialog dialog;
  // QDialog turns both Escape and a close into reject(), so this one call stands for the two.
  QTimer::singleShot(0, &dialog, [&] { dialog.reject(); });
  EXPECT_EQ(dialog.DoModal(), plat::IDCANCEL);
}

class DialogFontTest : public DialogBaseTest {
 protected:
  // The application font is shared by the whole process, so each test puts it back.
  void SetUp() override { previous = QApplication::font(); }
  void TearDown() override { QApplication::setFont(previous); }
  QFont previous;
};

TEST_F(DialogFontTest, FacePolicyGivesControlsTheMainFontAndLabelsTheLabelFont) {
  QyWriteProfileString(u"SystemEnvMgr", u"FontFace", u"IPAGothic");
  // 12 points at 96 dots per inch are 12 * 96 / 72 = 16 pixels.
  QyWriteProfileInt(u"SystemEnvMgr", u"FontPoint", 12);
  TestDialog dialog;
  ASSERT_TRUE(dialog.Create(kTestTemplate));
  QWidget* edit = dialog.GetDlgItem(kNameEdit);
  QWidget* label = dialog.GetDlgItem(kNote);
  EXPECT_EQ(edit->font().family(), QStringLiteral("IPAGothic"));
  EXPECT_EQ(edit->font().pixelSize(), 16);
  EXPECT_EQ(label->font().family(), QStringLiteral("MS UI Gothic"));
  // Two pixels below the main font, as in the Yu Gothic UI test, where 20 gives 18.
  EXPECT_EQ(label->font().pixelSize(), 14);
  dialog.DestroyWindow();
}

TEST_F(DialogFontTest, AboveZeroEveryControlGetsTheMainFont) {
  QyWriteProfileString(u"SystemEnvMgr", u"FontFace", u"IPAGothic");
  // With 1 the labels lose their own face; with the key absent, as in the test before, they keep
  // it.
  QyWriteProfileInt(u"SystemEnvMgr", u"DlgFonts", 1);
  TestDialog dialog;
  ASSERT_TRUE(dialog.Create(kTestTemplate));
  EXPECT_EQ(dialog.GetDlgItem(kNote)->font().family(), QStringLiteral("IPAGothic"));
  dialog.DestroyWindow();
}

TEST_F(DialogFontTest, FontsStayWithoutFaceOrWhenSwitchedOff) {
  // A face different from the one set further down, so an unwanted change would be seen.
  QApplication::setFont(QFont(QStringLiteral("IPAPGothic")));
  {
    TestDialog dialog;
    ASSERT_TRUE(dialog.Create(kTestTemplate));
    EXPECT_EQ(dialog.GetDlgItem(kNote)->font().family(), QStringLiteral("IPAPGothic"));
    dialog.DestroyWindow();
  }
  QyWriteProfileString(u"SystemEnvMgr", u"FontFace", u"IPAGothic");
  // -1 switches the fonts off even though a face is set.
  QyWriteProfileInt(u"SystemEnvMgr", u"DlgFonts", -1);
  TestDialog dialog;
  ASSERT_TRUE(dialog.Create(kTestTemplate));
  EXPECT_EQ(dialog.GetDlgItem(kNameEdit)->font().family(), QStringLiteral("IPAPGothic"));
  dialog.DestroyWindow();
}

TEST_F(DialogFontTest, YuGothicUiSystemsGetTheirFaceAtTheTemplateHeight) {
  // No FontFace is written here: Yu Gothic UI as the application font is enough to give controls
  // and labels their separate faces.
  QFont ui(QStringLiteral("Yu Gothic UI"));
  ui.setPixelSize(20);
  QApplication::setFont(ui);
  TestDialog dialog;
  ASSERT_TRUE(dialog.Create(kTestTemplate));
  EXPECT_EQ(dialog.GetDlgItem(kNameEdit)->font().family(), QStringLiteral("Yu Gothic UI"));
  EXPECT_EQ(dialog.GetDlgItem(kNameEdit)->font().pixelSize(), 20);
  EXPECT_EQ(dialog.GetDlgItem(kNote)->font().family(), QStringLiteral("MS UI Gothic"));
  EXPECT_EQ(dialog.GetDlgItem(kNote)->font().pixelSize(), 18);
  dialog.DestroyWindow();
}

TEST_F(DialogBaseTest, FixedDialogTallerThanTheScreenGetsAScrollBar) {
  const int screenHeight = ScreenArea().height();
  QyDialogTemplate tall = TestTemplate(false);
  // One pixel above the limit: a dialog of the screen height less 64 still goes without a bar, as
  // the second half shows. A taller one is cut to the screen height less 128, so here 65 pixels
  // stay out of sight.
  tall.height = screenHeight - 63;
  QyAddDialogTemplate(kQyMainModule, tall);
  {
    TestDialog dialog;
    ASSERT_TRUE(dialog.Create(kTestTemplate));
    EXPECT_TRUE(dialog.HasScrollBar());
    EXPECT_EQ(dialog.height(), screenHeight - 128);
    // Scrolling to the end brings the bottom buttons into view.
    QScrollBar* bar = dialog.findChild<QScrollBar*>();
    ASSERT_NE(bar, nullptr);
    const int okTop = dialog.GetDlgItem(plat::IDOK)->y();
    bar->setValue(bar->maximum());
    // Scrolling moves the controls themselves up by the bar's value.
    EXPECT_EQ(dialog.GetDlgItem(plat::IDOK)->y(), okTop - bar->maximum());
    dialog.DestroyWindow();
  }
  tall.height = screenHeight - 64;
  // Adding the same id to the same module again replaces the earlier template.
  QyAddDialogTemplate(kQyMainModule, tall);
  TestDialog dialog;
  ASSERT_TRUE(dialog.Create(kTestTemplate));
  EXPECT_FALSE(dialog.HasScrollBar());
  dialog.DestroyWindow();
}

TEST_F(DialogBaseTest, LabelMnemonicLeadsToTheNextItem) {
  TestDialog dialog;
  ASSERT_TRUE(dialog.Create(kTestTemplate));
  // The first label carries "&N" and names the name field.
  QLabel* label = nullptr;
  for (QLabel* candidate : dialog.findChildren<QLabel*>()) {
    // The last match is kept, so a second label with an ampersand in the template would change
    // which one is checked.
    if (candidate->text().contains(QLatin1Char('&'))) label = candidate;
  }
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->buddy(), dialog.GetDlgItem(kNameEdit));
  dialog.DestroyWindow();
}

}  // namespace

namespace {

// Kept outside the test because the help hook is a plain function and cannot hold a reference to a
// local.
std::vector<unsigned> g_helpAsked;
int RecordHelp(unsigned helpId) {
  g_helpAsked.push_back(helpId);
  return 1;
}

// F1 (WM_HELP), the Help button 57670 and the command 57671 show the help of
// the dialog's help id, its template id, and never reach the dialog's own
// commands; WM_HELP answers TRUE. Without an installed help nothing happens.
TEST_F(DialogBaseTest, HelpComesForTheDialogsHelpId) {
  // An id different from the usual template's, so the recorded help id can only come from this
  // one.
  constexpr unsigned kHelpTemplate = 1333;
  QyDialogTemplate t = TestTemplate(false);
  t.id = kHelpTemplate;
  t.items.push_back({kQyHelpCommand, QyDialogItemKind::kPushButton, u"ヘルプ", 12, 230, 88, 28, {}});
  QyAddDialogTemplate(kQyMainModule, std::move(t));
  g_helpAsked.clear();
  const QyDialogHelp previous = QySetDialogHelp(&RecordHelp);
  TestDialog dialog;
  ASSERT_TRUE(dialog.Create(kHelpTemplate));
  EXPECT_EQ(dialog.SendMessage(plat::WM_HELP, 0, 0), 1);
  EXPECT_EQ(dialog.SendMessage(plat::WM_COMMAND, kQyHelpIndexCommand, 0), 1);
  static_cast<QPushButton*>(dialog.GetDlgItem(kQyHelpCommand))->click();
  QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
  // Sent to a field, not to the dialog: a key the field does not use travels up to its parent.
  QApplication::sendEvent(dialog.GetDlgItem(kNameEdit), &f1);
  QKeyEvent shiftF1(QEvent::KeyPress, Qt::Key_F1, Qt::ShiftModifier);
  QApplication::sendEvent(&dialog, &shiftF1);
  // WM_HELP, the index command, the button and F1 make four; Shift+F1 adds none.
  EXPECT_EQ(g_helpAsked, std::vector<unsigned>(4, kHelpTemplate));
  EXPECT_TRUE(dialog.commands.empty());
  QySetDialogHelp(nullptr);
  EXPECT_EQ(dialog.SendMessage(plat::WM_HELP, 0, 0), 1);
  EXPECT_EQ(QyShowDialogHelp(kHelpTemplate), 0);
  EXPECT_EQ(g_helpAsked.size(), 4u);
  // Returns the null installed above and puts the earlier hook back.
  EXPECT_EQ(QySetDialogHelp(previous), nullptr);
  dialog.DestroyWindow();
}

// A dialog that ends while it initialises is never shown: its run answers
// the value it ended with at once.
TEST_F(DialogBaseTest, ADialogEndedWhileItInitialisesIsNeverShown) {
  TestDialog dialog;
  dialog.init = [](TestDialog* self) { self->EndDialog(0); };
  bool shown = false;
  QTimer guard;
  // Keeps a failing run from blocking: if the dialog did appear, the timer records it and ends the
  // run.
  QObject::connect(&guard, &QTimer::timeout, [&] {
    if (dialog.isVisible()) shown = true, dialog.EndDialog(plat::IDCANCEL);
  });
  guard.start(5);
  EXPECT_EQ(dialog.DoModal(), 0);
  EXPECT_FALSE(shown);
  guard.stop();
  // Its next run shows as usual.
  dialog.init = nullptr;
  QTimer::singleShot(0, &dialog, [&] { dialog.EndDialog(plat::IDOK); });
  EXPECT_EQ(dialog.DoModal(), plat::IDOK);
}

}  // namespace
