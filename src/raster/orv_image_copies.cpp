// OrvImage: copies of the picture turned, mirrored, cropped, at other depths.
#include <algorithm>
#include <cstring>
#include <memory>

#include "foundation/qy_progress.h"
#include "raster/dib_pixels.h"
#include "raster/orv_image.h"

namespace {

void SetError(int* error, int value) {
  if (error) *error = value;
}

// The row loops report where (y & mask) == 1: a mask of 15 gives rows 1, 17, 33 and so on.
int ProgressMask(QyProgress* progress, int64_t total) { return progress ? static_cast<int>(progress->GetUpdateMask(static_cast<uint64_t>(total), 0)) : 0; }

// The georeference turned a quarter (clockwise or not): the free corners
// move one place, as the picture's corners do.
void TurnCornersQuarter(CoordBlock* block, bool clockwise) {
  // Degrees have their own set of corners; the other types share the plane set.
  CoordPoint* c = block->Type == kCoordDegrees ? block->DegQP : block->RectQP;
  // Corners: 0 lower left, 1 upper left, 2 upper right, 3 lower right.
  // Clockwise the picture's old lower left becomes its upper left.
  const _FPOINT old[4] = {c[0], c[1], c[2], c[3]};
  // Clockwise, old corner 0 goes to 1 and old 3 to 0; the other way, old 0 goes to 3. The copy in
  // old is needed because the corners are overwritten in place.
  for (int i = 0; i < 4; ++i) c[clockwise ? (i + 1) % 4 : (i + 3) % 4] = old[i];
  block->Rotated = 1;
}

}  // namespace

// Mode 0 turns a quarter clockwise, 1 a quarter the other way, 2 by half, 3 swaps top and bottom,
// 4 left and right. The caller owns the copy. Another mode, another depth or no picture gives null
// with the code still 0.
OrvImage* OrvImage::RotateFlipCopy(int mode, int* error, QyProgress* progress) const {
  SetError(error, 0);
  if (mode < 0 || mode > 4 || !m_dib) return nullptr;
  const int width = GetWidth(), height = GetHeight(), bits = GetBitCount();
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return nullptr;
  const bool quarter = mode == 0 || mode == 1;
  OrvImage* result = Duplicate(0);
  // Flag 1 is not set, so the new rows start as 0xFF bytes and the colour goes unused; the loop
  // below writes each pixel anyway.
  if (!result->CreateDibFilled(quarter ? height : width, quarter ? width : height, bits, GetColourCount(),
                               GetColourTable(), 2, 0xFFFFFFFFu)) {
    SetError(error, 90);
    delete result;
    return nullptr;
  }
  PackedDib* out = result->m_dib;
  const int mask = ProgressMask(progress, height);
  for (int y = 0; y < height; ++y) {
    if (progress && (y & mask) == 1 && progress->SetProgress(y, height)) {
      SetError(error, 9);
      delete result;
      return nullptr;
    }
    const uint8_t* row = DibRowFromTop(m_dib, y);
    for (int x = 0; x < width; ++x) {
      // For a picture 4 wide and 3 high, mode 0 sends the top left pixel (0, 0) to column 2, row 0
      // and the bottom right (3, 2) to column 0, row 3, inside a copy 3 wide and 4 high.
      int dx = x, dy = y;
      switch (mode) {
        case 0: dx = height - 1 - y, dy = x; break;
        case 1: dx = y, dy = width - 1 - x; break;
        case 2: dx = width - 1 - x, dy = height - 1 - y; break;
        case 3: dy = height - 1 - y; break;
        default: dx = width - 1 - x; break;
      }
      DibCopyPixel(row, x, DibRowFromTop(out, dy), dx, bits);
    }
  }
  if (quarter) {
    CoordBlock block = result->GetBlock();
    TurnCornersQuarter(&block, mode == 0);
    result->SetBlock(block);
  }
  result->Refresh(1, 0);
  return result;
}

// Both corners belong to the crop: x1 = 10 and x2 = 19 give 10 columns. The rectangle may reach
// past the picture; what lies outside keeps the fill. A crop of a single row or column is refused,
// since the corners must differ both ways.
OrvImage* OrvImage::CropCopy(int x1, int y1, int x2, int y2) const {
  if (x1 >= x2 || y1 >= y2 || !m_dib) return nullptr;
  const int width = GetWidth(), height = GetHeight(), bits = GetBitCount();
  OrvImage* result = Duplicate(0);
  // Flag 1 asks for the fill, and an indexed picture gets the table entry nearest to white. At 32
  // bits this colour leaves the fourth byte of the filled pixels at 0.
  if (!result->CreateDibFilled(x2 - x1 + 1, y2 - y1 + 1, bits, GetColourCount(), GetColourTable(), 3, 0xFFFFFFu)) {
    delete result;
    return nullptr;
  }
  for (int y = y1; y <= y2; ++y) {
    if (y < 0 || y >= height) continue;
    const uint8_t* row = DibRowFromTop(m_dib, y);
    uint8_t* target = DibRowFromTop(result->m_dib, y - y1);
    for (int x = std::max(x1, 0); x <= x2 && x < width; ++x) DibCopyPixel(row, x, target, x - x1, bits);
  }
  // The georeference narrowed to the fractions of the source the crop
  // covers; a paper placement is cropped as plane and turned back into
  // paper (one without a paper scale has no plane form: cropped as it is).
  const double left = static_cast<double>(x1) / width, bottom = 1 - static_cast<double>(y2 + 1) / height;
  // The far edges use x2 + 1 and y2 + 1 because the last pixel is included, and heights are turned
  // over because rows count from the top. Columns 50 to 99 of 200 give 0.25 to 0.5; rows 0 to 24
  // of 100 give 0.75 to 1.
  const double right = static_cast<double>(x2 + 1) / width, top = 1 - static_cast<double>(y1) / height;
  // Asked before the conversion, since the way back into paper depends on what the block was at
  // first.
  const bool paper = result->GetBlock().Type == kCoordPaper && result->GetBlock().PaperScaleDenomi > 0;
  if (paper) result->ConvertDegreesToPlane(0);
  result->CropExtent(left, bottom, right, top);
  if (paper) result->ConvertToPaper();
  result->SetResolution(m_resolution);
  result->Refresh(1, 0);
  return result;
}

// Looks each index up in the colour table. A deeper picture or a cancel gives null with the code
// still 0; a picture that cannot be created gives 90.
OrvImage* OrvImage::ExpandTo24Bit(int* error, QyProgress* progress) const {
  SetError(error, 0);
  const int bits = GetBitCount();
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8) return nullptr;
  const int width = GetWidth(), height = GetHeight();
  OrvImage* result = Duplicate(0);
  if (!result->CreateDib(width, height, 24, 0, nullptr, 1)) {
    SetError(error, 90);
    delete result;
    return nullptr;
  }
  const uint8_t* table = GetColourTable();
  const unsigned colours = static_cast<unsigned>(GetColourCount());
  const int mask = ProgressMask(progress, height);
  for (int y = 0; y < height; ++y) {
    if (progress && (y & mask) == 1 && progress->SetProgress(y, height)) {
      delete result;
      return nullptr;
    }
    const uint8_t* row = DibRowFromTop(m_dib, y);
    uint8_t* out = DibRowFromTop(result->m_dib, y);
    for (int x = 0; x < width; ++x) {
      const unsigned index = DibIndexAt(row, x, bits);
      // Table entries take 4 bytes and pixels 3, so index 5 copies table bytes 20 to 22. An index
      // past the table comes out black instead of reading beyond it.
      if (index < colours) std::memcpy(out + 3 * x, table + 4 * index, 3);
      else out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = 0;
    }
  }
  result->SetResolution(m_resolution);
  result->Refresh(1, 1);
  return result;
}

OrvImage* OrvImage::Flatten32To24Bit(int* error) const {
  SetError(error, 0);
  if (GetBitCount() < 32) return nullptr;
  PackedDib* flat = QyDibTo24Bit(m_dib, kColorWordGiven | 0xFFFFFFu);
  if (!flat) {
    SetError(error, 90);
    return nullptr;
  }
  OrvImage* result = Duplicate(0);
  // The duplicate was made without pixels, so the flattened block is put in directly and now
  // belongs to it.
  result->m_dib = flat;
  result->Refresh(1, 0);
  return result;
}

// Makes a 32-bit copy in which pixels of the key colour get alpha 0 and keep their colour bytes.
// The others get alpha, scaled by their own fourth byte if the source has one.
OrvImage* OrvImage::CopyAs32BitKeyed(uint32_t key, int alpha, int* error) const {
  SetError(error, 0);
  const int bits = GetBitCount();
  std::unique_ptr<OrvImage> expanded;
  const OrvImage* source = this;
  if (bits >= 1 && bits <= 8) {
    expanded.reset(ExpandTo24Bit(error, nullptr));
    if (!expanded) return nullptr;
    source = expanded.get();
  } else if (bits != 24 && bits != 32) {
    return nullptr;
  }
  const int width = GetWidth(), height = GetHeight(), from = source->GetBitCount() / 8;
  PackedDib* dib = OrvAllocDib(width, height, 32, 0);
  if (!dib) {
    SetError(error, 90);
    return nullptr;
  }
  dib->biXPelsPerMeter = m_dib->biXPelsPerMeter;
  dib->biYPelsPerMeter = m_dib->biYPelsPerMeter;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = DibRowFromTop(source->m_dib, y);
    uint8_t* out = DibRowFromTop(dib, y);
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = row + static_cast<size_t>(x) * from;
      uint8_t* q = out + 4 * static_cast<size_t>(x);
      q[0] = p[0], q[1] = p[1], q[2] = p[2];
      // Pixels lie blue, green, red, while the key has red in its low byte: blue 10, green 20, red
      // 30 make 0x0A141E. The top byte stays 0, so a key such as 0xFFFFFFFF matches no pixel.
      const uint32_t colour = p[2] | p[1] << 8 | static_cast<uint32_t>(p[0]) << 16;
      if (colour == key) q[3] = 0;
      else q[3] = static_cast<uint8_t>(from == 4 ? (alpha * p[3]) >> 8 : alpha);
    }
  }
  OrvImage* result = Duplicate(0);
  result->m_dib = dib;
  result->Refresh(1, 0);
  return result;
}

// Makes entry 0 the brighter of the two. Swapping the entries and inverting the bits together
// leaves the picture looking the same.
void OrvImage::NormalizeMonochrome() {
  if (GetBitCount() != 1 || GetColourCount() < 2) return;
  uint8_t* table = QyDibColorTable(m_dib);
  // The weights for blue, green and red add up to 1024, so the shift by 10 brings the result back
  // to 0 to 255.
  auto brightness = [](const uint8_t* e) { return (117 * e[0] + 601 * e[1] + 306 * e[2]) >> 10; };
  // Equal brightness counts as in order. A black entry before a white one gives 0 - 255 and goes
  // on to the swap.
  if (brightness(table) - brightness(table + 4) >= 0) return;
  for (int i = 0; i < 4; ++i) std::swap(table[i], table[4 + i]);
  uint8_t* rows = QyDibBits(m_dib);
  // Whole rows are inverted, padding included, as the padding holds no pixels.
  const size_t bytes = static_cast<size_t>(QyDibHeaderStride(*m_dib)) * GetHeight();
  for (size_t i = 0; i < bytes; ++i) rows[i] = static_cast<uint8_t>(~rows[i]);
}
