/*
 * Turns symbol image files into 24-bit packed DIBs and copies symbology sets. LoadSymbolImage asks
 * the installed resolver for a path, opens the picture and hands it to FlattenSymbolDib, which
 * sends 32-bit pictures through Flatten32 and the rest through QyDibTo24Bit. The resolver is a
 * single variable for the whole program, so replacing it changes every later load.
 */
#include "tools/project_def_symbols.h"

#include <cstring>
#include <memory>

#include "foundation/qy_string_copy.h"
#include "graphics/packed_dib.h"
#include "platform/plat_fs.h"
#include "raster/orv_image.h"
#include "render/symbology/render_params.h"
#include "render/symbology/symbol_records.h"
#include "tools/project_def.h"

namespace {

std::u16string ResolveAsGiven(const std::u16string& name) { return plat::PathExists(name) ? name : std::u16string(); }

SymbolPathResolver g_resolver = ResolveAsGiven;

constexpr int kOpaqueAlpha = 64;

// A 24-bit copy of a 32-bit DIB: opaque pixels blended onto white, the
// others the background colour.
PackedDib* Flatten32(const PackedDib* source, int mode) {
  const int width = source->biWidth;
  const int height = source->biHeight < 0 ? -source->biHeight : source->biHeight;
  PackedDib* target = OrvAllocDib(width, height, 24, 0);
  if (!target) return nullptr;
  // Rows are copied in storage order, so the sign of the height must be carried over too;
  // otherwise a top-down picture would come out upside down.
  target->biHeight = source->biHeight;
  const uint8_t* in = QyDibBits(source);
  uint8_t* out = QyDibBits(target);
  const uint32_t inStride = QyDibHeaderStride(*source);
  const uint32_t outStride = QyDibHeaderStride(*target);
  // Blue, green, red: magenta or white.
  const uint8_t background[3] = {255, static_cast<uint8_t>(mode == kSymbolOnMagenta ? 0 : 255), 255};
  for (int y = 0; y < height; ++y) {
    const uint8_t* from = in + static_cast<size_t>(y) * inStride;
    uint8_t* to = out + static_cast<size_t>(y) * outStride;
    for (int x = 0; x < width; ++x, from += 4, to += 3) {
      // Alpha 64 already counts as opaque: a black channel there becomes 255 * 191 / 255 = 191,
      // while at alpha 63 the pixel takes the background whole.
      const int alpha = from[3];
      for (int c = 0; c < 3; ++c)
        to[c] = alpha >= kOpaqueAlpha ? static_cast<uint8_t>((from[c] * alpha + 255 * (255 - alpha)) / 255)
                                      : background[c];
    }
  }
  return target;
}

}  // namespace

SymbolPathResolver SetSymbolPathResolver(SymbolPathResolver resolver) {
  SymbolPathResolver previous = g_resolver;
  // Null puts the default back, so the variable can be called without a check.
  g_resolver = resolver ? resolver : ResolveAsGiven;
  return previous;
}

uint8_t* LoadSymbolImage(const std::u16string& name, int mode, int* width, int* height) {
  std::u16string path = g_resolver(name);
  if (path.empty()) path = g_resolver(u"res/" + name);
  if (path.empty()) return nullptr;
  OrvImage image;
  int code = 0;
  if (!image.OpenFile(path, &code, nullptr) || !image.GetDib()) return nullptr;
  uint8_t* flat = FlattenSymbolDib(image.GetDib(), mode);
  if (!flat) return nullptr;
  // The size is read from the flattened copy; a negative height marks a top-down DIB and is
  // reported as positive.
  const PackedDib* header = reinterpret_cast<const PackedDib*>(flat);
  if (width) *width = header->biWidth;
  if (height) *height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
  return flat;
}

uint8_t* FlattenSymbolDib(const PackedDib* dib, int mode) {
  // The mode matters for 32-bit pictures only.
  PackedDib* flat = dib->biBitCount == 32 ? Flatten32(dib, mode) : QyDibTo24Bit(dib, 0xFFFFFF);
  return reinterpret_cast<uint8_t*>(flat);
}

RenderParams* CloneRenderParams(RenderParams& params) {
  return static_cast<RenderParams*>(project_def::CopyThroughBinary(params, new RenderParams));
}

void SetPatternCaption(PntPat& pattern, const std::u16string& caption) {
  QyStrCopyN(pattern.Caption, caption.c_str(), kSymbolCaptionLength);
}
