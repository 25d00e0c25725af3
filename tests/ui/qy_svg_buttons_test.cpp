// Kit buttons with pictures of vector image lists: the lists of SVG
// resources, their pictures drawn and kept per size or per name and index,
// and the buttons' picture, tooltip and display settings from the flags.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>

#include <vector>

#include "foundation/qy_resources.h"
#include "platform/gui/plat_controls.h"
#include "platform/gui/plat_window.h"
#include "platform/plat_utf8.h"
#include "ui/gui/qy_buttons.h"
#include "ui/gui/qy_dialog_base_impl.h"
#include "ui/gui/qy_svg_image_list.h"
#include "ui_test_dialog.h"

namespace {

using namespace ui_test;

// Two pictures side by side: red on the left, blue on the right.
constexpr char kStrip[] =
    "<svg xmlns='http://www.w3.org/2000/svg' width='32' height='16' viewBox='0 0 32 16'>"
    "<rect x='0' y='0' width='16' height='16' fill='#ff0000'/>"
    "<rect x='16' y='0' width='16' height='16' fill='#0000ff'/></svg>";

// Makes a scratch folder with one good and one broken list the program's main resource folder for
// the length of a test. The folder setting is global, so the destructor puts the former one back,
// also when an ASSERT ends a test early.
class SvgButtonTest : public ::testing::Test, public DialogFixtureBase {
 protected:
  SvgButtonTest() {
    scratch.Write("res/SVG/test-strip.svg", kStrip);
    scratch.Write("res/SVG/test-broken.svg", "<svg");
    // The main folder is given with its closing slash; the lists are then found in its SVG
    // subfolder, named after their extension.
    previous_ = QyResources::SetMainFolder(scratch.Wide("res") + u"/");
  }
  ~SvgButtonTest() override { QyResources::SetMainFolder(previous_); }
  std::u16string previous_;
};

TEST_F(SvgButtonTest, PicturesAreDrawnOncePerSizeFromTheirPlaceInTheStrip) {
  // The strip is 32 wide and 16 high, which makes two square pictures with the indexes 0 and 1.
  EXPECT_EQ(QySvgListCount(u"test-strip.svg"), 2);
  const QImage* blue = QySvgListPicture(u"test-strip.svg", 1, 20);
  ASSERT_NE(blue, nullptr);
  EXPECT_EQ(blue->size(), QSize(20, 20));
  EXPECT_EQ(blue->pixelColor(10, 10), QColor(0, 0, 255));
  // A point near the lower left corner is blue as well: the picture fills its square, and nothing
  // of the red neighbour shows at the edge.
  EXPECT_EQ(blue->pixelColor(1, 18), QColor(0, 0, 255));
  // The same pointer comes back because the list keeps the drawn picture and owns it; callers must
  // not delete it. Another size is another picture, as the next request shows.
  EXPECT_EQ(QySvgListPicture(u"test-strip.svg", 1, 20), blue);
  const QImage* larger = QySvgListPicture(u"test-strip.svg", 1, 30);
  ASSERT_NE(larger, nullptr);
  EXPECT_NE(larger, blue);
  EXPECT_EQ(larger->size(), QSize(30, 30));
  EXPECT_EQ(QySvgListPicture(u"test-strip.svg", 0, 12)->pixelColor(6, 6), QColor(255, 0, 0));
  for (const int index : {-1, 2}) EXPECT_EQ(QySvgListPicture(u"test-strip.svg", index, 20), nullptr);
  EXPECT_EQ(QySvgListPicture(u"test-strip.svg", 0, 0), nullptr);
  // The kit's pipette of the colour dialog ships with the program.
  QyResources::SetMainFolder(plat::FromUtf8(VELUNOR_SOURCE_DIR "/resources/"));
  // This list lies in the source tree's resources, hence the change of folder above, which the
  // fixture's destructor undoes.
  EXPECT_EQ(QySvgListCount(u"BCGBU43.svg"), 1);
  const QImage* pipette = QySvgListPicture(u"BCGBU43.svg", 0, 32);
  ASSERT_NE(pipette, nullptr);
  int drawn = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) drawn += pipette->pixelColor(x, y).alpha() > 0;
  // Of the 1024 pixels between 61 and 511 must be at least partly opaque: something was drawn, and
  // most of the square stayed transparent.
  EXPECT_GT(drawn, 60);
  EXPECT_LT(drawn, 32 * 32 / 2);
}

TEST_F(SvgButtonTest, ListsThatDoNotLoadAreRememberedAndGiveNoPicture) {
  EXPECT_EQ(QySvgListCount(u"test-broken.svg"), 0);
  EXPECT_EQ(QySvgListPicture(u"test-broken.svg", 0, 16), nullptr);
  // Asking before the file exists is the point of this line: the failed load is what gets
  // remembered, and even QyResources::Reset below does not clear it.
  EXPECT_EQ(QySvgListCount(u"test-late.svg"), 0);
  // A list that appears later is not tried again in this run.
  scratch.Write("res/SVG/test-late.svg", kStrip);
  QyResources::Reset();
  EXPECT_EQ(QySvgListCount(u"test-late.svg"), 0);
  EXPECT_EQ(QyImageListBitmap(u"test-late.svg", 0, 16), nullptr);
}

TEST_F(SvgButtonTest, TheImageListBitmapIsKeptByNameAndIndexWhateverTheSize) {
  const QImage* first = QyImageListBitmap(u"test-strip.svg", 0, 10);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->size(), QSize(10, 10));
  // The first request fixes the size: asking for 40 returns the picture of 10 x 10 again.
  // QySvgListPicture differs here, as it keeps one picture for each size.
  EXPECT_EQ(QyImageListBitmap(u"test-strip.svg", 0, 40), first);
  EXPECT_EQ(first->size(), QSize(10, 10));
  EXPECT_EQ(QyImageListBitmap(u"test-strip.svg", 2, 10), nullptr);
  EXPECT_EQ(QyImageListBitmap(u"missing.svg", 0, 10), nullptr);
}

TEST_F(SvgButtonTest, ButtonsTakeThePictureTooltipAndFlags) {
  struct Attached {
    CBCGPButtonEx* button = nullptr;
  };
  Attached svg, plain, listed, missing;
  TestDialog dialog;
  // The buttons are attached while Create runs, so the pointers are set only after it returns. A
  // control that is not attached leaves its pointer null.
  dialog.init = [&](TestDialog* d) {
    QyDialogBaseImpl& impl = d->Impl();
    // The flags hold one setting per hex digit. In 0x212 the low digit gives border style 2, the
    // middle digit 1 gives text alignment 0, and the high digit gives image position 2. In 0x134
    // the same digits give 4, 2 and 1.
    svg.button = impl.AttachSvgButton(d, kBrowseButton, u"test-strip.svg", 1, 0, u"色を拾う", u"画面から", 0x212);
    plain.button = impl.AttachSvgButton(d, kMenuButton, nullptr, 0, 0, nullptr, nullptr, 0);
    listed.button = impl.AttachImageListButton(d, plat::IDOK, u"test-strip.svg", 1, 14, nullptr, nullptr, 0x134);
    missing.button = impl.AttachSvgButton(d, 4711, u"test-strip.svg", 0, 0, nullptr, nullptr, 0);
  };
  ASSERT_TRUE(dialog.Create(kTestTemplate));
  ASSERT_NE(svg.button, nullptr);
  EXPECT_EQ(missing.button, nullptr);
  // Three of the four calls count; the one for control 4711 attached nothing.
  EXPECT_EQ(dialog.Impl().AttachedCount(), 3u);
  // No size: a square of two thirds of the button's height.
  const int side = svg.button->contentsRect().height() * 2 / 3;
  EXPECT_EQ(svg.button->iconSize(), QSize(side, side));
  EXPECT_EQ(svg.button->icon().pixmap(side, side).toImage().pixelColor(side / 2, side / 2), QColor(0, 0, 255));
  EXPECT_EQ(svg.button->toolTip(), QString::fromUtf16(u"色を拾う\n画面から"));
  EXPECT_EQ(svg.button->BorderStyle(), 2);
  EXPECT_TRUE(svg.button->isFlat());
  EXPECT_EQ(svg.button->TextAlignment(), 0);
  EXPECT_EQ(svg.button->ImagePosition(), 2);
  // Qt draws a button's icon on the right of its text in this direction, which is how image
  // position 2 shows.
  EXPECT_EQ(svg.button->layoutDirection(), Qt::RightToLeft);
  // Flags 0: semi-flat, the text and picture where the kit puts them.
  ASSERT_NE(plain.button, nullptr);
  EXPECT_TRUE(plain.button->icon().isNull());
  EXPECT_EQ(plain.button->BorderStyle(), 3);
  EXPECT_EQ(plain.button->TextAlignment(), 2);
  EXPECT_EQ(plain.button->ImagePosition(), 0);
  ASSERT_NE(listed.button, nullptr);
  EXPECT_EQ(listed.button->iconSize(), QSize(14, 14));
  EXPECT_EQ(listed.button->BorderStyle(), 4);
  EXPECT_EQ(listed.button->TextAlignment(), 2);
  EXPECT_EQ(listed.button->ImagePosition(), 1);
  // An attached button still reports its click to the dialog, exactly once and under its own id.
  svg.button->click();
  EXPECT_EQ(dialog.commands, std::vector<int>({kBrowseButton}));
  dialog.DestroyWindow();
}

TEST_F(SvgButtonTest, AButtonWithoutATooltipAsksTheMainWindowForOne) {
  // Registered messages get numbers from 0xC000 up, and the same name gives the same number
  // throughout the run.
  EXPECT_GE(DlgButtonToolTipMessage(), 0xC000u);
  EXPECT_EQ(DlgButtonToolTipMessage(), plat::RegisterWindowMessage(u"qydialoggetdlgbuttontooltiptext"));
  EXPECT_NE(plat::RegisterWindowMessage(u"commdlg_FindReplace"), DlgButtonToolTipMessage());
  RecordingWindow main;
  QWidget* previous = plat::SetMainWindow(&main);
  CBCGPButtonEx *svg = nullptr, *listed = nullptr, *tipped = nullptr;
  TestDialog dialog;
  dialog.init = [&](TestDialog* d) {
    QyDialogBaseImpl& impl = d->Impl();
    svg = impl.AttachSvgButton(d, kBrowseButton, u"test-strip.svg", 1, 0, nullptr, nullptr, 0);
    listed = impl.AttachImageListButton(d, plat::IDOK, u"test-strip.svg", 0, 14, nullptr, nullptr, 0);
    tipped = impl.AttachSvgButton(d, kMenuButton, nullptr, 0, 0, u"メニュー", nullptr, 0);
  };
  ASSERT_TRUE(dialog.Create(kTestTemplate));
  // The recording window is a local object, so it is taken out as main window before the checks
  // below can leave the test.
  plat::SetMainWindow(previous);
  ASSERT_NE(tipped, nullptr);
  // Only the two buttons without a tooltip ask; the third brings its own text and sends nothing.
  ASSERT_EQ(main.messages.size(), 2u);
  EXPECT_EQ(main.messages[0].message, DlgButtonToolTipMessage());
  EXPECT_EQ(main.messages[0].wParam, static_cast<plat::WPARAM>(dialog.TemplateId()));
  EXPECT_EQ(main.messages[0].lParam, reinterpret_cast<plat::LPARAM>(svg));
  // The two kinds of button name their dialog differently: the SVG button sends the template id,
  // the image list button the dialog's address. The cast to QWidget* matters because a base class
  // can lie at another address than the whole object.
  EXPECT_EQ(main.messages[1].wParam, reinterpret_cast<plat::WPARAM>(static_cast<QWidget*>(&dialog)));
  EXPECT_EQ(main.messages[1].lParam, reinterpret_cast<plat::LPARAM>(listed));
  dialog.DestroyWindow();
}

}  // namespace
