// The program's pictures for buttons and dialogs, and its dialog font.
#pragma once
#include <cstdint>
#include <string>

#include "graphics/packed_dib.h"
#include "platform/plat_logfont_fwd.h"

// Flags of the loaders.
constexpr int kFlattenOnMagenta = 1;  // a 32-bit picture flattened on the key colour
constexpr int kFlattenOnWhite = 2;    // LoadAppDib: flattened on white

// The file of a picture name: a name with a folder or an extension as it is,
// else the bare name, then with ".png", then with ".jpg"; each found by
// ResolveAppFilePath, else as "res/" + name. Empty when none exists.
std::u16string FindAppImageFile(const std::u16string& name);
// The picture as a 24- or 32-bit DIB the caller owns (QyDibFree), or null.
PackedDib* LoadAppDib(const std::u16string& name, int flags);
// A new 24-bit DIB: pixels with alpha 64 or more blended over white, the
// others the colour (a COLORREF). The source is freed.
PackedDib* FlattenAlphaDib(PackedDib* dib, uint32_t colorRef);
// The dialog font: the default GUI font with the face App/FontFace, height
// and weight scaled by the screen DPI / 96 and the scale. Answers the DPI
// times the scale.
int GetVelunorUiFont(LOGFONTW* font, double scale);
