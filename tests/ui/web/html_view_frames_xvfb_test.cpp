// The two HTML view frames with the real browser engine under a real X
// server: addresses the frame catches, the page's messages and their replies,
// what a page's script cannot reach, the find bar and the placement written
// when a frame closes normal, maximised or minimised.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QWebEngineFindTextResult>
#include <QWebEngineView>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "../../support/process_settings.h"
#include "../../support/test_scratch.h"
#include "../../support/web_page_wait.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_system_info.h"
#include "platform/plat_fs.h"
#include "platform/plat_gl_drivers.h"
#include "ui/web/gui/html_view_frame.h"
#include "ui/web/gui/html_view_frame2.h"
#include "ui/web/gui/web_engine_setup.h"

namespace {

// Whether the test's caller turned the sandbox off itself.
bool started_without_sandbox = false;

TestScratch& Scratch() {
  static TestScratch scratch;
  return scratch;
}

std::string WritePage(const std::string& name, const std::string& html) {
  const std::string path = Scratch().Path(name);
  std::ofstream(path) << html;
  return path;
}

std::u16string Wide(const std::string& text) { return QString::fromStdString(text).toStdU16String(); }

void SaveShot(QWidget* window, const char* name) {
  QDir().mkpath(VELUNOR_SHOTS_DIR);
  QScreen* screen = window->screen();
  ASSERT_TRUE(screen);
  EXPECT_TRUE(screen->grabWindow(0, window->x(), window->y(), window->width(), window->height())
                  .save(QString(VELUNOR_SHOTS_DIR "/") + name));
}

const char kMessagePage[] = R"(<!doctype html><html><head><meta charset="utf-8"><title>伝言のページ</title></head>
<body style="background:#e8f0ff;font:20px sans-serif"><h1 id="h">地物の説明</h1><p>Velunor</p>
<script>
window.replies = [];
chrome.webview.addEventListener('message', function (e) { window.replies.push(e.data); });
</script></body></html>)";

// A frame showing the page, its first document loaded.
HtmlViewFrame2* OpenFrame2(const std::string& page, QRect geometry = QRect(40, 40, 480, 320)) {
  auto* frame = new HtmlViewFrame2;
  frame->setGeometry(geometry);
  frame->show();
  frame->Navigate(Wide(page));
  EXPECT_TRUE(WaitUntil([&] {
    return frame->IsPageLoaded() && frame->Browser()->url() == QUrl::fromLocalFile(QString::fromStdString(page)) &&
           RunScript(frame->Browser()->page(), "document.readyState") == "complete";
  }));
  return frame;
}

bool Closes(QPointer<QWidget> frame) { return WaitUntil([&] { return frame.isNull(); }, 5000); }

class HtmlViewFrame2Test : public testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "no X server";
  }
};

// Making either frame writes the emulation mode under the program's name,
// replacing whatever was stored.
TEST(HtmlViewFrames, MakingAFrameSetsTheBrowserEmulation) {
  constexpr char16_t kEmulation[] =
      u"Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION";
  std::u16string program = plat::GetModuleFileName();
  program.erase(0, program.find_last_of(u'/') + 1);
  for (int which = 0; which < 2; ++which) {
    QyWriteProfileInt(kEmulation, program.c_str(), 1234, u"@Reg");
    QWidget* frame = which == 0 ? static_cast<QWidget*>(new HtmlViewFrame(u"", false))
                                : static_cast<QWidget*>(new HtmlViewFrame2);
    EXPECT_EQ(QyGetProfileInt(kEmulation, program.c_str(), -5, u"@Reg"), 11000) << which;
    delete frame;
  }
}

TEST_F(HtmlViewFrame2Test, AppExitInAnyCaseOrEscapedClosesTheFrameOtherAppAddressesOnlyCancel) {
  const std::string page = WritePage("exit.html", kMessagePage);
  struct Case {
    const char* address;
    bool closes;
  };
  const Case cases[] = {
      {"app:Exit", true},   {"app:EXIT", true},    {"APP:exit", true},  {"app:eXiT", true},
      {"app:Ex%69t", true}, {"app:%45xit", true},  {"app:Exits", false}, {"app:Open", false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.address);
    QPointer<HtmlViewFrame2> frame = OpenFrame2(page);
    ASSERT_TRUE(frame);
    const QUrl before = frame->Browser()->url();
    // The page itself goes to the address, as a link of it would.
    RunScript(frame->Browser()->page(), QString("location.href = \"%1\"; 1").arg(test.address));
    if (test.closes) {
      const bool closed = Closes(frame.data());
      EXPECT_TRUE(closed) << QString::fromStdU16String(frame ? frame->LastNavigation() : u"").toStdString();
      if (!closed) delete frame.data();
    } else {
      WaitUntil([&] { return frame->LastNavigation().find(u"pp:") != std::u16string::npos; }, 1500);
      QApplication::processEvents();
      ASSERT_FALSE(frame.isNull());
      EXPECT_EQ(frame->Browser()->url(), before);
      EXPECT_EQ(RunScript(frame->Browser()->page(), "document.title").toStdString(), "伝言のページ");
      delete frame.data();
    }
  }
}

TEST_F(HtmlViewFrame2Test, AJavascriptAddressIsCancelledAndRunsNothing) {
  HtmlViewFrame2* frame = OpenFrame2(WritePage("script.html", kMessagePage));
  const QUrl before = frame->Browser()->url();
  RunScript(frame->Browser()->page(), "chrome.webview.postMessage(\"Navigate:javascript:document.title='run'\"); 1");
  EXPECT_TRUE(WaitUntil([&] { return frame->LastNavigation() == u"javascript:document.title='run'"; }));
  frame->Navigate(u"JavaScript:document.title='run'");
  EXPECT_EQ(frame->LastNavigation(), u"JavaScript:document.title='run'");
  QApplication::processEvents();
  EXPECT_EQ(RunScript(frame->Browser()->page(), "document.title"), QString::fromUtf8("伝言のページ"));
  EXPECT_EQ(frame->Browser()->url(), before);
  delete frame;
}

TEST_F(HtmlViewFrame2Test, AJsonStringSetTitleMessageSetsTheCaptionWithoutItsQuotes) {
  HtmlViewFrame2* frame = OpenFrame2(WritePage("title.html", kMessagePage));
  EXPECT_EQ(frame->windowTitle(), QString::fromUtf8("伝言のページ"));
  RunScript(frame->Browser()->page(), QString::fromUtf8("chrome.webview.postMessage('SetTitle:調査票 %E2%91%A0'); 1"));
  const QString wanted = QString::fromUtf8("調査票 ") + QString(QChar(0xE2)) + QChar(0x91) + QChar(0xA0);
  EXPECT_TRUE(WaitUntil([&] { return frame->windowTitle() != QString::fromUtf8("伝言のページ"); }));
  // Each escape is one character code, as the frame's unescaping reads them.
  EXPECT_EQ(frame->windowTitle(), wanted);
  RunScript(frame->Browser()->page(), "chrome.webview.postMessage('settitle:Plain'); 1");
  EXPECT_TRUE(WaitUntil([&] { return frame->windowTitle() == "Plain"; }));
  SaveShot(frame, "html-frame2-set-title.png");
  // The version the program gives as its browser version is the engine's own.
  EXPECT_TRUE(RunScript(frame->Browser()->page(), "navigator.userAgent").contains(QString("Chrome/") + WebEngineVersionText()));
  delete frame;
}

TEST_F(HtmlViewFrame2Test, PageCommandsGetAnEmptyReplyAndChangeNothing) {
  HtmlViewFrame2* frame = OpenFrame2(WritePage("cmd.html", kMessagePage));
  QWebEnginePage* page = frame->Browser()->page();
  for (const char* message : {"cmd:rm -rf /", "CMDEX:notepad", "javascript:alert(1)", "javascriptAsJSON:{}"})
    RunScript(page, QString("chrome.webview.postMessage(%1); 1").arg(QString("'") + message + "'"));
  EXPECT_TRUE(WaitUntil([&] { return RunScript(page, "window.replies.length") == "4"; }));
  EXPECT_EQ(RunScript(page, "JSON.stringify(window.replies)"), "[\"\",\"\",\"\",\"\"]");
  EXPECT_EQ(frame->windowTitle(), QString::fromUtf8("伝言のページ"));
  EXPECT_EQ(RunScript(page, "document.getElementById('h').textContent"), QString::fromUtf8("地物の説明"));
  // Frame commands and unknown texts get no reply.
  RunScript(page, "chrome.webview.postMessage('AutoDelete:7'); chrome.webview.postMessage('Hello'); 1");
  RunScript(page, "chrome.webview.postMessage('Zoom:150'); 1");
  EXPECT_TRUE(WaitUntil([&] { return frame->Browser()->zoomFactor() == 1.5; }));
  EXPECT_EQ(frame->AutoDeleteNumber(), 7);
  EXPECT_EQ(RunScript(page, "window.replies.length"), "4");
  delete frame;
}

TEST_F(HtmlViewFrame2Test, TheCloseMessageClosesTheFrameAndNavigateToStringShowsTheText) {
  QPointer<HtmlViewFrame2> frame = OpenFrame2(WritePage("close.html", kMessagePage));
  RunScript(frame->Browser()->page(),
            "chrome.webview.postMessage('NavigateToString:<html><head><title>T2</title></head><body>x</body></html>'); 1");
  EXPECT_TRUE(WaitUntil([&] { return frame->windowTitle() == "T2"; }));
  RunScript(frame->Browser()->page(), "chrome.webview.postMessage('Close:'); 1");
  EXPECT_TRUE(Closes(frame.data()));
}

TEST_F(HtmlViewFrame2Test, APageScriptReachesNeitherOtherFilesNorMoreThanTheMessageBridge) {
  WritePage("secret.txt", "secret");
  HtmlViewFrame2* frame = OpenFrame2(WritePage("reach.html", kMessagePage));
  QWebEnginePage* page = frame->Browser()->page();
  RunScript(page,
            "window.read = 'pending'; fetch('secret.txt').then(r => r.text()).then(t => window.read = t,"
            " e => window.read = 'refused'); 1");
  EXPECT_TRUE(WaitUntil([&] { return RunScript(page, "window.read") != "pending"; }));
  EXPECT_EQ(RunScript(page, "window.read"), "refused");
  RunScript(page,
            "window.members = 'pending'; new QWebChannel(qt.webChannelTransport, function (c) {"
            " var o = c.objects.frame; window.members = Object.keys(o).filter(function (k) {"
            " return typeof o[k] === 'function' || (o[k] && typeof o[k].connect === 'function'); }).sort().join(','); }); 1");
  EXPECT_TRUE(WaitUntil([&] { return RunScript(page, "window.members") != "pending"; }));
  // The page's message, the frame's reply and what every object of the
  // channel has: its name's signal and its deletion.
  EXPECT_EQ(RunScript(page, "window.members"),
            "deleteLater,deleteLater(),destroyed,destroyed(),destroyed(QObject*),message,message(QString),"
            "objectNameChanged,postMessage,postMessage(QString),propertyUpdate,signalEmitted,unwrapProperties,"
            "unwrapQObject");
  // A window the script opens does not appear.
  auto visibleWindows = [] {
    int count = 0;
    for (QWidget* top : QApplication::topLevelWidgets()) count += top->isVisible();
    return count;
  };
  const int windows = visibleWindows();
  RunScript(page, "window.open('reach.html'); 1");
  WaitUntil([] { return false; }, 300);
  EXPECT_EQ(visibleWindows(), windows);
  // A page cannot delete the bridge: the frame still hears it afterwards
  // (and, were it deleted, the frame would only stop hearing the page).
  RunScript(page,
            "new QWebChannel(qt.webChannelTransport, function (c) { c.objects.frame.deleteLater(); }); 1");
  WaitUntil([] { return false; }, 300);
  RunScript(page, "chrome.webview.postMessage('SetTitle:after'); 1");
  EXPECT_TRUE(WaitUntil([&] { return frame->windowTitle() == "after"; }, 3000));
  QPointer<HtmlViewFrame2> alive = frame;
  frame->close();
  EXPECT_TRUE(Closes(alive.data()));
}

TEST_F(HtmlViewFrame2Test, TheEngineRunsWithoutItsSandboxOnlyForRootAndMakesNoConnectionsOfItsOwn) {
  delete OpenFrame2(WritePage("engine.html", kMessagePage));
  const char* flags = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
  ASSERT_NE(flags, nullptr);
  EXPECT_NE(std::string(flags).find("--disable-background-networking"), std::string::npos);
  if (!started_without_sandbox) EXPECT_EQ(std::getenv("QTWEBENGINE_DISABLE_SANDBOX") != nullptr, geteuid() == 0);
}

struct PlacementCase {
  const char* name;
  Qt::WindowState state;
};

class HtmlFramePlacement : public testing::TestWithParam<PlacementCase> {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "no X server";
  }
};

// Writes an earlier run's placement, shows the frame in the state and closes it.
template <typename Frame>
void CloseInState(Frame* frame, const char16_t* section, Qt::WindowState state) {
  QyWriteProfileInt(section, u"XPos", 11);
  QyWriteProfileInt(section, u"YPos", 12);
  QyWriteProfileInt(section, u"XSize", 313);
  QyWriteProfileInt(section, u"YSize", 214);
  QyWriteProfileInt(section, u"Zoom", 7);
  frame->setGeometry(100, 120, 500, 400);
  frame->show();
  WaitUntil([&] { return frame->IsPageLoaded(); });
  if (state == Qt::WindowMaximized) frame->showMaximized();
  if (state == Qt::WindowMinimized) frame->showMinimized();
  QApplication::processEvents();
  QPointer<QWidget> alive = frame;
  frame->close();
  EXPECT_TRUE(Closes(alive));
}

void ExpectPlacement(const char16_t* section, Qt::WindowState state) {
  const int x = QyGetProfileInt(section, u"XPos", -1), y = QyGetProfileInt(section, u"YPos", -1);
  const int w = QyGetProfileInt(section, u"XSize", -1), h = QyGetProfileInt(section, u"YSize", -1);
  const int zoom = QyGetProfileInt(section, u"Zoom", -1);
  switch (state) {
    case Qt::WindowMinimized:  // nothing written: the earlier run's placement stays
      EXPECT_EQ(std::vector<int>({x, y, w, h, zoom}), std::vector<int>({11, 12, 313, 214, 7}));
      break;
    case Qt::WindowMaximized:  // only the zoom: the earlier normal size survives
      EXPECT_EQ(std::vector<int>({x, y, w, h, zoom}), std::vector<int>({11, 12, 313, 214, 1}));
      break;
    default:
      EXPECT_EQ(std::vector<int>({x, y, w, h, zoom}), std::vector<int>({100, 120, 500, 400, 0}));
  }
}

TEST_P(HtmlFramePlacement, BothFramesWriteTheirPlacementOnClosing) {
  const std::string page = WritePage("place.html", "<html><head><title>place</title></head><body>place</body></html>");
  {
    SCOPED_TRACE("HtmlViewFrame2");
    auto* frame = new HtmlViewFrame2;
    frame->Navigate(Wide(page));
    CloseInState(frame, u"HtmlViewFrame2", GetParam().state);
    ExpectPlacement(u"HtmlViewFrame2", GetParam().state);
  }
  {
    SCOPED_TRACE("HtmlViewFrame");
    CloseInState(new HtmlViewFrame(Wide(page)), u"HtmlViewFrame", GetParam().state);
    ExpectPlacement(u"HtmlViewFrame", GetParam().state);
  }
}

INSTANTIATE_TEST_SUITE_P(States, HtmlFramePlacement,
                         testing::Values(PlacementCase{"Normal", Qt::WindowNoState},
                                         PlacementCase{"Maximized", Qt::WindowMaximized},
                                         PlacementCase{"Minimized", Qt::WindowMinimized}),
                         [](const testing::TestParamInfo<PlacementCase>& info) { return info.param.name; });

class HtmlViewFrameTest : public testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "no X server";
  }
};

TEST_F(HtmlViewFrameTest, ShowsThePageWithItsTitleFindsWithCtrlFAndDeletesItsTemporaryFile) {
  const std::string page = WritePage("find.html", "<!doctype html><html><head><meta charset=\"utf-8\"><title>測点の一覧</title></head>"
                                                  "<body style=\"font:20px sans-serif\"><p>No.1 基準点</p><p>No.2 基準点</p></body></html>");
  QPointer<HtmlViewFrame> frame = new HtmlViewFrame(Wide(page), true);
  frame->setGeometry(60, 60, 520, 300);
  frame->show();
  ASSERT_TRUE(WaitUntil([&] { return frame->IsPageLoaded(); }));
  EXPECT_TRUE(WaitUntil([&] { return frame->windowTitle() == QString::fromUtf8("測点の一覧"); }));
  // Ctrl+F from the keyboard, into the page the frame shows.
  frame->activateWindow();
  frame->Browser()->setFocus();
  WaitUntil([&] { return QApplication::activeWindow() == frame; }, 2000);
  ASSERT_EQ(std::system("xdotool key ctrl+f"), 0);
  ASSERT_TRUE(WaitUntil([&] { return frame->FindBar()->isVisible(); }, 5000));
  int matches = -1;
  QObject::connect(frame->Browser()->page(), &QWebEnginePage::findTextFinished, frame,
                   [&](const QWebEngineFindTextResult& result) { matches = result.numberOfMatches(); });
  ASSERT_EQ(std::system("xdotool type --delay 20 'No.2' && xdotool key Return"), 0);
  EXPECT_TRUE(WaitUntil([&] { return frame->FindBar()->text() == "No.2"; }, 5000));
  EXPECT_TRUE(WaitUntil([&] { return matches >= 0; }, 5000));
  EXPECT_EQ(matches, 1);
  WaitUntil([] { return false; }, 300);  // the match painted
  SaveShot(frame, "html-frame-find.png");
  // The page menu's find entry does the same.
  frame->FindBar()->hide();
  EXPECT_TRUE(frame->OnSysCommand(HtmlViewFrame::kFindSystemCommand + 3));
  EXPECT_FALSE(frame->OnSysCommand(32));
  EXPECT_TRUE(WaitUntil([&] { return frame->FindBar()->isVisible(); }));
  frame->close();
  EXPECT_TRUE(Closes(frame.data()));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(page)));
}

TEST_F(HtmlViewFrameTest, AResAddressIsNeverDeleted) {
  const std::string page = WritePage("kept.html", "<html><body>kept</body></html>");
  QPointer<HtmlViewFrame> frame = new HtmlViewFrame(u"res:" + Wide(page), true);
  frame->show();
  QApplication::processEvents();
  frame->close();
  EXPECT_TRUE(Closes(frame.data()));
  EXPECT_TRUE(QFile::exists(QString::fromStdString(page)));
}

}  // namespace

int main(int argc, char** argv) {
  setenv("FONTCONFIG_FILE", VELUNOR_SOURCE_DIR "/resources/fonts/velunor-fonts.conf", 0);
  started_without_sandbox = std::getenv("QTWEBENGINE_DISABLE_SANDBOX") != nullptr;
  ProcessSettings settings;
  testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  const int failed = RUN_ALL_TESTS();
  plat::KeepGlDriversLoaded();
  return failed;
}
