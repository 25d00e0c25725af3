// The settings file may hold secrets (the administrator code, scrambled):
// made for the user alone, it keeps the mode the user gave it across every
// rewrite, and the scrambled value is under a key kept beside the file, in
// a file of the user's alone, not under a key of the program's source.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "../support/test_scratch.h"
#include "foundation/qy_builtin_keys.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_scoped_hook.h"
#include "foundation/qy_scrambler.h"
#include "platform/plat_utf8.h"

namespace {

unsigned Mode(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 07777;
}

// The stored value's bytes unscrambled under a key, as UTF-16LE text.
std::u16string Unscrambled(const char16_t* section, const char16_t* key, const std::string& scramble_key) {
  std::vector<unsigned char> bytes(16384);
  const int count = QyGetProfileBinary(section, key, bytes.data(), static_cast<int>(bytes.size()), nullptr);
  if (count <= 0) return {};
  QyUnscrambleBytes(bytes.data(), static_cast<size_t>(count), scramble_key.data(), scramble_key.size());
  std::u16string text;
  for (int i = 0; i + 1 < count; i += 2) text.push_back(static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8));
  return text;
}

// Writes a value as a settings file written before key files holds it.
void StoreOlder(const char16_t* section, const char16_t* key, const std::u16string& text) {
  std::vector<unsigned char> bytes;
  for (char16_t c : text) {
    bytes.push_back(static_cast<unsigned char>(c & 0xFF));
    bytes.push_back(static_cast<unsigned char>(c >> 8));
  }
  const std::string scramble_key = QyBuiltinKeyDefault(QyBuiltinKey::kProfileScramble);
  QyScrambleBytes(bytes.data(), bytes.size(), scramble_key.data(), scramble_key.size());
  ASSERT_EQ(QyWriteProfileBinary(section, key, bytes.data(), static_cast<int>(bytes.size()), nullptr), 1);
}

std::u16string AdminCode() {
  std::u16string code;
  return QyGetProfileText(code, u"App", u"AdminCode", 1, u"", nullptr);
}

TEST(ProfileFileMode, NewFilesAreTheUsersAloneAndRewritesKeepTheMode) {
  TestScratch scratch;
  QyScopedHook<QyBuiltinKeySettingReader> reader(&QySetBuiltinKeySettingReader, &QyReadBuiltinKeySetting);
  QyResetProfileStore();
  const std::string path = scratch.Path("velunor.ini");
  QySetProfileFile(scratch.Wide("velunor.ini").c_str());
  ASSERT_EQ(QyWriteProfileText(u"App", u"AdminCode", u"s3cret", 1, nullptr), 1);
  EXPECT_EQ(Mode(path), 0600u);
  EXPECT_EQ(TestScratch::ReadFile(path).find("s3cret"), std::string::npos);
  struct Case {
    unsigned mode;
  };
  for (const Case& c : {Case{0640}, Case{0600}, Case{0644}}) {
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    ASSERT_EQ(QyWriteProfileInt(u"App", u"Count", static_cast<int>(c.mode), nullptr), 1);
    EXPECT_EQ(Mode(path), c.mode);
  }
  EXPECT_EQ(AdminCode(), u"s3cret");
  // The code is under the file's own key: the built-in key setting, which
  // only older values follow, does not change it.
  ASSERT_EQ(QyWriteProfileString(u"BuiltinKeys", u"ProfileScrambleKey", u"another-key", nullptr), 1);
  EXPECT_EQ(AdminCode(), u"s3cret");
  ASSERT_EQ(QyWriteProfileText(u"App", u"AdminCode", u"s3cret", 1, nullptr), 1);
  EXPECT_EQ(AdminCode(), u"s3cret");
  QyResetProfileStore();
}

TEST(ProfileFileMode, ScrambleKeyIsMadeBesideTheFileForTheUserAlone) {
  TestScratch scratch;
  QyResetProfileStore();
  const std::string key_path = scratch.Path("velunor.ini.key");
  QySetProfileFile(scratch.Wide("velunor.ini").c_str());
  ASSERT_EQ(QyWriteProfileText(u"App", u"AdminCode", u"s3cret", 1, nullptr), 1);
  ASSERT_TRUE(std::filesystem::is_regular_file(key_path));
  EXPECT_EQ(Mode(key_path), 0600u);
  const std::string key_text = TestScratch::ReadFile(key_path);
  const std::string key = key_text.substr(0, key_text.find('\n'));
  ASSERT_EQ(key.size(), 11u);
  for (char c : key) EXPECT_TRUE(c >= '!' && c <= '~') << key;
  EXPECT_EQ(key_text, key + "\nApp\tAdminCode\n");
  EXPECT_EQ(TestScratch::ReadFile(scratch.Path("velunor.ini")).find(key), std::string::npos);
  // The key of the program's source no longer reads the code; the file's does.
  const std::u16string escaped = QyEscapeProfileText(u"s3cret");
  EXPECT_NE(Unscrambled(u"App", u"AdminCode", QyBuiltinKeyDefault(QyBuiltinKey::kProfileScramble)), escaped);
  EXPECT_EQ(Unscrambled(u"App", u"AdminCode", key), escaped);
  // A rewrite keeps the key; another settings file has a key of its own.
  ASSERT_EQ(QyWriteProfileText(u"App", u"AdminCode", u"0ther", 1, nullptr), 1);
  EXPECT_EQ(TestScratch::ReadFile(key_path), key_text);
  EXPECT_EQ(AdminCode(), u"0ther");
  QySetProfileFile(scratch.Wide("other.ini").c_str());
  ASSERT_EQ(QyWriteProfileText(u"App", u"AdminCode", u"s3cret", 1, nullptr), 1);
  const std::string other = TestScratch::ReadFile(scratch.Path("other.ini.key"));
  EXPECT_NE(other.substr(0, 11), key);
  EXPECT_EQ(AdminCode(), u"s3cret");
  QyResetProfileStore();
}

// A settings file written before key files, holding the code "older".
class OlderSettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    QyResetProfileStore();
    QySetProfileFile(scratch.Wide("velunor.ini").c_str());
    StoreOlder(u"App", u"AdminCode", QyEscapeProfileText(u"older"));
  }
  void TearDown() override { QyResetProfileStore(); }
  TestScratch scratch;
};

TEST_F(OlderSettingsFile, ValuesWrittenBeforeTheKeyFileStayReadable) {
  StoreOlder(u"Net", u"Secret", QyEscapeProfileText(u"older too"));
  EXPECT_FALSE(std::filesystem::exists(scratch.Path("velunor.ini.key")));
  EXPECT_EQ(AdminCode(), u"older");
  // The first value written under a key of the file's own makes it; the
  // value not rewritten stays under the built-in key and reads on.
  ASSERT_EQ(QyWriteProfileText(u"App", u"AdminCode", u"newer", 1, nullptr), 1);
  EXPECT_TRUE(std::filesystem::exists(scratch.Path("velunor.ini.key")));
  EXPECT_EQ(AdminCode(), u"newer");
  std::u16string secret;
  EXPECT_EQ(QyGetProfileText(secret, u"Net", u"Secret", 1, u"", nullptr), u"older too");
}

TEST_F(OlderSettingsFile, KeyFilesThatAreLinksAreNotFollowed) {
  // A link in the key file's place, to a key file that lists the code.
  const std::string elsewhere = scratch.Write("elsewhere.key", "0123456789a\nApp\tAdminCode\n");
  ASSERT_EQ(::chmod(elsewhere.c_str(), 0600), 0);
  ASSERT_EQ(::symlink(elsewhere.c_str(), scratch.Path("velunor.ini.key").c_str()), 0);
  EXPECT_EQ(AdminCode(), u"older");
  ASSERT_EQ(QyWriteProfileText(u"App", u"AdminCode", u"newer", 1, nullptr), 1);
  EXPECT_EQ(AdminCode(), u"newer");
  EXPECT_FALSE(std::filesystem::is_symlink(scratch.Path("velunor.ini.key")));
  EXPECT_EQ(TestScratch::ReadFile(elsewhere), "0123456789a\nApp\tAdminCode\n");
}

}  // namespace
