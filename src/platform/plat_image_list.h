// CImageList: a list of equally sized images with a mask colour each, as the
// symbol-choice lists and tool bars keep them. Images are copied in when
// added; drawing leaves the masked pixels of the target unchanged.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/plat_gdi.h"

inline constexpr UINT ILC_MASK = 0x0001, ILC_COLOR = 0x0000, ILC_COLORDDB = 0x00FE,
                      ILC_COLOR24 = 0x0018, ILC_COLOR32 = 0x0020;
inline constexpr UINT ILD_NORMAL = 0x0000, ILD_TRANSPARENT = 0x0001;
inline constexpr COLORREF CLR_NONE = 0xFFFFFFFFu;

class CImageList {
 public:
  CImageList() = default;
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;

  // Sets the image size and the growth; clears the list.
  BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
  // Adds the bitmap's top-left cx x cy pixels; pixels of the mask colour are
  // transparent. Answers the new index, or -1.
  int Add(HBITMAP bitmap, COLORREF mask);
  int GetImageCount() const { return static_cast<int>(images_.size()); }
  int Width() const { return cx_; }
  int Height() const { return cy_; }
  COLORREF GetBkColor() const { return background_; }
  COLORREF SetBkColor(COLORREF color);
  // The image's pixels as 0xAARRGGBB, rows from the top; transparent pixels have alpha 0.
  BOOL GetImagePixels(int index, std::vector<std::uint32_t>* out) const;
  BOOL Draw(HDC dc, int index, POINT at, UINT style) const;

 private:
  int cx_ = 0, cy_ = 0;
  COLORREF background_ = CLR_NONE;
  std::vector<std::vector<std::uint32_t>> images_;
};
