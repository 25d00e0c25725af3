// Images on the clipboard: the program's own block form ("ORV7-Image"), the
// block form without pixels ("ORV7-Image-Info": title, georeference,
// options, control points) and the plain packed bitmap other programs read.
#include <cstring>
#include <memory>

#include "foundation/qy_mem_file.h"
#include "graphics/packed_dib.h"
#include "platform/plat_clipboard.h"
#include "raster/orv_image.h"
#include "raster/orv_picture_limits.h"

unsigned OrvImageClipboardFormat() {
  static const unsigned format = plat::RegisterClipboardFormat(u"ORV7-Image");
  return format;
}

unsigned OrvImageInfoClipboardFormat() {
  static const unsigned format = plat::RegisterClipboardFormat(u"ORV7-Image-Info");
  return format;
}

namespace {

// The bytes SaveBinary writes for the image; empty when the write fails.
plat::ClipboardBlock BlockFormOf(OrvImage& image) {
  QyMemFile file;
  int error = 0;
  if (!image.SaveBinary(&file, &error, nullptr)) return {};
  const size_t length = static_cast<size_t>(file.GetLength());
  plat::ClipboardBlock block(length);
  file.Seek(0, CFile::begin);
  if (length > 0 && file.Read(block.data(), static_cast<unsigned>(length)) != length) return {};
  return block;
}

// Reads a block form into the image; 0 when it does not read.
int LoadBlockForm(OrvImage& image, plat::ClipboardBlock& block) {
  if (block.empty()) return 0;
  QyMemFile file(block.data(), block.size(), 0, false);
  int error = 0;
  try {
    return image.LoadBinary(&file, &error, nullptr);
  } catch (...) {
    return 0;
  }
}

// Puts a picture read through a transparency mask onto white, so that
// what is pasted looks as the copied image was shown.
void FlattenMask(OrvImage& image) {
  if (image.GetMask().empty() || image.GetDib() == nullptr) return;
  OrvImage flat;
  if (!flat.CreateDibFilled(image.GetWidth(), image.GetHeight(), image.GetBitCount(), image.GetColourCount(),
                            image.GetColourTable(), 1, 0xFFFFFF))
    return;
  flat.CopyRectMasked(0, 0, image.GetWidth(), image.GetHeight(), &image, 0, 0);
  QyDibFree(image.SetDib(flat.DetachDib()));
  image.SetMask({});
}

}  // namespace

int OrvImage::CopyToClipboard(int flags, PlatDc* /*dc*/) {
  if (m_dib == nullptr || flags == 0 || !plat::OpenClipboard()) return 0;
  plat::EmptyClipboard();
  if (m_resolution > 0) m_dib->biXPelsPerMeter = m_dib->biYPelsPerMeter = OrvDpiToPelsPerMetre(m_resolution);
  bool placed = false;
  if (flags & 1) {
    std::unique_ptr<OrvImage> info(Duplicate(0));
    plat::ClipboardBlock block = info ? BlockFormOf(*info) : plat::ClipboardBlock{};
    placed = !block.empty() && plat::SetClipboardData(OrvImageInfoClipboardFormat(), std::move(block));
  }
  if (flags & 2) {
    const uint64_t size = GetDibByteSize();
    if (size == 0) {
      plat::CloseClipboard();
      return 0;
    }
    plat::ClipboardBlock block(reinterpret_cast<const uint8_t*>(m_dib), reinterpret_cast<const uint8_t*>(m_dib) + size);
    placed = plat::SetClipboardData(plat::kCfDib, std::move(block));
  }
  if (flags & 8) {
    plat::ClipboardBlock block = BlockFormOf(*this);
    placed = !block.empty() && plat::SetClipboardData(OrvImageClipboardFormat(), std::move(block));
  }
  plat::CloseClipboard();
  return placed ? 1 : 0;
}

int OrvImage::PasteFromClipboard() {
  if (!plat::OpenClipboard()) return 0;
  plat::ClipboardBlock block;
  if (plat::GetClipboardData(OrvImageClipboardFormat(), block) && LoadBlockForm(*this, block)) {
    plat::CloseClipboard();
    FlattenMask(*this);
    return 8;
  }
  int result = 0;
  if (plat::GetClipboardData(plat::kCfDib, block) && block.size() >= sizeof(PackedDib)) {
    const auto* dib = reinterpret_cast<const PackedDib*>(block.data());
    const uint64_t size = DibTotalSize(dib);
    PackedDib* copy = size > 0 && size <= block.size() ? DibDuplicate(dib) : nullptr;
    if (copy == nullptr) {
      plat::CloseClipboard();
      return 0;
    }
    QyDibFree(SetDib(copy));
    Refresh(1, 1);
    result = 1;
  }
  if (result != 0 && plat::GetClipboardData(OrvImageInfoClipboardFormat(), block)) {
    // Title, georeference, options and control points from the info block;
    // the picture just taken is held aside meanwhile.
    // (The read answers 0 for a block without pixels; its fields are taken.)
    PackedDib* picture = SetDib(nullptr);
    LoadBlockForm(*this, block);
    QyDibFree(SetDib(picture));
    result += 2;
  }
  plat::CloseClipboard();
  return result;
}
