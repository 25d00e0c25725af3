// A project kept on the office's server: the sample project lies on a
// project server of the test on 127.0.0.1, and the field copy holds only the
// server-linked file (".orvl") that names it. The surveyor types that file
// as the project to open at the next start in the management tool, and the
// program then starts on the server's copy: the survey layer's points and
// records as the sample holds them, while the file on disk keeps only the
// link and the locally kept sections.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <map>
#include <mutex>

#include "../../net/form_test_server.h"
#include "acceptance_walk.h"
#include "app/app_services.h"
#include "app/gui/kanri_sheet.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_zlib_stream.h"
#include "net/net_connect_params.h"
#include "net/qy_http_client.h"
#include "project/project_file_layout.h"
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
