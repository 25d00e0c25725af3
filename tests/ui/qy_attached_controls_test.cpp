// Attached controls replacing template items: buttons, menu buttons, statics,
// the calculator field with script buttons, the browse fields and their
// drops, and the dialog writers' Shift+Ctrl+click aid.
#include <gtest/gtest.h>
#include <QUrl>
#include <QMimeData>
#include <QDropEvent>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMouseEvent>
#include <QPushButton>

#include "foundation/qy_profile_values.h"
#include "foundation/qy_resources.h"
#include "platform/gui/plat_controls.h"
#include "platform/gui/plat_window.h"
#include "ui/gui/qy_dialog_base_impl.h"
#include "ui/gui/qy_browse_edits.h"
#include "ui/gui/qy_buttons.h"
#include "ui/gui/qy_calc_edit.h"
#include "ui/gui/qy_file_dialog2.h"
#include "ui/gui/qy_file_dialogs.h"
#include "ui/gui/qy_script.h"
#include "ui/gui/qy_static_controls.h"
#include "ui/qy_active_script_host.h"
#include "ui_test_dialog.h"

namespace {

using namespace ui_test;

// Each test gets a fresh fixture and so an unused dialog. The dialog is closed by hand with
// DestroyWindow, and a test that opens several must do that before it calls Open again.
class AttachTest : public ::testing::Test, public DialogFixtureBase {
 protected:
  // What the search for a calculator script found outlives the field that started it. Without a
  // reset on both sides, a script written by one test would decide the extra buttons of the next.
  void SetUp() override { QyCalcEditResetScriptLookup(); }
  void TearDown() override { QyCalcEditResetScriptLookup(); }
  // The callback has to be stored before Create, because it runs while the dialog is being
  // created; that is why tests can use the pointers it captured once Open returns. A failed ASSERT
  // here leaves Open but not the calling test, so tests check those pointers themselves.
  void Open(std::function<void(TestDialog*)> init) {
    dialog.init = std::move(init);
    ASSERT_TRUE(dialog.Create(kTestTemplate));
  }
  // Writes the calculator script beside the settings file.
  void WriteScript(const char* name, const char* code) {
    // The file is flushed and closed when the QFile goes out of scope, so its content is complete
    // once the helper returns. Some tests also use it to create an ordinary file to drop.
    QFile file(QString::fromStdString(scratch.Path(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(code);
  }
  TestDialog dialog;
};

TEST_F(AttachTest, ReplacementTakesTheItemsPlaceIdTextAndFont) {
  QRect before;
  QFont font;
  CBCGPButtonEx* button = nullptr;
  // Starts as a non-null dummy, so the later null check proves that AttachButton returned null and
  // not that the variable was left untouched.
  CShadeButtonST* missing = reinterpret_cast<CShadeButtonST*>(1);
  Open([&](TestDialog* d) {
    // Place and font are read before the attach, since afterwards GetDlgItem returns the
    // replacement and the comparison would prove nothing.
    before = d->GetDlgItem(kBrowseButton)->geometry();
    font = d->GetDlgItem(kBrowseButton)->font();
    button = d->AttachPlainButton(kBrowseButton);
    missing = d->AttachButton(4711, 2003);
  });
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(missing, nullptr);
  // The failed attach for the unknown id must not be counted.
  EXPECT_EQ(dialog.Impl().AttachedCount(), 1u);
  EXPECT_EQ(dialog.GetDlgItem(kBrowseButton), button);
  EXPECT_EQ(button->geometry(), before);
  EXPECT_EQ(button->text(), QStringLiteral("参照..."));
  EXPECT_EQ(button->font(), font);
  EXPECT_EQ(plat::WindowClassName(button), QStringLiteral("Button"));
  // Exactly one item of that id remains.
  int withId = 0;
  // Each comparison adds 0 or 1. A template button left among the children with its id would make
  // the sum 2.
  for (QWidget* child : dialog.findChildren<QWidget*>()) withId += plat::ControlId(child) == kBrowseButton;
  EXPECT_EQ(withId, 1);
  button->click();
  EXPECT_EQ(dialog.commands, std::vector<int>({kBrowseButton}));
  dialog.DestroyWindow();
}

TEST_F(AttachTest, AttachedOkButtonStillEndsTheDialog) {
  Open([](TestDialog* d) { d->AttachButton(plat::IDOK, 2003); });
  // The button is fetched by id and not taken from the callback; if the template's own button were
  // still there, the cast would give null and stop the test.
  auto* ok = dynamic_cast<CShadeButtonST*>(dialog.GetDlgItem(plat::IDOK));
  ASSERT_NE(ok, nullptr);
  EXPECT_TRUE(ok->isDefault());
  ok->click();
  EXPECT_EQ(dialog.result(), plat::IDOK);
  dialog.DestroyWindow();
}

TEST_F(AttachTest, ImageIdsNameBitmapsOrStripIcons) {
  EXPECT_EQ(QyDecodeImageId(0).kind, QyImageRef::kNone);
  const QyImageRef bitmap = QyDecodeImageId(2003);
  EXPECT_EQ(bitmap.kind, QyImageRef::kBitmap);
  EXPECT_EQ(bitmap.bitmapId, 2003u);
  // The top byte holds a 1-based icon index and the rest the strip's id: 0x02000065 splits into 2
  // and 0x65, which is 101. 2003 has an empty top byte and is therefore a plain bitmap id.
  const QyImageRef icon = QyDecodeImageId(0x02000065);
  EXPECT_EQ(icon.kind, QyImageRef::kStripIcon);
  EXPECT_EQ(icon.bitmapId, 101u);
  EXPECT_EQ(icon.stripIndex, 2);
}

TEST_F(AttachTest, ShiftControlClickNamesTheDialogAndTheButton) {
  CBCGPButtonEx* button = nullptr;
  Open([&](TestDialog* d) { button = d->AttachPlainButton(kBrowseButton); });
  const QPointF at(5, 5);
  // The events are built by hand because QPushButton's click() carries no modifier keys. The
  // release reports no held buttons, as Qt does once the last one is up.
  QMouseEvent press(QEvent::MouseButtonPress, at, button->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::ShiftModifier | Qt::ControlModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, button->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::ShiftModifier | Qt::ControlModifier);
  QApplication::sendEvent(button, &press);
  QApplication::sendEvent(button, &release);
  ASSERT_EQ(messages.size(), 1u);
  // The comparison is exact, down to the two blanks before the line break and the one at the end.
  EXPECT_EQ(messages[0], QStringLiteral("Dialog:調査地点の設定   Button:参照...  \r\n1332 , 1004 "));
  EXPECT_TRUE(dialog.commands.empty());  // the click itself does not happen
  dialog.DestroyWindow();
}

TEST_F(AttachTest, MenuButtonKeepsItsEntriesAndSeparators) {
  CShadeButtonST* menu = nullptr;
  CShadeButtonST* plain = nullptr;
  Open([&](TestDialog* d) {
    // The entry with id -1 and no text is the separator. It stays in the list, so three entries
    // are expected and the one at index 1 keeps a negative id.
    menu = d->AttachMenuButton(kMenuButton, 0, {{2001, u"写真を追加"}, {-1, u""}, {2002, u"削除"}});
    plain = d->AttachMenuButton(kBrowseButton, 0, {});
  });
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->MenuItems().size(), 3u);
  EXPECT_LT(menu->MenuItems()[1].id, 0);
  // Without entries it is a plain shaded button: a click is its command.
  plain->click();
  EXPECT_EQ(dialog.commands, std::vector<int>({kBrowseButton}));
  dialog.DestroyWindow();
}

// The main window asked for a button's tooltip: the registered message's
// help id and button.
class TipQueryWindow : public QWidget, public plat::Window {
 public:
  // QWidget is listed first among the bases and is thus already constructed when this is handed to
  // plat::Window.
  TipQueryWindow() : plat::Window(this) {}
  std::vector<std::pair<plat::WPARAM, plat::LPARAM>> asked;

 protected:
  plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override {
    // A registered message gets its number at run time, so it is found by registering the same
    // name again and cannot be a case label. The answer is 0 for every message: the window records
    // the request but supplies no text.
    if (message == plat::RegisterWindowMessage(u"QyDialogGetDlgButtonToolTipText")) asked.emplace_back(wParam, lParam);
    return 0;
  }
};

// Reads a pixel at the icon's first own size, so no scaling blurs it. The alpha value ends up in
// the top byte. An icon without sizes gives 0, which also looks transparent, so a transparency
// check needs a colour check on the same icon beside it.
QRgb IconPixel(const QIcon& icon, QPoint at) {
  const QList<QSize> sizes = icon.availableSizes();
  if (sizes.isEmpty()) return 0;
  return icon.pixmap(sizes.front()).toImage().convertToFormat(QImage::Format_ARGB32).pixel(at);
}

TEST_F(AttachTest, ShadeButtonsShowTheirImagesAndMenuButtonsTheirArrow) {
  QDir().mkpath(QString::fromStdString(scratch.Path("res/BITMAP")));
  // Draws two 16-pixel icons side by side. The magenta pixel at (16, 0) is the top left corner of
  // the second icon, so it shows up as that icon's pixel (0, 0).
  const auto strip = [&](const char* name, QRgb first, QRgb second) {
    QImage image(32, 16, QImage::Format_RGB32);
    image.fill(first);
    for (int y = 0; y < 16; ++y)
      for (int x = 16; x < 32; ++x) image.setPixel(x, y, second);
    image.setPixel(16, 0, qRgb(255, 0, 255));
    ASSERT_TRUE(image.save(QString::fromStdString(scratch.Path(name)), "BMP"));
  };
  // Four different colours tell which strip and which half an icon was cut from: the second icon
  // of 101 is blue, its partner from 102 yellow.
  strip("res/BITMAP/#101.bmp", qRgb(0, 180, 0), qRgb(0, 0, 180));
  strip("res/BITMAP/#102.bmp", qRgb(180, 0, 0), qRgb(180, 180, 0));
  QImage bitmap(6, 4, QImage::Format_RGB32);
  bitmap.fill(QColor(192, 192, 192));
  bitmap.setPixel(1, 1, qRgb(200, 0, 0));
  ASSERT_TRUE(bitmap.save(QString::fromStdString(scratch.Path("res/BITMAP/#130.bmp")), "BMP"));
  // The resource folder is shared by the whole program. The old one is kept and put back at the
  // end, or later tests would look for their bitmaps in this scratch folder.
  const std::u16string previous = QyResources::SetMainFolder(scratch.Wide("res") + u"/");

  CShadeButtonST* icons = nullptr;
  CShadeButtonST* picture = nullptr;
  CShadeButtonST* arrow = nullptr;
  Open([&](TestDialog* d) {
    // The second icon of strip 101, paired with the second icon of strip 102.
    icons = d->AttachButton(kBrowseButton, (2u << 24) | 101);
    picture = d->AttachButton(kNote + 100, 0);
    arrow = d->AttachMenuButton(kMenuButton, 0, {{2001, u"写真を追加"}});
  });
  ASSERT_NE(icons, nullptr);
  EXPECT_EQ(IconPixel(icons->FirstIcon(), {8, 8}) & 0xFFFFFF, qRgb(0, 0, 180) & 0xFFFFFF);
  EXPECT_EQ(IconPixel(icons->FirstIcon(), {0, 0}) >> 24, 0u) << "magenta is transparent";
  EXPECT_EQ(IconPixel(icons->SecondIcon(), {8, 8}) & 0xFFFFFF, qRgb(180, 180, 0) & 0xFFFFFF);
  EXPECT_EQ(picture, nullptr) << "no such item";
  ASSERT_NE(arrow, nullptr);
  const QImage drawn = arrow->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(drawn.size(), QSize(16, 16));
  // Compared without a mask, so the pixel must be fully opaque as well as of the right colour.
  EXPECT_EQ(drawn.pixel(8, 6), qRgb(64, 64, 128)) << "inside the triangle";
  EXPECT_EQ(drawn.pixel(1, 12) >> 24, 0u) << "the yellow ground is transparent";
  EXPECT_EQ(arrow->layoutDirection(), Qt::RightToLeft) << "the arrow right of the text";
  dialog.DestroyWindow();

  // The same dialog object is opened a second time, which gives the template's button back for
  // another replacement.
  Open([&](TestDialog* d) { picture = d->AttachButton(kBrowseButton, 130); });
  ASSERT_NE(picture, nullptr);
  const QImage shown = picture->icon().pixmap(picture->iconSize()).toImage().convertToFormat(QImage::Format_ARGB32);
  ASSERT_FALSE(shown.isNull());
  const double k = shown.width() / 6.0;  // scaled to the screen's resolution
  // Aims at the middle of source pixel (1, 1), the red one. With an image 12 pixels wide, k is 2,
  // the red pixel covers 2 to 3 and the point looked at is 3.
  EXPECT_EQ(shown.pixel(static_cast<int>(1.5 * k), static_cast<int>(1.5 * k)) & 0xFFFFFF, qRgb(200, 0, 0) & 0xFFFFFF);
  EXPECT_EQ(shown.pixel(0, 0) >> 24, 0u) << "light grey is transparent";
  dialog.DestroyWindow();
  QyResources::SetMainFolder(previous);
}

TEST_F(AttachTest, AnImageButtonWithoutATooltipAsksTheMainWindowForOne) {
  TipQueryWindow main;
  // The main window is a local object, so the previous one must be restored before this test
  // returns; otherwise the program would keep a pointer to a destroyed window.
  QWidget* previous = plat::SetMainWindow(&main);
  CBCGPButtonEx* asking = nullptr;
  CBCGPButtonEx* told = nullptr;
  QyDialogBaseImpl impl;
  Open([&](TestDialog* d) {
    asking = impl.AttachSvgButton(d, kBrowseButton, nullptr, 0, 0, nullptr, nullptr, 0);
    told = impl.AttachSvgButton(d, kMenuButton, nullptr, 0, 0, u"色を拾う", nullptr, 0);
  });
  ASSERT_NE(asking, nullptr);
  ASSERT_NE(told, nullptr);
  // Two buttons were attached but just one request arrived: the button that was given a text does
  // not ask.
  ASSERT_EQ(main.asked.size(), 1u);
  // The request carries the dialog's template id in wParam and the button's address in lParam.
  EXPECT_EQ(main.asked[0].first, kTestTemplate);
  EXPECT_EQ(main.asked[0].second, reinterpret_cast<plat::LPARAM>(asking));
  // Win32 reserves the numbers from 0xC000 for registered messages, which keeps them clear of a
  // window's private ones.
  EXPECT_GE(plat::RegisterWindowMessage(u"QyDialogGetDlgButtonToolTipText"), 0xC000u);
  dialog.DestroyWindow();
  plat::SetMainWindow(previous);
}

TEST_F(AttachTest, StaticTextKeepsTheTextAndTakesScaleAndFormat) {
  QyStaticText* text = nullptr;
  int pixelsBefore = 0;
  Open([&](TestDialog* d) {
    QFont font = d->GetDlgItem(kNote)->font();
    // A pixel size is set first because QFont reports -1 for a font sized in points. It also makes
    // the scaling exact: 12 * 1.5 gives 18.
    font.setPixelSize(12);
    d->GetDlgItem(kNote)->setFont(font);
    pixelsBefore = 12;
    text = d->AttachStaticText(kNote, 1.5, kDtCenter | kDtSingleLine);
  });
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), QStringLiteral("写真とメモは記録フォルダに保存されます。"));
  EXPECT_EQ(text->font().pixelSize(), pixelsBefore * 3 / 2);
  EXPECT_TRUE(text->alignment() & Qt::AlignHCenter);
  // A scale of 0 and a format of -1 mean no change, so the 18 pixels and the flags from the attach
  // must survive both calls.
  text->ScaleFont(0);
  text->SetFormat(-1);
  EXPECT_EQ(text->font().pixelSize(), 18);
  EXPECT_EQ(text->Format(), kDtCenter | kDtSingleLine);
  dialog.DestroyWindow();
}

// The image id picks what the image static shows: nothing, a bitmap
// resource (the mask colour transparent) centred, or an icon cut from a
// 16-pixel strip by the 1-based index in the top byte.
TEST_F(AttachTest, ImageStaticShowsTheBitmapOrStripIconOfItsImageId) {
  QDir().mkpath(QString::fromStdString(scratch.Path("res/BITMAP")));
  QImage bitmap(6, 4, QImage::Format_RGB32);
  // The bitmap is magenta with its three left columns painted red, so the colour changes exactly
  // at its centre, from which the cases measure.
  bitmap.fill(QColor(255, 0, 255));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 3; ++x) bitmap.setPixel(x, y, qRgb(200, 0, 0));
  ASSERT_TRUE(bitmap.save(QString::fromStdString(scratch.Path("res/BITMAP/#130.bmp")), "BMP"));
  QImage strip(32, 16, QImage::Format_RGB32);
  strip.fill(QColor(0, 180, 0));
  for (int y = 0; y < 16; ++y)
    for (int x = 16; x < 32; ++x) strip.setPixel(x, y, qRgb(0, 0, 180));
  strip.setPixel(16, 0, qRgb(255, 0, 255));
  ASSERT_TRUE(strip.save(QString::fromStdString(scratch.Path("res/BITMAP/#131.bmp")), "BMP"));
  const std::u16string previous = QyResources::SetMainFolder(scratch.Wide("res") + u"/");

  // Grey is the dialog's ground, expected wherever the static draws nothing or lets it show
  // through.
  const QRgb grey = qRgb(240, 240, 240), red = qRgb(200, 0, 0), magenta = qRgb(255, 0, 255);
  struct Case {
    uint32_t imageId;
    int mask;
    QPoint at[3];       // where to look, from the control's centre (bitmaps) or its corner (icons)
    QRgb expected[3];
  };
  // The 6-pixel bitmap has its centre at column 3, so offset -2 hits column 1 (red), +1 hits
  // column 4 (magenta) and -4 falls outside (grey). A mask of -1 leaves a bitmap's magenta
  // visible, yet a strip icon's magenta corner is transparent even then. For icons, (20, 4) lies
  // right of the 16 pixels. An index or id that does not exist still yields a control, just an
  // empty one.
  const Case cases[] = {
      {0, -1, {{-2, 0}, {1, 0}, {0, 0}}, {grey, grey, grey}},
      {130, -1, {{-2, 0}, {1, 0}, {-4, 0}}, {red, magenta, grey}},
      {130, 0xFF00FF, {{-2, 0}, {1, 0}, {-4, 0}}, {red, grey, grey}},
      {(1u << 24) | 131, -1, {{8, 8}, {0, 0}, {20, 4}}, {qRgb(0, 180, 0), qRgb(0, 180, 0), grey}},
      {(2u << 24) | 131, -1, {{8, 8}, {0, 0}, {20, 4}}, {qRgb(0, 0, 180), grey, grey}},
      {(3u << 24) | 131, -1, {{8, 8}, {0, 0}, {20, 4}}, {grey, grey, grey}},  // beyond the strip
      {999, -1, {{-2, 0}, {1, 0}, {0, 0}}, {grey, grey, grey}},               // no such bitmap
  };
  for (const Case& c : cases) {
    QyImageStatic* image = nullptr;
    // Attaching replaces the template item, so each case opens a new dialog to start from the
    // original static.
    Open([&](TestDialog* d) { image = d->AttachImageStatic(kNote, c.imageId, c.mask); });
    ASSERT_NE(image, nullptr) << c.imageId;
    EXPECT_EQ(dialog.GetDlgItem(kNote), image);
    // grab() renders the widget into an image by itself, so nothing needs to be visible on a
    // screen.
    const QImage shot = image->grab().toImage();
    // An id from 0x1000000 up has a non-zero top byte and so names a strip icon, which is drawn
    // from the corner; bitmaps are measured from the centre.
    const bool icon = c.imageId >= 0x1000000u;
    const QPoint origin = icon ? QPoint(0, 0) : QPoint(image->width() / 2, image->height() / 2);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(shot.pixel(origin + c.at[i]) & 0xFFFFFF, c.expected[i] & 0xFFFFFF)
          << std::hex << c.imageId << " point " << i;
    dialog.DestroyWindow();
  }
  QyResources::SetMainFolder(previous);
}

TEST_F(AttachTest, IntegerCalcFieldCutsTextsSetAtTheirPoint) {
  QyCalcEdit* edit = nullptr;
  Open([&](TestDialog* d) { edit = d->AttachCalcEdit(kCalcEdit, 1); });
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(edit->IntegerMode());
  // The text is cut at its first point and not rounded, so 12.75 gives 12 and .5 gives an empty
  // field. The last pair must stay last: it leaves the 12 that the typing check below builds on.
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"12.75", u"12"}, {u"1.2.3", u"1"}, {u".5", u""}, {u"12", u"12"}};
  for (const auto& [set, shown] : cases) {
    dialog.SetDlgItemText(kCalcEdit, set);
    EXPECT_EQ(dialog.GetDlgItemText(kCalcEdit), shown) << QString::fromStdU16String(set).toStdString();
  }
  // Typed characters are not filtered.
  edit->insert(QStringLiteral(".5"));
  EXPECT_EQ(edit->text(), QStringLiteral("12.5"));
  dialog.DestroyWindow();
}

TEST_F(AttachTest, CalculatorGetsOneButtonPerScriptFunctionInOrder) {
  // The script has to exist before the first field looks for it, because the outcome of that
  // search is kept.
  WriteScript("OrvCalc.js",
              "function Double(x) { return x * 2; }\n"
              "function Tax(x) { return (x * 1.1).toFixed(2); }\n"
              "function Words(x) { return 'many'; }\n");
  QyCalcEdit* edit = nullptr;
  Open([&](TestDialog* d) { edit = d->AttachCalcEdit(kCalcEdit, 0); });
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->ExtraCommands(), std::vector<std::u16string>({u"Double", u"Tax", u"Words"}));
  QyCalculator* calculator = edit->ShowCalculator();
  calculator->SetValue(100);
  // User commands count from 100 in the order of the functions: 100 is Double, 101 Tax, 102 Words.
  // Each takes the current value and replaces it, so the steps chain: Tax turns 100 into the text
  // 110.00, read back as 110, and Double turns that into 220.
  edit->OnCalculatorUserCommand(calculator, 101);  // the second function
  EXPECT_DOUBLE_EQ(calculator->Value(), 110.0);
  edit->OnCalculatorUserCommand(calculator, 100);
  EXPECT_DOUBLE_EQ(calculator->Value(), 220.0);
  // A result that is no number gives 0, not the error state.
  edit->OnCalculatorUserCommand(calculator, 102);
  EXPECT_DOUBLE_EQ(calculator->Value(), 0.0);
  EXPECT_FALSE(calculator->IsError());
  // A button past the functions puts the calculator into its error state.
  edit->OnCalculatorUserCommand(calculator, 103);
  EXPECT_TRUE(calculator->IsError());
  calculator->close();
  dialog.DestroyWindow();
}

TEST_F(AttachTest, CalculatorKeysComputeAndEqualsFillsTheField) {
  QyCalcEdit* edit = nullptr;
  Open([&](TestDialog* d) { edit = d->AttachCalcEdit(kCalcEdit, 0); });
  QyCalculator* calculator = edit->ShowCalculator();
  EXPECT_TRUE(edit->ExtraCommands().empty());  // no script: no extra buttons
  // Keys are worked off from left to right without operator precedence: 12 + 30 is 42, times 2 is
  // 84. With precedence the result would be 72.
  for (const char* key : {"1", "2", "+", "3", "0", "*", "2", "="}) calculator->PressKey(QString::fromLatin1(key));
  EXPECT_DOUBLE_EQ(calculator->Value(), 84.0);
  EXPECT_EQ(edit->text(), QStringLiteral("84"));
  for (const char* key : {"5", "/", "0", "="}) calculator->PressKey(QString::fromLatin1(key));
  EXPECT_TRUE(calculator->IsError());
  calculator->close();
  dialog.DestroyWindow();
}

TEST_F(AttachTest, VbScriptCalculatorScriptIsReportedAsNotAvailable) {
  WriteScript("OrvCalc.vbs", "Function Double(x)\n Double = x * 2\nEnd Function\n");
  QyCalcEdit* first = nullptr;
  QyCalcEdit* second = nullptr;
  // Two fields are attached so that the single message below proves they share one search. The
  // reset in SetUp lets the message appear here even if an earlier test has already searched.
  Open([&](TestDialog* d) {
    first = d->AttachCalcEdit(kCalcEdit, 0);
    second = d->AttachCalcEdit(kValueEdit, 0);
  });
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->ExtraCommands().empty());
  ASSERT_EQ(messages.size(), 1u);  // looked for once per run
  EXPECT_EQ(messages[0], QStringLiteral("VBScript はこの環境では実行できません。"));
  dialog.DestroyWindow();
}

TEST_F(AttachTest, ScriptRunsFunctionsByNameWithTextArguments) {
  QyScript script;
  script.SetLanguage(1);
  // The line breaks matter: the failing return statement is the fourth line of this text, and the
  // error below must name that line.
  ASSERT_TRUE(script.LoadCode(u"function Join(a, b) { return a + '-' + b; }\nfunction Fail() { throw 'bad'; }\n"
                              u"function Broken(x) {\n  return x.missing.field;\n}"));
  EXPECT_EQ(script.GetFunctionCount(), 3);
  // An index past the last function gives an empty name and no failure.
  EXPECT_EQ(script.GetFunctionName(5), u"");
  // RunFunction returns 1 when the function ran, 2 when it failed and 0 when there was nothing to
  // run. Arguments arrive as text, so + joins them here.
  EXPECT_EQ(script.RunFunction(u"Join", {u"北", u"12"}, 0), 1);
  EXPECT_EQ(script.ResultText(), u"北-12");
  // An empty name leaves result and error as they were.
  EXPECT_EQ(script.RunFunction(u"", {}, 0), 0);
  EXPECT_EQ(script.ResultText(), u"北-12");
  // A failure's text is kept for the caller, not shown by the script.
  EXPECT_EQ(script.RunFunction(u"Broken", {u"1"}, 0), 2);
  const std::u16string error = script.GetErrorText();
  // Searching backwards from position 0 is a test for the beginning of the text. The column's
  // number is left open.
  EXPECT_EQ(0u, error.rfind(u" TypeError(-2146827284) Line:4 Col:", 0)) << QString::fromStdU16String(error).toStdString();
  // The offending source line is quoted after the message, indented by four more blanks than the
  // two it has in the code.
  EXPECT_NE(std::u16string::npos, error.find(u"\r\n      return x.missing.field;"));
  // The quoted line must also be the end: its position equals the total length less its own
  // length.
  EXPECT_EQ(error.size() - std::u16string(u"\r\n      return x.missing.field;").size(),
            error.find(u"\r\n      return x.missing.field;"));
  EXPECT_EQ(script.GetErrorText(), error);  // built once, kept
  // A thrown plain string has no error name or number of its own, but its text must still reach
  // the caller.
  EXPECT_EQ(script.RunFunction(u"Fail", {}, 0), 2);
  EXPECT_NE(std::u16string::npos, script.GetErrorText().find(u" bad\r\n"));
  EXPECT_EQ(script.RunFunction(u"Nothing", {}, 0), 2);
  EXPECT_NE(std::u16string::npos, script.GetErrorText().find(u"関数が見つかりません: Nothing"));
  // Checked before the loads below, so that it speaks for the failed calls alone.
  EXPECT_TRUE(messages.empty());
  EXPECT_FALSE(script.LoadCode(nullptr));
  EXPECT_EQ(u"", script.Code());
  // Code that does not parse is refused but stays readable through Code(), whereas a null pointer
  // leaves it empty.
  EXPECT_FALSE(script.LoadCode(u"function ("));
  EXPECT_EQ(u"function (", script.Code());
}

TEST_F(AttachTest, ScriptTimeLimitComesFromItsSetting) {
  QyWriteProfileInt(u"ScriptControl", u"TimeOut", 250);
  // A new script object is made after each write, so the check does not depend on when an existing
  // one reads the setting.
  EXPECT_EQ(250, QyScript().TimeLimit());
  QyWriteProfileInt(u"ScriptControl", u"TimeOut", -1);  // no limit given: the field scripts' limit
  EXPECT_EQ(kScriptTimeLimitMs, QyScript().TimeLimit());
}

// The calculator's code is stopped at the time limit of the field scripts,
// while it loads and in a call, and the script stays usable.
TEST_F(AttachTest, ScriptStopsRunawayCodeAtTheTimeLimit) {
  QyScript script;
  script.SetLanguage(1);
  script.SetTimeLimit(100);
  // Loading runs the code outside functions, so an endless loop there has to be stopped inside
  // LoadCode. This failure is shown as a message, while the stopped call further down just keeps
  // its text and the count stays 1.
  EXPECT_FALSE(script.LoadCode(u"while (true) {}"));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], QStringLiteral("スクリプトが時間内に終わりませんでした。"));
  // Spin catches whatever interrupts its inner loop and starts over. A stop delivered as an
  // ordinary exception would be swallowed and the call would never end.
  ASSERT_TRUE(script.LoadCode(u"function Spin() { for (;;) { try { for (;;) {} } catch (e) {} } }\n"
                              u"function Twice(x) { return x * 2; }"));
  EXPECT_EQ(script.RunFunction(u"Spin", {}, 0), 2);
  EXPECT_NE(std::u16string::npos, script.GetErrorText().find(u"スクリプトが時間内に終わりませんでした。"));
  EXPECT_EQ(messages.size(), 1u);
  // Run on the same object to show that a stopped call leaves it working. Unlike +, the
  // multiplication turns the text 21 into a number.
  EXPECT_EQ(script.RunFunction(u"Twice", {u"21"}, 0), 1);
  EXPECT_EQ(script.ResultText(), u"42");
}

TEST_F(AttachTest, BrowseFieldsTakeOnlyDropsOfTheirKind) {
  const std::u16string folder = scratch.Wide();
  const std::u16string folder2 = scratch.Wide("sub");
  QDir().mkpath(QString::fromStdU16String(folder2));
  const std::u16string file = scratch.Wide("photo.jpg");
  WriteScript("photo.jpg", "x");
  QyBrowseDirEdit* dirs = nullptr;
  QyBrowseFileEdit* files = nullptr;
  Open([&](TestDialog* d) {
    dirs = d->AttachBrowseDirEdit(kFolderEdit, u"記録フォルダ", 0, u"TestDlg", nullptr);
    files = d->AttachBrowseFileEdit(kFileEdit, u"JPEG (*.jpg)|*.jpg||", u"写真", 0, u"jpg", u"TestDlg");
  });
  ASSERT_NE(dirs, nullptr);
  ASSERT_NE(files, nullptr);
  // No key was given to either field, so each falls back to its own default name for the
  // remembered folder.
  EXPECT_EQ(dirs->Key(), u"@FolderPath");
  EXPECT_EQ(files->Key(), u"@FilePath");
  EXPECT_EQ(files->OpenFlag(), 0);
  // Of several names the field takes the first and ignores the rest.
  EXPECT_TRUE(dirs->DropNames({folder, folder2}));
  EXPECT_EQ(dirs->text().toStdU16String(), folder);
  // The first name decides for the whole drop: a folder behind a file does not rescue it, and the
  // refused drop leaves the old text in place.
  EXPECT_FALSE(dirs->DropNames({file, folder2}));
  EXPECT_EQ(dirs->text().toStdU16String(), folder);
  EXPECT_FALSE(files->DropNames({folder}));
  EXPECT_TRUE(files->text().isEmpty());
  EXPECT_TRUE(files->DropNames({file}));
  EXPECT_EQ(files->text().toStdU16String(), file);
  dialog.DestroyWindow();
}

TEST_F(AttachTest, DropTargetsCollectLocalFilesAndTestTheFirst) {
  const std::u16string folder = scratch.Wide();
  const std::u16string file = scratch.Wide("photo.jpg");
  WriteScript("photo.jpg", "x");
  QMimeData drag;
  drag.setUrls({QUrl(QStringLiteral("https://example.com/a.jpg")), QUrl::fromLocalFile(QString::fromStdU16String(file)),
                QUrl::fromLocalFile(QString::fromStdU16String(folder))});
  std::vector<std::u16string> names{u"kept"};
  // The result counts the names added by this call, not the list's length. Names already in the
  // list stay in front, and the order of the drag is kept.
  EXPECT_EQ(QyCollectDroppedFiles(&drag, names), 2);  // the web address is no file
  EXPECT_EQ(names, (std::vector<std::u16string>{u"kept", file, folder}));
  const QyBrowseEditDropTarget folders(true), files(false);
  // The web address in front is skipped, so the photo is the first one tested: the file target
  // accepts and the folder target refuses, although a folder follows.
  EXPECT_EQ(files.IsAcceptable(&drag), 1);   // the first file decides
  EXPECT_EQ(folders.IsAcceptable(&drag), 0);
  QMimeData none;
  EXPECT_EQ(QyCollectDroppedFiles(&none, names), 0);
  EXPECT_EQ(QyCollectDroppedFiles(nullptr, names), 0);
  EXPECT_EQ(files.IsAcceptable(&none), 0);
  EXPECT_EQ(folders.IsAcceptable(nullptr), 0);
}

TEST_F(AttachTest, ADropHandsOverItsFilesAndIsFinished) {
  // The blank and the Japanese letters are there because a URL encodes them; the list must hold
  // the decoded path.
  const std::u16string file = scratch.Wide("写真 1.jpg");
  WriteScript("写真 1.jpg", "x");
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdU16String(file)), QUrl(QStringLiteral("https://example.com/b.jpg")),
                QUrl::fromLocalFile(QString::fromStdU16String(scratch.Wide()))});
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  // Cleared explicitly, so that the accepted state below can come from nowhere but the call.
  drop.setAccepted(false);
  std::vector<std::u16string> list{u"kept"};
  EXPECT_EQ(QyGetDroppedFiles(&drop, list), 2);
  EXPECT_EQ(list, (std::vector<std::u16string>{u"kept", file, scratch.Wide()}));
  EXPECT_TRUE(drop.isAccepted());
  EXPECT_EQ(drop.dropAction(), drop.proposedAction());
  QMimeData text;
  text.setText(QStringLiteral("no files"));
  QDropEvent textDrop(QPointF(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  // A drop without files adds nothing, so the three names from the drop above remain.
  EXPECT_EQ(QyGetDroppedFiles(&textDrop, list), 0);
  EXPECT_EQ(list.size(), 3u);
  EXPECT_EQ(QyGetDroppedFiles(nullptr, list), 0);
}

TEST_F(AttachTest, FileFieldProposesNoNameForAFolderText) {
  EXPECT_EQ(QyBrowseProposedFileName(u"C:\\data\\"), u"");
  // A name that is blank before its extension counts as no name. A real one comes back with its
  // whole path, not shortened to the file name.
  EXPECT_EQ(QyBrowseProposedFileName(u"/data/ .jpg"), u"");
  EXPECT_EQ(QyBrowseProposedFileName(u"/data/a.jpg"), u"/data/a.jpg");
  EXPECT_EQ(QyBrowseProposedFileName(u""), u"");
}

TEST_F(AttachTest, BrowseButtonsOpenThePickerAndRememberTheFolder) {
  std::vector<QyPickRequest> requests;
  // The hook answers in place of the picker, so no modal window blocks the test, and it records
  // what the field asked for. It holds a reference to the local list and must be taken out again
  // before that list is gone.
  QyPickerHook previous = QySetPickerHook([&](QWidget*, const QyPickRequest& request) {
    requests.push_back(request);
    return request.kind == QyPickKind::kFolder ? std::u16string(u"/srv/survey") : std::u16string(u"/srv/p/a.jpg");
  });
  QyBrowseDirEdit* dirs = nullptr;
  QyBrowseFileEdit* files = nullptr;
  Open([&](TestDialog* d) {
    dirs = d->AttachBrowseDirEdit(kFolderEdit, u"記録フォルダ", 0, u"TestDlg", nullptr);
    files = d->AttachBrowseFileEdit(kFileEdit, u"JPEG (*.jpg)|*.jpg||", u"写真", 1, u"jpg", u"TestDlg");
  });
  // Written after the fields were attached, which shows that the start folder is read when the
  // button is pressed.
  QyWriteProfileString(u"TestDlg", u"@FolderPath", u"/srv/old");
  dirs->OnBrowse();
  // A text ending in a separator names a folder, so the picker must be opened without a proposed
  // name.
  files->setText(QStringLiteral("C:\\data\\"));
  files->OnBrowse();
  QySetPickerHook(previous);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].startFolder, u"/srv/old");
  EXPECT_EQ(requests[0].title, u"記録フォルダ");
  // The picker answered without a trailing separator; the field adds one both to its text and to
  // the remembered folder.
  EXPECT_EQ(dirs->text(), QStringLiteral("/srv/survey/"));
  EXPECT_EQ(QyGetProfileString(u"TestDlg", u"@FolderPath", u""), u"/srv/survey/");
  EXPECT_EQ(requests[1].kind, QyPickKind::kOpenFile);
  EXPECT_EQ(requests[1].proposedName, u"");
  EXPECT_EQ(files->text(), QStringLiteral("/srv/p/a.jpg"));
  // QLineEdit's setText clears the modified mark, so the field has to set it itself after a
  // choice.
  EXPECT_TRUE(files->isModified());
  // For a chosen file its folder is remembered, with the separator, and not the file itself.
  EXPECT_EQ(QyGetProfileString(u"TestDlg", u"@FilePath", u""), u"/srv/p/");
  dialog.DestroyWindow();
}

TEST_F(AttachTest, FilterPairsBecomeQtFilters) {
  // Texts come in pairs of description and patterns, with semicolons turned into blanks. A
  // description already showing its patterns is taken as it is; one without brackets gets them
  // appended after a blank.
  EXPECT_EQ(QyQtFileFilter(u"JPEG (*.jpg)|*.jpg|画像|*.png;*.bmp||"),
            QStringLiteral("JPEG (*.jpg);;画像 (*.png *.bmp)"));
  // A description in brackets of its own keeps them, and its patterns follow
  // in the last brackets, where Qt reads them.
  EXPECT_EQ(QyQtFileFilter(u"CADファイル(DXF/SXF)|*.dxf;*.sfc;*.p21|画像ファイル(TIFF/JPEG/PNG)|*.tif;*.jpg;*.png||"),
            QStringLiteral("CADファイル(DXF/SXF)(*.dxf *.sfc *.p21);;画像ファイル(TIFF/JPEG/PNG)(*.tif *.jpg *.png)"));
  // The description lists the patterns with blanks and the filter with semicolons; they still
  // count as the same, so they are not repeated.
  EXPECT_EQ(QyQtFileFilter(u"KMLファイル(*.kml *.kmz)|*.kml;*.kmz||"), QStringLiteral("KMLファイル(*.kml *.kmz)"));
  // The program's own file dialog offers the same filters.
  QyFileDialog2 chooser(true, u"dxf", u"", u"CADファイル(DXF/SXF)|*.dxf;*.sfc;*.p21||", nullptr);
  EXPECT_EQ(chooser.Dialog()->nameFilters(), QStringList{QStringLiteral("CADファイル(DXF/SXF)(*.dxf *.sfc *.p21)")});
}

}  // namespace

#include "../support/test_scratch.h"

namespace {

// Where a remembered file picker starts without a folder of the caller's:
// the kept folder, a kept file's folder, nowhere when the kept place is no
// folder or folders are not remembered; the chosen folder is kept with its
// separator either way. A folder picker starts in the current folder when
// nothing is kept.
TEST_F(AttachTest, RememberedPickersStartInTheKeptFolderOnlyWhenItIsOne) {
  // Hides the fixture's member of the same name, so the paths in this test lie in a folder of its
  // own.
  TestScratch scratch;
  scratch.Write("kept/a.csv", "x");
  std::vector<QyPickRequest> requests;
  QyPickerHook previous = QySetPickerHook([&](QWidget*, const QyPickRequest& request) {
    requests.push_back(request);
    return request.kind == QyPickKind::kFolder ? scratch.Wide("kept") : scratch.Wide("kept/a.csv");
  });
  struct Case {
    std::u16string kept;
    int remember;
    std::u16string start;
  } const cases[] = {
      {scratch.Wide("kept"), 1, scratch.Wide("kept")},
      {scratch.Wide("kept/a.csv"), 1, scratch.Wide("kept/")},
      {scratch.Wide("gone"), 1, u""},
      {scratch.Wide("kept"), 0, u""},
  };
  for (const Case& c : cases) {
    // Both settings are written anew for each case, because every run replaces the kept place with
    // the folder of the chosen file.
    QyWriteProfileString(u"TestDlg", u"Kept", c.kept.c_str());
    QyWriteProfileInt(u"FileDialog", u"UIFolder", c.remember);
    requests.clear();
    EXPECT_EQ(QyFileDialogRemembered(1, u"csv", u"", u"CSV|*.csv||", u"", u"", u"TestDlg", u"Kept", 0, nullptr),
              scratch.Wide("kept/a.csv"));
    ASSERT_EQ(requests.size(), 1u);
    // A kept folder is passed on as it was written, without a separator added, while the folder
    // taken from a kept file ends in one.
    EXPECT_EQ(requests[0].startFolder, c.start) << plat::ToUtf8(c.kept) << " " << c.remember;
    EXPECT_EQ(QyGetProfileString(u"TestDlg", u"Kept", u""), scratch.Wide("kept/"));
  }
  // The last case switched remembering off, so it is turned on again before the folder picker is
  // tried.
  QyWriteProfileInt(u"FileDialog", u"UIFolder", 1);
  requests.clear();
  EXPECT_EQ(QyBrowseForFolderRemembered(u"", u"", u"TestDlg", u"NothingKept", 0, nullptr), scratch.Wide("kept/"));
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].startFolder, QDir::currentPath().toStdU16String());
  QySetPickerHook(previous);
}

}  // namespace
