// The extent and resolution of a Shapefile's coordinate block, set from the
// header's bounding box once the records are read.

#include <algorithm>
#include <cmath>

#include "crs/mercator_converter.h"
#include "exchange/shp_import.h"
#include "foundation/qy_rect.h"

namespace {

// Widens a side that has no length by `margin` on each side.
void WidenDegenerate(double& low, double& high, double margin) {
  if (low >= high) low -= margin, high += margin;
}

QyRotRect BoxRect(const double box[4]) {
  QyRotRect r;
  r.cx = (box[0] + box[2]) / 2, r.cy = (box[1] + box[3]) / 2;
  r.width = box[2] - box[0], r.height = box[3] - box[1];
  r.angle = 0;
  return r;
}

}  // namespace

bool ShpImport2::RecordBox(double box[4]) const {
  bool any = false;
  const auto take = [&](const _FPOINT& p) {
    if (!any) box[0] = box[2] = p.x, box[1] = box[3] = p.y, any = true;
    box[0] = std::min(box[0], p.x), box[2] = std::max(box[2], p.x);
    box[1] = std::min(box[1], p.y), box[3] = std::max(box[3], p.y);
  };
  for (const PointRec& r : points_) take(r.p);
  for (const PartRec& r : lines_) for (const _FPOINT& p : r.vertices) take(p);
  for (const PartRec& r : rings_) for (const _FPOINT& p : r.vertices) take(p);
  return any;
}

void ShpImport2::SetExtent() {
  CoordBlock& b = coord_.Block();
  double box[4];
  for (int i = 0; i < 4; ++i) box[i] = box_[i] * unitScale_;
  if (polar_) {
    // The header holds the box in projected metres while the records are
    // degrees by now: the box is that of the converted records.
    RecordBox(box);
  } else if (prjRecognised_ && mercator_) {
    // Both corners on the sphere, whatever the Mercator kind.
    const MercatorConverter sphere = SphericalMercatorConverter();
    for (int corner = 0; corner < 4; corner += 2) {
      _FPOINT p(box[corner], box[corner + 1]);
      sphere.Inverse(p, p);
      box[corner] = p.x, box[corner + 1] = p.y;
    }
  }
  if (!prjRecognised_ && b.Type == kCoordDegrees &&
      !(box[0] >= -180.1 && box[2] <= 180.1 && box[1] >= -90 && box[3] <= 90))
    b.Type = kCoordPlane;

  if (b.Type == kCoordPlane || b.Type == kCoordUtmInput) {
    WidenDegenerate(box[0], box[2], 100);
    WidenDegenerate(box[1], box[3], 100);
    const double side = std::max(box[2] - box[0], box[3] - box[1]);
    // A header box of no finite size (damaged numbers) gets the finest
    // resolution rather than an exponent out of range.
    const int k = std::isfinite(side) && side > 0 ? static_cast<int>(std::ceil(std::log10(side))) : 0;
    const double resolution = std::min(1000.0, std::trunc(std::pow(10.0, 9 - k)));
    b.RectResolution = b.RectResolutionY = resolution;
  } else if (b.Type == kCoordDegrees) {
    WidenDegenerate(box[0], box[2], 1.0 / 60);
    WidenDegenerate(box[1], box[3], 1.0 / 60);
  }
  if (b.Type != kCoordDegrees) {
    WidenDegenerate(box[0], box[2], 100);
    WidenDegenerate(box[1], box[3], 100);
    b.PaperWidth = box[2] - box[0];
    b.PaperHeight = box[3] - box[1];
    // A paper layer's points are placed through its origin while the layer
    // is built: moving the origin to the box would move every point by it.
    if (b.Type != kCoordPaper) b.PaperOrigin = _FPOINT(box[0], box[1], b.PaperOrigin.z);
    b.PaperResolution = b.PaperResolutionY = 1000;
  }
  // Recomputing first turns a UTM input type into the plane type it stands for.
  coord_.Recompute();
  if (b.Type == kCoordPlane || b.Type == kCoordDegrees) coord_.SetExtent(BoxRect(box));
}
