// The message-box helper: titles, default icons, the long-text route and
// popup notices, answered through the test hook.
#include <gtest/gtest.h>

#include "app/app_geocoding_db.h"
#include "app/app_message_box.h"
#include "app/gui/app_map_shell.h"
#include "app/program_update.h"
#include "app/velunor_app.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "../support/fake_opener.h"
#include "../support/test_scratch.h"
#include "platform/plat_utf8.h"

namespace {

class MessageBoxes : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = SetMessageBoxPresenter([this](const MessageBoxRequest& r) {
      shown.push_back(r);
      return answer;
    });
  }
  void TearDown() override {
    SetMessageBoxPresenter(previous_);
    SetMessageBoxMainWindow(nullptr);
  }
  std::vector<MessageBoxRequest> shown;
  int answer = mb::kIdNo;
  MessageBoxPresenter previous_;
};

std::u16string Lines(int lineFeeds) {
  std::u16string text = u"line";
  for (int i = 0; i < lineFeeds; ++i) text += u"\nline";
  return text;
}

TEST_F(MessageBoxes, TitleIconAndAnswer) {
  CVelunorApp app;
  EXPECT_EQ(VelunorMessageBox(u"Sure?", mb::kYesNo), mb::kIdNo);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, u"Velunor2 Version " + app.GetShortVersion());
  EXPECT_EQ(shown[0].text, u"Sure?");
  EXPECT_EQ(shown[0].route, MessageBoxRoute::kSystem);
  EXPECT_DOUBLE_EQ(shown[0].sizeFactor, 2.0);
  EXPECT_EQ(VelunorMessageBox(u"x", mb::kOk, 5, u"Own title"), mb::kIdNo);
  EXPECT_EQ(shown[1].title, u"Own title");
  EXPECT_EQ(shown[1].autoCloseSeconds, 5);
}

TEST_F(MessageBoxes, DefaultIcons) {
  const std::pair<unsigned, unsigned> cases[] = {
      {mb::kOk, mb::kOk | mb::kIconInformation},
      {mb::kOkCancel, mb::kOkCancel | mb::kIconInformation},
      {mb::kYesNo, mb::kYesNo | mb::kIconQuestion},
      {mb::kYesNoCancel | mb::kDefButton2, mb::kYesNoCancel | mb::kIconQuestion | mb::kDefButton2},
      {mb::kAbortRetryIgnore, mb::kAbortRetryIgnore},
      {mb::kRetryCancel, mb::kRetryCancel},
      {mb::kOk | mb::kIconExclamation, mb::kOk | mb::kIconExclamation},
  };
  for (const auto& [flags, shownFlags] : cases) {
    VelunorMessageBox(u"x", flags);
    EXPECT_EQ(shown.back().flags, shownFlags) << flags;
  }
}

TEST_F(MessageBoxes, LongTextsGoToTheScrollingDialog) {
  struct Case {
    int lineFeeds;
    unsigned flags;
    bool mainWindow;
    MessageBoxRoute route;
    int result;
  };
  const Case cases[] = {
      {12, mb::kOk, true, MessageBoxRoute::kKit, mb::kIdNo},
      {13, mb::kOk, true, MessageBoxRoute::kLongText, 1},
      {20, mb::kYesNo, true, MessageBoxRoute::kKit, mb::kIdNo},
      {13, mb::kOk, false, MessageBoxRoute::kSystem, mb::kIdNo},
  };
  for (const Case& c : cases) {
    SetMessageBoxMainWindow(c.mainWindow ? +[] { return true; } : nullptr);
    EXPECT_EQ(VelunorMessageBox(Lines(c.lineFeeds), c.flags), c.result);
    EXPECT_EQ(shown.back().route, c.route) << c.lineFeeds;
  }
}

TEST(MessageBoxHelpers, CellsLineFeedsAndDefaults) {
  EXPECT_EQ(MessageBoxCell(8, 2.0), 16);
  EXPECT_EQ(MessageBoxCell(8, 0.1), 1);
  EXPECT_EQ(MessageBoxCell(16, 0.1), 1);
  EXPECT_EQ(CountLineFeeds(u""), 0);
  EXPECT_EQ(CountLineFeeds(u"a\r\nb\nc"), 2);
  EXPECT_EQ(DefaultMessageBoxAnswer(mb::kYesNo | mb::kDefButton2), mb::kIdNo);
  EXPECT_EQ(DefaultMessageBoxAnswer(mb::kYesNoCancel | mb::kDefButton3), mb::kIdCancel);
  EXPECT_EQ(DefaultMessageBoxAnswer(mb::kYesNoCancel | mb::kDefButton2), mb::kIdNo);
  EXPECT_EQ(DefaultMessageBoxAnswer(mb::kAbortRetryIgnore | mb::kDefButton3), mb::kIdIgnore);
  EXPECT_EQ(DefaultMessageBoxAnswer(mb::kRetryCancel), mb::kIdRetry);
  // Without a presenter a box answers its default button.
  MessageBoxPresenter previous = SetMessageBoxPresenter(nullptr);
  EXPECT_EQ(VelunorMessageBox(u"x", mb::kOkCancel | mb::kDefButton2), mb::kIdCancel);
  SetMessageBoxPresenter(previous);
}

TEST(PopupNotices, DroppedWithoutMainDialogAndIconsFromFlags) {
  std::vector<PopupNoticeRequest> notices;
  PopupNoticePresenter previous = SetPopupNoticePresenter([&](const PopupNoticeRequest& r) { notices.push_back(r); });
  EXPECT_EQ(ShowPopupNotice(u"dropped", 0, 7), 0);
  EXPECT_TRUE(notices.empty());
  SetMessageBoxMainWindow(+[] { return true; });
  EXPECT_EQ(ShowPopupNoticeF(u"%d saved", 3), 1);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].text, u"3 saved");
  EXPECT_EQ(notices[0].seconds, 7);
  EXPECT_EQ(LastPopupNoticeText(), u"3 saved");
  SetMessageBoxMainWindow(nullptr);
  SetPopupNoticePresenter(previous);
  EXPECT_EQ(PopupNoticeIcon(0), 0u);
  EXPECT_EQ(PopupNoticeIcon(mb::kIconHand), mb::kIconHand);
  EXPECT_EQ(PopupNoticeIcon(mb::kIconQuestion), mb::kIconQuestion);
  EXPECT_EQ(PopupNoticeIcon(0x50), mb::kIconInformation);
}

// A missing address dictionary asks whether to download it: No loads
// nothing and asks again on the next use; Yes opens the download address of
// the settings with the desktop's opener, or without one says where the
// file belongs.
TEST_F(MessageBoxes, AMissingAddressDictionaryOffersItsDownload) {
  TestScratch settings;
  QyResetProfileStore();
  QySetProfileFile(settings.Wide("velunor.ini").c_str());
  CVelunorApp app;
  ResetGeocodingDb();
  answer = mb::kIdNo;
  EXPECT_EQ(GetGeocodingDb(), nullptr);
  EXPECT_EQ(GetGeocodingDb(), nullptr);
  ASSERT_EQ(shown.size(), 2u);
  for (const MessageBoxRequest& r : shown) {
    EXPECT_EQ(r.flags & 0xF, mb::kYesNo);
    EXPECT_NE(r.text.find(u"を読み込めませんでした\r\n　ジオコーディングデータベースをダウンロードしますか ?"),
              std::u16string::npos)
        << plat::ToUtf8(r.text);
  }
  answer = mb::kIdYes;
  EXPECT_EQ(GetGeocodingDb(), nullptr);
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_NE(shown[3].text.find(u"を設定フォルダー"), std::u16string::npos);
  FakeOpener opener;
  const std::u16string address = u"https://example.org/data/OrvGC.zip";
  QyWriteProfileString(kGcDownloadSection, kGcDownloadKey, address.c_str());
  EXPECT_EQ(GetGeocodingDb(), nullptr);
  EXPECT_EQ(opener.ReadArguments(), "xdg-open|" + plat::ToUtf8(address) + "|");
  EXPECT_EQ(shown.size(), 5u);
  QyResetProfileStore();
}

}  // namespace

// There is no update server: the map's update check says that the version
// list could not be fetched, rather than answering nothing.
TEST_F(MessageBoxes, TheUpdateCheckSaysTheVersionListCannotBeFetched) {
  // Without the update server's addresses in the settings the program's own
  // version is checked against nothing; the main window shows the message
  // (the acceptance walk runs the check from its menu).
  TestScratch scratch;
  QySetProfileFile(scratch.Wide("velunor.ini").c_str());
  const std::u16string program = plat::FromUtf8(VELUNOR_PROGRAM);
  std::u16string message;
  EXPECT_EQ(DownloadUpdate(program, ProgramVersionText(program), 1, message, {}), 0);
  EXPECT_EQ(message, u"ネットワークから最新版情報等を取得出来ませんでした");
  // Without a main window the map command asks nothing and shows nothing.
  CVelunorApp app;
  AppMapShell shell;
  shell.RunUpdateCheck();
  EXPECT_TRUE(shown.empty());
}

// A box over the main window keeps clear of the record pane: centred over
// the window's side beside the pane, or against the pane's edge.
TEST(MessageBoxPlacement, CentredOnTheWindowClearOfTheRecordPane) {
  const MessageBoxArea window{100, 50, 1200, 800};
  struct Case {
    const char* what;
    MessageBoxArea pane;
    int width, height;
    int x, y;
  };
  const Case cases[] = {
      {"no pane: centred on the window", {}, 400, 200, 500, 350},
      {"pane on the left: centred over the map beside it", {100, 80, 450, 770}, 400, 200, 725, 350},
      {"pane on the right", {850, 80, 450, 770}, 400, 200, 275, 350},
      {"a box wider than the room: against the pane's edge", {100, 80, 450, 770}, 900, 200, 550, 350},
      {"a box wider than the room on the left", {850, 80, 450, 770}, 900, 200, -50, 350},
      {"a narrow pane the centred box does not reach", {100, 80, 200, 770}, 400, 200, 500, 350},
  };
  for (const Case& c : cases) {
    const MessageBoxArea box = PlaceMessageBox(window, c.pane, c.width, c.height);
    EXPECT_EQ(box.x, c.x) << c.what;
    EXPECT_EQ(box.y, c.y) << c.what;
    EXPECT_EQ(box.width, c.width) << c.what;
    const bool overPane = c.pane.width > 0 && box.x < c.pane.x + c.pane.width && box.x + box.width > c.pane.x;
    EXPECT_FALSE(overPane) << c.what;
  }
}
