#include "foundation/app_log.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "../support/test_scratch.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Today(const std::string& prefix) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char name[64];
  std::snprintf(name, sizeof name, "%s%04d-%02d-%02d.log", prefix.c_str(), local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday);
  return name;
}

TEST(AppLogTest, DailyFilesHoldStampedTaggedLines) {
  TestScratch scratch;
  AppLog log(scratch.Wide() + u"/", u"gps", u"[GPS]", true);
  EXPECT_EQ(scratch.Wide("gps2026-03-04.log"), log.FileNameFor(2026, 3, 4));
  EXPECT_EQ(1, log.Write(u"点 %d を %s", 12, u"登録"));
  EXPECT_EQ(1, log.Write(u"second"));
  const std::string text = ReadAll(scratch.Path(Today("gps")));
  EXPECT_TRUE(std::regex_match(text, std::regex(R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d \[GPS\] 点 12 を 登録\n)"
                                                R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d \[GPS\] second\n)")))
      << text;
}

TEST(AppLogTest, LinesWaitWhileTheFileCannotBeOpenedAndGoOutFirst) {
  TestScratch scratch;
  const std::string folder = scratch.Path("later");
  AppLog log(plat::FromUtf8(folder) + u"/", u"fixed.log", u"T", false, true);
  EXPECT_EQ(0, log.Write(u"one"));  // the folder does not exist yet
  EXPECT_EQ(0, log.Write(u"two"));
  EXPECT_EQ(2u, log.QueuedLines());
  std::filesystem::create_directories(folder);
  EXPECT_EQ(1, log.Write(u"three"));
  EXPECT_EQ(0u, log.QueuedLines());
  const std::string text = ReadAll(folder + "/fixed.log");
  const size_t one = text.find(" T one\n"), two = text.find(" T two\n"), three = text.find(" T three\n");
  ASSERT_NE(std::string::npos, one);
  EXPECT_LT(one, two);
  EXPECT_LT(two, three);
}

TEST(AppLogTest, TheQueueKeepsTheNewestThousandLines) {
  TestScratch scratch;
  const std::string folder = scratch.Path("missing");
  AppLog log(plat::FromUtf8(folder) + u"/", u"q.log", u"Q", false);
  log.SetRetryPause([] {});
  for (int i = 0; i < 1005; ++i) log.Write(u"line %d", i);
  EXPECT_EQ(AppLog::kMaxQueuedLines, log.QueuedLines());
  std::filesystem::create_directories(folder);
  ASSERT_EQ(1, log.Write(u"last"));
  const std::string text = ReadAll(folder + "/q.log");
  EXPECT_EQ(std::string::npos, text.find(" Q line 4\n"));
  EXPECT_NE(std::string::npos, text.find(" Q line 5\n"));
  EXPECT_NE(std::string::npos, text.find(" Q line 1004\n"));
}

TEST(AppLogTest, NoFormatOrNoFileWritesNothing) {
  TestScratch scratch;
  AppLog log(scratch.Wide() + u"/", u"x.log", u"X", false);
  EXPECT_EQ(-1, log.Write(nullptr));
  AppLog unnamed(u"", u"", u"X", false);
  EXPECT_EQ(-1, unnamed.Write(u"text"));
  EXPECT_FALSE(std::filesystem::exists(scratch.Path("x.log")));
}

}  // namespace
