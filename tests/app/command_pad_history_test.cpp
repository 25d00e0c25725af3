// The command pad's history in the settings.
#include <gtest/gtest.h>

#include "app/command_pad_history.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "../support/test_scratch.h"

namespace {

// Runs each test against a fresh profile store whose settings file lies in that test's own scratch
// folder. The store is shared by the whole process, so TearDown resets it too; entries left behind
// would turn up in the next test's Load.
class PadHistory : public ::testing::Test {
 protected:
  void SetUp() override {
    QyResetProfileStore();
    QySetProfileFile(scratch.Wide("velunor.ini").c_str());
  }
  void TearDown() override { QyResetProfileStore(); }
  TestScratch scratch;
};

TEST_F(PadHistory, NewestFirstWithoutRepeats) {
  CommandPadHistory history;
  history.Load();
  EXPECT_TRUE(history.Entries().empty());
  // An empty text is refused with false and adds no entry, which is why two entries are expected
  // below.
  EXPECT_FALSE(history.Push(u""));
  history.Push(u"ZoomFit");
  history.Push(u"GpsPos");
  history.Push(u"ZoomFit");
  // The second ZoomFit moves to the front instead of being added again.
  EXPECT_EQ(history.Entries(), (std::vector<std::u16string>{u"ZoomFit", u"GpsPos"}));
  // The newest entry's key has no number; older ones follow as Text1, Text2 and so on.
  EXPECT_EQ(QyGetProfileString(u"CommandPadDlg", u"Text", u""), u"ZoomFit");
  EXPECT_EQ(QyGetProfileString(u"CommandPadDlg", u"Text1", u""), u"GpsPos");
  EXPECT_EQ(QyGetProfileString(u"CommandPadDlg", u"Text2", u"none"), u"none");
  // Equality is exact: another case is another entry.
  history.Push(u"zoomfit");
  EXPECT_EQ(history.Entries().size(), 3u);
  CommandPadHistory again;
  again.Load();
  EXPECT_EQ(again.Entries(), history.Entries());
}

TEST_F(PadHistory, AtMostAHundredAndGapsAreSkipped) {
  QyWriteProfileString(u"CommandPadDlg", u"Text", u"a");
  QyWriteProfileString(u"CommandPadDlg", u"Text5", u"b");
  // Keys end at Text99, so this one is ignored, while the gap from Text1 to Text4 does not stop
  // the reading.
  QyWriteProfileString(u"CommandPadDlg", u"Text100", u"beyond");
  CommandPadHistory history;
  history.Load();
  EXPECT_EQ(history.Entries(), (std::vector<std::u16string>{u"a", u"b"}));
  // A full history loses its oldest entry.
  for (int i = 0; i < 100; ++i) {
    const std::u16string key = i == 0 ? u"Text" : u"Text" + plat::FromUtf8(std::to_string(i));
    QyWriteProfileString(u"CommandPadDlg", key.c_str(), (u"c" + plat::FromUtf8(std::to_string(i))).c_str());
  }
  history.Load();
  ASSERT_EQ(history.Entries().size(), 100u);
  history.Push(u"new");
  ASSERT_EQ(history.Entries().size(), 100u);
  EXPECT_EQ(history.Entries()[0], u"new");
  // From c0 to c99, the push moves c98 from index 98 to 99 and drops c99.
  EXPECT_EQ(history.Entries()[99], u"c98");
  EXPECT_EQ(QyGetProfileString(u"CommandPadDlg", u"Text99", u""), u"c98");
}

}  // namespace
