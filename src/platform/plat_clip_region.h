// Reading back a device context's clip region, for drawing code that clips
// for a while and must give the caller's clip back.
#pragma once
#include "platform/plat_gdi.h"

// Copies the context's clip region into `region`: 1, or 0 when it has none
// (the region is then left as it was), -1 on an error.
int GetClipRgn(HDC dc, HRGN region);

// Marks a context as a print preview's (drawing code that clips for its own
// copies leaves such a context unclipped), and asks for the mark.
void PlatMarkPreviewDc(HDC dc, int preview);
int PlatIsPreviewDc(HDC dc);
