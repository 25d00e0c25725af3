#include "foundation/qy_builtin_keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "foundation/qy_scoped_hook.h"

namespace {

std::map<std::u16string, std::u16string> g_settings;

bool FakeReader(const char16_t* section, const char16_t* key, std::u16string* value) {
  if (std::u16string(section) != u"BuiltinKeys") return false;
  auto it = g_settings.find(key);
  if (it == g_settings.end()) return false;
  *value = it->second;
  return true;
}

class QyBuiltinKeysTest : public ::testing::Test {
 protected:
  void SetUp() override { g_settings.clear(); }
  QyScopedHook<QyBuiltinKeySettingReader> reader_{&QySetBuiltinKeySettingReader, &FakeReader};
};

TEST_F(QyBuiltinKeysTest, DefaultsHaveTheLengthsTheirFormatsUse) {
  QySetBuiltinKeySettingReader(nullptr);
  const std::pair<QyBuiltinKey, std::size_t> lengths[] = {
      {QyBuiltinKey::kProfileScramble, 11}, {QyBuiltinKey::kHttpCache, 14},
      {QyBuiltinKey::kFileServiceSession, 47}, {QyBuiltinKey::kRequestCache, 29},
      {QyBuiltinKey::kBlockFile, 11},        {QyBuiltinKey::kOlderBlock, 11},
      {QyBuiltinKey::kLegacyHeader, 6},      {QyBuiltinKey::kAccessBlock, 15},
      {QyBuiltinKey::kParameterValues, 27},  {QyBuiltinKey::kEditSignatures, 12},
      {QyBuiltinKey::kScriptFile, 14},
  };
  for (const auto& [key, length] : lengths) {
    const std::string text = QyGetBuiltinKeyText(key);
    EXPECT_EQ(text, QyBuiltinKeyDefault(key));
    EXPECT_EQ(text.size(), length) << text;
  }
  EXPECT_TRUE(QyHexScrambleKeyIsValid(QyDefaultFormScrambleKey()));
}

TEST_F(QyBuiltinKeysTest, SettingOverridesDefaultWhenUsable) {
  g_settings[u"HttpCacheKey"] = u"my own key 123";
  EXPECT_EQ(QyGetBuiltinKeyText(QyBuiltinKey::kHttpCache), "my own key 123");
  for (const std::u16string bad : {u"", u"caf\u00E9", u"tab\there"}) {
    g_settings[u"HttpCacheKey"] = bad;
    EXPECT_STREQ(QyGetBuiltinKeyText(QyBuiltinKey::kHttpCache).c_str(),
                 QyBuiltinKeyDefault(QyBuiltinKey::kHttpCache));
  }
}

TEST_F(QyBuiltinKeysTest, FormKeyRecordNeedsAllThreeValidValues) {
  g_settings[u"FormScrambleK0"] = u"200";
  g_settings[u"FormScrambleK1"] = u"100";
  EXPECT_EQ(QyGetFormScrambleKey().k0, QyDefaultFormScrambleKey().k0);  // K2 missing
  g_settings[u"FormScrambleK2"] = u"7";
  const QyHexScrambleKey key = QyGetFormScrambleKey();
  EXPECT_EQ(key.k0, 200);
  EXPECT_EQ(key.k1, 100);
  EXPECT_EQ(key.k2, 7);
  g_settings[u"FormScrambleK1"] = u"300";  // K1 > K0 breaks the three-digit groups
  EXPECT_EQ(QyGetFormScrambleKey().k1, QyDefaultFormScrambleKey().k1);
  g_settings[u"FormScrambleK1"] = u"1x";
  EXPECT_EQ(QyGetFormScrambleKey().k1, QyDefaultFormScrambleKey().k1);
}

}  // namespace
