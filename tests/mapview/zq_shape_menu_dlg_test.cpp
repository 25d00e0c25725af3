// The sketch element menu dialog and the symbol list, run modally under the
// offscreen platform: widths and colours loaded and saved (a chosen line
// colour keeps alpha 0x7F, a text colour 0xFF), the style lock, the fill
// controls by kind, the icon number from the icon name; the symbol list's
// groups, icon sizes and selection.
#include "mapview/gui/zq_shape_menu_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QImage>
#include <QPushButton>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTimer>

#include <cstring>
#include <functional>
#include <memory>

#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "mapview/gui/symbol_list_dlg.h"
#include "platform/gui/plat_controls.h"
#include "render/symbology/render_params.h"
#include "render/symbology/system_palette_text.h"
#include "platform/plat_image_list.h"
#include "ui/gui/qy_color_dialogs.h"
#include "../support/test_scratch.h"

namespace {

// Shared ground for the tests: a scratch folder with the profile in it, and helpers that work the
// dialogs from inside their own event loops. A modal call blocks the test body, so clicks and
// reads are queued on a zero timer first and happen while the dialog is up.
class SketchDialogsTest : public ::testing::Test {
 protected:
  // The store is reset before the scratch file is named, so settings left by an earlier test can't
  // reach this one. Several tests rely on that, for example on no stored "Sym" entry.
  void SetUp() override {
    QyResetProfileStore();
    QySetProfileFile(scratch.Wide("velunor.ini").c_str());
    CZQShapeMenuDlg::RegisterTemplate();
    CSymbolListDlg::RegisterTemplate();
  }
  // Runs before the fixture's members are destroyed, so the scratch folder still exists when the
  // store lets go of its file.
  void TearDown() override { QyResetProfileStore(); }

  // Runs the dialog modally; `inside` acts on it once it shows, then OK is pressed.
  template <class Dialog>
  int RunModal(Dialog& dialog, std::function<void(Dialog&)> inside) {
    // Must be queued before DoModal, which returns only once the dialog has ended. The references
    // captured stay valid because this frame waits in DoModal meanwhile.
    QTimer::singleShot(0, [&] {
      // An empty function is allowed: the run then just presses OK. A failed ASSERT inside
      // `inside` leaves that function alone, so OK is still pressed and the dialog closes.
      if (inside) inside(dialog);
      if (auto* ok = qobject_cast<QPushButton*>(dialog.GetDlgItem(plat::IDOK))) ok->click();
    });
    return dialog.DoModal();
  }
  // Picks the colour in the colour dialog that the button opens.
  static void ChooseColor(CZQShapeMenuDlg& dialog, int buttonId, const QColor& color) {
    // Queued before the click below, because the click stays in the chooser's own modal loop until
    // its OK is pressed. By then the chooser is the active modal widget, in front of the menu
    // dialog. The colour is captured by value.
    QTimer::singleShot(0, [color] {
      auto* chooser = dynamic_cast<QyBCGPColorDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(chooser, nullptr);
      // Packs red into the lowest byte and blue into the third, the COLORREF order: QColor(0, 0,
      // 255) becomes 0x00FF0000 and QColor(0, 128, 0) becomes 0x00008000.
      chooser->SetColor(static_cast<uint32_t>(color.red() | color.green() << 8 | color.blue() << 16));
      qobject_cast<QPushButton*>(plat::FindDlgItem(chooser, plat::IDOK))->click();
    });
    dialog.ColorButton(buttonId)->click();
  }
  // Builds a set with one pattern per code, in the order given, captioned "S" and the code. The
  // result is a raw pointer from new: a caller either wraps it in a unique_ptr or hands it to
  // SetSymbolList.
  static RenderParams* Symbols(std::initializer_list<int> codes) {
    auto* symbols = new RenderParams;
    for (int code : codes) {
      // The zero fill also ends the caption, since the loop below copies the characters without a
      // terminator.
      PntPat pattern{};
      const std::string name = "S" + std::to_string(code);
      for (size_t i = 0; i < name.size(); ++i) pattern.Caption[i] = static_cast<char16_t>(name[i]);
      // Both ends of the range are the same, so a pattern stands for a single code.
      pattern.Range0 = pattern.Range1 = code;
      symbols->AppendPntPats(&pattern, 1, 0);
    }
    return symbols;
  }

  TestScratch scratch;
};

TEST_F(SketchDialogsTest, LineWidthsAreOfferedAndSavedByTheirSteps) {
  // The offered widths are 2, 5, 10 and 15. The cases sit between them: 3.5, midway between 2 and
  // 5, goes up to 5, while 12 goes down to 10 and 13 up to 15.
  const struct {
    double width;
    int item;
    double saved;
  } cases[] = {{2, 0, 2.0}, {3.5, 1, 5.0}, {8, 2, 10.0}, {12, 2, 10.0}, {13, 3, 15.0}};
  for (const auto& c : cases) {
    CZQShapeMenuDlg dialog;
    dialog.kind = ZQShape::kLine;
    dialog.line.Width = c.width;
    // Starts at a value no case expects, so a step that did not run can't pass.
    int shown = -1;
    ASSERT_EQ(RunModal<CZQShapeMenuDlg>(dialog, [&](CZQShapeMenuDlg& d) { shown = d.WidthCombo()->currentIndex(); }),
              plat::IDOK);
    EXPECT_EQ(shown, c.item) << c.width;
    // The combo box was not touched: pressing OK alone replaces the loaded width by the offered
    // one, so 3.5 comes back as 5.
    EXPECT_EQ(dialog.line.Width, c.saved) << c.width;
  }
  // ItemWidth counts from 1, unlike currentIndex above, which counts from 0: item 1 is 2 wide and
  // item 4 is 15.
  EXPECT_EQ(CZQShapeMenuDlg::CPenWidthComboBox::ItemWidth(1), 2);
  EXPECT_EQ(CZQShapeMenuDlg::CPenWidthComboBox::ItemWidth(4), 15);
}

TEST_F(SketchDialogsTest, ChosenColoursKeepTheirOpacity) {
  CZQShapeMenuDlg polygonDialog;
  polygonDialog.kind = ZQShape::kPolygon;
  // The two choices can follow each other directly because the first returns after its chooser has
  // closed. The second timer therefore finds the second chooser.
  RunModal<CZQShapeMenuDlg>(polygonDialog, [](CZQShapeMenuDlg& d) {
    ChooseColor(d, CZQShapeMenuDlg::kLineColor, QColor(255, 0, 0));
    ChooseColor(d, CZQShapeMenuDlg::kFillColor, QColor(0, 0, 255));
  });
  // The alpha sits above the COLORREF bytes: red 0x0000FF with 0x7F on top gives 0x7F0000FF.
  EXPECT_EQ(polygonDialog.polygon.LineColor, 0x7F0000FFu);
  EXPECT_EQ(polygonDialog.polygon.FillColor, 0x7FFF0000u);
  CZQShapeMenuDlg pointDialog;
  pointDialog.kind = ZQShape::kPoint;
  RunModal<CZQShapeMenuDlg>(pointDialog,
                            [](CZQShapeMenuDlg& d) { ChooseColor(d, CZQShapeMenuDlg::kTextColor, QColor(0, 128, 0)); });
  EXPECT_EQ(pointDialog.point.TextColor, 0xFF008000u);
}

TEST_F(SketchDialogsTest, TheStyleLockLeavesOnlyTheTextsAndTheIconName) {
  CZQShapeMenuDlg dialog;
  dialog.kind = ZQShape::kPoint;
  dialog.styleLock = 1;
  dialog.point.Factor = 3.0;
  // An alpha of 0x12 is neither 0x7F nor 0xFF, so a text colour written back by the dialog with
  // either of those would show.
  dialog.point.TextColor = 0x12345678;
  dialog.point.Url = u"12";
  bool styleHidden = false;
  RunModal<CZQShapeMenuDlg>(dialog, [&](CZQShapeMenuDlg& d) {
    // isHidden tells that the control itself was hidden; isVisible would also be false merely
    // because a parent is not shown.
    styleHidden = d.GetDlgItem(CZQShapeMenuDlg::kIconScale)->isHidden() &&
                  d.ColorButton(CZQShapeMenuDlg::kTextColor)->isHidden();
    qobject_cast<QLineEdit*>(d.GetDlgItem(CZQShapeMenuDlg::kName))->setText("杭");
  });
  EXPECT_TRUE(styleHidden);
  EXPECT_EQ(dialog.point.Factor, 3.0);
  EXPECT_EQ(dialog.point.TextColor, 0x12345678u);
  EXPECT_EQ(dialog.point.Name, u"杭");
  EXPECT_EQ(dialog.point.Url, u"12");
}

// The stamp command's chooser: the stamps of the palette only, as 64-pixel
// icons on light green, the sizes fixed at the first, OK and Cancel with
// their pictures; OK answers the selected stamp's code.
TEST_F(SketchDialogsTest, TheStampChooserListsTheStampsAsLargeIcons) {
  // One sketch symbol ahead of two stamps, so that a missing filter would show as an extra first
  // row.
  std::unique_ptr<RenderParams> palette(Symbols({5, 10001, 10002}));
  const std::string picture = scratch.Path("ok.png");
  // The pixels are left unset; the file only has to load as a picture, since the test asks no more
  // than whether the icon is null.
  QImage(8, 8, QImage::Format_RGB32).save(QString::fromStdString(picture));
  std::vector<std::u16string> looked;
  const CommandImageFinder find = [&](const std::u16string& name) {
    looked.push_back(name);
    return scratch.Wide("ok.png");
  };
  QStringList rows;
  int iconSide = 0;
  bool radiosShown = true, okHasPicture = false;
  QString caption, background;
  // RunModal can't serve here, as ChooseStampSymbol makes its own dialog. The step finds it as the
  // active modal widget.
  QTimer::singleShot(0, [&] {
    auto* list = dynamic_cast<CSymbolListDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(list, nullptr);
    caption = list->windowTitle();
    for (int r = 0; r < list->List()->count(); ++r) rows << list->List()->item(r)->text();
    iconSide = list->List()->iconSize().width();
    background = list->List()->styleSheet();
    radiosShown = list->GetDlgItem(CSymbolListDlg::kSmallId)->isVisible();
    okHasPicture = !qobject_cast<QPushButton*>(list->GetDlgItem(plat::IDOK))->icon().isNull();
    // The second row is S10002, which is how the code 10002 below comes about.
    list->List()->setCurrentRow(1);
    qobject_cast<QPushButton*>(list->GetDlgItem(plat::IDOK))->click();
  });
  // The size starts at -1 so that the 0 expected below must have been written by the chooser.
  int code = 0, size = -1;
  ASSERT_TRUE(ChooseStampSymbol(nullptr, *palette, find, &code, &size));
  EXPECT_EQ(caption, QStringLiteral("スタンプ"));
  EXPECT_EQ(rows, (QStringList{"S10001", "S10002"}));
  EXPECT_EQ(iconSide, 64);
  EXPECT_TRUE(background.contains("#c8ffc8")) << background.toStdString();
  EXPECT_FALSE(radiosShown);
  EXPECT_TRUE(okHasPicture);
  EXPECT_EQ(looked, (std::vector<std::u16string>{u"ok.png", u"cancel.png"}));
  EXPECT_EQ(code, 10002);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(palette->GetPntPatCount(), 3);  // the chooser worked on a copy
}

// The keyboard check shows the on-screen keyboard; the first time the
// dialog goes to the top of its monitor's work area, and closing the dialog
// hides the keyboard again. OK, Cancel and the check show their pictures.
TEST_F(SketchDialogsTest, TheKeyboardCheckShowsTheKeyboardAndTheButtonsTheirPictures) {
  QImage(8, 8, QImage::Format_RGB32).save(QString::fromStdString(scratch.Path("p.png")));
  // In the first case the keyboard was off and comes up, so the dialog moves and 1 is stored. In
  // the second it was already on, so the dialog stays where it was placed. In the third it fails
  // to show: no move, and 0 stays stored.
  const struct {
    int oskBefore, keyboardAnswer;
    bool moved;
    int oskAfter;
  } cases[] = {{0, 1, true, 1}, {1, 1, false, 1}, {0, 0, false, 0}};
  for (const auto& c : cases) {
    // With the check stored as set, the dialog asks for the keyboard on opening, without a click
    // in the steps.
    QyWriteProfileInt(u"ZQShapeMenuDlg", u"OSKCheck", 1);
    QyWriteProfileInt(u"ZQShapeMenuDlg", u"OSK", c.oskBefore);
    // The dialog opens lower down, where it was last placed.
    QyWriteProfileInt(u"ZQShapeMenuDlg", u"XPos", 100);
    // A stored top of 200 keeps an unmoved dialog apart from one at the top of the work area.
    QyWriteProfileInt(u"ZQShapeMenuDlg", u"YPos", 200);
    std::vector<int> calls;
    std::vector<std::u16string> pictures;
    // Two different start values, so that steps that did not run can't look like a dialog moved to
    // the top.
    int top = -1, workTop = -2;
    bool pictured = false;
    {
      // The dialog lives in an inner block: by the time the calls and the stored value are checked
      // it has been closed and destroyed.
      CZQShapeMenuDlg dialog;
      dialog.kind = ZQShape::kLine;
      dialog.showKeyboard = [&](int show) {
        calls.push_back(show);
        return show ? c.keyboardAnswer : 0;
      };
      dialog.findImage = [&](const std::u16string& name) {
        pictures.push_back(name);
        return scratch.Wide("p.png");
      };
      RunModal<CZQShapeMenuDlg>(dialog, [&](CZQShapeMenuDlg& d) {
        top = d.frameGeometry().top();
        workTop = QGuiApplication::primaryScreen()->availableGeometry().top();
        pictured = !qobject_cast<QPushButton*>(d.GetDlgItem(plat::IDOK))->icon().isNull();
      });
    }
    EXPECT_EQ(top == workTop, c.moved) << c.oskBefore << c.keyboardAnswer;
    // The hiding call comes even where showing was answered with 0.
    EXPECT_EQ(calls, (std::vector<int>{1, 0})) << c.oskBefore << c.keyboardAnswer;
    EXPECT_EQ(QyGetProfileInt(u"ZQShapeMenuDlg", u"OSK", -1), c.oskAfter);
    EXPECT_TRUE(pictured);
    EXPECT_EQ(pictures, (std::vector<std::u16string>{u"ok.png", u"cancel.png", u"03.png"}));
  }
}

TEST_F(SketchDialogsTest, FillControlsShowForPolygonsOnly) {
  const struct {
    int kind;
    bool fill;
  } cases[] = {{ZQShape::kPolygon, true}, {ZQShape::kLine, false}, {ZQShape::kMultiLine, false}};
  for (const auto& c : cases) {
    CZQShapeMenuDlg dialog;
    dialog.kind = c.kind;
    bool fillShown = false, lineShown = false;
    RunModal<CZQShapeMenuDlg>(dialog, [&](CZQShapeMenuDlg& d) {
      // Read while the dialog is up; after it closes, isVisible would be false for both buttons.
      fillShown = d.ColorButton(CZQShapeMenuDlg::kFillColor)->isVisible();
      lineShown = d.ColorButton(CZQShapeMenuDlg::kLineColor)->isVisible();
    });
    EXPECT_EQ(fillShown, c.fill) << c.kind;
    EXPECT_TRUE(lineShown) << c.kind;
  }
}

TEST_F(SketchDialogsTest, TheIconNumberComesFromTheIconName) {
  // Stored once, ahead of the loop. The last cases still expect 5 after OK on 81, 12, 7 and 0, so
  // those runs must leave the entry alone.
  QyWriteProfileInt(u"ZQShapeMenuDlg", u"Sym", 5);
  // The number is read from the start of the file name, past the folder and leading zeros:
  // "icons/0000012.bmp" gives 12 and "7abc.BMP" gives 7. A name without leading digits, or with a
  // minus sign, falls back to the stored 5.
  const struct {
    const char16_t* name;
    int number;
  } cases[] = {{u"81", 81}, {u"目印", 5}, {u"icons/0000012.bmp", 12}, {u"7abc.BMP", 7},
               // a point without an icon (a text) keeps none; an empty name takes the last symbol
               {u"0", 0}, {u"", 5}, {u"-3", 5}};
  for (const auto& c : cases) {
    CZQShapeMenuDlg dialog;
    dialog.point.Url = c.name;
    int shown = 0;
    RunModal<CZQShapeMenuDlg>(dialog, [&](CZQShapeMenuDlg& d) { shown = d.SymbolNumber(); });
    EXPECT_EQ(shown, c.number);
    const std::string digits = std::to_string(c.number);
    // OK writes the bare number back, so "icons/0000012.bmp" becomes "12" and "目印" becomes "5".
    EXPECT_EQ(dialog.point.Url, std::u16string(digits.begin(), digits.end()));
  }
}

TEST_F(SketchDialogsTest, AnOfferedSymbolMissingFromTheSetGivesWayToTheSetsFirstSketchSymbol) {
  // The default offer (81) is not in a set of stamps and three sketch symbols.
  std::unique_ptr<RenderParams> symbols(Symbols({10001, 3, 1, 2}));
  // The replacement is the first sketch symbol in the set's order, 3, not the lowest code. It
  // applies only to an offered number: a point that names 81 itself keeps it though the set lacks
  // it, and 0 stays 0.
  const struct {
    const char16_t* name;
    int number;
  } cases[] = {{u"", 3}, {u"目印", 3}, {u"2", 2}, {u"81", 81}, {u"0", 0}};
  for (const auto& c : cases) {
    CZQShapeMenuDlg dialog;
    // The dialog gets a plain pointer; the unique_ptr above outlives the dialogs that use it.
    dialog.symbols = symbols.get();
    dialog.point.Url = c.name;
    int shown = -1;
    RunModal<CZQShapeMenuDlg>(dialog, [&](CZQShapeMenuDlg& d) { shown = d.SymbolNumber(); });
    EXPECT_EQ(shown, c.number) << "icon name " << QString::fromStdU16String(c.name).toStdString();
  }
  // An offer the set holds stays.
  QyWriteProfileInt(u"ZQShapeMenuDlg", u"Sym", 2);
  CZQShapeMenuDlg dialog;
  dialog.symbols = symbols.get();
  int shown = -1;
  RunModal<CZQShapeMenuDlg>(dialog, [&](CZQShapeMenuDlg& d) { shown = d.SymbolNumber(); });
  // The stored 2 wins over 3, the set's first sketch symbol, because the set holds it.
  EXPECT_EQ(shown, 2);
}

TEST_F(SketchDialogsTest, TheSketchListShowsSketchSymbolsAtTwiceTheBaseSizeWithTheCurrentOneSelected) {
  CSymbolListDlg list;
  // The set goes straight to the list, and the test keeps no pointer to it. The stamp 10001 is
  // there to be left out, which makes three rows of four symbols.
  list.SetSymbolList(Symbols({1, 2, 3, 10001}), -1);
  list.selectedCode = 2;
  int rows = 0, side = 0, current = -1;
  ASSERT_EQ(RunModal<CSymbolListDlg>(list,
                                     [&](CSymbolListDlg& d) {
                                       rows = d.List()->count();
                                       side = d.List()->iconSize().width();
                                       current = d.List()->currentRow();
                                     }),
            plat::IDOK);
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(side, 48);
  EXPECT_EQ(current, 1);
  EXPECT_EQ(list.selectedCode, 2);
  EXPECT_EQ(list.selectedIndex, 1);
}

// Each row's icon is the symbol set's thumbnail of its pattern at the
// chosen size (white as the transparent colour): the image list the set
// makes at level 9 for the middle size.
TEST_F(SketchDialogsTest, TheListsIconsAreTheSetsPointPatternThumbnails) {
  std::string error;
  RenderParams* symbols = ReadSystemPaletteText(
      "symbol 1 赤線\n line FF0000 0 0,0 4,4\nsymbol 2 青線\n line 0000FF 0 0,0 4,2\n", &error);
  ASSERT_NE(symbols, nullptr) << error;
  // Made before the set is handed to the list below, while the test still holds it for itself.
  std::unique_ptr<CImageList> expected(symbols->MakePntPatImageList(48, 48, 9, nullptr, 0));
  ASSERT_NE(expected, nullptr);
  CSymbolListDlg list;
  list.SetSymbolList(symbols, -1);
  std::vector<QImage> icons;
  RunModal<CSymbolListDlg>(list, [&](CSymbolListDlg& d) {
    for (int row = 0; row < d.List()->count(); ++row)
      icons.push_back(d.List()->item(row)->icon().pixmap(QSize(48, 48)).toImage().convertToFormat(QImage::Format_ARGB32));
  });
  // Stops the test here if a row is missing, since the loop below indexes both icons.
  ASSERT_EQ(icons.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    std::vector<std::uint32_t> pixels;
    ASSERT_TRUE(expected->GetImagePixels(i, &pixels));
    ASSERT_EQ(icons[i].size(), QSize(48, 48));
    int drawn = 0, differing = 0;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 48; ++x) {
        const std::uint32_t want = pixels[static_cast<size_t>(y) * 48 + x];
        const QRgb got = icons[i].pixel(x, y);
        // Where the thumbnail is transparent just the alpha is compared, as the colour beneath it
        // can't be seen.
        if (qAlpha(want) == 0) {
          differing += qAlpha(got) != 0;
          continue;
        }
        ++drawn;
        differing += got != want;
      }
    // Without a least number of drawn pixels, two blank pictures would agree and pass.
    EXPECT_GT(drawn, 20);
    EXPECT_EQ(differing, 0);
  }
}

TEST_F(SketchDialogsTest, TheStampListAndItsSizeRadios) {
  CSymbolListDlg list;
  list.kind = 1;
  list.baseIconSize = 64;
  list.sizeRadio = 0;
  list.showSizeRadios = 1;
  list.SetSymbolList(Symbols({1, 10001, 10002}), -1);
  // The last stamp is selected so that the large size's effect on the selection can be seen: its
  // row must still be 1 after the switch.
  list.selectedCode = 10002;
  int small = 0, large = 0, rows = 0, keptRow = -1;
  RunModal<CSymbolListDlg>(list, [&](CSymbolListDlg& d) {
    small = d.List()->iconSize().width();
    rows = d.List()->count();
    // The click takes effect before it returns, so the new icon size can be read on the next line:
    // 4 x 64 = 256.
    qobject_cast<QRadioButton*>(d.GetDlgItem(CSymbolListDlg::kLargeId))->click();
    large = d.List()->iconSize().width();
    keptRow = d.List()->currentRow();
  });
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(small, 64);
  EXPECT_EQ(large, 256);
  EXPECT_EQ(keptRow, 1);
  EXPECT_EQ(list.selectedCode, 10002);
  // The large size is stored as 2, where the run began at 0. The default of -1 would reveal a
  // missing entry.
  EXPECT_EQ(QyGetProfileInt(u"SymbolListDlg", u"Radio", -1), 2);
}

// With no set there is no row to select, so even OK replaces the earlier code 5 by 0 and gives the
// index -1.
TEST_F(SketchDialogsTest, NothingSelectedOrNoSetAnswersCodeZero) {
  CSymbolListDlg list;
  list.selectedCode = 5;
  RunModal<CSymbolListDlg>(list, nullptr);
  EXPECT_EQ(list.selectedCode, 0);
  EXPECT_EQ(list.selectedIndex, -1);
}

}  // namespace
