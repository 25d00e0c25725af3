// The walk's camera-keys scene: with the system's camera mode and no camera
// program on the desktop, the record pane's photo button shows its notice,
// puts "カメラ" on the clipboard and sends the user's camera key string; a
// window of another client, brought to the front by the string's
// APPACTIVATE, receives its keys through the X server (a window of the
// program itself would not: the main dialog is modal).
#include <QClipboard>
#include <QGuiApplication>

#include "../../support/x_key_window.h"
#include "acceptance_walk.h"

namespace acceptance_walk {
namespace walk_camera_keys {

TEST_F(AcceptanceWalk, ThePhotoButtonSendsTheCameraKeyStringWhenNoCameraProgramStarts) {
  QySetProfileFile(scratch.Wide("settings/velunor.ini").c_str());
  QyWriteProfileInt(u"App", u"CameraMode", 0);
  QyWriteProfileString(u"App", u"CameraFolder8", plat::FromUtf8(camera.string() + "/").c_str());
  QyWriteProfileString(u"App", u"CameraInvoke", u"{APPACTIVATE 鍵の受け手}+ab{DELAY 100}~");
  QyResetProfileStore();
  // No camera program of the desktop is found.
  const std::string noPrograms = scratch.Path("no-programs");
  fs::create_directories(noPrograms);
  RunProgram([&](CVelunorDlg& dialog) {
    XKeyWindow receiver("鍵の受け手", "keyreceiver", "VelunorKeyReceiver");
    ASSERT_TRUE(receiver.Open());
    QAbstractButton* photo = ButtonNamed(&dialog, QStringLiteral("写真"));
    ASSERT_NE(photo, nullptr);
    const char* pathBefore = std::getenv("PATH");
    const std::string path = pathBefore ? pathBefore : "";
    ::setenv("PATH", noPrograms.c_str(), 1);
    Click(photo);
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_NE(LastPopupNoticeText().find(plat::FromUtf8(camera.string())), std::u16string::npos);
    Shot("camera-keys-notice");
    EXPECT_EQ(receiver.TakeText(), "↓Shift ↓a ↑a ↑Shift ↓b ↑b ↓Return ↑Return");
    EXPECT_TRUE(receiver.HasFocus());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("カメラ"));
  });
}

}  // namespace walk_camera_keys
}  // namespace acceptance_walk
