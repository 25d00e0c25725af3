#include "foundation/qy_win_api.h"

#include <chrono>

QyWinApi& QyWinApi::Get() {
  static QyWinApi api;
  return api;
}

int QyWinApi::Load() {
  loaded_ = true;
  return 1;
}

int QyWinApi::IsModuleLoaded(int) const { return 0; }

std::uint64_t QyWinApi::GetTickCount64() const {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

int QyWinApi::GetSystemTimes() { return 0; }
int QyWinApi::ChangeWindowMessageFilterEx(void*, unsigned, unsigned, void*) { return 0; }
int QyWinApi::SetGestureConfig(void*, unsigned, unsigned, void*, unsigned) { return 0; }
int QyWinApi::GetGestureInfo(void*, void*) { return 0; }
int QyWinApi::CloseGestureInfoHandle(void*) { return 0; }
int QyWinApi::UpdateLayeredWindow(void*) { return 0; }
int QyWinApi::SetLayeredAttributes(void*, std::uint32_t, unsigned, unsigned) { return 0; }
int QyWinApi::LogicalToPhysicalPoint(void*, void*) { return 0; }
int QyWinApi::SetProcessDPIAware() { return 0; }
int QyWinApi::AddAccessAllowedAceEx(void*, unsigned, unsigned, unsigned, void*) { return 0; }
void* QyWinApi::ImmGetContext(void*) { return nullptr; }
int QyWinApi::ImmGetOpenStatus(void*) { return 0; }
int QyWinApi::ImmSetOpenStatus(void*, int) { return 0; }
int QyWinApi::ImmReleaseContext(void*, void*) { return 0; }
int QyWinApi::DwmGetWindowAttribute(void*, unsigned, void*, unsigned) { return 0; }
int QyWinApi::GetProcessDpiAwareness(int*) { return 0; }
int QyWinApi::SetProcessDpiAwareness(int) { return 0; }
int QyWinApi::GetWindowRectDwm(void*, void*) { return 0; }
int QyWinApi::AllowDropFiles(void* window) { return ChangeWindowMessageFilterEx(window, 0x49, 1, nullptr); }

int QyWinApi::VarDecFromR8(double value, plat::PlatDecimal* out) { return plat::VarDecFromR8(value, out); }
int QyWinApi::VarR8FromDec(const plat::PlatDecimal* value, double* out) { return plat::VarR8FromDec(value, out); }
int QyWinApi::VarDecFromStr(const char16_t*, plat::PlatDecimal*) { return 1; }
int QyWinApi::VarDecFromI4(std::int32_t, plat::PlatDecimal*) { return 1; }
int QyWinApi::VarDecFromI8(std::int64_t, plat::PlatDecimal*) { return 1; }
int QyWinApi::VarI4FromDec(const plat::PlatDecimal*, std::int32_t*) { return 1; }
int QyWinApi::VarI8FromDec(const plat::PlatDecimal*, std::int64_t*) { return 1; }
int QyWinApi::VarBstrFromDec(const plat::PlatDecimal*, std::u16string*) { return 1; }
int QyWinApi::VarDecAdd(const plat::PlatDecimal*, const plat::PlatDecimal*, plat::PlatDecimal*) { return 1; }
int QyWinApi::VarDecDiv(const plat::PlatDecimal*, const plat::PlatDecimal*, plat::PlatDecimal*) { return 1; }
int QyWinApi::VarDecCmp(const plat::PlatDecimal*, const plat::PlatDecimal*) { return 1; }

std::int32_t QyActivateStoreApp(const char16_t*, unsigned* processId) {
  if (processId) *processId = 0;
  return kQyNotImplemented;
}
