#include "foundation/qy_trace.h"

#include "foundation/qy_log_helper.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/plat_utf8.h"
#include "../support/test_scratch.h"

namespace {

// The prefix a line written at the given time carries, formatted here with
// the C library on its own.
std::string PrefixAt(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "[%05d] %04d/%02d/%02d %02d:%02d:%02d  ", static_cast<int>(getpid()),
                local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                local.tm_sec);
  return buffer;
}

class TraceLog : public ::testing::Test {
 protected:
  void TearDown() override { QyTraceClose(); }
  std::u16string Name(const std::string& file) { return plat::FromUtf8(scratch_.Path(file)); }
  TestScratch scratch_;
};

TEST_F(TraceLog, LineFormatIsExact) {
  ASSERT_EQ(QyTraceOpen(Name("t.log").c_str(), 0), 1);
  std::time_t before = std::time(nullptr);
  EXPECT_EQ(QyTrace(u"%s start %d", u"OrvMgr::_Read", 7), 1);
  std::time_t after = std::time(nullptr);
  std::string text = TestScratch::ReadFile(scratch_.Path("t.log"));
  std::string tail = "OrvMgr::_Read start 7\r\n";
  bool matches = false;
  for (std::time_t t = before; t <= after; ++t) matches |= text == PrefixAt(t) + tail;
  EXPECT_TRUE(matches) << text;
}

TEST_F(TraceLog, JapaneseIsStoredAsUtf8AndLineBreaksStartBareLines) {
  ASSERT_EQ(QyTraceOpen(Name("t.log").c_str(), 1), 1);
  EXPECT_EQ(QyTraceText(u"測量\n二行目"), 1);
  std::string text = TestScratch::ReadFile(scratch_.Path("t.log"));
  size_t prefix = PrefixAt(std::time(nullptr)).size();
  ASSERT_GT(text.size(), prefix);
  EXPECT_EQ(text.substr(prefix), "\xE6\xB8\xAC\xE9\x87\x8F\r\n\xE4\xBA\x8C\xE8\xA1\x8C\xE7\x9B\xAE\r\n");
  EXPECT_EQ(text.compare(0, 1, "["), 0);
}

TEST_F(TraceLog, OffBeforeOpenAndAfterClose) {
  EXPECT_EQ(QyTrace(u"nothing"), 0);
  ASSERT_EQ(QyTraceOpen(Name("t.log").c_str(), 0), 1);
  EXPECT_EQ(QyTraceWrite("one"), 1);
  EXPECT_EQ(QyTraceClose(), 1);
  EXPECT_EQ(QyTrace(u"two"), 0);
  EXPECT_EQ(QyTraceText(u"three"), 0);
  std::string text = TestScratch::ReadFile(scratch_.Path("t.log"));
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
}

TEST_F(TraceLog, FoldersAndTrailingSeparatorsAreRefused) {
  EXPECT_EQ(QyTraceOpen(plat::FromUtf8(scratch_.Path()).c_str(), 0), 0);
  EXPECT_EQ(QyTraceOpen((Name("sub") + u"/").c_str(), 0), 0);
  EXPECT_EQ(QyTraceOpen((Name("sub") + u"\\").c_str(), 0), 0);
  EXPECT_EQ(QyTraceOpen(Name("missing-folder/t.log").c_str(), 0), 0);
  EXPECT_EQ(QyTrace(u"x"), 0);
}

TEST_F(TraceLog, ThresholdAboveTheTraceLevelWritesNothing) {
  ASSERT_EQ(QyTraceOpen(Name("t.log").c_str(), 2), 1);
  EXPECT_EQ(QyTrace(u"x"), 0);
  EXPECT_EQ(TestScratch::ReadFile(scratch_.Path("t.log")), "");  // touched, empty
  ASSERT_EQ(QyTraceOpen(Name("t.log").c_str(), 1), 1);
  EXPECT_EQ(QyTrace(u"y"), 1);
}

TEST_F(TraceLog, AbsoluteNamesMayUseBackslashes) {
  // An absolute name written with backslashes names the same file.
  std::u16string name = Name("win.log");
  for (char16_t& c : name) c = c == u'/' ? u'\\' : c;
  ASSERT_EQ(QyTraceOpen(name.c_str(), 0), 1);
  EXPECT_EQ(QyTrace(u"x"), 1);
  EXPECT_TRUE(std::filesystem::exists(scratch_.Path("win.log")));
}

TEST_F(TraceLog, TouchCreatesTheFile) {
  EXPECT_EQ(QyTraceTouch(Name("new.log").c_str()), 1);
  EXPECT_TRUE(std::filesystem::exists(scratch_.Path("new.log")));
  EXPECT_EQ(QyTraceTouch(u""), 0);
}

TEST_F(TraceLog, LinesOfThreadsNeverMix) {
  ASSERT_EQ(QyTraceOpen(Name("t.log").c_str(), 0), 1);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 50; ++i) QyTrace(u"thread %d line %03d %s", t, i, u"payload-payload-payload");
    });
  }
  for (auto& thread : threads) thread.join();
  std::istringstream lines(TestScratch::ReadFile(scratch_.Path("t.log")));
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    ++count;
    ASSERT_EQ(line.back(), '\r');
    line.pop_back();
    ASSERT_EQ(line.size(), PrefixAt(0).size() + std::string("thread 0 line 000 payload-payload-payload").size())
        << line;
    EXPECT_EQ(line.substr(line.size() - 23), "payload-payload-payload");
  }
  EXPECT_EQ(count, 200);
}

}  // namespace

namespace {

TEST(LogHelper, CollectsLinesInTheOemCodePage) {
  QyLogHelper log;
  EXPECT_TRUE(log.IsEmpty());
  EXPECT_EQ(log.GetText(), u"");
  log.Printf(u"%s %d件\r\n", u"測量", 3);
  log.Printf(u"한");  // outside the OEM code page
  EXPECT_FALSE(log.IsEmpty());
  EXPECT_EQ(log.GetText(), u"測量 3件\r\n?");
}

TEST(LogHelper, ThreadsFillOneCollector) {
  QyLogHelper log;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&log] {
      for (int i = 0; i < 100; ++i) log.Printf(u"ab");
    });
  }
  for (auto& thread : threads) thread.join();
  std::u16string expected;
  for (int i = 0; i < 400; ++i) expected += u"ab";  // pairs never split
  EXPECT_EQ(log.GetText(), expected);
}

}  // namespace
