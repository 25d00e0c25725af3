// The attachment strip inside the record pane's window: the pane hands over
// the current record's folder, the strip lists and paints its files, offers
// their menus, deletes and takes drops.
#include "survey/gui/attachment_strip_widget.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QImage>
#include <QMenu>

#include <filesystem>

#include "raster/orv_image.h"
#include "survey/db_list_controls.h"
#include "survey/db_list_wnd.h"
#include "survey/gui/db_list_wnd_widget.h"
#include "survey/record_folders.h"
#include "support/records_fixture.h"
#include "../support/scoped_env.h"

namespace {

namespace fs = std::filesystem;
using records_fixture::SurveyProject;

// JPEG shifts flat colours by a step or two.
bool Near(const QColor& a, const QColor& b) {
  // Each channel may differ by up to 4; alpha is not compared.
  return std::abs(a.red() - b.red()) <= 4 && std::abs(a.green() - b.green()) <= 4 &&
         std::abs(a.blue() - b.blue()) <= 4;
}

// The file format follows from the path's extension. A failed assertion leaves only this helper:
// the test is marked failed but runs on.
void WriteImage(const std::string& path, int w, int h, QColor colour) {
  fs::create_directories(fs::path(path).parent_path());
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(colour);
  ASSERT_TRUE(image.save(QString::fromStdString(path)));
}

// The constructor prepares three records and the files of the first, but creates no window. A test
// calls Open for that, and may change files or the shell before it does.
class StripInPane : public ::testing::Test {
 protected:
  StripInPane() : survey(scratch.Wide("proj/a.orv"), u"site", u"pts") {
    photos = survey.AddRecord(u"r1");
    bare = survey.AddRecord(u"r2");
    // As a path component this UID would lead to the parent folder, so it serves as the record
    // that must get no folder.
    unsafe = survey.AddRecord(u"..");
    folder = plat::ToUtf8(GetRecordFolderPath(survey.layer, u"r1", photos, 0));
    // One picture is wide and larger than a thumbnail, the other tall and smaller, so shrinking,
    // enlarging and both orientations are covered.
    WriteImage(folder + "/r1-20260101-120000-1.jpg", 800, 400, Qt::red);
    WriteImage(folder + "/F1/r1-20260101-120500-1.jpg", 100, 200, Qt::blue);
    // Six files exist in the folder, but "readme" has no extension and is not listed, hence the
    // five items expected throughout.
    for (const char* name : {"/clip.mp4", "/r1-20260101-121000.wav", "/notes.txt", "/readme"})
      TestScratch::WriteBytes(folder + name, std::string("x"));
    rig.LoadDefs("301,Fit,ZoomFit\n");
    rig.shell.surveyProject = &survey.project;
    rig.shell.surveyLayer = survey.layer;
  }
  void Open() {
    // A second call replaces the window and with it the strip, so nothing remembered in the old
    // widget survives. Pointers taken from the earlier strip are invalid afterwards.
    window = std::make_unique<DbListWndWidget>(rig.defs, rig.shell, 96, nullptr);
    window->resize(600, 500);
    window->show();
    window->Pane().SetProject(&survey.project);
    strip = window->AttachmentStrip();
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(window->Child(kAttachmentStripId), strip);
  }
  std::vector<std::u16string> Names() const {
    std::vector<std::u16string> names;
    for (const AttachmentItem& item : strip->Items()) names.push_back(item.name);
    return names;
  }
  std::vector<std::u16string> MenuTexts(int item) {
    // BuildMenu leaves the menu to its caller, so it is held here and released on return.
    // Separators are skipped to keep the texts comparable.
    std::unique_ptr<QMenu> menu(strip->BuildMenu(item));
    std::vector<std::u16string> texts;
    for (QAction* action : menu->actions())
      if (!action->isSeparator()) texts.push_back(action->text().toStdU16String());
    return texts;
  }

  // The order of these members matters: survey is built from a path in scratch, and window,
  // declared after survey and rig, is destroyed before the objects it refers to.
  TestScratch scratch;
  SurveyProject survey;
  pane_fixture::PaneRig rig;
  std::unique_ptr<DbListWndWidget> window;
  AttachmentStripWidget* strip = nullptr;
  int photos = 0, bare = 0, unsafe = 0;
  std::string folder;
};

TEST_F(StripInPane, ShowsTheFilesOfTheCurrentRecordAndNoneOfAnother) {
  Open();
  ASSERT_GE(window->Pane().SelectRecord(photos), 0);
  // This order fixes the indexes used by the other tests: 0 is the field photo, 1 the photo, 2 the
  // video, 3 the voice memo and 4 the text file.
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"F1\\r1-20260101-120500-1.jpg", u"r1-20260101-120000-1.jpg",
                                                  u"clip.mp4", u"r1-20260101-121000.wav", u"notes.txt"}));
  // Thumbnails have 256 pixels on their longer side, small pictures enlarged.
  EXPECT_EQ(strip->Thumbnail(strip->Items()[1]).size(), QSize(256, 128));
  EXPECT_EQ(strip->Thumbnail(strip->Items()[0]).size(), QSize(128, 256));
  EXPECT_TRUE(Near(strip->Thumbnail(strip->Items()[1]).pixelColor(10, 10), QColor(Qt::red)));

  ASSERT_GE(window->Pane().SelectRecord(bare), 0);
  EXPECT_TRUE(strip->Items().empty());
  // A UID that is no folder name has no folder: nothing listed, the
  // previous record's files are not shown, drops are refused.
  ASSERT_GE(window->Pane().SelectRecord(photos), 0);
  ASSERT_FALSE(strip->Items().empty());
  ASSERT_GE(window->Pane().SelectRecord(unsafe), 0);
  EXPECT_TRUE(strip->Items().empty());
  EXPECT_TRUE(strip->Folder().empty());
  const std::string dropped = scratch.Write("in/drop.txt");
  EXPECT_EQ(strip->DropFiles({plat::FromUtf8(dropped)}), 0);
}

TEST_F(StripInPane, AReplacedPhotoGetsANewThumbnail) {
  Open();
  ASSERT_GE(window->Pane().SelectRecord(photos), 0);
  const std::string photo = folder + "/r1-20260101-120000-1.jpg";
  // The new picture has the same path but is tall instead of wide, so a stale thumbnail would show
  // by its 256 x 128 size as well as by its colour.
  WriteImage(photo, 400, 800, Qt::green);
  // Another write time even on a coarse clock.
  fs::last_write_time(photo, fs::last_write_time(photo) + std::chrono::seconds(5));
  // The record stays selected, so the strip has to be told to look at the folder again.
  strip->Refresh();
  const QImage thumbnail = strip->Thumbnail(strip->Items()[1]);
  EXPECT_EQ(thumbnail.size(), QSize(128, 256));
  EXPECT_TRUE(Near(thumbnail.pixelColor(10, 10), QColor(Qt::green)));
}

TEST_F(StripInPane, ThumbnailsAreKeptInFilesBesideTheImagesAndUsedWhileNotOlder) {
  Open();
  ASSERT_GE(window->Pane().SelectRecord(photos), 0);
  const std::string photo = folder + "/r1-20260101-120000-1.jpg";
  const std::string thumb = photo + ".thum.nai";
  // The test has not asked for a thumbnail yet, so selecting the record must have been enough to
  // write the files.
  ASSERT_TRUE(fs::exists(thumb));
  EXPECT_TRUE(fs::exists(folder + "/F1/r1-20260101-120500-1.jpg.thum.nai"));
  OrvImage stored;
  int code = 0;
  ASSERT_TRUE(stored.OpenFile(plat::FromUtf8(thumb), &code, nullptr)) << code;
  EXPECT_EQ(stored.GetWidth(), 256);
  EXPECT_EQ(stored.GetHeight(), 128);
  // The thumbnail files are not listed themselves.
  EXPECT_EQ(strip->Items().size(), 5u);

  // A new strip takes the file without decoding the image: a photo that no
  // longer decodes is still shown through its newer thumbnail.
  TestScratch::WriteBytes(photo, std::string("no longer a JPEG"));
  // Overwriting the photo made it the newer file; the thumbnail is moved 5 seconds past it so that
  // it counts as current again.
  fs::last_write_time(thumb, fs::last_write_time(photo) + std::chrono::seconds(5));
  Open();
  ASSERT_GE(window->Pane().SelectRecord(photos), 0);
  ASSERT_EQ(strip->Items().size(), 5u);
  EXPECT_TRUE(Near(strip->Thumbnail(strip->Items()[1]).pixelColor(10, 10), QColor(Qt::red)));

  // A thumbnail file older than its image is made again from the image.
  WriteImage(photo, 300, 600, Qt::green);
  // The thumbnail's time was set ahead above, so the photo is dated from that time and not from
  // the clock. Only then is it certain to be the newer one.
  fs::last_write_time(photo, fs::last_write_time(thumb) + std::chrono::seconds(5));
  Open();
  ASSERT_GE(window->Pane().SelectRecord(photos), 0);
  EXPECT_EQ(strip->Thumbnail(strip->Items()[1]).size(), QSize(128, 256));
  ASSERT_TRUE(stored.OpenFile(plat::FromUtf8(thumb), &code, nullptr)) << code;
  // 300 x 600 scales to 128 x 256; the stored width of 128 proves that the file was rewritten, not
  // just the picture in memory.
  EXPECT_EQ(stored.GetWidth(), 128);
}

TEST_F(StripInPane, MenusOfferWhatIsBuiltAndOnlyTheFirstItemInReadOnlyMode) {
  Open();
  ASSERT_GE(window->Pane().SelectRecord(photos), 0);
  // A JPEG of the survey layer without a direction arc is a photo whose
  // direction can be drawn.
  EXPECT_EQ(MenuTexts(1),
            (std::vector<std::u16string>{u"この写真を見る", u"この写真を削除する", u"撮影方向を作図する"}));
  EXPECT_EQ(MenuTexts(0), (std::vector<std::u16string>{u"この個別フィールドの写真を見る",
                                                       u"この個別フィールドの写真を削除する"}));
  EXPECT_EQ(MenuTexts(2), (std::vector<std::u16string>{u"この動画を見る", u"この動画を削除する"}));
  // The conversion to text is missing here, as the menu offers it in admin mode only.
  EXPECT_EQ(MenuTexts(3), (std::vector<std::u16string>{u"このボイスメモを聞く", u"このボイスメモを削除する"}));
  EXPECT_EQ(MenuTexts(4), (std::vector<std::u16string>{u"このファイルを開く　"}));
  rig.shell.editable = false;
  // The loop leaves out item 4, whose menu has a single entry in either mode.
  for (int item = 0; item < 4; ++item) EXPECT_EQ(MenuTexts(item).size(), 1u) << item;
}

TEST_F(StripInPane, DeleteAsksFirstAndRefreshes) {
  ScopedEnv dataHome("XDG_DATA_HOME", scratch.Path("data"));
  Open();
  ASSERT_GE(window->Pane().SelectRecord(photos), 0);
  // The shell answers message boxes with this value and records their texts, so no dialog waits
  // for input.
  rig.shell.messageAnswer = records_fixture::kIdNo;
  strip->RunMenuCommand(1, strip_menu::kDelete);
  ASSERT_EQ(rig.shell.messages.size(), 1u);
  EXPECT_EQ(rig.shell.messages[0], u"この写真を削除します\r\n　よろしいですか？");
  EXPECT_EQ(strip->Items().size(), 5u);
  rig.shell.messageAnswer = records_fixture::kIdYes;
  strip->RunMenuCommand(1, strip_menu::kDelete);
  EXPECT_EQ(strip->Items().size(), 4u);
  EXPECT_FALSE(fs::exists(folder + "/r1-20260101-120000-1.jpg"));
  // Read-only mode deletes nothing, even when asked directly.
  rig.shell.editable = false;
  // The answer is still yes and item 0 still exists, so only the editable flag can keep the file
  // from being deleted.
  strip->RunMenuCommand(0, strip_menu::kDelete);
  EXPECT_EQ(strip->Items().size(), 4u);
}

TEST_F(StripInPane, DropsAreCopiedInOnlyWhenEditable) {
  Open();
  const std::string dropped = scratch.Write("in/extra.png");
  // Write supplies the path and a first file, which is then replaced by a real PNG.
  WriteImage(dropped, 10, 10, Qt::yellow);
  EXPECT_EQ(strip->DropFiles({plat::FromUtf8(dropped)}), 0);  // no folder shown yet
  ASSERT_GE(window->Pane().SelectRecord(bare), 0);
  rig.shell.editable = false;
  EXPECT_EQ(strip->DropFiles({plat::FromUtf8(dropped)}), 0);
  EXPECT_TRUE(strip->Items().empty());
  rig.shell.editable = true;
  EXPECT_EQ(strip->DropFiles({plat::FromUtf8(dropped)}), 1);
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"extra.png"}));
}

TEST_F(StripInPane, PaintsTheBandTheCellsAndTheBorder) {
  Open();
  ASSERT_GE(window->Pane().SelectRecord(photos), 0);
  const QImage shot = strip->grab().toImage();
  if (const char* dir = std::getenv("VELUNOR_SCREENSHOT_DIR")) {
    QDir().mkpath(dir);
    window->grab().save(QString(dir) + "/attachment-strip.png");
  }
  // Cells and items run in parallel, so index 1 means the red photo in both.
  ASSERT_EQ(strip->Cells().size(), 5u);
  EXPECT_EQ(shot.pixelColor(0, 0), QColor(192, 192, 192));
  EXPECT_EQ(shot.pixelColor(shot.width() / 2, 3), QColor(230, 255, 230));
  // The red photo stands in its cell.
  const PaneRect cell = strip->Cells()[1];
  EXPECT_TRUE(Near(shot.pixelColor(cell.x + cell.w / 2, cell.y + cell.h / 2), QColor(Qt::red)));
  // A photo without a direction arc has the one-pixel black frame.
  EXPECT_EQ(strip->DirectionOf(strip->Items()[1]), 0);
  // Repeats the strip's fitting of the 256 x 128 thumbnail to find its top row. In a cell of 98 x
  // 98 the scale is min(99 / 128, 99 / 256) = 0.387, the height int(49.5) = 49, and the picture
  // starts (98 - 49) / 2 = 24 pixels below the cell's top.
  const double scale = std::min((cell.h + 1) / 128.0, (cell.w + 1) / 256.0);
  const int top = cell.y + (cell.h - static_cast<int>(128 * scale)) / 2;
  EXPECT_EQ(shot.pixelColor(cell.x + cell.w / 2, top), QColor(Qt::black));
  EXPECT_TRUE(Near(shot.pixelColor(cell.x + cell.w / 2, top + 1), QColor(Qt::red)));
}

}  // namespace
