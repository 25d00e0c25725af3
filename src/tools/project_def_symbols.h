// Symbol images and symbology copies for the project definition: the point
// symbols of survey layers and the memo-drawing symbols are image files
// named in the definition, loaded as 24-bit packed DIBs.
#pragma once
#include <cstdint>
#include <string>

class RenderParams;
struct BITMAPINFOHEADER;
struct PntPat;

// How a 32-bit image is flattened: pixels with alpha of at least 64 are
// blended onto white, the others take magenta or white.
enum SymbolFlattenMode : int {
  kSymbolOnMagenta = 1,
  kSymbolOnWhite = 2,
};

// Resolves a symbol file name to a path that exists, or empty. The
// application installs the resolver of its own folders; setting returns the
// previous one. The default takes the name as it stands.
using SymbolPathResolver = std::u16string (*)(const std::u16string& name);
SymbolPathResolver SetSymbolPathResolver(SymbolPathResolver resolver);

// The image as a 24-bit packed DIB (malloc'd, the caller owns it), or null
// when the file is missing or unreadable; the name is tried as given, then
// with "res/" in front. width and height (may be null) receive its size.
uint8_t* LoadSymbolImage(const std::u16string& name, int mode, int* width = nullptr, int* height = nullptr);
// The picture as a 24-bit packed DIB as LoadSymbolImage makes it (malloc'd,
// the caller owns it), or null without memory.
uint8_t* FlattenSymbolDib(const BITMAPINFOHEADER* dib, int mode);

// A copy of the set through its binary form (owned by the caller), or null.
RenderParams* CloneRenderParams(RenderParams& params);

// The caption, cut to the record's 261 characters.
void SetPatternCaption(PntPat& pattern, const std::u16string& caption);
