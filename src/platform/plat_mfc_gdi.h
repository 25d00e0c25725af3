// The two framework wrappers of GDI objects that the drawing code hands
// around: a device-context object (a borrowed HDC) and a palette object that
// owns its HPALETTE.
#pragma once
#include "platform/plat_gdi.h"

class CDC {
 public:
  CDC() = default;
  explicit CDC(HDC dc) : m_hDC(dc) {}
  HDC GetSafeHdc() const { return m_hDC; }
  HDC m_hDC = nullptr;
};

class CPalette {
 public:
  CPalette() = default;
  CPalette(const CPalette&) = delete;
  CPalette& operator=(const CPalette&) = delete;
  ~CPalette() {
    if (m_hObject != nullptr) DeleteObject(m_hObject);
  }
  BOOL CreatePalette(const LOGPALETTE* palette) {
    if (m_hObject != nullptr) return 0;
    m_hObject = ::CreatePalette(palette);
    return m_hObject != nullptr;
  }
  HPALETTE GetSafeHandle() const { return m_hObject; }
  HPALETTE m_hObject = nullptr;
};
