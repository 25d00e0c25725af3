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
  // The camera roll the settings name is not made yet: the notice names it,
  // and the program makes it so that a picture can be saved there.
  const fs::path roll = camera / "カメラロール";
  QyWriteProfileString(u"App", u"CameraFolder8", plat::FromUtf8(roll.string() + "/").c_str());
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
    EXPECT_NE(LastPopupNoticeText().find(plat::FromUtf8(roll.string())), std::u16string::npos);
    EXPECT_TRUE(fs::is_directory(roll)) << "the notice names a folder that was never made";
    // The whole text stands inside the notice's box, on the screen.
    QLabel* notice = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->objectName() == QStringLiteral("PopupNotice") && top->isVisible()) notice = qobject_cast<QLabel*>(top);
    ASSERT_NE(notice, nullptr) << "no notice on the screen";
    EXPECT_LE(notice->heightForWidth(notice->width()), notice->height()) << "the notice's text is cut off";
    EXPECT_TRUE(notice->screen()->geometry().contains(notice->frameGeometry())) << "the notice runs off the screen";
    Shot("camera-keys-notice");
    EXPECT_EQ(receiver.TakeText(), "↓Shift ↓a ↑a ↑Shift ↓b ↑b ↓Return ↑Return");
    EXPECT_TRUE(receiver.HasFocus());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("カメラ"));
  });
}

}  // namespace walk_camera_keys
}  // namespace acceptance_walk
