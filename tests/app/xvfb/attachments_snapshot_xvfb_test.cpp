// The attachment strip and the snapshot dialog in the program under a real X
// server: a record with photos, a video, a voice memo and a note shows them
// in the strip of the record pane; the map's "Print" command opens the
// snapshot print and save dialog on a snapshot of the window, which saves a
// PNG and a TIFF and prints a PDF. Screenshots of the whole screen go to
// VELUNOR_E2E_SHOTS for a person to look at.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QProcess>
#include <QProgressBar>
#include <QUrl>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../../support/run_command.h"
#include "../../support/scoped_env.h"
#include "../../support/synthetic_audio.h"
#include "../../support/test_scratch.h"
#include "../survey_project_fixture.h"
#include "app/app_message_box.h"
#include "app/gui/app_snapshot_print.h"
#include "app/gui/velunor_dlg.h"
#include "foundation/qy_path.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "mapview/gui/map_ctrl_wnd.h"
#include "mapview/map_command_codes.h"
#include "media/gui/sound_dlg.h"
#include "platform/plat_desktop_clipboard.h"
#include "platform/plat_thumbnail.h"
#include "print/gui/snapshot_print_dlg.h"
#include "raster/gui/orv_image_qt.h"
#include "survey/capture_dialog_hooks.h"
#include "survey/photo_intake.h"
#include "raster/orv_image.h"
#include "survey/db_list_wnd.h"
#include "survey/gui/attachment_strip_widget.h"
#include "survey/gui/db_list_wnd_widget.h"
#include "survey/record_folders.h"
#include "ui/gui/qy_file_dialogs.h"
#include "xvfb_shots.h"

namespace {

using xvfb_shots::Screenshot;
using xvfb_shots::Settle;

namespace fs = std::filesystem;

void WritePicture(const std::string& path, int w, int h, QColor colour) {
  fs::create_directories(fs::path(path).parent_path());
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(colour);
  image.save(QString::fromStdString(path));
}

}  // namespace

TEST(AttachmentsAndSnapshotUnderX, TheStripShowsTheRecordsFilesAndPrintOpensTheSnapshotDialog) {
  TestScratch scratch;
  xvfb_shots::UseScratchSettings(scratch);
  // The desktop's thumbnail cache of this run.
  ScopedEnv cacheHome("XDG_CACHE_HOME", scratch.Path("cache"));
  // Record folders of a project without a folder setting lie below the
  // working folder: the scratch folder, so that no run sees another's files.
  const std::filesystem::path startFolder = std::filesystem::current_path();
  std::filesystem::current_path(scratch.Path(""));
  scratch.Write("Command.prm", "\xEF\xBB\xBF"
                               "101,全体,ZoomFit,,0,全体表示\n"
                               "302,保存,DoUpdate,,0,今すぐ保存します\n");
  {
    OrvMgr project;
    survey_fixture::BuildSurveyProject(project);
    OrvDb* table = project.GetCurrentLayer()->GetKindDb(kOrvKindPoint);
    for (int n = 1; n <= 3; ++n) table->SetCellInt(table->FindField(u"UID"), n, 1000 + n);
    int code = 0;
    ASSERT_EQ(project.SaveFile(scratch.Wide("road.orv"), &code, nullptr), 1) << code;
  }
  QyWriteProfileString(u"App", u"Project", scratch.Wide("road.orv").c_str());
  MessageBoxPresenter previousBox = SetMessageBoxPresenter([](const MessageBoxRequest&) { return mb::kIdYes; });

  auto dialog = std::make_unique<CVelunorDlg>();
  ASSERT_TRUE(dialog->OnInitDialog());
  dialog->setGeometry(0, 0, 1260, 780);
  dialog->show();
  Settle();
  dialog->ArrangePanes();
  DbListWnd& pane = dialog->GetDbListWnd()->Pane();
  ASSERT_NE(pane.GetSurveyLayer(), nullptr);

  // Record 1 (UID 1001) has two photos, a field photo, a video, a voice
  // memo and a note.
  const std::string folder = plat::ToUtf8(GetRecordFolderPath(pane.GetSurveyLayer(), u"1001", 1, 0));
  ASSERT_FALSE(folder.empty());
  WritePicture(folder + "/1001-20261215-101010-1.jpg", 640, 480, QColor(40, 120, 220));
  WritePicture(folder + "/1001-20261215-101500-2.jpg", 480, 640, QColor(230, 140, 20));
  WritePicture(folder + "/F3/1001-20261215-102000-1.jpg", 640, 480, QColor(90, 180, 90));
  const std::string video = folder + "/1001-20261215-103000.mp4";
  TestScratch::WriteBytes(video, std::string("video"));
  // The desktop made a thumbnail of the video (a violet 256 x 144 frame),
  // current for the file's modification time.
  {
    QImage frame(256, 144, QImage::Format_RGB32);
    frame.fill(QColor(150, 40, 200));
    frame.setText("Thumb::URI", QUrl::fromLocalFile(QString::fromStdString(video)).toString());
    struct stat info {};
    ASSERT_EQ(::stat(video.c_str(), &info), 0);
    frame.setText("Thumb::MTime", QString::number(static_cast<qlonglong>(info.st_mtime)));
    const std::string cached = plat::ToUtf8(plat::ThumbnailCacheFile(plat::FromUtf8(video), "large"));
    fs::create_directories(fs::path(cached).parent_path());
    ASSERT_TRUE(frame.save(QString::fromStdString(cached), "PNG"));
  }
  TestScratch::WriteBytes(folder + "/1001-20261215-103500.wav", std::string("voice"));
  TestScratch::WriteBytes(folder + "/memo.txt", std::string("note"));
  ASSERT_GE(pane.SelectRecord(1), 0);
  AttachmentStripWidget* strip = dialog->GetDbListWnd()->AttachmentStrip();
  ASSERT_EQ(strip->Items().size(), 6u);
  Screenshot("1-attachment-strip");
  // The video's cell shows the desktop's thumbnail.
  {
    const auto& items = strip->Items();
    size_t n = 0;
    while (n < items.size() && items[n].path != plat::FromUtf8(video)) ++n;
    ASSERT_LT(n, items.size());
    const QImage thumbnail = strip->Thumbnail(items[n]);
    ASSERT_FALSE(thumbnail.isNull());
    EXPECT_EQ(thumbnail.size(), QSize(256, 144));
    ASSERT_LT(n, strip->Cells().size());
    const PaneRect cell = strip->Cells()[n];
    const QImage shown = strip->grab().toImage();
    EXPECT_EQ(shown.pixelColor(cell.x + cell.w / 2, cell.y + cell.h / 2), QColor(150, 40, 200));
  }

  // The map's Print command: the snapshot dialog is shown modeless for the
  // screenshot and driven through its buttons.
  PlatPrinterPage page;
  page.outputPath = scratch.Path("print.pdf");
  std::u16string pick;
  QyPickerHook previousPicker = QySetPickerHook([&pick](QWidget*, const QyPickRequest&) { return pick; });
  int shown = 0;
  SnapshotDialogRunner previousRunner = SetSnapshotDialogRunner([&](OrvImage& image) {
    ++shown;
    EXPECT_GE(image.GetWidth(), 1000);
    CImPrintDlg snapshot(dialog.get());
    snapshot.SetPrinter(page);
    snapshot.SetImage(&image);
    ASSERT_TRUE(snapshot.Create(CImPrintDlg::kTemplateId));
    snapshot.move(200, 120);
    Screenshot("2-snapshot-dialog");
    for (const char* name : {"snapshot.png", "snapshot.tif"}) {
      pick = scratch.Wide(name);
      qobject_cast<QAbstractButton*>(snapshot.GetDlgItem(CImPrintDlg::kSave))->click();
    }
    qobject_cast<QAbstractButton*>(snapshot.GetDlgItem(CImPrintDlg::kPrint))->click();
    snapshot.DestroyWindow();
  });
  EXPECT_EQ(dialog->GetMapCtrlWnd()->RunCommandString(u"Print", 101), command_result::kDone);
  EXPECT_EQ(shown, 1);

  const QImage png(QString::fromStdString(scratch.Path("snapshot.png")));
  EXPECT_GE(png.width(), 1000);
  const std::string tiff = RunCommand("tiffinfo '" + scratch.Path("snapshot.tif") + "' 2>&1");
  EXPECT_NE(tiff.find("Image Width: " + std::to_string(png.width())), std::string::npos) << tiff;
  const std::string pdf = RunCommand("pdfinfo '" + scratch.Path("print.pdf") + "' 2>&1");
  EXPECT_NE(pdf.find("Pages:           1"), std::string::npos) << pdf;
  EXPECT_NE(pdf.find("(Velunor)"), std::string::npos) << pdf;

  SetSnapshotDialogRunner(previousRunner);
  QySetPickerHook(previousPicker);

  // The voice memo button: the recorder over a synthetic input, shown while
  // it records and after it stopped; the kept memo joins the strip.
  SyntheticAudio audio;
  std::u16string recorded;
  VoiceMemoRunner previousRecorder = SetVoiceMemoRunner([&](const std::u16string& path) {
    CSoundDlg recorder(dialog.get(), audio);
    recorder.SetWaveFile(path);
    EXPECT_TRUE(recorder.Create(CSoundDlg::kTemplateId));
    recorder.move(300, 200);
    recorder.OnRecord();
    audio.Advance(2500);
    Screenshot("3-voice-memo-recording");
    recorder.OnStop();
    Screenshot("4-voice-memo-recorded");
    recorded = recorder.SavedPath();
    recorder.DestroyWindow();
    return true;
  });
  pane.OnAttachmentButton(1031);
  SetVoiceMemoRunner(previousRecorder);
  ASSERT_FALSE(recorded.empty());
  // The kept memo, renamed by the time the recorder closed.
  std::string memoWave;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".wav" && entry.path().filename() != "1001-20261215-103500.wav")
      memoWave = entry.path().string();
  EXPECT_EQ(RunCommand("soxi -D '" + memoWave + "' 2>&1"), "2.500000\n");
  ASSERT_EQ(strip->Items().size(), 7u);

  // The hand memo button: a drawing another program puts on the X clipboard
  // is saved as the record's "-M.png" memo at the watch's next tick.
  QyWriteProfileString(u"App", u"HandMemo", scratch.Wide("no-memo-program").c_str());
  std::unique_ptr<plat::ClipboardBackend> previousClipboard = plat::SetClipboardBackend(plat::MakeDesktopClipboard());
  pane.OnAttachmentButton(1033);
  QImage drawing(160, 120, QImage::Format_RGB32);
  drawing.fill(QColor(250, 250, 240));
  for (int x = 10; x < 150; ++x) drawing.setPixelColor(x, 60 + (x % 40) - 20, QColor(20, 20, 160));
  QGuiApplication::clipboard()->setImage(drawing);
  Settle();
  pane.OnTimer(photo_intake::kClipboardWatchTimer);
  ASSERT_EQ(strip->Items().size(), 8u);
  bool memoFound = false;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 6 && name.compare(name.size() - 6, 6, "-M.png") == 0) {
      memoFound = true;
      const std::string size = RunCommand("identify -format '%w %h' '" + entry.path().string() + "'");
      EXPECT_EQ(size, "160 120");
    }
  }
  EXPECT_TRUE(memoFound);
  plat::SetClipboardBackend(std::move(previousClipboard));
  Screenshot("5-strip-with-memos");
  pane.SaveChangedData();
  dialog.reset();
  SetMessageBoxPresenter(previousBox);
  std::filesystem::current_path(startFolder);
  QySetHomeFolder(nullptr);
  QyResetProfileStore();
}

// What the program copies reaches other programs: xclip, a separate X
// client, lists the picture and the program's own forms among the
// clipboard's targets and reads the picture as a PNG.
TEST(AttachmentsAndSnapshotUnderX, ACopiedImageReachesOtherProgramsAsAPicture) {
  if (RunCommand("command -v xclip").empty()) GTEST_SKIP() << "xclip is not installed";
  TestScratch scratch;
  std::unique_ptr<plat::ClipboardBackend> previous = plat::SetClipboardBackend(plat::MakeDesktopClipboard());
  QImage picture(64, 32, QImage::Format_RGB32);
  picture.fill(QColor(200, 40, 10));
  std::unique_ptr<OrvImage> image(OrvImageFromQImage(picture, 96));
  ASSERT_EQ(image->CopyToClipboard(3, nullptr), 1);
  Settle();
  // The clipboard's owner is this process: its event loop answers xclip.
  auto xclip = [](const QStringList& arguments) {
    QProcess process;
    process.start("xclip", arguments);
    while (!process.waitForFinished(20)) QApplication::processEvents();
    return process.readAllStandardOutput();
  };
  const QString targets = QString::fromUtf8(xclip({"-selection", "clipboard", "-t", "TARGETS", "-o"}));
  EXPECT_TRUE(targets.contains("image/png")) << targets.toStdString();
  EXPECT_TRUE(targets.contains("application/x-velunor-ORV7-Image-Info")) << targets.toStdString();
  const QByteArray png = xclip({"-selection", "clipboard", "-t", "image/png", "-o"});
  const std::string path = scratch.Path("pasted.png");
  std::FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  std::fwrite(png.constData(), 1, static_cast<size_t>(png.size()), out);
  std::fclose(out);
  EXPECT_EQ(RunCommand("identify -format '%w %h' '" + path + "'"), "64 32");
  EXPECT_EQ(RunCommand("convert '" + path + "' -format '%[pixel:p{5,5}]' info:"), "srgb(200,40,10)");
  plat::SetClipboardBackend(std::move(previous));
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
