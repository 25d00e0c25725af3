// QyWinApi: the system functions that are looked up at run time because a
// system may lack them. Here none of the libraries they live in exists, so
// each wrapper gives the answer of a missing function: 0 and its outputs
// unchanged, the decimal arithmetic aside (done by the platform's own
// decimals) and the 64-bit tick count (the steady clock). The screen DPI,
// the interface font and popup placement that the same library keeps are in
// qy_screen_dpi.h, qy_ui_font.h and qy_popup_place.h.
#pragma once
#include <cstdint>
#include <string>

#include "platform/plat_decimal.h"

class QyWinApi {
 public:
  // The process-wide object; Load is called once at start-up.
  static QyWinApi& Get();
  // Looks the libraries up: there are none to load. 1 for the decimal
  // functions, which are always there.
  int Load();
  // 1 when the library of that number (0 Kernel32 ... 8 Shcore) was loaded.
  int IsModuleLoaded(int module) const;

  // Milliseconds since an arbitrary start, never wrapping.
  std::uint64_t GetTickCount64() const;
  // 0: the idle, kernel and user times stay as they are.
  int GetSystemTimes();
  std::uint64_t IdleTime() const { return idleTime_; }
  std::uint64_t KernelTime() const { return kernelTime_; }
  std::uint64_t UserTime() const { return userTime_; }

  int ChangeWindowMessageFilterEx(void* window, unsigned message, unsigned action, void* info);
  int SetGestureConfig(void* window, unsigned reserved, unsigned count, void* config, unsigned size);
  int GetGestureInfo(void* gesture, void* info);
  int CloseGestureInfoHandle(void* gesture);
  int UpdateLayeredWindow(void* window);
  int SetLayeredAttributes(void* window, std::uint32_t colourKey, unsigned alpha, unsigned flags);
  int LogicalToPhysicalPoint(void* window, void* point);
  int SetProcessDPIAware();
  int AddAccessAllowedAceEx(void* acl, unsigned revision, unsigned flags, unsigned mask, void* sid);
  void* ImmGetContext(void* window);
  int ImmGetOpenStatus(void* context);
  int ImmSetOpenStatus(void* context, int open);
  int ImmReleaseContext(void* window, void* context);
  int DwmGetWindowAttribute(void* window, unsigned attribute, void* value, unsigned size);
  int GetProcessDpiAwareness(int* awareness);
  int SetProcessDpiAwareness(int mode);
  // The window's frame without its shadow: 0 here, the rectangle unchanged.
  int GetWindowRectDwm(void* window, void* rectangle);
  // Opens the window to files dropped by other processes: the answer of the
  // message filter (0); the window's own drop handling is unaffected.
  int AllowDropFiles(void* window);

  int VarDecFromR8(double value, plat::PlatDecimal* out);
  int VarR8FromDec(const plat::PlatDecimal* value, double* out);
  // The other decimal functions have no stand-in here: each answers 1, the
  // answer of a missing function, and leaves its output untouched.
  int VarDecFromStr(const char16_t* text, plat::PlatDecimal* out);
  int VarDecFromI4(std::int32_t value, plat::PlatDecimal* out);
  int VarDecFromI8(std::int64_t value, plat::PlatDecimal* out);
  int VarI4FromDec(const plat::PlatDecimal* value, std::int32_t* out);
  int VarI8FromDec(const plat::PlatDecimal* value, std::int64_t* out);
  int VarBstrFromDec(const plat::PlatDecimal* value, std::u16string* out);
  int VarDecAdd(const plat::PlatDecimal* left, const plat::PlatDecimal* right, plat::PlatDecimal* out);
  int VarDecDiv(const plat::PlatDecimal* left, const plat::PlatDecimal* right, plat::PlatDecimal* out);
  int VarDecCmp(const plat::PlatDecimal* left, const plat::PlatDecimal* right);

 private:
  std::uint64_t idleTime_ = 0, kernelTime_ = 0, userTime_ = 0;
  bool loaded_ = false;
};

// The result of an operation that has no implementation (E_NOTIMPL).
inline constexpr std::int32_t kQyNotImplemented = static_cast<std::int32_t>(0x80004001);
// Starts a store application by its application user model id. There are no
// store applications here: every id, empty or not, gives kQyNotImplemented
// and a process id of 0.
std::int32_t QyActivateStoreApp(const char16_t* appId, unsigned* processId);
