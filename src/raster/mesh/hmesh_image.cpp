// The mesh's cells as images and back: 32-bit images of the stored values
// or of float heights (ToImageData, FromImageData), and 24-bit images of
// height codes (RenderImage, FromImage), each with the mesh's georeference
// in the image's coordinate block.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "crs/coord_info.h"
#include "graphics/packed_dib.h"
#include "raster/mesh/orv_hmesh.h"
#include "raster/orv_image.h"

namespace {

// Stands in for a stored -1, whose own bits are all ones, the word FromImageData takes as no data
// in an image of stored values.
constexpr uint32_t kRawMinusOne = 0xF000000Fu;
constexpr uint32_t kAllOnes = 0xFFFFFFFFu;
constexpr float kFloatNoData = -9999.0f;
constexpr float kFloatSea = -9998.0f;
constexpr uint32_t kCodeNoData = 0x800000u;
// The range is symmetric: -0x800000 would have the same 24 bits as kCodeNoData, so the lowest
// height code is -0x7FFFFF.
constexpr int32_t kCodeMost = 0x7FFFFF;
constexpr int32_t kOffsetCodeBase = 0x10000;
constexpr int kImageSideStep = 16;

// The mesh's extent into the image's block: corners 0 and 2 at (x1, y1) and
// (x2, y2); putting the block back rebuilds corners 1 and 3 of an unrotated
// block from them.
void WriteGeoreference(const OrvHMesh& mesh, OrvImage* image, bool withProjection) {
  CoordBlock block = image->GetBlock();
  const bool degrees = mesh.CoordType == kHMeshDegrees;
  block.Type = static_cast<uint8_t>(degrees ? kCoordDegrees : kCoordPlane);
  block.JGD = static_cast<uint8_t>(mesh.JGD);
  block.RectKei = mesh.KEI;
  block.UtmZone = mesh.UtmZone;
  // RenderImage passes false and leaves the block's projection as it was; its counterpart
  // FromImage likewise does not read one.
  if (withProjection) block.Projection = mesh.PROJECTION;
  CoordPoint* corners = degrees ? block.DegQP : block.RectQP;
  const QyDRect& r = mesh.Rect;
  corners[0] = _FPOINT(r.x1, r.y1, 0);
  corners[2] = _FPOINT(r.x2, r.y2, 0);
  image->SetBlock(block);
}

// Takes the extent from corners 0 and 2 alone, so corners 1 and 3 have no influence. A block type
// other than degrees is read as a plane. fromData is true for FromImageData and false for
// FromImage.
void ReadGeoreference(OrvHMesh* mesh, OrvImage* image, bool fromData) {
  // The conversion has to come before the block is read, because the type, corners and zone below
  // must be the converted ones.
  if (fromData && image->GetBlock().Type == kCoordPaper) image->ConvertDegreesToPlane(0);
  const CoordBlock& block = image->GetBlock();
  const bool degrees = block.Type == kCoordDegrees;
  const CoordPoint* corners = degrees ? block.DegQP : block.RectQP;
  mesh->Rect = QyDRect(corners[0].x, corners[0].y, corners[2].x, corners[2].y);
  mesh->CoordType = degrees ? kHMeshDegrees : kHMeshPlane;
  if (fromData && degrees) {
    // A mesh in degrees has no plane zone; UtmZone keeps whatever the mesh held before.
    mesh->KEI = 0;
  } else {
    mesh->KEI = block.RectKei;
    mesh->UtmZone = block.UtmZone;
  }
  mesh->JGD = block.JGD;
  if (fromData) mesh->PROJECTION = block.Projection;
  mesh->UPP = mesh->GetCellSize();
}

// Returns an image the caller owns, or null when a side exceeds a 32-bit int or the DIB cannot be
// made. The sides are tested before the casts, which would otherwise cut the 64-bit values short.
OrvImage* NewImage(const OrvHMesh& mesh, int bits) {
  auto* image = new OrvImage();
  if (mesh.Width > INT32_MAX || mesh.Height > INT32_MAX ||
      !image->CreateDib(static_cast<int>(mesh.Width), static_cast<int>(mesh.Height), bits, 0, nullptr, 0)) {
    delete image;
    return nullptr;
  }
  image->SetTitle(mesh.Title.c_str());
  return image;
}

// Copying the bytes avoids reading a pixel through a pointer of another type; the word is in the
// machine's byte order.
uint32_t Load32(const uint8_t* p) { uint32_t v; std::memcpy(&v, p, 4); return v; }
void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

}  // namespace

// With flag bit 0 the pixels are float heights, already multiplied by HeightFactor; without it
// they are the stored cells, markers included, and the factor is not written to the image. The
// caller owns the result.
OrvImage* OrvHMesh::ToImageData(int flags) {
  if (Width <= 0 || Height <= 0 || Cells.size() < static_cast<size_t>(Width * Height)) return nullptr;
  OrvImage* image = NewImage(*this, 32);
  if (image == nullptr) return nullptr;
  image->SetParamDouble(u"UPP", UPP);
  WriteGeoreference(*this, image, true);
  const bool floats = (flags & 1) != 0;
  uint8_t* bits = image->GetBits();
  const size_t stride = static_cast<size_t>(image->GetRowBytes());
  for (int64_t r = 0; r < Height; ++r) {
    // Mesh row r goes to the r-th row in memory. FromImageData reads it back in that order when
    // biHeight is positive and reverses the rows otherwise.
    uint8_t* row = bits + static_cast<size_t>(r) * stride;
    for (int64_t c = 0; c < Width; ++c) {
      const int32_t v = Cells[static_cast<size_t>(r * Width + c)];
      uint32_t word = 0;
      if (floats) {
        const float f = v == kHMeshNoData ? kFloatNoData
                        : v == kHMeshSea  ? kFloatSea
                                          : static_cast<float>(v * HeightFactor);
        std::memcpy(&word, &f, 4);
      } else {
        word = v == -1 ? kRawMinusOne : static_cast<uint32_t>(v);
      }
      Store32(row + 4 * c, word);
    }
  }
  // Records the pixel kind, so that FromImageData recognises floats (2) even when its caller
  // passes no flag.
  image->SetParamInt(u"@HMESH", floats ? 2 : 1);
  return image;
}

// Reverses ToImageData. HeightFactor is not assigned here, yet float heights are divided by it:
// with a factor of 0.001, a pixel of 12.5 becomes the cell 12500.
int OrvHMesh::FromImageData(OrvImage* image, int flags) {
  if (image == nullptr || image->GetWidth() < 1 || image->GetHeight() < 1 || image->GetBitCount() != 32) return 0;
  const int width = image->GetWidth(), height = image->GetHeight();
  UPP = image->GetParamDouble(u"UPP", UPP);
  if (!Allocate(width, height, 0)) return 0;
  const bool floats = (flags & 1) || (flags & 0x10) || image->GetParamInt(u"@HMESH", 0) == 2;
  Title = image->GetTitle();
  const uint8_t* bits = image->GetBits();
  const size_t stride = static_cast<size_t>(image->GetRowBytes());
  const bool bottomUp = image->GetDib()->biHeight > 0;
  for (int r = 0; r < height; ++r) {
    const uint8_t* row = bits + static_cast<size_t>(bottomUp ? r : height - 1 - r) * stride;
    for (int c = 0; c < width; ++c) {
      const uint32_t word = Load32(row + 4 * c);
      int32_t& cell = Cells[static_cast<size_t>(r) * static_cast<size_t>(width) + static_cast<size_t>(c)];
      if (floats) {
        float f;
        std::memcpy(&f, &word, 4);
        // The bits are compared first because all ones is a NaN as a float, equal to nothing, and
        // would pass both marker tests below and reach the division.
        if ((flags & 0x10) && word == kAllOnes) cell = kHMeshNoData;
        else if (f == kFloatNoData) cell = kHMeshNoData;
        else if (f == kFloatSea) cell = kHMeshSea;
        else cell = static_cast<int32_t>(HMeshRound(f / HeightFactor));
      } else {
        const auto v = static_cast<int32_t>(word);
        // The substitute word turns back into -1 before a true all-ones word is taken as no data;
        // other words, markers included, pass through unchanged.
        cell = word == kRawMinusOne ? -1 : v == -1 ? kHMeshNoData : v;
      }
    }
  }
  ReadGeoreference(this, image, true);
  return 1;
}

// Writes stored values, not metres, and no HeightFactor, so FromImage needs the same factor from
// its caller to give the same heights.
OrvImage* OrvHMesh::RenderImage(double /*unit*/) {
  if (Width <= 0 || Height <= 0 || Cells.size() < static_cast<size_t>(Width * Height)) return nullptr;
  OrvImage* image = NewImage(*this, 24);
  if (image == nullptr) return nullptr;
  WriteGeoreference(*this, image, false);
  uint8_t* bits = image->GetBits();
  const size_t stride = static_cast<size_t>(image->GetRowBytes());
  for (int64_t r = 0; r < Height; ++r) {
    uint8_t* row = bits + static_cast<size_t>(r) * stride;
    for (int64_t c = 0; c < Width; ++c) {
      const int32_t v = Cells[static_cast<size_t>(r * Width + c)];
      // Heights beyond the codes' range keep the nearest code.
      const int32_t held = v < -kCodeMost ? -kCodeMost : v > kCodeMost ? kCodeMost : v;
      // Negative values keep their low 24 bits: -5 becomes 0xFFFFFB, and FromImage subtracts
      // 0x1000000 to get -5 again. Every marker becomes the one no-data code, so the kind of
      // marker is lost.
      const uint32_t code = IsHMeshMarker(v) ? kCodeNoData : static_cast<uint32_t>(held) & 0xFFFFFFu;
      row[3 * c] = static_cast<uint8_t>(code & 0xFF);
      row[3 * c + 1] = static_cast<uint8_t>((code >> 8) & 0xFF);
      row[3 * c + 2] = static_cast<uint8_t>((code >> 16) & 0xFF);
    }
  }
  return image;
}

int OrvHMesh::FromImage(OrvImage* image, double heightFactor, int flags) {
  if (image == nullptr || image->GetDib() == nullptr) return 0;
  const int imageWidth = image->GetWidth(), imageHeight = image->GetHeight();
  // Sides are cut down to a multiple of 16, dropping pixels at the right and bottom of the
  // picture: 1025 gives 1024, and 15 gives 0, which is refused.
  const int width = imageWidth / kImageSideStep * kImageSideStep;
  const int height = imageHeight / kImageSideStep * kImageSideStep;
  if (width < 1 || height < 1) return 0;
  // With both sides odd, pixels count as points at the cells' corners, and a cell averages four of
  // them. The cut side is even, hence less than the odd one, so column c + 1 and row p + 1 always
  // exist.
  const bool points = (imageWidth % 2 == 1) && (imageHeight % 2 == 1);
  const int rowsRead = points ? height + 1 : height;
  const bool thirtyTwo = image->GetBitCount() == 32;
  // The 24-bit codes, picture row 0 at the top; kCodeNoData marks no data.
  std::vector<int32_t> codes(static_cast<size_t>(rowsRead) * static_cast<size_t>(imageWidth));
  const bool offsetCodes = (flags & 0x10) != 0;
  auto decode = [offsetCodes](int32_t k) -> int32_t {
    // Tested before the offset is taken off, or no data would turn into a large height. With
    // offset codes 0x10064 gives 100.
    if (k == static_cast<int32_t>(kCodeNoData)) return kHMeshNoData;
    if (offsetCodes) return k - kOffsetCodeBase;
    return (k & 0x800000) ? k - 0x1000000 : k;
  };
  // Every pixel as a 32-bit value, top picture row first: 24-bit pixels red,
  // green, blue from the top byte down (flag bit 1: blue first), 32-bit with
  // alpha on top, palette pixels their index or, with flag bit 0, colour.
  std::vector<uint32_t> pixels;
  // Pixels are read before any member is changed, so a failure here leaves the mesh as it was.
  if (!image->ReadAllPixels(&pixels, flags & 3)) return 0;
  for (int p = 0; p < rowsRead; ++p) {
    const uint32_t* row = pixels.data() + static_cast<size_t>(p) * static_cast<size_t>(imageWidth);
    for (int x = 0; x < imageWidth; ++x) {
      uint32_t k = row[x];
      // A fully transparent pixel has no data whatever its colour; any other alpha is dropped and
      // the colour is the code.
      if (thirtyTwo) k = (k >> 24) == 0 ? kCodeNoData : (k & 0xFFFFFFu);
      else k &= 0xFFFFFFu;
      codes[static_cast<size_t>(p) * static_cast<size_t>(imageWidth) + static_cast<size_t>(x)] = static_cast<int32_t>(k);
    }
  }
  if (!Allocate(width, height, kHMeshNoData)) return 0;
  HeightFactor = heightFactor;
  Title = image->GetTitle();
  auto at = [&](int x, int p) { return codes[static_cast<size_t>(p) * static_cast<size_t>(imageWidth) + static_cast<size_t>(x)]; };
  for (int p = 0; p < height; ++p) {
    // Picture rows run from the top and mesh rows from the bottom: with 16 rows, picture row 0
    // fills mesh row 15.
    int32_t* meshRow = Cells.data() + static_cast<size_t>(height - 1 - p) * static_cast<size_t>(width);
    for (int c = 0; c < width; ++c) {
      if (!points) {
        meshRow[c] = decode(at(c, p));
        continue;
      }
      // The points' heights summed without those that have no data (the
      // signed codes through AddHeightCode24).
      int64_t sum = 0;
      int count = 0;
      for (const auto& [dx, dy] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}}) {
        const int32_t k = at(c + dx, p + dy);
        if (!offsetCodes) {
          AddHeightCode24(k, &sum, &count);
        } else if (k != static_cast<int32_t>(kCodeNoData)) {
          sum += decode(k), ++count;
        }
      }
      // Points 10, 20, 30 and one without data give 60 / 3 = 20. The division drops the fraction
      // towards zero, so -7 / 2 gives -3.
      meshRow[c] = count > 0 ? static_cast<int32_t>(sum / count) : kHMeshNoData;
    }
  }
  ReadGeoreference(this, image, false);
  // The cells were written directly, without TrackMinMax, so the extremes are computed once all
  // are in place.
  ComputeMinMax(0);
  return 1;
}
