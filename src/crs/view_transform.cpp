/*
 * Maps points between data and display coordinates, and respaces image rows between plate carree
 * and Web Mercator. A point takes one of two routes: the Web Mercator converter when that mode is
 * on, otherwise an optional system conversion followed by the affine matrix, with the inverse
 * running these steps backwards. The mapping must be set before points are converted, and
 * SetMapping feeds both routes. The resampling functions are independent of the class and return
 * newly allocated images.
 */
#include "crs/view_transform.h"

#include <cstring>
#include <limits>
#include <vector>

#include "foundation/qy_profile_values.h"
#include "graphics/packed_dib.h"

ViewTransform::ViewTransform()
    : affine_(new QyAffine2D()), converter_(new WebMercatorConverter()) {}

ViewTransform::~ViewTransform() {
  delete affine_;
  delete converter_;
}

// The Web Mercator mode wins over a system conversion, which is then not applied at all.
void ViewTransform::DataToView(const _FPOINT& in, _FPOINT& out) {
  if (web_mercator_) {
    converter_->ViewForward(in, out);
    return;
  }
  if (convert_systems_) {
    // Starts as the input, so if the conversion writes nothing the affine step still gets a
    // defined point.
    _FPOINT converted = in;
    CoordInfo::ConvertPoints(data_, &in, view_, &converted, 1);
    affine_->Forward(converted, out);
    return;
  }
  affine_->Forward(in, out);
}

tagPOINT ViewTransform::DataToPixel(double x, double y) {
  if (web_mercator_) return converter_->ViewForwardToPixel(x, y);
  _FPOINT p(x, y);
  if (convert_systems_) {
    _FPOINT converted = p;
    CoordInfo::ConvertPoints(data_, &p, view_, &converted, 1);
    p = converted;
  }
  QyIntPair r = affine_->ForwardToInt(p.x, p.y);
  return tagPOINT{r.x, r.y};
}

void ViewTransform::ViewToData(const _FPOINT& in, _FPOINT& out) {
  if (web_mercator_) {
    converter_->ViewInverse(in, out);
    return;
  }
  // The separate point lets a caller pass the same object for input and output.
  _FPOINT plane;
  affine_->Inverse(in, plane);
  if (convert_systems_) {
    out = plane;
    CoordInfo::ConvertPoints(view_, &plane, data_, &out, 1);
    return;
  }
  out = plane;
}

ViewTransform& ViewTransform::SetMapping(const QyRotRect& visible, const QyDRect& display,
                                         double angle, int flip, CoordInfo* coord,
                                         unsigned flags) {
  if (coord) {
    // A degree east-west and a degree north-south differ in metres, so a plain rotation would skew
    // the picture. Both spans are measured at the centre and turned into metres per unit for each
    // axis. Width and height must not be zero, as they divide here.
    _FPOINT centre(visible.cx, visible.cy);
    double ew = visible.width, ns = visible.height;
    coord->DegreeSpanToMetres(visible.width, &ew, nullptr, &centre);
    coord->DegreeSpanToMetres(visible.height, nullptr, &ns, &centre);
    double kx = ew / visible.width, ky = ns / visible.height;
    affine_->SetMappingRotatedEx(visible, display, angle, kx, ky, flip);
  } else {
    affine_->SetMappingRotated(visible, display, angle, flip);
  }
  // The converter is set whatever the mode, so SetWebMercatorMode can switch routes without a new
  // mapping.
  converter_->SetMapping(visible, display, angle, flip);
  if (flags & 1) web_mercator_ = IsWebMercatorEnabled();
  angle_ = angle;
  return *this;
}

void ViewTransform::SetMappingRotated(const QyRotRect& visible, const QyDRect& display,
                                      double angle, int flip) {
  affine_->SetMappingRotated(visible, display, angle, flip);
  // Only the affine matrix was updated, so the Web Mercator route is switched off.
  web_mercator_ = 0;
  angle_ = angle;
}

void ViewTransform::SetSystems(const CoordInfo* data, const CoordInfo* view) {
  if (data && view) {
    data_.Assign(*data);
    view_.Assign(*view);
    convert_systems_ = 1;
  } else {
    convert_systems_ = 0;
  }
}

// Copies the contents of the two owned objects, not the pointers, so each transform still deletes
// its own.
void ViewTransform::CopyFrom(const ViewTransform& other) {
  if (&other == this) return;
  *affine_ = *other.affine_;
  converter_->CopyFrom(*other.converter_);
  angle_ = other.angle_;
  convert_systems_ = other.convert_systems_;
  data_.Assign(other.data_);
  view_.Assign(other.view_);
}

// Reads the setting at each call; a ViewTransform keeps the answer from its last SetMapping with
// bit 0.
int IsWebMercatorEnabled() { return QyGetProfileInt(u"WebMercator", u"UseWebMercator", 1); }

int LayerWebMercatorMode(const CoordInfo* layer) {
  if (!layer || !layer->IsDegrees()) return 0;
  return layer->GetProjectionKind();
}

int IsLayerWebMercator(const CoordInfo* layer) {
  return IsWebMercatorEnabled() != 0 && LayerWebMercatorMode(layer) == 1 ? 1 : 0;
}

namespace {

PackedDib* ResampleRows(const PackedDib* image, double lat0, double lat1, bool to_mercator) {
  if (!image) return nullptr;
  const int width = image->biWidth;
  const int h = image->biHeight;
  if (width < 0 || h <= 0) return nullptr;
  // Rows are padded to 32 bits: 5 pixels of 24 bits make 120, rounded to 128, so 16 bytes. The
  // sums are done in 64 bits so that they cannot wrap before the size test.
  const uint64_t stride = ((uint64_t{image->biBitCount} * width + 31) & ~uint64_t{31}) / 8;
  // The palette length is taken from biClrUsed alone, and the pixel rows are expected right behind
  // it.
  const uint64_t head = 40 + 4 * uint64_t{image->biClrUsed};
  const uint64_t size = head + stride * static_cast<uint64_t>(h) + 1024;
  if (size > std::numeric_limits<size_t>::max() / 2) return nullptr;
  PackedDib* out = QyDibAlloc(static_cast<size_t>(size));
  if (!out) return nullptr;
  std::memcpy(out, image, static_cast<size_t>(head));
  WebMercatorConverter converter;
  const double y0 = converter.ToMercatorY(lat0);
  const double span = converter.ToMercatorY(lat1) - y0;
  std::vector<int> table(static_cast<size_t>(h), 0);
  // Finds the Mercator row t for each plate carree row i. For latitudes 0 to 80 and 4 rows, t is
  // 0, 1, 1, 2: reading back uses that list directly, while the way to Mercator inverts it to
  // sources 0, 2, 3 and leaves row 3 empty.
  for (int i = 0; i < h; ++i) {
    double g = converter.ToMercatorY(lat0 + i * (lat1 - lat0) / h);
    double v = (g - y0) / span * h + 0.5;
    // Converts to int only inside the range; NaN, as from equal latitudes, ends at row 0.
    int t = v >= 0 && v < h ? static_cast<int>(v) : (v >= h ? h : 0);
    if (t >= h) t = h - 1;
    if (to_mercator) table[t] = i;
    else table[i] = t;
  }
  const uint8_t* src = reinterpret_cast<const uint8_t*>(image) + head;
  uint8_t* dst = reinterpret_cast<uint8_t*>(out) + head;
  for (int j = 0; j < h; ++j) {
    int s = table[j];
    // Zero marks a row no source fell on, so it repeats the nearest filled row below: row 3 of the
    // example takes source 3. With none below, source row 0 stands.
    if (s == 0 && j > 0) {
      for (int k = j - 1; k >= 1; --k) {
        if (table[k] > 0) {
          s = table[k];
          break;
        }
      }
    }
    std::memcpy(dst + stride * j, src + stride * s, static_cast<size_t>(stride));
  }
  return out;
}

}  // namespace

PackedDib* DibRowsToWebMercator(const PackedDib* image, double lat0, double lat1) {
  return ResampleRows(image, lat0, lat1, true);
}

PackedDib* DibRowsFromWebMercator(const PackedDib* image, double lat0, double lat1) {
  return ResampleRows(image, lat0, lat1, false);
}
