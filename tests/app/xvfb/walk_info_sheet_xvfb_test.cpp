// The walk's information sheet scene: with "情報シート.xlsx" beside the
// program and a CopyPic function in the survey table's script, the edit
// menu's 情報シートの画像を作成 leaves a PNG of the filled sheet in the record
// folder, App/CopyPicW pixels wide as gdalinfo reads it, and the attachment
// strip lists it. The strip's menu of a photo offers the workbook as
// "情報シートを貼り付ける"; the board dialog opens on the photo with the
// record's board, is sized, faded and dragged, and 確定 writes the "-2-BM"
// copy that the strip lists. With 自動はめ込みモード chosen there, the next
// photo the 写真 button takes in gets its "-BM" copy by itself; in the
// administrator mode both carry the check-value segment. 取消 writes nothing.
//
// A second scene takes only what ships: the information sheet beside the
// build's program, the sample's survey table script and the photo of its
// first surveyed record. The record's row in the list is tapped, the sheet
// is pictured, laid over the photo with 確定, and the copy read back differs
// from the photo inside the board's rectangle and nowhere else.
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <cstdlib>

#include "acceptance_walk.h"
#include "app/app_message_box.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_link_consent.h"
#include "foundation/qy_profile_values.h"
#include "layers/orv_layer_records.h"
#include "media/gui/board_photo_dlg.h"
#include "survey/field_check_script.h"
#include "survey/gui/attachment_strip_widget.h"
#include "survey/record_folders.h"
#include "survey/gui/uid_list_box_widget.h"
#include "survey/uid_list_box.h"
#include "walk_strip.h"
#include "walk_survey_map.h"
#include "../../support/scoped_env.h"

namespace acceptance_walk {
namespace walk_info_sheet {

constexpr char16_t kCopyPicScript[] =
    u"function CopyPic(first, names, raw, shown, book) {"
    u"  var n = names.split('\\t'), v = raw.split('\\t');"
    u"  var form = book.indexOf('情報シート.xlsx') >= 0 ? '情報シート' : '?';"
    u"  return 'B1\\t' + v[0] + '\\nB2\\t' + n.length + '\\nB3\\t' + form; }";

QPushButton* DialogButton(QWidget& dialog, const QString& text) {
  for (QPushButton* button : dialog.findChildren<QPushButton*>())
    if (button->text() == text && button->isVisible()) return button;
  return nullptr;
}

std::vector<fs::path> FilesEndingWith(const fs::path& folder, const std::string& end) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.size() >= end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0)
      found.push_back(entry.path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

// Whether the strip comes to show the item in a cell of its own.
bool StripShows(AttachmentStripWidget* strip, const std::u16string& name) {
  return WaitFor([&] {
    QCoreApplication::processEvents();
    const int item = StripItem(strip, name);
    return item >= 0 && item < static_cast<int>(strip->Cells().size());
  });
}

TEST_F(AcceptanceWalk, TheInformationSheetIsPicturedAndLaidOverPhotos) {
  if (!fs::exists("/usr/bin/libreoffice") || !fs::exists("/usr/bin/pdftoppm"))
    GTEST_SKIP() << "libreoffice or pdftoppm is not installed";
  // The program starts from a folder of links to the build's, beside which
  // the information sheet lies.
  const fs::path built = fs::path(VELUNOR_PROGRAM).parent_path();
  const fs::path home = scratch.Path("program");
  fs::create_directories(home);
  // The workbooks shipped beside the build's program stay behind: this
  // scene brings its own (and must not write through a link into them).
  for (const auto& entry : fs::directory_iterator(built))
    if (entry.path().filename().string().rfind("情報シート", 0) != 0)
      fs::create_symlink(entry.path(), home / entry.path().filename());
  programPath = (home / "velunor").string();
  const std::string makeBook = scratch.Write("board.py", R"(
import sys, openpyxl
from openpyxl.styles import Font, PatternFill
wb = openpyxl.Workbook()
ws = wb.active
ws.title = '情報'
for row, label in enumerate(['地点', '項目数', '様式'], 1):
    ws.cell(row, 1, label).font = Font(size=20, bold=True)
    ws.cell(row, 2).font = Font(size=20, color='FF0000A0')
    ws.cell(row, 1).fill = PatternFill('solid', fgColor='FFFFE080')
    ws.row_dimensions[row].height = 30
ws.column_dimensions['A'].width = 14
ws.column_dimensions['B'].width = 16
wb.save(sys.argv[1])
)");
  const fs::path book = home / "情報シート.xlsx";
  ASSERT_EQ(std::system(("/usr/bin/python3 '" + makeBook + "' '" + book.string() + "'").c_str()), 0);

  // The administrator mode, by the code in the settings and the one offered.
  QySetProfileFile(scratch.Wide("settings/velunor.ini").c_str());
  QyWriteProfileText(u"App", u"AdminCode", u"4711", 1);
  QyResetProfileStore();
  ScopedEnv admin("VELUNOR_ADMIN_CODE", "4711");

  RunProgram([&](CVelunorDlg& dialog) {
    OrvLayer* survey = nullptr;
    MapCtrlViewWidget* map = nullptr;
    WaitForSurveyMap(dialog, &survey, &map);
    DbListWnd& pane = dialog.GetDbListWnd()->Pane();
    const std::u16string uid = pane.GetCurrentUid();
    const int record = pane.GetCurrentRecord();
    ASSERT_FALSE(uid.empty());
    OrvDb* table = survey->GetKindDb(kOrvKindPoint);
    ASSERT_NE(table, nullptr);
    // The survey table's script, allowed for the project beforehand.
    table->SetScriptText(kCopyPicScript, 0);
    OrvKeepConsentAnswer(kScriptTrustSection, TableScriptTrustKey(table), kScriptTrustAllowed);
    QyWriteProfileInt(u"App", u"CopyPicW", 900);

    // 情報シートの画像を作成 from the edit menu: without the workbook the
    // notice names it and nothing is written.
    QAbstractButton* edit = ButtonNamed(&dialog, QStringLiteral("編集"));
    ASSERT_NE(edit, nullptr);
    const fs::path folder = plat::ToUtf8(GetRecordFolderPath(survey, uid, record, 0));
    fs::rename(book, home / "away.xlsx");
    ASSERT_TRUE(ChooseFromMenu(edit, QStringLiteral("情報シートの画像を作成")));
    EXPECT_TRUE(WaitFor([] { return LastPopupNoticeText().find(u"情報シート.xlsx が見つかりませんでした。") != std::u16string::npos; }))
        << plat::ToUtf8(LastPopupNoticeText());
    EXPECT_TRUE(!fs::exists(folder) || FilesEndingWith(folder, ".png").empty());
    fs::rename(home / "away.xlsx", book);
    ASSERT_TRUE(ChooseFromMenu(edit, QStringLiteral("情報シートの画像を作成")));
    std::vector<fs::path> pictures;
    ASSERT_TRUE(WaitFor([&] { return !(pictures = FilesEndingWith(folder, ".png")).empty(); }, 60000))
        << "no picture of the information sheet in " << folder;
    const std::string info = Output("gdalinfo '" + pictures[0].string() + "'");
    EXPECT_NE(info.find("Size is 900, "), std::string::npos) << info;
    AttachmentStripWidget* strip = dialog.GetDbListWnd()->AttachmentStrip();
    ASSERT_NE(strip, nullptr);
    EXPECT_GE(StripItem(strip, plat::FromUtf8(pictures[0].filename().string())), 0) << "the strip does not list it";
    Shot("info-sheet-1-picture-in-strip");

    // A photo of the record; its menu offers the sheet.
    QImage picture(1200, 900, QImage::Format_RGB32);
    picture.fill(QColor(40, 110, 60));
    const fs::path photo = folder / "board-photo.jpg";
    ASSERT_TRUE(picture.save(QString::fromStdString(photo.string()), "JPEG"));
    strip->Refresh(plat::FromUtf8(folder.string()));
    ASSERT_TRUE(StripShows(strip, u"board-photo.jpg")) << "the strip does not show the photo";
    bool shown = false;
    WhenModalShows<CBoardPhotoDlg>([&](CBoardPhotoDlg& board) {
      shown = true;
      CBoardPhotoDlg::ImView* view = board.View();
      ASSERT_NE(view, nullptr);
      ASSERT_NE(view->Board(), nullptr);
      QPushButton* larger = DialogButton(board, QStringLiteral("大きく"));
      ASSERT_NE(larger, nullptr);
      const double before = view->Factor();
      Click(larger);
      EXPECT_GT(view->Factor(), before);
      if (auto* list = board.findChild<QComboBox*>()) list->setCurrentIndex(5);
      EXPECT_EQ(view->Alpha(), BoardAlphaOfItem(5));
      // The board dragged to the lower right, partly outside the photo.
      const BoardRect b = view->BoardRectangle();
      const QPoint from(static_cast<int>((b.x1 + b.x2) / 2), static_cast<int>((b.y1 + b.y2) / 2));
      const BoardRect d = view->DisplayRect();
      const QPoint to(static_cast<int>(d.x2 - b.Width() / 4), static_cast<int>(d.y2 - b.Height() / 4));
      DragHeld(view, from, to);
      Release(view, to);
      if (auto* automatic = board.findChild<QCheckBox*>()) Click(automatic);
      ShotOfDialog(board, "info-sheet-2-board-dialog");
      Click(DialogButton(board, QStringLiteral("確定")));
    });
    const std::vector<QString> texts =
        ChooseFromStrip(strip, u"board-photo.jpg", QStringLiteral("情報シートを貼り付ける"));
    EXPECT_NE(std::find(texts.begin(), texts.end(), QStringLiteral("情報シートを貼り付ける")), texts.end())
        << "the photo's menu does not offer the sheet";
    ASSERT_TRUE(WaitFor([&] { return shown; }, 60000)) << "no board dialog";
    const fs::path copy = folder / "board-photo-2-BM.jpg";
    ASSERT_TRUE(WaitFor([&] { return fs::exists(copy); }, 10000)) << "no board copy";
    QImage composed(QString::fromStdString(copy.string()));
    ASSERT_EQ(composed.size(), picture.size());
    // The board lies in the lower right quarter, where the board was
    // dragged; the upper left stays the photo.
    int lowerRight = 0, upperLeft = 0;
    const QImage photoRead(QString::fromStdString(photo.string()));
    for (int y = 0; y < composed.height(); y += 4)
      for (int x = 0; x < composed.width(); x += 4) {
        const QColor a(composed.pixel(x, y)), b(photoRead.pixel(x, y));
        const bool differs = std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 24;
        if (!differs) continue;
        if (x > composed.width() / 2 && y > composed.height() / 2) ++lowerRight;
        if (x < composed.width() / 2 && y < composed.height() / 2) ++upperLeft;
      }
    EXPECT_GT(lowerRight, 100);
    EXPECT_EQ(upperLeft, 0);
    EXPECT_GE(StripItem(strip, u"board-photo-2-BM.jpg"), 0);
    Shot("info-sheet-3-board-copy-in-strip");

    // 取消 writes nothing.
    bool cancelled = false;
    WhenModalShows<CBoardPhotoDlg>([&](CBoardPhotoDlg& board) {
      cancelled = true;
      Click(DialogButton(board, QStringLiteral("取消")));
    });
    ChooseFromStrip(strip, u"board-photo.jpg", QStringLiteral("情報シートを貼り付ける"));
    ASSERT_TRUE(WaitFor([&] { return cancelled; }, 60000)) << "no board dialog";
    QCoreApplication::processEvents();
    EXPECT_EQ(FilesEndingWith(folder, "-BM.jpg").size(), 1u) << "取消 wrote a copy";

    // The automatic mode, chosen in the dialog, shows checked in the edit
    // menu; the next photo taken in gets its board copy.
    EXPECT_TRUE(pane.IsAutoCameraBoardOn());
    EXPECT_EQ(MenuStates(edit)[QStringLiteral("写真に情報シートを自動で貼り付け")], 1);
    QImage next(800, 600, QImage::Format_RGB32);
    next.fill(QColor(90, 90, 160));
    ASSERT_TRUE(next.save(QString::fromStdString((camera / "DSC0100.JPG").string()), "JPEG"));
    QAbstractButton* take = ButtonNamed(&dialog, QStringLiteral("写真"));
    ASSERT_NE(take, nullptr);
    Click(take);
    std::vector<fs::path> automatic;
    ASSERT_TRUE(WaitFor([&] { return !(automatic = FilesEndingWith(folder, "-BM.JPG")).empty(); }, 60000))
        << "no automatic board copy";
    EXPECT_EQ(QImage(QString::fromStdString(automatic[0].string())).size(), next.size());
    // In the administrator mode the photo and its copy carry the check values.
    std::string taken = automatic[0].string();
    taken.replace(taken.size() - std::string("-BM.JPG").size(), std::string::npos, ".JPG");
    for (const std::string& stamped : {taken, automatic[0].string()})
      EXPECT_NE(Output("exiftool -v3 '" + stamped + "'").find("APP5"), std::string::npos) << stamped;
    EXPECT_TRUE(WaitFor([&] {
      QCoreApplication::processEvents();
      return StripItem(strip, plat::FromUtf8(automatic[0].filename().string())) >= 0;
    })) << "the strip does not list the automatic copy";
    Shot("info-sheet-4-automatic-copy");
  });
}

// The file's bytes.
std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Whether two colours differ by more than JPEG's noise.
bool Differs(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 24;
}

TEST_F(AcceptanceWalk, TheShippedSampleBoardIsLaidOverItsPhoto) {
  if (!fs::exists("/usr/bin/libreoffice") || !fs::exists("/usr/bin/pdftoppm"))
    GTEST_SKIP() << "libreoffice or pdftoppm is not installed";
  const fs::path sheet = fs::path(VELUNOR_PROGRAM).parent_path() / "情報シート.xlsx";
  ASSERT_TRUE(fs::exists(sheet)) << "no information sheet ships beside the program";
  const std::string sheetBytes = Bytes(sheet);

  RunProgram([&](CVelunorDlg& dialog) {
    OrvLayer* survey = nullptr;
    MapCtrlViewWidget* map = nullptr;
    WaitForSurveyMap(dialog, &survey, &map);
    DbListWnd& pane = dialog.GetDbListWnd()->Pane();
    OrvDb* table = survey->GetKindDb(kOrvKindPoint);
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->GetScriptText().find(u"CopyPic"), std::u16string::npos) << "the sample ships no CopyPic";

    // The first surveyed record is the one with the photo: the top row in
    // view is tapped, and the up arrow steps to the list's first record.
    UIDListBoxWidget* list = nullptr;
    for (UIDListBoxWidget* widget : xvfb_program::ChildrenOfType<UIDListBoxWidget>(dialog.GetDbListWnd()))
      if (widget->Model() == pane.GetRecordList() && widget->isVisible()) list = widget;
    ASSERT_NE(list, nullptr) << "no record list shown";
    Click(list, QPoint(20, list->Model()->GetRowHeight(0) / 2));
    for (int step = 0; step < list->Model()->GetCount() && pane.GetCurrentRecord() != 1; ++step) Key(list, Qt::Key_Up);
    ASSERT_EQ(pane.GetCurrentRecord(), 1);
    const std::u16string uid = pane.GetCurrentUid();
    const fs::path folder = plat::ToUtf8(GetRecordFolderPath(survey, uid, 1, 0));
    const std::vector<fs::path> photos = FilesEndingWith(folder, ".jpg");
    ASSERT_EQ(photos.size(), 1u) << "the sample's record has no photo in " << folder;
    const fs::path photo = photos[0];
    AttachmentStripWidget* strip = dialog.GetDbListWnd()->AttachmentStrip();
    ASSERT_NE(strip, nullptr);
    const std::u16string photoName = plat::FromUtf8(photo.filename().string());
    ASSERT_TRUE(StripShows(strip, photoName)) << "the strip does not show the sample's photo";

    // 情報シートの画像を作成: the script is allowed when asked, and the
    // picture of the filled board lands in the record folder.
    QAbstractButton* edit = ButtonNamed(&dialog, QStringLiteral("編集"));
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(ChooseFromMenu(edit, QStringLiteral("情報シートの画像を作成")));
    std::vector<fs::path> pictures;
    ASSERT_TRUE(WaitFor([&] { return !(pictures = FilesEndingWith(folder, ".png")).empty(); }, 60000))
        << "no picture of the information sheet; notice: " << plat::ToUtf8(LastPopupNoticeText());
    EXPECT_NE(std::find_if(boxes.texts.begin(), boxes.texts.end(),
                           [](const std::u16string& text) { return text.find(u"スクリプト") != std::u16string::npos; }),
              boxes.texts.end())
        << "the script ran without being allowed";
    const std::string info = Output("gdalinfo '" + pictures[0].string() + "'");
    EXPECT_NE(info.find("Size is 2048, "), std::string::npos) << info;
    // The board is green with chalk writing: most of it is neither white nor grey.
    const QImage board(QString::fromStdString(pictures[0].string()));
    int green = 0, sampled = 0;
    for (int by = 0; by < board.height(); by += 8)
      for (int bx = 0; bx < board.width(); bx += 8, ++sampled) {
        const QColor c(board.pixel(bx, by));
        green += c.green() > c.red() + 30 && c.green() > c.blue() + 10;
      }
    EXPECT_GT(green, sampled / 2) << "the board is not the shipped green sheet";

    // 情報シートを貼り付ける on the photo; the board dialog shows the photo
    // with the board at its default place, and 確定 writes the copy.
    double bx1 = 0, by1 = 0, bx2 = 0, by2 = 0;
    bool shown = false;
    WhenModalShows<CBoardPhotoDlg>([&](CBoardPhotoDlg& dialogShown) {
      shown = true;
      CBoardPhotoDlg::ImView* view = dialogShown.View();
      ASSERT_NE(view, nullptr);
      ASSERT_NE(view->Board(), nullptr);
      const BoardRect b = view->BoardRectangle();
      const QPointF from = view->ClientToImage(QPointF(b.x1, b.y1)), to = view->ClientToImage(QPointF(b.x2, b.y2));
      bx1 = std::min(from.x(), to.x());
      bx2 = std::max(from.x(), to.x());
      by1 = std::min(from.y(), to.y());
      by2 = std::max(from.y(), to.y());
      ShotOfDialog(dialogShown, "sample-board-1-over-photo");
      Click(DialogButton(dialogShown, QStringLiteral("確定")));
    });
    const std::vector<QString> texts = ChooseFromStrip(strip, photoName, QStringLiteral("情報シートを貼り付ける"));
    EXPECT_NE(std::find(texts.begin(), texts.end(), QStringLiteral("情報シートを貼り付ける")), texts.end())
        << "the photo's menu does not offer the shipped sheet";
    ASSERT_TRUE(WaitFor([&] { return shown; }, 60000)) << "no board dialog";
    const fs::path copy = folder / (photo.stem().string() + "-2-BM.jpg");
    ASSERT_TRUE(WaitFor([&] { return fs::exists(copy); }, 10000)) << "no board copy";
    EXPECT_NE(Output("exiftool -s3 -ImageSize '" + copy.string() + "'").find("1280x960"), std::string::npos);

    // Read back against the photo: inside the board's rectangle most pixels
    // changed; outside it (a few pixels off its edge, where the JPEG blocks
    // of both meet) none did.
    const QImage composed(QString::fromStdString(copy.string())), original(QString::fromStdString(photo.string()));
    ASSERT_EQ(composed.size(), original.size());
    ASSERT_GT(bx2 - bx1, 50) << "no board rectangle";
    EXPECT_TRUE(bx1 >= 0 && by1 >= 0 && bx2 <= composed.width() && by2 <= composed.height())
        << bx1 << " " << by1 << " " << bx2 << " " << by2;
    constexpr int kEdge = 10;
    int inside = 0, insideChanged = 0, outside = 0, outsideChanged = 0;
    for (int py = 0; py < composed.height(); py += 3)
      for (int px = 0; px < composed.width(); px += 3) {
        const bool changed = Differs(composed.pixel(px, py), original.pixel(px, py));
        if (px > bx1 + kEdge && px < bx2 - kEdge && py > by1 + kEdge && py < by2 - kEdge) {
          ++inside;
          insideChanged += changed;
        } else if (px < bx1 - kEdge || px > bx2 + kEdge || py < by1 - kEdge || py > by2 + kEdge) {
          ++outside;
          outsideChanged += changed;
        }
      }
    EXPECT_GT(insideChanged, inside / 2) << insideChanged << " of " << inside;
    EXPECT_GT(outside, inside);
    EXPECT_EQ(outsideChanged, 0) << "of " << outside;
    EXPECT_TRUE(WaitFor([&] {
      QCoreApplication::processEvents();
      return StripItem(strip, plat::FromUtf8(copy.filename().string())) >= 0;
    })) << "the strip does not list the copy";
    // The copy as a user opens it, over the program.
    QLabel shownCopy;
    shownCopy.setWindowTitle(QString::fromStdString(copy.filename().string()));
    shownCopy.setPixmap(QPixmap::fromImage(composed.scaled(960, 720, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    shownCopy.show();
    ShotOfDialog(shownCopy, "sample-board-2-result");
    shownCopy.close();
  });
  EXPECT_EQ(Bytes(sheet), sheetBytes) << "the shipped sheet was written";
}

}  // namespace walk_info_sheet
}  // namespace acceptance_walk
