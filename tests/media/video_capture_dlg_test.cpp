// The video capture dialog over a synthetic frame source (no camera here):
// its messages without a device or format, the device and format it starts
// with, the menus, the shutter's JPEG read back by exiftool, and the reopen
// after a resolution choice.
#include "media/gui/video_capture_dlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QMenu>

#include <filesystem>
#include <map>

#include "../support/run_command.h"
#include "exiftool_tags.h"
#include "../support/test_scratch.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_resources.h"
#include "media/gui/video_frame_source.h"
#include "platform/gui/plat_controls.h"
#include "platform/plat_utf8.h"

namespace {

namespace fs = std::filesystem;

// Devices with formats; a running stream shows a frame of the format's size,
// left half the device's colour, right half white.
class SyntheticSource : public VideoFrameSource {
 public:
  struct Device {
    std::u16string name;
    std::vector<VideoFormat> formats;
    QColor colour;
  };
  std::vector<Device> devices;
  // Each Start is appended and nothing clears the list, so its size tells whether an action
  // restarted the stream.
  std::vector<std::pair<int, VideoFormat>> starts;
  bool running = false;
  // An index into devices, set by Start. LatestFrame uses it while running is true, so the -1 is
  // not looked up.
  int device = -1;
  VideoFormat format;

  std::vector<std::u16string> DeviceNames() override {
    std::vector<std::u16string> names;
    for (const Device& d : devices) names.push_back(d.name);
    return names;
  }
  // An index outside the list gives no formats instead of reading past the end.
  std::vector<VideoFormat> Formats(int d) override {
    return d >= 0 && d < static_cast<int>(devices.size()) ? devices[static_cast<size_t>(d)].formats
                                                          : std::vector<VideoFormat>{};
  }
  // Accepts whatever it is given, so d must be a valid index: LatestFrame later takes the colour
  // from that device.
  bool Start(int d, const VideoFormat& f) override {
    starts.push_back({d, f});
    device = d;
    format = f;
    running = true;
    return true;
  }
  void Stop() override { running = false; }
  bool IsRunning() const override { return running; }
  // A stopped source gives a null image. Otherwise columns 0 to width / 2 - 1 get the device's
  // colour, so a 1280 wide frame changes to white at column 640, which lets a test tell the device
  // and the orientation from one pixel.
  QImage LatestFrame() override {
    if (!running) return {};
    QImage frame(format.width, format.height, QImage::Format_RGB32);
    frame.fill(Qt::white);
    for (int y = 0; y < frame.height(); ++y)
      for (int x = 0; x < frame.width() / 2; ++x) frame.setPixelColor(x, y, devices[static_cast<size_t>(device)].colour);
    return frame;
  }
};

// Tests that don't care about timing take the 33 ms period; the one about hidden buttons passes 5.
VideoFormat F(int w, int h, const char16_t* subtype, int period = 33) { return {w, h, subtype, period, 1000}; }

// Keeps the frame source, the recorded messages and the scratch ini file for one test. Open
// creates a dialog that the test drives by calling its handlers, while RunModal suits the cases
// where the dialog ends by itself during start.
class CaptureDialog : public ::testing::Test {
 protected:
  CaptureDialog() {
    QyResetProfileStore();
    QySetProfileFile(scratch.Wide("velunor.ini").c_str());
    previousBox = plat::SetMessageBoxHook([this](QWidget*, const QString& text, const QString&, unsigned) {
      messages.push_back(text.toStdU16String());
      return plat::IDOK;
    });
    // Front offers 640 x 480 in two subtypes and 1280 x 720 in YUY2 alone, so three formats make
    // two menu entries. The differing colours show which device a frame came from.
    source.devices = {{u"Front", {F(640, 480, u"RGB24"), F(640, 480, u"YUY2"), F(1280, 720, u"YUY2")}, Qt::red},
                      {u"Rear", {F(800, 600, u"RGB24"), F(320, 240, u"RGB24")}, Qt::blue}};
  }
  ~CaptureDialog() override {
    if (dialog) dialog->DestroyWindow();
    plat::SetMessageBoxHook(previousBox);
    QyResetProfileStore();
  }
  // May be called again in one test: the source and the profile settings stay, so the new dialog
  // starts from what the old one stored. Call DestroyWindow first, because make_unique builds the
  // new dialog before it releases the old one.
  void Open() {
    dialog = std::make_unique<CVideoCaptureDxDlg>(nullptr, source);
    dialog->SetTargetPath(scratch.Wide("still.jpg"));
    // A fixed instant, 05:06:07 UTC, which the shutter test looks for in the JPEG's GPS time.
    dialog->SetClock([] { return int64_t{1772600767000}; });
    ASSERT_TRUE(dialog->Create(CVideoCaptureDxDlg::kTemplateId));
  }
  // Returns when the dialog ends without help. Nothing here closes it, so a source with a usable
  // format would leave the test waiting.
  int RunModal() {
    CVideoCaptureDxDlg modal(nullptr, source);
    modal.SetTargetPath(scratch.Wide("still.jpg"));
    return modal.DoModal();
  }
  // Takes ownership of the menu and deletes it on return. A null menu gives an empty list. The
  // check marks are appended to checked, so a caller that reuses the vector has to clear it.
  std::vector<std::u16string> MenuTexts(QMenu* menu, std::vector<bool>* checked = nullptr) {
    std::unique_ptr<QMenu> owned(menu);
    std::vector<std::u16string> texts;
    if (!menu) return texts;
    for (QAction* action : menu->actions()) {
      texts.push_back(action->text().toStdU16String());
      if (checked) checked->push_back(action->isChecked());
    }
    return texts;
  }

  TestScratch scratch;
  SyntheticSource source;
  std::unique_ptr<CVideoCaptureDxDlg> dialog;
  plat::MessageBoxHook previousBox;
  std::vector<std::u16string> messages;
};

TEST_F(CaptureDialog, WithoutADeviceItSaysSoAndEndsWithMinusOne) {
  source.devices.clear();
  EXPECT_EQ(RunModal(), -1);
  EXPECT_EQ(messages, (std::vector<std::u16string>{u"ビデオキャプチャデバイスは存在しません\n"}));
}

TEST_F(CaptureDialog, TheSystemsCamerasWithoutADeviceGiveTheSameMessage) {
  std::unique_ptr<VideoFrameSource> cameras = MakeCameraFrameSource();
  // With a real camera the message about a missing device can't be expected, so the test is
  // skipped there.
  if (!cameras->DeviceNames().empty()) GTEST_SKIP() << "this machine has a camera";
  CVideoCaptureDxDlg modal(nullptr, *cameras);
  modal.SetTargetPath(scratch.Wide("still.jpg"));
  EXPECT_EQ(modal.DoModal(), -1);
  EXPECT_EQ(messages, (std::vector<std::u16string>{u"ビデオキャプチャデバイスは存在しません\n"}));
  EXPECT_EQ(modal.StillTaken(), 0);
}

TEST_F(CaptureDialog, ACameraOfOnlyMjpgFormatsHasNoFormatToOffer) {
  source.devices = {{u"Front", {F(640, 480, u"MJPG")}, Qt::red}};
  // A device exists here, so the result is IDCANCEL and not the -1 of an empty device list, and
  // the message differs too.
  EXPECT_EQ(RunModal(), plat::IDCANCEL);
  EXPECT_EQ(messages,
            (std::vector<std::u16string>{u"適切なフォーマットをサポートするビデオキャプチャデバイスは存在しません"}));
  EXPECT_TRUE(source.starts.empty());
}

TEST_F(CaptureDialog, AStoredNameThatIsGoneOpensTheFirstDeviceNearFullHd) {
  QyWriteProfileString(u"VideoCaptureDxDlg", u"DevName", u"USB camera");
  Open();
  EXPECT_EQ(dialog->InitResult(), 1);
  EXPECT_TRUE(dialog->IsRunning());
  EXPECT_EQ(dialog->CurrentDevice(), u"Front");
  ASSERT_EQ(source.starts.size(), 1u);
  // The distance is the width difference plus the height difference. To 1920 x 1080 that is 640 +
  // 360 = 1000 from 1280 x 720, against 1280 + 600 = 1880 from 640 x 480.
  EXPECT_EQ(source.starts[0].second, F(1280, 720, u"YUY2"));
  EXPECT_EQ(dialog->LiveViewPeriodMs(), 33);
  EXPECT_FALSE(dialog->GetDlgItem(CVideoCaptureDxDlg::kResolution)->isHidden());
  EXPECT_FALSE(dialog->GetDlgItem(CVideoCaptureDxDlg::kDevice)->isHidden());
  // The first paint only fills the frame; the next one shows it.
  dialog->OnLiveViewTick();
  dialog->LiveView()->grab();
  const QImage shown = dialog->LiveView()->grab().toImage();
  const QRect drawn = dialog->LiveView()->DrawnRect();
  ASSERT_FALSE(drawn.isEmpty());
  EXPECT_LE(drawn.width(), 1280);  // never enlarged
  // A quarter of the way across lies in the middle of the coloured half, well away from the scaled
  // edge between red and white.
  EXPECT_EQ(shown.pixelColor(drawn.left() + drawn.width() / 4, drawn.center().y()), QColor(Qt::red));
}

TEST_F(CaptureDialog, OneDeviceAndOneFormatHideTheirButtons) {
  source.devices = {{u"Only", {F(640, 480, u"RGB24", 5)}, Qt::green}};
  Open();
  EXPECT_TRUE(dialog->GetDlgItem(CVideoCaptureDxDlg::kResolution)->isHidden());
  EXPECT_TRUE(dialog->GetDlgItem(CVideoCaptureDxDlg::kDevice)->isHidden());
  // The format's period of 5 ms is raised to the 20 ms minimum.
  EXPECT_EQ(dialog->LiveViewPeriodMs(), 20);
  EXPECT_EQ(dialog->BuildDeviceMenu(), nullptr);
  EXPECT_EQ(dialog->BuildResolutionMenu(), nullptr);
}

TEST_F(CaptureDialog, ChoosingAResolutionStoresItAndTheReopenedDialogChecksIt) {
  Open();
  std::vector<bool> checked;
  // The YUY2 entry of 640 x 480 is missing because RGB24 already covers that size.
  EXPECT_EQ(MenuTexts(dialog->BuildResolutionMenu(), &checked),
            (std::vector<std::u16string>{u"  640 X  480", u" 1280 X  720"}));
  EXPECT_EQ(checked, (std::vector<bool>{false, true}));
  dialog->OnResolutionChosen(0);
  EXPECT_EQ(dialog->result(), 0);
  EXPECT_FALSE(source.running);
  EXPECT_EQ(QyGetProfileInt(u"VideoCaptureDxDlg", u"W", 0), 640);
  EXPECT_EQ(QyGetProfileInt(u"VideoCaptureDxDlg", u"H", 0), 480);
  // Zero is the value expected here, so the default is -1 to tell a stored 0 from a missing entry.
  EXPECT_EQ(QyGetProfileInt(u"VideoCaptureDxDlg", u"SubMode", -1), 0);
  dialog->DestroyWindow();
  Open();
  checked.clear();
  MenuTexts(dialog->BuildResolutionMenu(), &checked);
  EXPECT_EQ(checked, (std::vector<bool>{true, false}));
}

TEST_F(CaptureDialog, ADeviceChangeRestartsNearVgaAndTheSameDeviceChangesNothing) {
  Open();
  EXPECT_EQ(MenuTexts(dialog->BuildDeviceMenu()), (std::vector<std::u16string>{u"Front", u"Rear"}));
  dialog->OnDeviceChosen(0);
  EXPECT_EQ(source.starts.size(), 1u);
  // The default "-" comes back, which shows that choosing the current device wrote no name.
  EXPECT_EQ(QyGetProfileString(u"VideoCaptureDxDlg", u"DevName", u"-"), u"-");
  dialog->OnDeviceChosen(1);
  EXPECT_EQ(dialog->CurrentDevice(), u"Rear");
  EXPECT_EQ(QyGetProfileString(u"VideoCaptureDxDlg", u"DevName", u""), u"Rear");
  ASSERT_EQ(source.starts.size(), 2u);
  EXPECT_EQ(source.starts[1].first, 1);
  // The distances are 160 + 120 = 280 for 800 x 600 and 320 + 240 = 560 for 320 x 240.
  EXPECT_EQ(source.starts[1].second, F(800, 600, u"RGB24"));  // nearest to 640 x 480
}

TEST_F(CaptureDialog, TheShutterWritesTheShownFrameWithAFreshFix) {
  Open();
  dialog->SetFixSource([](video_capture::StillFix* fix) {
    fix->longitude = 139.5;
    fix->latitude = 35.25;
    fix->altitude = 12.5;
    fix->course = 270.5;
    // Ten seconds old still counts as fresh; the test with 30000 below gets no GPS tags.
    fix->ageMs = 10000;
    return true;
  });
  // The shutter saves the frame the live view holds, so a tick has to fetch one first.
  dialog->OnLiveViewTick();
  dialog->OnCapture();
  EXPECT_EQ(dialog->StillTaken(), 1);
  const QImage still(QString::fromStdString(scratch.Path("still.jpg")));
  ASSERT_EQ(still.size(), QSize(1280, 720));
  const std::map<std::string, std::string> tags = exiftool::Tags(scratch.Path("still.jpg"));
  // Stops the test before the at() calls, which would throw on a missing tag, and prints what
  // exiftool saw.
  ASSERT_TRUE(tags.count("GPSLatitude")) << RunCommand("exiftool -n -s '" + scratch.Path("still.jpg") + "'");
  // EXIF keeps coordinates as fractions of degrees, minutes and seconds, hence a tolerance instead
  // of equality.
  EXPECT_NEAR(std::stod(tags.at("GPSLatitude")), 35.25, 1e-6);
  EXPECT_NEAR(std::stod(tags.at("GPSLongitude")), 139.5, 1e-6);
  EXPECT_NEAR(std::stod(tags.at("GPSAltitude")), 12.5, 1e-6);
  EXPECT_NEAR(std::stod(tags.at("GPSImgDirection")), 270.5, 1e-6);
  EXPECT_EQ(tags.at("GPSTimeStamp").substr(0, 8), "05:06:07");
  EXPECT_EQ(tags.count("DateTimeOriginal"), 1u);
  // The dialog closes after its one still.
  QApplication::processEvents();
  EXPECT_FALSE(dialog->isVisible());
}

// The shutter plays the program's own sound, a wave file that sox reads.
TEST_F(CaptureDialog, TheShutterPlaysTheProgramsCameraSound) {
  const std::u16string previous = QyResources::SetMainFolder(plat::FromUtf8(VELUNOR_SOURCE_DIR "/resources/"));
  Open();
  std::vector<std::u16string> played;
  dialog->SetSoundPlayer([&played](const std::u16string& path) {
    played.push_back(path);
    return true;
  });
  dialog->OnLiveViewTick();
  dialog->OnCapture();
  // The resource folder is global to the process, so it is put back before the first ASSERT can
  // leave the test.
  QyResources::SetMainFolder(previous);
  ASSERT_EQ(played.size(), 1u);
  const std::string path = plat::ToUtf8(played[0]);
  EXPECT_NE(std::string::npos, path.find("WAVE/camera_wav")) << path;
  EXPECT_EQ("wav\n", RunCommand("soxi -t '" + path + "' 2>&1"));
  EXPECT_EQ(dialog->StillTaken(), 1);
}

TEST_F(CaptureDialog, AnOldFixGivesNoSideValuesAndAnUnwrittenStillIsNotTaken) {
  Open();
  dialog->SetFixSource([](video_capture::StillFix* fix) {
    fix->latitude = 35;
    fix->ageMs = 30000;
    return true;
  });
  dialog->OnLiveViewTick();
  dialog->OnCapture();
  ASSERT_EQ(dialog->StillTaken(), 1);
  const std::map<std::string, std::string> tags = exiftool::Tags(scratch.Path("still.jpg"));
  EXPECT_EQ(tags.count("GPSLatitude"), 0u);
  EXPECT_EQ(tags.count("DateTimeOriginal"), 0u);

  dialog->DestroyWindow();
  // A dialog closes after its one still, so the failing save needs a new one. The path set next
  // replaces the one from Open.
  Open();
  dialog->SetTargetPath(scratch.Wide("no/such/folder/still.jpg"));
  dialog->OnLiveViewTick();
  dialog->OnCapture();
  EXPECT_EQ(dialog->StillTaken(), 0);
  EXPECT_FALSE(fs::exists(scratch.Path("no/such/folder/still.jpg")));
}

}  // namespace
