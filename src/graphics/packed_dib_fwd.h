// PackedDib by name, for headers that pass images by pointer only; the
// layout and the operations are in packed_dib.h.
#pragma once

struct BITMAPINFOHEADER;
using PackedDib = BITMAPINFOHEADER;
