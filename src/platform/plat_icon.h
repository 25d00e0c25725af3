// Icons and cursors: an icon or cursor file (.ico, .cur, or any picture the
// image readers take) decoded into straight ARGB pixels with its hot spot, and
// the system's standard cursors by their numbers. A handle points at one such
// object; handles made here stay valid until their owner drops them, those of
// the standard cursors for the run.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct PlatIcon {
  int systemCursor = 0;  // a standard cursor number, 0 for a picture of our own
  int width = 0, height = 0;
  int hotX = 0, hotY = 0;
  std::vector<std::uint32_t> argb;  // width x height, rows top down
};
using HICON = PlatIcon*;
using HCURSOR = PlatIcon*;

// The standard cursor numbers.
inline constexpr int IDC_ARROW = 32512, IDC_IBEAM = 32513, IDC_WAIT = 32514, IDC_CROSS = 32515,
                     IDC_UPARROW = 32516, IDC_SIZENWSE = 32642, IDC_SIZENESW = 32643, IDC_SIZEWE = 32644,
                     IDC_SIZENS = 32645, IDC_SIZEALL = 32646, IDC_NO = 32648, IDC_HAND = 32649,
                     IDC_APPSTARTING = 32650, IDC_HELP = 32651;

// The system cursor of that number, or null when the system has none.
HCURSOR PlatSystemCursor(unsigned id);

// An icon or cursor from the bytes of its file: of several images the one
// whose width is nearest to wantWidth (0: the widest). A cursor file gives
// its image's hot spot; other files have it at the top left. Null when no
// image decodes.
std::unique_ptr<PlatIcon> PlatDecodeIcon(const std::uint8_t* data, std::size_t size, int wantWidth);
