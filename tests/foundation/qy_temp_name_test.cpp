#include "foundation/qy_temp_name.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/plat_utf8.h"
#include "../support/scoped_env.h"
#include "../support/test_scratch.h"

namespace {

// Points $TMPDIR at a scratch folder for the test's lifetime.
class TempFolderTest : public ::testing::Test {
 protected:
  std::u16string Ids() const {
    return plat::FromUtf8(std::to_string(static_cast<unsigned>(::getpid()) +
                                         static_cast<unsigned>(::gettid())));
  }
  TestScratch dir_;
  ScopedEnv tmpdir_{"TMPDIR", dir_.Path()};
};

TEST_F(TempFolderTest, TempFolderComesFromTmpdir) {
  EXPECT_EQ(QyGetTempFolder(), dir_.Wide() + u"/");
}

TEST_F(TempFolderTest, IsTempFileByExtensionOrFolder) {
  EXPECT_EQ(QyIsTempFile(u"C:\\data\\a.TMP"), 1);
  EXPECT_EQ(QyIsTempFile(dir_.Wide("a.dat")), 1);
  EXPECT_EQ(QyIsTempFile(dir_.Wide("sub/a.dat")), 0);
  EXPECT_EQ(QyIsTempFile(u"/home/u/a.dat"), 0);
  EXPECT_EQ(QyIsTempFile(u""), 0);
}

TEST_F(TempFolderTest, UniqueNameStartsWithoutNumberThenCounts) {
  const std::u16string plain = dir_.Wide("orv") + Ids() + u".tmp";
  EXPECT_EQ(QyMakeUniqueName(u"", u"", u""), plain);
  EXPECT_EQ(QyMakeUniquePath(u"", u""), plain);
  dir_.Write(plat::ToUtf8(plain.substr(dir_.Wide().size() + 1)) + "-");  // only the "-" twin
  EXPECT_EQ(QyMakeUniqueName(u"", u"", u""), dir_.Wide("orv") + Ids() + u"00000.tmp");
  dir_.Write("orv" + plat::ToUtf8(Ids()) + "00000.tmp");
  EXPECT_EQ(QyMakeUniqueName(u"", u"", u""), dir_.Wide("orv") + Ids() + u"00001.tmp");
  const std::u16string folder = dir_.Wide("sub/");
  EXPECT_EQ(QyMakeUniqueName(folder, u"dl", u".xml"), folder + u"dl" + Ids() + u".xml");
}

TEST_F(TempFolderTest, TimestampedNameCountsFromZero) {
  std::tm t{};
  t.tm_year = 2024 - 1900;
  t.tm_mon = 2;
  t.tm_mday = 5;
  t.tm_hour = 7;
  t.tm_min = 8;
  t.tm_sec = 9;
  std::u16string out;
  ASSERT_EQ(QyMakeTimestampedNameAt(out, dir_.Wide(), u".wav", t), 1);
  EXPECT_EQ(out, dir_.Wide("20240305-070809-0.wav"));
  dir_.Write("20240305-070809-0.wav");
  ASSERT_EQ(QyMakeTimestampedNameAt(out, dir_.Wide() + u"/", u".wav", t), 1);
  EXPECT_EQ(out, dir_.Wide("20240305-070809-1.wav"));
  ASSERT_EQ(QyMakeTimestampedNameAt(out, u"C:\\x", u".wav", t), 1);
  EXPECT_EQ(out, u"C:\\x\\20240305-070809-0.wav");
  ASSERT_EQ(QyMakeTimestampedName(out, dir_.Wide(), u".wav"), 1);
  EXPECT_EQ(out.substr(0, dir_.Wide().size() + 1), dir_.Wide() + u"/");
}

}  // namespace
