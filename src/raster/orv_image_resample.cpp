// OrvImage: resizing and the four-corner warp.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/qy_profile_values.h"
#include "core/orv_error_codes.h"
#include "foundation/qy_progress.h"
#include "raster/dib_pixels.h"
#include "raster/orv_image.h"

namespace {

void SetError(int* error, int value) {
  if (error) *error = value;
}

// The bilinear point of the corner set (top-left, top-right, bottom-right,
// bottom-left) at the fractions u across and v down.
_FPOINT CornerPoint(const _FPOINT corners[4], double u, double v) {
  const double lx = (1 - v) * corners[0].x + v * corners[3].x, ly = (1 - v) * corners[0].y + v * corners[3].y;
  const double rx = (1 - v) * corners[1].x + v * corners[2].x, ry = (1 - v) * corners[1].y + v * corners[2].y;
  return _FPOINT((1 - u) * lx + u * rx, (1 - u) * ly + u * ry);
}

// The extent of a plane or degree georeference set to four map points
// (lower left, upper left, upper right, lower right), free corners when the
// rectangle they make is turned or sheared.
void PlaceCorners(CoordBlock* block, const _FPOINT points[4]) {
  CoordPoint* c = block->Type == kCoordDegrees ? block->DegQP : block->RectQP;
  for (int i = 0; i < 4; ++i) c[i] = points[i];
  const double tolerance = 1e-10 * (1 + std::fabs(points[2].x - points[0].x) + std::fabs(points[2].y - points[0].y));
  const bool upright = std::fabs(points[0].x - points[1].x) <= tolerance && std::fabs(points[2].x - points[3].x) <= tolerance &&
                       std::fabs(points[1].y - points[2].y) <= tolerance && std::fabs(points[0].y - points[3].y) <= tolerance;
  block->Rotated = upright ? 0 : 1;
}

bool IsGreyRamp(const OrvImage& image) {
  const uint8_t* table = image.GetColourTable();
  if (!table || image.GetColourCount() < 256) return false;
  for (int i = 0; i < 256; ++i)
    if (table[4 * i] != i || table[4 * i + 1] != i || table[4 * i + 2] != i) return false;
  return true;
}

// The weights of a triangle filter along one axis: for each output sample
// the first source sample and its normalised weights. The filter widens
// with the reduction so that every source sample counts when shrinking.
struct AxisWeights {
  std::vector<int> first;
  std::vector<int> count;
  std::vector<float> weight;  // count[i] entries for output i, in order
  int stride = 0;             // the most weights of one output sample
};

AxisWeights TriangleWeights(int sourceSize, int targetSize) {
  AxisWeights axis;
  const double scale = static_cast<double>(sourceSize) / targetSize;
  const double radius = std::max(1.0, scale);
  axis.stride = static_cast<int>(std::ceil(2 * radius)) + 2;
  axis.first.resize(targetSize);
  axis.count.resize(targetSize);
  axis.weight.assign(static_cast<size_t>(targetSize) * axis.stride, 0.0f);
  for (int i = 0; i < targetSize; ++i) {
    const double centre = (i + 0.5) * scale - 0.5;
    const int lo = std::max(0, static_cast<int>(std::floor(centre - radius)) + 1);
    const int hi = std::min(sourceSize - 1, static_cast<int>(std::ceil(centre + radius)) - 1);
    double sum = 0;
    float* w = &axis.weight[static_cast<size_t>(i) * axis.stride];
    int n = 0;
    for (int k = lo; k <= hi && n < axis.stride; ++k, ++n) {
      const double value = std::max(0.0, 1 - std::fabs(k - centre) / radius);
      w[n] = static_cast<float>(value);
      sum += value;
    }
    if (sum <= 0) {  // a target sample beyond the source's last centre
      const int nearest = std::clamp(static_cast<int>(std::floor(centre + 0.5)), 0, sourceSize - 1);
      axis.first[i] = nearest, axis.count[i] = 1, w[0] = 1;
      continue;
    }
    for (int k = 0; k < n; ++k) w[k] = static_cast<float>(w[k] / sum);
    axis.first[i] = lo, axis.count[i] = n;
  }
  return axis;
}

// The smooth resize of 8-bit (grey) and 24-bit rows: a separable triangle
// filter, across then down. 0 when cancelled.
int SmoothResize(const PackedDib* source, PackedDib* target, QyProgress* progress) {
  const int channels = source->biBitCount / 8;
  const int sw = source->biWidth, sh = std::abs(source->biHeight);
  const int tw = target->biWidth, th = std::abs(target->biHeight);
  const AxisWeights across = TriangleWeights(sw, tw), down = TriangleWeights(sh, th);
  // The source rows filtered across, as floats, made when first needed.
  std::vector<std::vector<float>> rows(sh);
  auto filtered = [&](int y) -> const std::vector<float>& {
    std::vector<float>& row = rows[y];
    if (!row.empty()) return row;
    row.assign(static_cast<size_t>(tw) * channels, 0.0f);
    const uint8_t* in = DibRowFromTop(source, y);
    for (int x = 0; x < tw; ++x) {
      const float* w = &across.weight[static_cast<size_t>(x) * across.stride];
      const uint8_t* p = in + static_cast<size_t>(across.first[x]) * channels;
      for (int k = 0; k < across.count[x]; ++k, p += channels)
        for (int c = 0; c < channels; ++c) row[static_cast<size_t>(x) * channels + c] += w[k] * p[c];
    }
    return row;
  };
  const int mask = progress ? static_cast<int>(progress->GetUpdateMask(static_cast<uint64_t>(th), 0)) : 0;
  std::vector<float> sum(static_cast<size_t>(tw) * channels);
  int released = 0;
  for (int y = 0; y < th; ++y) {
    if (progress && (y & mask) == 1 && progress->SetProgress(y, th)) return 0;
    std::fill(sum.begin(), sum.end(), 0.0f);
    const float* w = &down.weight[static_cast<size_t>(y) * down.stride];
    for (int k = 0; k < down.count[y]; ++k) {
      const std::vector<float>& row = filtered(down.first[y] + k);
      for (size_t i = 0; i < sum.size(); ++i) sum[i] += w[k] * row[i];
    }
    uint8_t* out = DibRowFromTop(target, y);
    for (size_t i = 0; i < sum.size(); ++i) out[i] = static_cast<uint8_t>(std::clamp(std::lround(sum[i]), 0l, 255l));
    // Rows no later output row reads are let go.
    const int keepFrom = y + 1 < th ? down.first[y + 1] : sh;
    for (; released < keepFrom; ++released) std::vector<float>().swap(rows[released]);
  }
  return 1;
}

}  // namespace

OrvImage* OrvImage::Resize(int width, int height, int mode, QyProgress* progress) const {
  if (!m_dib || width <= 0 || height <= 0) return nullptr;
  const int bits = GetBitCount();
  if (mode == 1 && (bits == 8 || bits == 24)) {
    std::unique_ptr<OrvImage> result(Duplicate(0));
    if (!result || !result->CreateDib(width, height, bits, GetColourCount(), GetColourTable(), 0)) return nullptr;
    if (!ResizeInto(result.get(), mode, progress)) return nullptr;
    result->Refresh(1, 1);
    return result.release();
  }
  const _FPOINT corners[4] = {_FPOINT(0, 0), _FPOINT(GetWidth(), 0), _FPOINT(GetWidth(), GetHeight()),
                              _FPOINT(0, GetHeight())};
  OrvImage* result = WarpCopy(width, height, corners, nullptr, nullptr, progress);
  // The resized picture covers exactly the source's footprint.
  if (result) result->SetBlock(GetBlock());
  return result;
}

int OrvImage::ResizeInto(OrvImage* target, int mode, QyProgress* progress) const {
  if (!target || !target->m_dib || !m_dib || target->GetBitCount() != GetBitCount()) return 0;
  const int bits = GetBitCount();
  // Interpolated indices mean something only for a grey ramp.
  if (mode == 1 && (bits == 24 || (bits == 8 && IsGreyRamp(*this)))) return SmoothResize(m_dib, target->m_dib, progress);
  const _FPOINT corners[4] = {_FPOINT(0, 0), _FPOINT(GetWidth(), 0), _FPOINT(GetWidth(), GetHeight()),
                              _FPOINT(0, GetHeight())};
  std::unique_ptr<OrvImage> warped(WarpCopy(target->GetWidth(), target->GetHeight(), corners, nullptr, nullptr, progress));
  if (!warped) return 0;
  QyDibFree(target->SetDib(warped->DetachDib()));
  return 1;
}

OrvImage* OrvImage::WarpCopy(int width, int height, const _FPOINT corners[4], QyProgress* progress) const {
  if (width <= 0 || height <= 0) return nullptr;
  return WarpCopy(width, height, corners, nullptr, nullptr, progress);
}

OrvImage* OrvImage::WarpCopy(int width, int height, const _FPOINT corners[4], const OrvWarpMargins* margins,
                             int* error, QyProgress* progress) const {
  SetError(error, 0);
  if (width <= 0 || height <= 0 || !m_dib || !corners) return nullptr;
  const uint32_t background = QyGetProfileColor(u"OrvImageImpl", u"BackColor", 0xFFFFFF);
  const int left = margins ? margins->left : 0, top = margins ? margins->top : 0;
  const int64_t outWidth = static_cast<int64_t>(width) + (margins ? margins->left + margins->right : 0);
  const int64_t outHeight = static_cast<int64_t>(height) + (margins ? margins->top + margins->bottom : 0);
  if (margins && (outWidth <= 1 || outHeight <= 1)) return nullptr;
  if (outWidth <= 0 || outHeight <= 0 || outWidth > INT32_MAX || outHeight > INT32_MAX) return nullptr;
  const int bits = GetBitCount(), sourceWidth = GetWidth(), sourceHeight = GetHeight();
  std::unique_ptr<OrvImage> result(Duplicate(0));
  if (!result || !result->CreateDibFilled(static_cast<int>(outWidth), static_cast<int>(outHeight), bits,
                                          GetColourCount(), GetColourTable(), 1, background)) {
    SetError(error, kOrvErrorNoMemory);
    return nullptr;
  }
  PackedDib* out = result->m_dib;
  const int rows = static_cast<int>(outHeight), columns = static_cast<int>(outWidth);
  int mask = progress ? static_cast<int>(progress->GetUpdateMask(static_cast<uint64_t>(rows), 0)) : 0;
  if (mask >= 64) mask = 63;
  const int bytes = bits / 8;
  // The rows of the source, and the output done in bands of rows and
  // blocks of columns, so that a turned source is read where it was just
  // read (each pixel is computed alone, so the order changes nothing).
  std::vector<const uint8_t*> sourceRows(sourceHeight);
  for (int y = 0; y < sourceHeight; ++y) sourceRows[y] = DibRowFromTop(m_dib, y);
  constexpr int kBand = 32, kBlock = 512;
  struct EdgePoints {
    double lx, ly, rx, ry;
  };
  std::vector<EdgePoints> rowEdges(kBand);
  for (int band = 0; band < rows; band += kBand) {
    const int bandEnd = std::min(rows, band + kBand);
    for (int i = band; i < bandEnd; ++i) {
      if (progress && (i & mask) == 1 && progress->SetProgress(i, rows)) {
        SetError(error, kOrvErrorCancelled);
        return nullptr;
      }
      const double v = (i + 0.5 - top) / height;
      rowEdges[i - band] = {(1 - v) * corners[0].x + v * corners[3].x, (1 - v) * corners[0].y + v * corners[3].y,
                         (1 - v) * corners[1].x + v * corners[2].x, (1 - v) * corners[1].y + v * corners[2].y};
    }
    for (int block = 0; block < columns; block += kBlock) {
      const int blockEnd = std::min(columns, block + kBlock);
      for (int i = band; i < bandEnd; ++i) {
        const EdgePoints& e = rowEdges[i - band];
        uint8_t* target = DibRowFromTop(out, i);
        for (int j = block; j < blockEnd; ++j) {
          const double u = (j + 0.5 - left) / width;
          const double sx = std::floor((1 - u) * e.lx + u * e.rx), sy = std::floor((1 - u) * e.ly + u * e.ry);
          if (sx < 0 || sy < 0 || sx >= sourceWidth || sy >= sourceHeight) continue;
          const uint8_t* from = sourceRows[static_cast<int>(sy)];
          const int x = static_cast<int>(sx);
          if (bytes == 3) {
            std::memcpy(target + 3 * static_cast<size_t>(j), from + 3 * static_cast<size_t>(x), 3);
          } else {
            DibCopyPixel(from, x, target, j, bits);
          }
        }
      }
    }
  }
  result->Refresh(1, 0);
  result->ResetCornerPoints();
  // The georeference: the output's outer edges carried back into the source
  // and on to the map (the edges, not the outer pixel centres, so that the
  // result covers what its pixels show).
  OrvImage* self = const_cast<OrvImage*>(this);
  const double u0 = -static_cast<double>(left) / width, u1 = (outWidth - left) / static_cast<double>(width);
  const double v0 = -static_cast<double>(top) / height, v1 = (outHeight - top) / static_cast<double>(height);
  const _FPOINT edges[4] = {CornerPoint(corners, u0, v1), CornerPoint(corners, u0, v0), CornerPoint(corners, u1, v0),
                            CornerPoint(corners, u1, v1)};
  _FPOINT map[4];
  bool placed = true;
  for (int k = 0; k < 4; ++k) placed = placed && self->PixelToMap(edges[k], &map[k]);
  if (placed && (GetBlock().Type == kCoordPlane || GetBlock().Type == kCoordDegrees)) {
    CoordBlock block = result->GetBlock();
    PlaceCorners(&block, map);
    result->SetBlock(block);
    result->InvalidateExtentCache();
  }
  return result.release();
}
