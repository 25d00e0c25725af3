// Data exchange of the test dialog: every DdxText overload in both
// directions, the C-library conversions of the library's own overloads and
// the framework overloads' messages on text they cannot read.
#include <gtest/gtest.h>

#include <QLineEdit>

#include <cmath>
#include <cstring>

#include "ui_test_dialog.h"

namespace {

using namespace ui_test;

// Each test installs its own exchange callback in the dialog and runs UpdateData, where true reads
// the control into the member and false shows the member in the control.
class DdxTest : public ::testing::Test, public DialogFixtureBase {
 protected:
  // A failed Create is fatal here, so gtest skips the test's body; TearDown still runs.
  void SetUp() override { ASSERT_TRUE(dialog.Create(kTestTemplate)); }
  void TearDown() override { dialog.DestroyWindow(); }

  // Puts the text in the edit and reads it into the member.
  template <typename T>
  T Read(const std::u16string& text, T initial = T()) {
    dialog.SetDlgItemText(kValueEdit, text);
    // A start value other than zero tells a stored zero from a member left alone: "abc" with 99
    // must come back as 0.
    T value = initial;
    // The callback holds the local value by reference and stays installed after the return, so
    // install a new one before the next UpdateData.
    dialog.exchange = [&](QyDataExchange* pDX) { dialog.DdxText(pDX, kValueEdit, value); };
    lastResult = dialog.UpdateData(true);
    return value;
  }
  // Shows the member in the edit and answers the edit's text.
  template <typename T>
  std::u16string Write(T value) {
    dialog.exchange = [&](QyDataExchange* pDX) { dialog.DdxText(pDX, kValueEdit, value); };
    lastResult = dialog.UpdateData(false);
    return dialog.GetDlgItemText(kValueEdit);
  }

  TestDialog dialog;
  bool lastResult = false;
};

// Out-of-range texts follow a signed conversion that stops at its limits, and the result is then
// cut to the member's width. For unsigned long, 3000000000 stops at 2147483647 and -1 becomes
// 4294967295. For short, 70000 - 65536 = 4464; for unsigned char, 300 - 256 = 44. The 64-bit rows
// stop at 9223372036854775807 instead.
TEST_F(DdxTest, IntegerRowsReadLikeTheCLibrary) {
  EXPECT_EQ(Read<int>(u"12abc"), 12);
  EXPECT_EQ(Read<int>(u"abc", 99), 0);
  EXPECT_EQ(Read<int>(u"   +7"), 7);
  EXPECT_EQ(Read<int>(u"-42"), -42);
  EXPECT_EQ(Read<int>(u"１２"), 0);  // full-width digits are no digits
  EXPECT_EQ(Read<unsigned long>(u"3000000000"), 2147483647ul);
  EXPECT_EQ(Read<unsigned long>(u"-1"), 4294967295ul);
  // Spelled as a subtraction because 2147483648 does not fit a 32-bit long literal.
  EXPECT_EQ(Read<long>(u"-3000000000"), -2147483647l - 1);
  EXPECT_EQ(Read<unsigned int>(u"-1"), 4294967295u);
  EXPECT_EQ(Read<short>(u"70000"), 4464);
  EXPECT_EQ(Read<unsigned char>(u"300"), 44);
  EXPECT_EQ(Read<long long>(u"-9000000000"), -9000000000ll);
  EXPECT_EQ(Read<long long>(u"99999999999999999999"), 9223372036854775807ll);
  EXPECT_EQ(Read<unsigned long long>(u"-1"), 18446744073709551615ull);
  EXPECT_TRUE(lastResult);  // the library's own rows never fail
}

TEST_F(DdxTest, IntegerRowsWriteTheirFormats) {
  EXPECT_EQ(Write<int>(-5), u"-5");
  // Above the largest int, so a signed format would show -294967296.
  EXPECT_EQ(Write<unsigned int>(4000000000u), u"4000000000");
  EXPECT_EQ(Write<short>(-300), u"-300");
  // The byte is shown as a number, not as the character with that code.
  EXPECT_EQ(Write<unsigned char>(200), u"200");
  EXPECT_EQ(Write<long>(-7), u"-7");
  EXPECT_EQ(Write<unsigned long>(7), u"7");
  EXPECT_EQ(Write<long long>(-9000000000ll), u"-9000000000");
  EXPECT_EQ(Write<unsigned long long>(18446744073709551615ull), u"18446744073709551615");
}

TEST_F(DdxTest, RealRowsUseFifteenAndSixDigits) {
  EXPECT_EQ(Write<double>(1.0 / 3.0), u"0.333333333333333");
  // Fifteen digits would show 0.100000001490116; six round the float's error away.
  EXPECT_EQ(Write<float>(0.1f), u"0.1");
  EXPECT_EQ(Write<double>(1e20), u"1e+20");
  // Leading blanks are skipped and reading stops at the first character that cannot belong to the
  // number.
  EXPECT_DOUBLE_EQ(Read<double>(u"  -1.5e3xyz"), -1500.0);
  EXPECT_DOUBLE_EQ(Read<double>(u"abc", 5.0), 0.0);
  EXPECT_FLOAT_EQ(Read<float>(u"2.25"), 2.25f);
}

TEST_F(DdxTest, DegreesRowFormatsAndParsesColonTexts) {
  double value = 35.5;
  dialog.exchange = [&](QyDataExchange* pDX) { dialog.DdxText(pDX, kValueEdit, value, 1); };
  dialog.UpdateData(false);
  // The half degree becomes 30 minutes, and the seconds carry one decimal.
  EXPECT_EQ(dialog.GetDlgItemText(kValueEdit), u"35:30:00.0");
  dialog.SetDlgItemText(kValueEdit, u"35:30:00");
  // Cleared so that 35.5 can only come from the text, which this time has no decimal.
  value = 0;
  dialog.UpdateData(true);
  EXPECT_DOUBLE_EQ(value, 35.5);
}

TEST_F(DdxTest, MissingControlReadsZeroAndWritesNothing) {
  // Both start values differ from zero, which proves that reading a missing control stores zero
  // and still counts as success.
  int value = 17;
  double real = 2.5;
  dialog.exchange = [&](QyDataExchange* pDX) {
    dialog.DdxText(pDX, 4711, value);
    dialog.DdxText(pDX, 4711, real);
  };
  EXPECT_TRUE(dialog.UpdateData(true));
  EXPECT_EQ(value, 0);
  EXPECT_EQ(real, 0.0);
  EXPECT_TRUE(dialog.UpdateData(false));
}

TEST_F(DdxTest, TextRowsCopyAndCutToTheBuffer) {
  EXPECT_EQ(Read<std::u16string>(u"北側の水路"), u"北側の水路");
  EXPECT_EQ(Write<std::u16string>(u"標識"), u"標識");
  char16_t buffer[4];
  // Leaves no zero in the buffer, so the terminator must come from DdxText: four units hold "ABC"
  // and the zero.
  std::memset(buffer, 0x55, sizeof buffer);
  dialog.SetDlgItemText(kValueEdit, u"ABCDEF");
  dialog.exchange = [&](QyDataExchange* pDX) { dialog.DdxText(pDX, kValueEdit, buffer, 4); };
  dialog.UpdateData(true);
  EXPECT_EQ(std::u16string(buffer), u"ABC");
}

// The framework rows: a good text in both directions, a bad text with its
// message, focus on the control and the rest of the exchange skipped.
TEST_F(DdxTest, DateTimeRowReadsAndWritesAndComplainsInJapanese) {
  const COleDateTime value = Read<COleDateTime>(u"2024/03/05 14:07:09");
  EXPECT_TRUE(lastResult);
  EXPECT_EQ(value.m_dt, COleDateTime(2024, 3, 5, 14, 7, 9).m_dt);
  // Midnight drops the time part; other times show the hour without a leading zero.
  EXPECT_EQ(Write(COleDateTime(2024, 3, 5, 0, 0, 0)), u"2024/03/05");
  EXPECT_EQ(Write(COleDateTime(2024, 3, 5, 9, 30, 0)), u"2024/03/05 9:30:00");

  int after = 5;
  // February 2024 has 29 days, so the text is well formed but names no date.
  dialog.SetDlgItemText(kValueEdit, u"2024/02/30");
  // A readable number: after would turn from 5 to 8 if the exchange went on past the bad date.
  dialog.SetDlgItemText(kNameEdit, u"8");
  COleDateTime date;
  dialog.exchange = [&](QyDataExchange* pDX) {
    dialog.DdxText(pDX, kValueEdit, date);
    dialog.DdxText(pDX, kNameEdit, after);
  };
  dialog.activateWindow();
  EXPECT_FALSE(dialog.UpdateData(true));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], QStringLiteral("日付/時刻を入力してください。"));
  EXPECT_EQ(after, 5);
  EXPECT_EQ(dialog.focusWidget(), dialog.GetDlgItem(kValueEdit));
}

TEST_F(DdxTest, FileTimeRowGoesThroughTheDateTimeText) {
  const FILETIME time = Read<FILETIME>(u"1601/01/02");
  EXPECT_TRUE(lastResult);
  // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  const uint64_t ticks = (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  // FILETIME counts 100 ns steps from 1601/01/01, so one day is 86400 x 10000000.
  EXPECT_EQ(ticks, 864000000000ull);
  EXPECT_EQ(Write(time), u"1601/01/02");
  Read<FILETIME>(u"morgen");
  EXPECT_FALSE(lastResult);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], QStringLiteral("日付/時刻を入力してください。"));
}

TEST_F(DdxTest, GuidCurrencyAndDecimalRows) {
  const GUID guid = Read<GUID>(u"{6B29FC40-CA47-1067-B31D-00DD010662DA}");
  EXPECT_TRUE(lastResult);
  EXPECT_EQ(guid.Data1, 0x6B29FC40u);
  EXPECT_EQ(guid.Data4[7], 0xDA);
  EXPECT_EQ(Write(guid), u"{6B29FC40-CA47-1067-B31D-00DD010662DA}");
  // The same GUID without its braces is refused.
  Read<GUID>(u"6B29FC40-CA47-1067-B31D-00DD010662DA");
  EXPECT_FALSE(lastResult);

  const COleCurrency money = Read<COleCurrency>(u" -12.34567 ");
  EXPECT_TRUE(lastResult);
  // m_cur counts ten-thousandths: -12.34567 gives -123456.7, rounded to -123457. The blanks around
  // the number are accepted.
  EXPECT_EQ(money.m_cur, -123457);
  EXPECT_EQ(Write(COleCurrency{125000}), u"12.5");
  Read<COleCurrency>(u"12 円");
  EXPECT_FALSE(lastResult);

  const DECIMAL number = Read<DECIMAL>(u"0.1");
  EXPECT_TRUE(lastResult);
  EXPECT_EQ(Write(number), u"0.1");
  Read<DECIMAL>(u"1,5");
  EXPECT_FALSE(lastResult);

  // One message for each refused text, in the order of the reads; the good reads and the writes
  // add none.
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0], QStringLiteral("GUID を入力してください。"));
  EXPECT_EQ(messages[1], QStringLiteral("通貨型を入力してください。"));
  EXPECT_EQ(messages[2], QStringLiteral("数字を入力してください。"));
}

}  // namespace
