// A project kept on the office's server: the sample project lies on a
// project server of the test on 127.0.0.1, and the field copy holds only the
// server-linked file (".orvl") that names it. The surveyor types that file
// as the project to open at the next start in the management tool, and the
// program then starts on the server's copy: the survey layer's points and
// records as the sample holds them, while the file on disk keeps only the
// link and the locally kept sections. A server that hangs leaves the window
// answering, with the fetch's progress and its cancel button; the cancel
// ends the open with the cause beside "could not open"; a server that
// answers an error or a web page is named so; and a copy the cache gives
// without asking the server says it is the cached copy.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

#include "../../net/form_test_server.h"
#include "acceptance_walk.h"
#include "app/app_services.h"
#include "app/gui/kanri_sheet.h"
#include "app/gui/one_button_dlg.h"
#include "app/velunor_dlg_progress.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_zlib_stream.h"
#include "net/net_connect_params.h"
#include "net/qy_http_client.h"
#include "project/project_file_layout.h"
#include "walk_message_box_shot.h"
#include "walk_record_list.h"

namespace acceptance_walk {
namespace {

// Types the text into the line edit as key presses, after selecting what it
// holds.
void TypeInto(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
  QApplication::sendEvent(edit, &selectAll);
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(edit, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(edit, &release);
  }
}

std::string Deflated(const std::vector<uint8_t>& plain) {
  std::string packed(plain.size() + 4096, '\0');
  int status = 0;
  packed.resize(static_cast<size_t>(QyDeflateBuffer(plain.data(), static_cast<int64_t>(plain.size()), packed.data(),
                                                    static_cast<int64_t>(packed.size()), nullptr, &status)));
  return packed;
}

// The server-linked file of the project at the server's URL.
void WriteLinkedFile(const fs::path& file, const std::u16string& url) {
  OrvMgr link(1);
  link.SetTitle(u"事務所サーバー");
  auto* params = new NetConnectParams();
  params->Url = url;
  params->HttpOrgPath = u"/office/sample.orv";
  params->UserName = u"surveyor";
  params->Password = u"field-pw";
  link.SetNetConnectParams(params);
  int code = 0;
  ASSERT_EQ(link.SaveFile(plat::FromUtf8(file.string()), &code, nullptr), 1) << code;
}

// The sample project as the server keeps it: every member inline.
std::vector<uint8_t> ServerCopy(const fs::path& project) {
  OrvMgr sample(1);
  int code = 0;
  EXPECT_EQ(sample.OpenFile(plat::FromUtf8(project.string()), &code, nullptr), 1) << code;
  sample.LoadDeferred(0, nullptr);
  std::unique_ptr<OrvMgr> inlineCopy(sample.DuplicateWithMode(1, 0xFFFFFFFFu));
  QyMemFile file;
  EXPECT_EQ(inlineCopy->WriteProjectSections(&file, &code, nullptr, 0xFFFFFFFFu), 1) << code;
  std::vector<uint8_t> image(static_cast<size_t>(file.GetLength()));
  file.SeekToBegin();
  file.Read(image.data(), static_cast<unsigned>(image.size()));
  return image;
}

TEST_F(AcceptanceWalk, AServerThatFailsIsNamedAndCanBeLeft) {
  VelunorInstallServices();
  QyWriteProfileString(u"QyHttpClient", u"CacheDir", plat::FromUtf8(scratch.Path("http-cache")).c_str());
  QyWriteProfileInt(u"QyHttpClient", u"CacheMode", 1);
  QyTheHttpClient().ResetForSettings();
  const std::vector<uint8_t> image = ServerCopy(project);
  std::atomic<int> kind{0};  // 0 hangs, 1 an HTTP 500, 2 an HTML page, 3 the project
  FormTestServer server([&](const FormRequest&) {
    FormReply reply;
    switch (kind.load()) {
      case 0: reply.hang = true; break;
      case 1: reply = FormReply{500, "<html><body>Internal Server Error</body></html>"}; break;
      case 2: reply = FormReply{200, "<!DOCTYPE html>\n<html><body>ログインしてください</body></html>"}; break;
      default: reply = FormReply{200, Deflated(image)}; break;
    }
    return reply;
  });
  const fs::path linked = site / "office.orvl";
  WriteLinkedFile(linked, server.Url("/projects/project.orv"));
  QyWriteProfileString(u"App", u"Project", plat::FromUtf8(linked.string()).c_str());

  // The server hangs: while the start project is fetched the window keeps
  // answering (a timer of its event loop runs), the status bar says what is
  // fetched and the cancel button stands; the button ends the wait.
  {
    std::vector<std::u16string> texts;
    const MessageBoxPresenter previous = SetMessageBoxPresenter([&](const MessageBoxRequest& request) {
      texts.push_back(request.text);
      if (request.text.find(u"開くことができませんでした") != std::u16string::npos)
        return ShowBoxAndAnswer(request, "server-project-4-cancelled");
      return mb::kIdYes;
    });
    int ticks = 0;
    bool cancelled = false;
    std::u16string statusText;
    // The timer is let through while the program is busy, as the cancel
    // button is: it shows that the fetch leaves the event loop running.
    QTimer poll;
    poll.setInterval(50);
    poll.setProperty("velunorBusyInput", true);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      ++ticks;
      if (cancelled || ticks < 20) return;
      for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* dialog = dynamic_cast<CVelunorDlg*>(top); dialog && dialog->isVisible()) {
          Shot("server-project-3-fetching");
          for (QLabel* label : dialog->findChildren<QLabel*>())
            if (label->text().contains(QString::fromUtf16(u"取得しています"))) statusText = label->text().toStdU16String();
          break;
        }
      // The cancel button, as the user presses it.
      for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && dynamic_cast<COneButtonDlg*>(top) != nullptr)
          for (QAbstractButton* button : top->findChildren<QAbstractButton*>()) {
            Click(button);
            cancelled = true;
          }
      if (!cancelled && GetGlobalProgress() != nullptr) {
        ADD_FAILURE() << "no cancel button stood during the fetch";
        CancelGlobalProgress();
        cancelled = true;
      }
    });
    poll.start();
    {
      CVelunorApp app;
      QtAppShell shell;
      app.InitInstance(JoinCommandLine({u"-prmdir", scratch.Wide("settings"), u"-nosplash"}), shell,
                       plat::FromUtf8(VELUNOR_PROGRAM));
      app.ExitInstance();
    }
    poll.stop();
    SetMessageBoxPresenter(previous);
    EXPECT_TRUE(cancelled);
    EXPECT_GE(ticks, 20) << "the window did not answer during the fetch";
    EXPECT_NE(statusText.find(u"/office/sample.orv"), std::u16string::npos) << plat::ToUtf8(statusText);
    ASSERT_FALSE(texts.empty());
    EXPECT_NE(texts[0].find(u"開くことができませんでした。\r\nサーバーからの取得が取り消されました"),
              std::u16string::npos)
        << plat::ToUtf8(texts[0]);
  }

  // An HTTP error and an HTML page are named as such.
  for (int failure : {1, 2}) {
    kind = failure;
    const std::vector<std::u16string> texts = RunProgramRefused();
    ASSERT_FALSE(texts.empty());
    EXPECT_NE(texts[0].find(failure == 1 ? u"サーバーがエラーを返しました（HTTP 500）"
                                         : u"サーバーの応答はプロジェクトではなくHTMLのページでした"),
              std::u16string::npos)
        << plat::ToUtf8(texts[0]);
  }

  // The server answers: the project opens and its copy is kept; then the
  // server is gone, and the next start opens the kept copy, saying so.
  std::vector<std::u16string> notices;
  const MessageBoxPresenter previous = SetMessageBoxPresenter([&](const MessageBoxRequest& request) {
    if (request.text.find(u"管理ツールを開いて") != std::u16string::npos) return mb::kIdNo;
    if (request.text.find(u"終了します") != std::u16string::npos) return mb::kIdYes;
    notices.push_back(request.text);
    if (request.text.find(u"キャッシュ") == std::u16string::npos) return mb::kIdOk;
    return ShowBoxAndAnswer(request, "server-project-5-cached-copy");
  });
  kind = 3;
  RunProgram([&](CVelunorDlg& dialog) {
    ASSERT_NE(dialog.GetProject(), nullptr);
    EXPECT_EQ(dialog.GetProject()->IsFromNetworkCache(), 0);
  });
  EXPECT_TRUE(notices.empty()) << plat::ToUtf8(notices[0]);
  kind = 1;
  RunProgram([&](CVelunorDlg& dialog) {
    ASSERT_NE(dialog.GetProject(), nullptr);
    EXPECT_EQ(dialog.GetProject()->IsFromNetworkCache(), 1);
  });
  SetMessageBoxPresenter(previous);
  ASSERT_FALSE(notices.empty());
  EXPECT_NE(notices[0].find(u"キャッシュ"), std::u16string::npos) << plat::ToUtf8(notices[0]);
  QyTheHttpClient().ResetForSettings();
}

TEST_F(AcceptanceWalk, AServerProjectOpensFromItsLinkedFile) {
  VelunorInstallServices();
  QyWriteProfileString(u"QyHttpClient", u"CacheDir", plat::FromUtf8(scratch.Path("http-cache")).c_str());
  QyWriteProfileInt(u"QyHttpClient", u"CacheMode", 0);
  QyTheHttpClient().ResetForSettings();

  // The server's copy: the sample with every member inline.
  std::vector<int> points;
  std::vector<uint8_t> image;
  {
    OrvMgr sample(1);
    int code = 0;
    ASSERT_EQ(sample.OpenFile(plat::FromUtf8(project.string()), &code, nullptr), 1) << code;
    sample.LoadDeferred(0, nullptr);  // hidden layers in full, so that the copy holds them whole
    std::unique_ptr<OrvMgr> inlineCopy(sample.DuplicateWithMode(1, 0xFFFFFFFFu));
    ASSERT_NE(inlineCopy, nullptr);
    QyMemFile file;
    ASSERT_EQ(inlineCopy->WriteProjectSections(&file, &code, nullptr, 0xFFFFFFFFu), 1) << code;
    image.resize(static_cast<size_t>(file.GetLength()));
    file.SeekToBegin();
    file.Read(image.data(), static_cast<unsigned>(image.size()));
    for (int i = 0; i < sample.GetLayerCount(); ++i)
      if (OrvLayer* layer = sample.GetLayerAt(i); layer && layer->GetParamInt(u"@SurveyLayer", 0) > 0)
        points.push_back(layer->GetCount(kOrvKindPoint, 1));
    ASSERT_EQ(points.size(), 1u);
    ASSERT_GE(points[0], 5);
  }
  std::mutex mutex;
  std::vector<std::string> asked;
  FormTestServer server([&](const FormRequest& request) {
    std::lock_guard<std::mutex> lock(mutex);
    asked.push_back(request.body);
    if (request.body.find("FilePath=%2Foffice%2Fsample.orv&") != std::string::npos)
      return FormReply{200, Deflated(image)};
    return FormReply{404, ""};
  });

  // The field copy: the link alone.
  const fs::path linked = site / "office.orvl";
  {
    OrvMgr link(1);
    link.SetTitle(u"事務所サーバー");
    auto* params = new NetConnectParams();
    params->Url = server.Url("/projects/project.orv");
    params->HttpOrgPath = u"/office/sample.orv";
    params->UserName = u"surveyor";
    params->Password = u"field-pw";
    link.SetNetConnectParams(params);
    int code = 0;
    ASSERT_EQ(link.SaveFile(plat::FromUtf8(linked.string()), &code, nullptr), 1) << code;
  }
  EXPECT_LT(fs::file_size(linked), image.size() / 4);

  // The program offers to restart at once with the new start project; the
  // surveyor declines and starts it later (a restart here would leave a real
  // program running past the scene).
  std::vector<std::u16string> questions;
  const MessageBoxPresenter previous = SetMessageBoxPresenter([&](const MessageBoxRequest& request) {
    questions.push_back(request.text);
    return request.text.find(u"今すぐ再起動しますか") != std::u16string::npos ? mb::kIdNo : mb::kIdYes;
  });
  RunProgram([&](CVelunorDlg& dialog) {
    QAbstractButton* tools = ButtonNamed(&dialog, QString::fromUtf16(u"ツール"));
    ASSERT_NE(tools, nullptr);
    bool typed = false;
    WhenModalShows<CKanriSheet>([&](CKanriSheet& sheet) {
      // The sheet carries the program's icon 128 as the window system has it.
      const std::string icon = Output("xprop -id " + std::to_string(sheet.winId()) + " _NET_WM_ICON | head -n 1");
      EXPECT_NE(icon.find("Icon (32 x 32)"), std::string::npos) << icon;
      ASSERT_TRUE(sheet.SetActivePage(0));
      QWidget* field = sheet.Page1().GetDlgItem(3103);
      ASSERT_NE(field, nullptr);
      QLineEdit* edit = qobject_cast<QLineEdit*>(field);
      if (edit == nullptr) edit = field->findChild<QLineEdit*>();
      ASSERT_NE(edit, nullptr);
      TypeInto(edit, QString::fromStdString(linked.string()));
      EXPECT_EQ(edit->text().toStdString(), linked.string());
      ShotOfDialog(sheet, "server-project-1-next-start");
      typed = true;
      QAbstractButton* ok = ButtonNamed(&sheet, QStringLiteral("OK"));
      ASSERT_NE(ok, nullptr);
      Click(ok);
    });
    ChooseFromMenu(tools, QString::fromUtf16(u"管理ツール"));
    EXPECT_TRUE(WaitFor([&] { return typed; }));
  });
  SetMessageBoxPresenter(previous);
  EXPECT_EQ(QyGetProfileString(u"App", u"Project", u""), plat::FromUtf8(linked.string()));
  EXPECT_TRUE(std::any_of(questions.begin(), questions.end(), [](const std::u16string& text) {
    return text == u"起動時に開くプロジェクトが更新されています\r\n 今すぐ再起動しますか？";
  }));

  // The next start opens the server's copy through the link.
  RunProgram([&](CVelunorDlg& dialog) {
    OrvMgr* opened = dialog.GetProject();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->IsNetworkProject(), 1);
    EXPECT_EQ(opened->GetTitle(), u"事務所サーバー");
    DbListWnd& pane = dialog.GetDbListWnd()->Pane();
    ASSERT_TRUE(WaitFor([&] { return pane.GetSurveyLayer() != nullptr; }));
    EXPECT_EQ(pane.GetSurveyLayer()->GetCount(kOrvKindPoint, 1), points[0]);
    EXPECT_FALSE(ListedRecords(pane).empty());
    Shot("server-project-2-opened");
  });
  std::lock_guard<std::mutex> lock(mutex);
  ASSERT_FALSE(asked.empty());
  for (const std::string& body : asked) EXPECT_EQ(body.find("field-pw"), std::string::npos);  // never in the clear
  QyTheHttpClient().ResetForSettings();
}

}  // namespace
}  // namespace acceptance_walk
