// OrvImage: two images joined side by side or stacked, and the depth
// conversion the join brings both to.
#include <algorithm>
#include <memory>

#include "raster/orv_image.h"

namespace {

constexpr int kStackedOtherOnTop = 0, kSideReceiverLeft = 2, kStackedReceiverOnTop = 3;
constexpr uint32_t kNoKey = 0xFFFFFFFFu;
constexpr int kOrderedDither = 1;

}  // namespace

// Returns image itself when the depths already agree, otherwise a new image the caller owns, or
// null when the conversion is not offered. Callers must compare the result with image before
// deleting it.
OrvImage* OrvImage::ConvertToDepthOf(OrvImage* image, const OrvImage* model) {
  if (!image || !model || !image->GetDib() || !model->GetDib()) return nullptr;
  const int from = image->GetBitCount(), to = model->GetBitCount();
  if (from == to) return image;
  auto usable = [](int bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32; };
  // 16-bit pixels are read as 5-5-5 (or their bit fields) and go on as 24 bits.
  if ((!usable(from) && from != 16) || !usable(to) || (from == 32 && to == 24)) return nullptr;
  std::unique_ptr<OrvImage> flat;
  OrvImage* source = image;
  if (from == 32) {
    flat.reset(image->Flatten32To24Bit(nullptr));
  } else if (from == 16) {
    flat.reset(image->Duplicate(0));
    // The duplicate's own picture, handed back by SetDib, is freed, and the 24-bit version takes
    // its place; image itself is not changed.
    if (flat) QyDibFree(flat->SetDib(QyDibTo24Bit(image->GetDib(), 0)));
    if (flat && !flat->GetDib()) flat.reset();
    if (flat && to == 24) return flat.release();
  }
  if (from == 32 || from == 16) {
    if (!flat) return nullptr;
    source = flat.get();
  }
  // Sources of 16 and 32 bits have become 24 bits by now, so the cases below meet only 1, 4, 8 or
  // 24.
  const int bits = source->GetBitCount();
  switch (to) {
    case 1: return source->ConvertTo1Bit(kOrderedDither, 128, nullptr, nullptr);
    case 4:
      if (bits == 1) return source->Convert1To4Bit(nullptr, nullptr);
      if (bits == 8) return source->Convert8To4BitPalette(16, nullptr, nullptr);
      return source->ConvertTo4BitPalette(16, nullptr, nullptr);
    case 8:
      if (bits <= 4) return source->ConvertTo8Bit(nullptr, nullptr);
      return source->ConvertTo8BitPalette(236, nullptr, nullptr);
    case 24: return source->ExpandTo24Bit(nullptr, nullptr);
    default: {
      // Indexed pictures have no direct way to 32 bits; they are expanded to 24 first, and that
      // intermediate image is deleted on return.
      if (bits == 24) return source->CopyAs32BitKeyed(kNoKey, 255, nullptr);
      std::unique_ptr<OrvImage> expanded(source->ExpandTo24Bit(nullptr, nullptr));
      return expanded ? expanded->CopyAs32BitKeyed(kNoKey, 255, nullptr) : nullptr;
    }
  }
}

OrvImage* OrvImage::JoinCopy(OrvImage* other, int arrangement, int overlap) {
  if (!other || !m_dib || !other->m_dib) return nullptr;
  // An arrangement other than the three named constants puts the images side by side with the
  // other one on the left.
  const bool stacked = arrangement == kStackedOtherOnTop || arrangement == kStackedReceiverOnTop;
  const int w1 = GetWidth(), h1 = GetHeight(), w2 = other->GetWidth(), h2 = other->GetHeight();
  // Widths 100 and 60 with an overlap of 10 give 150; the second image then starts at 90 and ends
  // exactly at 150. A negative overlap leaves a gap instead.
  const int width = stacked ? std::max(w1, w2) : w1 + w2 - overlap;
  const int height = stacked ? h1 + h2 - overlap : std::max(h1, h2);
  if (width <= 0 || height <= 0) return nullptr;
  // At equal depths the receiver's palette is used. Taking the greater depth also means
  // ConvertToDepthOf is never asked for 32 to 24 bits, which it refuses.
  const OrvImage* deeper = other->GetBitCount() > GetBitCount() ? other : this;
  std::unique_ptr<OrvImage> result(Duplicate(0));
  if (!result || !result->CreateDib(width, height, deeper->GetBitCount(), deeper->GetColourCount(),
                                    deeper->GetColourTable(), 1))
    return nullptr;
  // The model for the conversions is the result itself.
  std::unique_ptr<OrvImage> ownCopy, otherCopy;
  OrvImage* mine = ConvertToDepthOf(this, result.get());
  OrvImage* theirs = ConvertToDepthOf(other, result.get());
  // Only converted copies are owned here; owning this or other would delete the caller's images.
  // This runs before the null test so that one good copy is released if the other conversion
  // failed.
  if (mine != this) ownCopy.reset(mine);
  if (theirs != other) otherCopy.reset(theirs);
  if (!mine || !theirs) return nullptr;
  // The first image at the origin, the second after it less the overlap.
  const bool receiverFirst = arrangement == kSideReceiverLeft || arrangement == kStackedReceiverOnTop;
  OrvImage* first = receiverFirst ? mine : theirs;
  OrvImage* second = receiverFirst ? theirs : mine;
  // The offset comes from whichever image is first, not from the receiver, since the arrangement
  // may have swapped them.
  const int dx = stacked ? 0 : first->GetWidth() - overlap, dy = stacked ? first->GetHeight() - overlap : 0;
  if (overlap == 0) {
    result->CopyRectFrom(0, 0, first->GetWidth(), first->GetHeight(), first, 0, 0, 0, 0);
    result->CopyRectFrom(dx, dy, second->GetWidth(), second->GetHeight(), second, 0, 0, 0, 0);
  } else {
    // The overlapping strip belongs to both images, and a plain copy of the second would simply
    // cover the first there.
    result->CopyRectDarken(0, 0, first->GetWidth(), first->GetHeight(), first, 0, 0);
    result->CopyRectDarken(dx, dy, second->GetWidth(), second->GetHeight(), second, 0, 0);
  }
  // The receiving image's extent in the other image's coordinate system;
  // an extent without a place there keeps its own system.
  result->ChangeSystem(other->GetBlock());
  result->Refresh(1, 0);
  return result.release();
}
