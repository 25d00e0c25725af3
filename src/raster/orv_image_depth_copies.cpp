// OrvImage: copies at more bits per pixel (indexed, CMYK, 24-bit, 32-bit).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "core/orv_error_codes.h"
#include "foundation/qy_file.h"
#include "foundation/qy_progress.h"
#include "foundation/qy_temp_name.h"
#include "raster/dib_pixels.h"
#include "raster/orv_image.h"
#include "raster/qy_wic.h"

namespace {


void SetError(int* error, int value) {
  if (error) *error = value;
}

// Works out to 255 * (1 - v/255) * (1 - k/255), rounded: v = 51 and k = 51 give 0.8 * 0.8 * 255 =
// 163.2, so 163. The lower bound catches a level that rounding pushes just below zero at full
// black.
uint8_t CmykChannel(int v, int k) {
  const double level = 1 - (1 - k / 255.0) * v / 255.0 - k / 255.0;
  return static_cast<uint8_t>(static_cast<int>(255 * std::max(0.0, level) + 0.5));
}

}  // namespace

// The indices of a 1-, 2- or 4-bit picture rewritten at `bits`; the source's
// colour table comes first.
static OrvImage* WidenIndices(const OrvImage& source, PackedDib* dib, int bits, int* error, QyProgress* progress,
                              OrvImage* result) {
  // Takes over result: it is returned filled or deleted on failure. A cancel returns null without
  // setting a code.
  const int width = source.GetWidth(), height = source.GetHeight(), from = source.GetBitCount();
  // Entries beyond the source's own table are filled with greys; the copied indices do not reach
  // them.
  if (!result->CreateDib(width, height, bits, source.GetColourCount(), source.GetColourTable(), 1)) {
    SetError(error, kOrvErrorNoMemory);
    delete result;
    return nullptr;
  }
  PackedDib* out = result->GetDib();
  const int mask = progress ? static_cast<int>(progress->GetUpdateMask(static_cast<uint64_t>(height), 0)) : 0;
  for (int y = 0; y < height; ++y) {
    if (progress && (y & mask) == 1 && progress->SetProgress(y, height)) {
      delete result;
      return nullptr;
    }
    const uint8_t* row = DibRowFromTop(dib, y);
    uint8_t* target = DibRowFromTop(out, y);
    // The number itself is kept, so each pixel still points to the same entry of the copied table.
    for (int x = 0; x < width; ++x) DibSetIndex(target, x, bits, DibIndexAt(row, x, from));
  }
  result->SetResolution(source.GetResolutionDpi());
  result->Refresh(1, 1);
  return result;
}

OrvImage* OrvImage::ConvertTo8Bit(int* error, QyProgress* progress) const {
  SetError(error, 0);
  const int bits = GetBitCount();
  if (bits != 1 && bits != 4) return nullptr;
  return WidenIndices(*this, m_dib, 8, error, progress, Duplicate(0));
}

OrvImage* OrvImage::Convert1To4Bit(int* error, QyProgress* progress) const {
  SetError(error, 0);
  if (GetBitCount() != 1) return nullptr;
  return WidenIndices(*this, m_dib, 4, error, progress, Duplicate(0));
}

// Tries the imaging component first and falls back to the formula when no path, saved file or
// decoded picture comes of it.
OrvImage* OrvImage::ConvertCmykTo24Bit(int* error) const {
  SetError(error, 0);
  if (!m_cmyk || GetBitCount() != 32) return nullptr;
  // Through the imaging component: the pixels saved as a CMYK TIFF and
  // decoded with CMYK turned into colours.
  const std::u16string path = QyMakeUniquePath(u"cmyk", u".tif");
  if (!path.empty()) {
    OrvImage carrier;
    // The carrier borrows the pixels for the save. They are taken out again straight afterwards,
    // or its destructor would release a block this image still uses.
    carrier.m_dib = m_dib;
    carrier.m_cmyk = 1;
    const int saved = carrier.SaveFile(path, nullptr, nullptr);
    carrier.m_dib = nullptr;  // the pixels stay this image's
    PackedDib* decoded = nullptr;
    if (saved) {
      QyWIC wic;
      wic.ConvertCmyk = 1;
      int code = 0;
      decoded = wic.LoadFile(path, &code);
    }
    // Runs whether or not the save and the decoding worked, so no temporary file stays behind.
    QyDeleteFile(path, 0);
    if (decoded != nullptr && decoded->biBitCount == 32) {
      // If the flattening fails, the 32-bit picture is kept and returned as it is.
      if (PackedDib* flat = QyDibTo24Bit(decoded, 0xFFFFFFFFu)) {
        QyDibFree(decoded);
        decoded = flat;
      }
    }
    if (decoded != nullptr) {
      OrvImage* result = Duplicate(0);
      // The pixels are colours now; with the mark left on, a later copy would convert them again.
      result->m_cmyk = 0;
      result->SetDib(decoded);
      return result;
    }
  }
  // Without it, the image's own CMYK pixels by the formula.
  const int width = GetWidth(), height = GetHeight();
  PackedDib* dib = OrvAllocDib(width, height, 24, 0);
  if (!dib) {
    SetError(error, kOrvErrorNoMemory);
    return nullptr;
  }
  dib->biXPelsPerMeter = m_dib->biXPelsPerMeter;
  dib->biYPelsPerMeter = m_dib->biYPelsPerMeter;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = DibRowFromTop(m_dib, y);
    uint8_t* out = DibRowFromTop(dib, y);
    for (int x = 0; x < width; ++x) {
      // Memory order yellow, magenta, cyan, black; out blue, green, red.
      const uint8_t* p = row + 4 * static_cast<size_t>(x);
      uint8_t* q = out + 3 * static_cast<size_t>(x);
      // The pixel's black value dims each of the three channels.
      q[0] = CmykChannel(p[0], p[3]), q[1] = CmykChannel(p[1], p[3]), q[2] = CmykChannel(p[2], p[3]);
    }
  }
  OrvImage* result = Duplicate(0);
  result->m_dib = dib;
  result->m_cmyk = 0;
  result->Refresh(1, 0);
  return result;
}

OrvImage* OrvImage::CopyAs24Bit() const {
  if (!m_dib) return nullptr;
  // Asked before the depth, since a CMYK picture also has 32 bits and would otherwise be flattened
  // with its black taken for alpha.
  if (m_cmyk) return ConvertCmykTo24Bit(nullptr);
  const int bits = GetBitCount();
  if (bits >= 1 && bits <= 8) return ExpandTo24Bit(nullptr, nullptr);
  if (bits == 32) return Flatten32To24Bit(nullptr);
  // The remaining depths, 16 and 24 bits among them, are copied at the depth they have.
  OrvImage* copy = Duplicate(1);
  if (copy) copy->Refresh(1, 0);
  return copy;
}

// The key is compared with the converted colours of a CMYK picture, not with its inks. Pixels that
// miss the key get alpha 255 unless the source has a fourth byte of its own.
OrvImage* OrvImage::CopyAs32Bit(uint32_t key) const {
  if (m_cmyk) {
    std::unique_ptr<OrvImage> colour(ConvertCmykTo24Bit(nullptr));
    return colour ? colour->CopyAs32BitKeyed(key, 255, nullptr) : nullptr;
  }
  return CopyAs32BitKeyed(key, 255, nullptr);
}
