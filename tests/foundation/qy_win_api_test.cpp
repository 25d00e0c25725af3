// The run-time-bound system functions: every one answers as a missing
// function does, the tick count and the decimals aside.
#include "foundation/qy_win_api.h"

#include <gtest/gtest.h>

TEST(QyWinApi, MissingFunctionsGiveTheirNeutralAnswers) {
  QyWinApi& api = QyWinApi::Get();
  EXPECT_EQ(1, api.Load());
  for (int module = 0; module < 10; ++module) EXPECT_EQ(0, api.IsModuleLoaded(module));
  int window = 0, awareness = 7;
  EXPECT_EQ(0, api.GetSystemTimes());
  EXPECT_EQ(0u, api.IdleTime() + api.KernelTime() + api.UserTime());
  EXPECT_EQ(0, api.ChangeWindowMessageFilterEx(&window, 0x233, 1, nullptr));
  EXPECT_EQ(0, api.SetGestureConfig(&window, 0, 1, nullptr, 0));
  EXPECT_EQ(0, api.SetLayeredAttributes(&window, 0, 200, 2));
  EXPECT_EQ(0, api.SetProcessDPIAware());
  EXPECT_EQ(nullptr, api.ImmGetContext(&window));
  EXPECT_EQ(0, api.ImmGetOpenStatus(nullptr));
  EXPECT_EQ(0, api.GetProcessDpiAwareness(&awareness));
  EXPECT_EQ(7, awareness);  // left as it was
  EXPECT_EQ(0, api.SetProcessDpiAwareness(3));
  EXPECT_EQ(0, api.AllowDropFiles(&window));
  int rectangle[4] = {1, 2, 3, 4};
  EXPECT_EQ(0, api.GetWindowRectDwm(&window, rectangle));
  EXPECT_EQ(4, rectangle[3]);
  unsigned process = 99;
  EXPECT_EQ(kQyNotImplemented, QyActivateStoreApp(u"Microsoft.WindowsCamera_8wekyb3d8bbwe!App", &process));
  EXPECT_EQ(0u, process);
  EXPECT_EQ(kQyNotImplemented, QyActivateStoreApp(nullptr, nullptr));
  // The decimal functions without a stand-in answer 1 and leave their outputs.
  plat::PlatDecimal a{5, 0, false}, b{7, 0, false}, out{99, 2, true};
  std::int32_t i4 = 3;
  std::int64_t i8 = 4;
  std::u16string text = u"kept";
  EXPECT_EQ(1, api.VarDecAdd(&a, &b, &out));
  EXPECT_EQ(1, api.VarDecDiv(&a, &b, &out));
  EXPECT_EQ(1, api.VarDecFromStr(u"1.5", &out));
  EXPECT_EQ(1, api.VarDecFromI4(8, &out));
  EXPECT_EQ(1, api.VarDecFromI8(9, &out));
  EXPECT_EQ(out.digits, 99u);
  EXPECT_EQ(out.exponent, 2);
  EXPECT_EQ(1, api.VarI4FromDec(&a, &i4));
  EXPECT_EQ(1, api.VarI8FromDec(&a, &i8));
  EXPECT_EQ(1, api.VarBstrFromDec(&a, &text));
  EXPECT_EQ(1, api.VarDecCmp(&a, &b));
  EXPECT_EQ(i4, 3);
  EXPECT_EQ(i8, 4);
  EXPECT_EQ(text, u"kept");
}

TEST(QyWinApi, TicksNeverGoBackAndDecimalsRoundTrip) {
  QyWinApi& api = QyWinApi::Get();
  const std::uint64_t first = api.GetTickCount64();
  EXPECT_GE(api.GetTickCount64(), first);
  // Beyond the 32-bit tick count's 49.7 days: a 64-bit count.
  EXPECT_EQ(sizeof(api.GetTickCount64()), 8u);
  plat::PlatDecimal decimal;
  ASSERT_EQ(plat::kDecOk, api.VarDecFromR8(1234.5678, &decimal));
  double back = 0;
  ASSERT_EQ(plat::kDecOk, api.VarR8FromDec(&decimal, &back));
  EXPECT_EQ(1234.5678, back);
  EXPECT_EQ(plat::kDecOverflow, api.VarDecFromR8(1e300, &decimal));
}
