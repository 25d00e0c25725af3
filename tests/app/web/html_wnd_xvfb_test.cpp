// The main dialog's HTML pane with the real browser engine under a real X
// server: a page asked for before the browser exists waits and is retried,
// the same loaded address is refreshed rather than opened again, and the
// interval's refresh leaves a hidden pane alone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <QWebEngineView>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "../../support/process_settings.h"
#include "../../support/test_scratch.h"
#include "../../support/web_page_wait.h"
#include "app/gui/html_pane.h"
#include "app/web/gui/html_wnd.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_gl_drivers.h"
#include "ui/qy_track.h"

namespace {

// The folder is made on the first call and shared by every test in the process, so each page needs
// a file name of its own.
TestScratch& Scratch() {
  static TestScratch scratch;
  return scratch;
}

std::u16string WritePage(const std::string& name, const std::string& title) {
  const std::string path = Scratch().Path(name);
  // The temporary stream closes at the end of this statement, so the page is complete on disk
  // before its path is returned. Its script counts its own runs: a first load finds nothing stored
  // and writes 1, a reload in the same session writes 2.
  std::ofstream(path) << "<!doctype html><html><head><meta charset=\"utf-8\"><title>" << title
                      << "</title></head><body style=\"background:#fff4d8;font:22px sans-serif\"><h2>" << title
                      << "</h2><p id=\"loads\"></p><script>sessionStorage.loads = (+sessionStorage.loads || 0) + 1;"
                         "document.getElementById('loads').textContent = 'loads ' + sessionStorage.loads;</script>"
                         "</body></html>";
  return QString::fromStdString(path).toStdU16String();
}

// The top window owns the pane as its Qt parent, so resetting top_ also deletes the pane and
// leaves pane_ dangling until it is assigned again.
class HtmlPaneTest : public testing::Test {
 protected:
  void SetUp() override {
    // A skip leaves top_ and pane_ null. The test body does not run then, and resetting the empty
    // pointer in TearDown does nothing.
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "no X server";
    top_ = std::make_unique<QWidget>();
    top_->setGeometry(30, 30, 560, 360);
    pane_ = new HtmlWnd(top_.get());
    pane_->setGeometry(0, 0, 560, 360);
  }
  void TearDown() override { top_.reset(); }
  void ShowPane() {
    top_->show();
    pane_->show();
  }
  // Needs an existing browser, so call it only after ShowPane.
  QString Loads() { return RunScript(pane_->Browser()->page(), "sessionStorage.loads"); }

  std::unique_ptr<QWidget> top_;
  HtmlWnd* pane_ = nullptr;
};

TEST_F(HtmlPaneTest, APageAskedForBeforeTheBrowserExistsIsRetriedEverySecondUntilItDoes) {
  const std::u16string page = WritePage("early.html", "early");
  pane_->SetAddress(page);
  pane_->PostMessage(HtmlWnd::kShowUrlMessage);
  QApplication::processEvents();
  EXPECT_EQ(pane_->Browser(), nullptr);
  EXPECT_TRUE(pane_->HasTimer(HtmlWnd::kRetryTimer));
  EXPECT_EQ(pane_->GetUrl(), page);
  // Still no browser a retry later: the retry asks again.
  WaitUntil([] { return false; }, 1300);
  // The condition above is never true, so that wait runs its full 1300 ms, past the one-second
  // retry.
  EXPECT_TRUE(pane_->HasTimer(HtmlWnd::kRetryTimer));
  EXPECT_EQ(pane_->NavigationCount(), 0);
  // No further message is sent after this: the pane has to open the address it kept by itself.
  ShowPane();
  ASSERT_NE(pane_->Browser(), nullptr);
  EXPECT_TRUE(WaitUntil([&] { return pane_->IsPageLoaded(); }));  // the browser's first page: the longest wait
  EXPECT_EQ(pane_->NavigationCount(), 1);
  EXPECT_FALSE(pane_->HasTimer(HtmlWnd::kRetryTimer));
  EXPECT_EQ(pane_->Browser()->title(), "early");
}

TEST_F(HtmlPaneTest, TheSameLoadedAddressIsRefreshedAndAnotherOneOpened) {
  ShowPane();
  const std::u16string page = WritePage("same.html", "地図の凡例");
  pane_->SetAddress(page);
  pane_->SendMessage(HtmlWnd::kShowUrlMessage);
  ASSERT_TRUE(WaitUntil([&] { return pane_->IsPageLoaded(); }));
  EXPECT_EQ(Loads(), "1");
  pane_->SendMessage(HtmlWnd::kShowUrlMessage);
  // The counts are read without running the event loop first, so the sent message must have been
  // handled before SendMessage returned, unlike the posted one in the first test.
  EXPECT_EQ(pane_->NavigationCount(), 1);
  EXPECT_EQ(pane_->RefreshCount(), 1);
  // The page ran again: the browser reloaded it in the same session.
  EXPECT_TRUE(WaitUntil([&] { return pane_->IsPageLoaded() && Loads() == "2"; }));
  WaitUntil([] { return false; }, 300);  // the reloaded page painted
  // Saving an image does not create missing folders.
  QDir().mkpath(VELUNOR_SHOTS_DIR);
  EXPECT_TRUE(top_->screen()->grabWindow(0, top_->x(), top_->y(), top_->width(), top_->height())
                  .save(VELUNOR_SHOTS_DIR "/html-pane-refreshed.png"));
  pane_->SetAddress(WritePage("other.html", "other"));
  pane_->SendMessage(HtmlWnd::kShowUrlMessage);
  EXPECT_EQ(pane_->NavigationCount(), 2);
  // The title tells the new page from the previous one, which was loaded too.
  EXPECT_TRUE(WaitUntil([&] { return pane_->IsPageLoaded() && pane_->Browser()->title() == "other"; }));
  // An empty address does nothing.
  pane_->SetAddress(u"");
  pane_->SendMessage(HtmlWnd::kShowUrlMessage);
  EXPECT_EQ(pane_->NavigationCount(), 2);
  EXPECT_EQ(pane_->RefreshCount(), 1);
}

TEST_F(HtmlPaneTest, TheIntervalRefreshSkipsAHiddenPane) {
  // The interval has to be stored before the pane is constructed, so the pane from SetUp is thrown
  // away and a second one built.
  QyWriteProfileInt(u"HtmlWnd", u"Interval", 60);
  top_.reset();
  top_ = std::make_unique<QWidget>();
  top_->setGeometry(30, 30, 560, 360);
  pane_ = new HtmlWnd(top_.get());
  pane_->setGeometry(0, 0, 560, 360);
  // Back to 0 at once, so that panes of later tests start without the timer; this pane keeps the
  // one it has.
  QyWriteProfileInt(u"HtmlWnd", u"Interval", 0);
  ShowPane();
  EXPECT_TRUE(pane_->HasTimer(HtmlWnd::kRefreshTimer));
  pane_->SetAddress(WritePage("timer.html", "timer"));
  pane_->SendMessage(HtmlWnd::kShowUrlMessage);
  ASSERT_TRUE(WaitUntil([&] { return pane_->IsPageLoaded(); }));
  // Calling the handler directly spares the test the wait for the interval.
  pane_->OnTimer(HtmlWnd::kRefreshTimer);
  EXPECT_EQ(pane_->RefreshCount(), 1);
  // Nor while a map tool runs.
  WaitUntil([&] { return pane_->IsPageLoaded(); });
  // A tool with its signature: the pops below queue it and free it.
  ASSERT_EQ(QyTrackPush(new QyTrack(1)), 1);
  pane_->OnTimer(HtmlWnd::kRefreshTimer);
  EXPECT_EQ(pane_->RefreshCount(), 1);
  // The tool must be gone before the hidden pane is checked, or it alone could explain an
  // unchanged count.
  QyTrackKillAll();
  QyTrackDeleteFinished();
  pane_->hide();
  WaitUntil([&] { return pane_->IsPageLoaded(); });
  pane_->OnTimer(HtmlWnd::kRefreshTimer);
  EXPECT_EQ(pane_->RefreshCount(), 1);
}

TEST_F(HtmlPaneTest, WithoutAnIntervalThereIsNoRefreshTimer) {
  ShowPane();
  EXPECT_FALSE(pane_->HasTimer(HtmlWnd::kRefreshTimer));
}

TEST(HtmlPaneMaker, TheMainDialogGetsTheInstalledPaneElseAnEmptyWindow) {
  // Declared before the two owning pointers, so it is destroyed after them. In the other order the
  // parent would delete its children first and the pointers would delete them again.
  QWidget parent;
  // The maker outlives this test, so the former one is kept here and put back at the end.
  const HtmlPaneMaker before = SetHtmlPaneMaker(nullptr);
  std::unique_ptr<QWidget> plain(CreateHtmlPane(&parent));
  EXPECT_EQ(dynamic_cast<HtmlPane*>(plain.get()), nullptr);
  EXPECT_EQ(plain->objectName(), "HtmlWnd");
  SetHtmlPaneMaker(&CreateHtmlWnd);
  std::unique_ptr<QWidget> pane(CreateHtmlPane(&parent));
  EXPECT_NE(dynamic_cast<HtmlWnd*>(pane.get()), nullptr);
  EXPECT_EQ(pane->objectName(), "HtmlWnd");
  EXPECT_TRUE(pane->isHidden());
  SetHtmlPaneMaker(before);
}

}  // namespace

int main(int argc, char** argv) {
  // The final 0 keeps a value already in the environment. This has to precede the application,
  // which may load fonts as it starts.
  setenv("FONTCONFIG_FILE", VELUNOR_SOURCE_DIR "/resources/fonts/velunor-fonts.conf", 0);
  ProcessSettings settings;
  testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  const int failed = RUN_ALL_TESTS();
  // Runs after the last test but while the application still exists, which is why the result is
  // held in a variable instead of being returned directly.
  plat::KeepGlDriversLoaded();
  return failed;
}
