// The walk's update scene: the system menu's "最新版をダウンロード" asks a
// loopback HTTPS server of a test authority for the version list, offers the
// newer release, downloads its archive and stages the signed executable
// beside the program; declining the restart keeps the program running and
// says the update comes with the next start. The map command "CheckUpdate",
// typed into the command pad, then finds the listed version no newer than
// the running one.
#include <QMessageBox>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>

#include "../../net/form_test_server.h"
#include "acceptance_walk.h"
#include "app/gui/qt_message_box.h"
#include "app/program_update.h"
#include "foundation/qy_profile_store.h"
#include "../../support/run_command.h"
#include "platform/plat_tls_trust.h"
#include "walk_command_pad.h"

namespace acceptance_walk {
namespace walk_update_check {

namespace fs = std::filesystem;

std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Answers the next message box whose text holds the part with the button,
// after a screenshot of it; the text is kept.
void AnswerBox(const QString& part, QMessageBox::StandardButton button, const std::string& shot, QString* text) {
  WhenModalAccepted(
      [part](QWidget& modal) {
        auto* box = dynamic_cast<QMessageBox*>(&modal);
        return box != nullptr && box->text().contains(part);
      },
      [button, shot, text](QWidget& modal) {
        auto& box = dynamic_cast<QMessageBox&>(modal);
        *text = box.text();
        if (!shot.empty()) ShotOfDialog(box, shot);
        if (QAbstractButton* chosen = box.button(button)) chosen->click();
        else box.accept();
      });
}

// The maker's side: a new executable (a copy of false) signed with its
// Ed25519 key, with the signed sum list the next start checks, in a zip
// archive that a loopback HTTPS server of a test authority offers under a
// version list; the settings name the addresses and the key.
struct UpdateSite {
  UpdateSite(TestScratch& scratch, const std::string& version)
      : list("# Velunor\r\nVelunor Ver2,update.zip," + version + ",,,,2026-12-24 10-00-00\r\n") {
    const fs::path pkg = scratch.Path("pkg");
    fs::create_directories(pkg);
    const std::string key = scratch.Path("maker.pem");
    const std::string p = "'" + pkg.string() + "'";
    made = std::system(("openssl genpkey -algorithm ed25519 -out '" + key + "' 2>/dev/null && cp /bin/false " + p +
                        "/velunor && openssl pkeyutl -sign -rawin -inkey '" + key + "' -in " + p + "/velunor -out " +
                        p + "/velunor.sig && openssl pkey -in '" + key +
                        "' -pubout -outform DER 2>/dev/null | tail -c 32 > " + p + "/update.key && cd " + p +
                        " && cp velunor velunor- && sha256sum velunor- > velunor-.sha256 && openssl pkeyutl -sign" +
                        " -rawin -inkey '" + key + "' -in velunor-.sha256 -out velunor-.sha256.sig" +
                        " && zip -q update.zip velunor velunor.sig velunor-.sha256 velunor-.sha256.sig")
                           .c_str()) == 0;
    const std::string hex = RunCommand("od -An -tx1 '" + (pkg / "update.key").string() + "' | tr -d ' \\n'");
    fs::create_directories(scratch.Path("ca"));
    made = made && hex.size() == 64 && MakeCaSignedCertificate(scratch.Path("ca"), &ca, &cert, &certKey);
    previousCa = plat::SetTrustedCaFile(ca);
    archive = FileBytes(pkg / "update.zip");
    server = std::make_unique<FormTestServer>(
        [this](const FormRequest& request) {
          std::lock_guard<std::mutex> lock(mutex);
          if (request.path == "/ftp/Velu2/Velunor2.csv") return FormReply{200, list};
          if (request.path == "/ftp/Velu2/update.zip") return FormReply{200, archive};
          return FormReply{404, "not here"};
        },
        cert, certKey);
    QySetProfileFile(scratch.Wide("settings/velunor.ini").c_str());
    QyWriteProfileString(kProgramUpdateSection, u"VersionList", server->Url("/ftp/Velu2/Velunor2.csv").c_str());
    QyWriteProfileString(kProgramUpdateSection, u"ArchiveFolder", server->Url("/ftp/Velu2/").c_str());
    QyWriteProfileString(kProgramUpdateSection, u"PublicKeyFile", plat::FromUtf8((pkg / "update.key").string()).c_str());
    QyWriteProfileString(u"ModuleUpdate", u"PublicKey", plat::FromUtf8(hex).c_str());
    QyResetProfileStore();
  }
  ~UpdateSite() {
    server.reset();
    plat::SetTrustedCaFile(previousCa);
  }
  void List(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex);
    list = text;
  }
  bool made = false;
  std::string list, archive, ca, cert, certKey, previousCa;
  std::mutex mutex;
  std::unique_ptr<FormTestServer> server;
};

// The program started from a folder of links to the build's, beside which
// the new version is staged; its path.
fs::path LinkedProgram(TestScratch& scratch) {
  const fs::path built = fs::path(VELUNOR_PROGRAM).parent_path();
  const fs::path home = scratch.Path("program");
  fs::create_directories(home);
  for (const auto& entry : fs::directory_iterator(built)) fs::create_symlink(entry.path(), home / entry.path().filename());
  return home / "velunor";
}

// Opens the system menu with Alt+Space and chooses the download entry.
void ChooseDownload(CVelunorDlg& dialog) {
  OpeningPopup<QMenu>(
      [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::AltModifier);
        QApplication::sendEvent(&dialog, &press);
      },
      [&](QMenu& menu) {
        for (QAction* action : menu.actions())
          if (action->text() == QStringLiteral("最新版をダウンロード")) {
            Click(&menu, menu.actionGeometry(action).center());
            return;
          }
        menu.close();
      });
}

TEST_F(AcceptanceWalk, TheSystemMenuDownloadsAndStagesASignedNewerVersion) {
  const fs::path home = LinkedProgram(scratch).parent_path();
  programPath = (home / "velunor").string();
  const std::string running = plat::ToUtf8(ProgramVersionText(plat::FromUtf8(programPath)));
  ASSERT_FALSE(running.empty());
  UpdateSite site(scratch, "99.0");
  ASSERT_TRUE(site.made);

  RunProgram([&](CVelunorDlg& dialog) {
    const MessageBoxPresenter previous = SetMessageBoxPresenter(QtMessageBoxPresenter());
    QString offer, done, later;
    // The offer (yes), the restart question (no), the notice.
    AnswerBox(QStringLiteral("の最新版が見つかりました"), QMessageBox::Yes, "update-offer", &offer);
    AnswerBox(QStringLiteral("再起動しますか"), QMessageBox::No, "update-restart", &done);
    AnswerBox(QStringLiteral("次回の起動から反映されます"), QMessageBox::Ok, "", &later);
    ChooseDownload(dialog);
    EXPECT_TRUE(WaitFor([&] { return !later.isEmpty(); }));
    SetMessageBoxPresenter(previous);
    EXPECT_TRUE(offer.contains(QStringLiteral("Ver 99.0 ( 2026-12-24 10-00-00 ) の最新版が見つかりました。"))) << offer.toStdString();
    EXPECT_TRUE(done.contains(QStringLiteral("Ver 99.0 ( 2026-12-24 10-00-00 ) の最新版をダウンロードしました"))) << done.toStdString();
    EXPECT_EQ(later.toStdU16String(), u"更新されたモジュールは次回の起動から反映されます");
    EXPECT_EQ(FileBytes(home / "velunor-"), FileBytes("/bin/false"));
    EXPECT_TRUE(dialog.isVisible());

    // The map command, with the running version listed from long ago.
    site.List("Velunor Ver2,update.zip," + running + ",,,,2000-01-01 00-00-00\r\n");
    CCommandPadDlg* pad = OpenCommandPad(dialog);
    ASSERT_NE(pad, nullptr);
    SetMessageBoxPresenter(QtMessageBoxPresenter());
    QString latest;
    AnswerBox(QStringLiteral("既に最新版"), QMessageBox::Ok, "update-latest", &latest);
    RunFromPad(pad, QStringLiteral("CheckUpdate"));
    EXPECT_TRUE(WaitFor([&] { return !latest.isEmpty(); }));
    SetMessageBoxPresenter(previous);
    EXPECT_EQ(latest.toStdU16String(), u"既に最新版が起動しています");
    pad->close();
  });
  // The staged file is the scene's to remove: the next start would take it.
  fs::remove(home / "velunor-");
}

TEST_F(AcceptanceWalk, RestartingAfterTheDownloadSavesAndReplacesTheProgram) {
  const fs::path program = LinkedProgram(scratch);
  programPath = program.string();
  UpdateSite site(scratch, "99.0");
  ASSERT_TRUE(site.made);
  bool ended = false;
  RunProgram([&](CVelunorDlg& dialog) {
    const MessageBoxPresenter previous = SetMessageBoxPresenter(QtMessageBoxPresenter());
    QString offer, restart;
    AnswerBox(QStringLiteral("の最新版が見つかりました"), QMessageBox::Yes, "", &offer);
    AnswerBox(QStringLiteral("再起動しますか"), QMessageBox::Yes, "", &restart);
    ChooseDownload(dialog);
    EXPECT_TRUE(WaitFor([&] { return !restart.isEmpty(); }));
    SetMessageBoxPresenter(previous);
    // The project saved, the main window ends without the exit question.
    ended = WaitFor([&] { return !dialog.isVisible(); });
  });
  EXPECT_TRUE(ended);
  // The updater of the next start's replacement puts the staged file in the
  // program's place (the link to the build's program goes, the build's
  // program stays) and starts it again.
  EXPECT_TRUE(WaitFor([&] {
    return !fs::is_symlink(program) && !fs::exists(fs::symlink_status(fs::path(programPath + "-"))) &&
           FileBytes(program) == FileBytes("/bin/false");
  }));
  EXPECT_TRUE(fs::exists(VELUNOR_PROGRAM));
  EXPECT_NE(FileBytes(VELUNOR_PROGRAM), FileBytes("/bin/false"));
}

}  // namespace walk_update_check
}  // namespace acceptance_walk
