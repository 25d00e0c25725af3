// Choosing the layers of a wide-area image set to draw: the scale-range
// test, an entry's resolution, the eligibility of a layer, every eligible
// layer in a drawing order, or the one layer whose resolution fits the
// display best.
#include <algorithm>
#include <cmath>
#include <vector>

#include "raster/orv_wai.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// East-west metres of one degree of longitude at the equator (GRS80).
constexpr double kMetresPerDegreeAtEquator = 6378137.0 * kPi / 180.0;

// Halves move away from zero on both sides: -2.5 gives -3, where a plain floor(value + 0.5) would
// give -2.
double RoundHalfAway(double value) { return value < 0 ? -std::floor(-value + 0.5) : std::floor(value + 0.5); }

}  // namespace

// A limit of zero or less leaves its side open, and a control switched off or a denominator of
// zero or less passes everything. The limits name scales, so MaxDenomi is the smallest denominator
// accepted and MinDenomi the largest: with 500 and 5000, a denominator of 1000 passes.
int WaiIsShownAtScale(const ScaleDispControl& control, double denominator) {
  if (control.Ctrl == 0 || denominator <= 0) return 1;
  double d = denominator;
  // The denominator is rounded before it is compared, to whole numbers from 10 up and to one
  // decimal from 1 to 10. With MaxDenomi at 500, 499.6 becomes 500 and passes, while 499.4 becomes
  // 499 and does not.
  if (d >= 10) d = RoundHalfAway(d);
  else if (d >= 1) d = RoundHalfAway(d * 10) / 10;
  // The small margin lets a denominator equal to a limit pass in spite of floating-point error.
  const double lo = d - 0.000001, hi = d + 0.000001;
  const bool belowLargest = control.MaxDenomi <= 0 || hi >= control.MaxDenomi;
  const bool aboveSmallest = control.MinDenomi <= 0 || lo <= control.MinDenomi;
  return belowLargest && aboveSmallest ? 1 : 0;
}

int WaiImageBounds(const _OrvWaiImageF& entry, QyDRect* rect) {
  CoordInfo info;
  info.SetBlock(entry.coord);
  return info.GetBoundingRect(rect);
}

// Gives pixels per ground unit, with degrees turned into metres at the image's middle latitude. An
// image 1000 pixels wide over 0.01 degree at latitude 60 covers about 556.6 metres, which gives
// about 1.8. The result is also stored in the entry, and is 0 when there are no bounds or no
// width.
double WaiImageResolution(_OrvWaiImageF* entry) {
  QyDRect rect{};
  double resolution = 0;
  if (WaiImageBounds(*entry, &rect)) {
    double factor = 1;
    if (entry->coord.Type == kCoordDegrees) {
      double latitude = (rect.y1 + rect.y2) / 2;
      // The cosine falls towards zero at the poles and would shrink the width to nothing, so the
      // latitude is held within 80 degrees either way.
      if (latitude > 80) latitude = 80;
      if (latitude < -80) latitude = -80;
      factor = kMetresPerDegreeAtEquator * std::cos(latitude * kPi / 180);
    }
    const double width = std::fabs(rect.x2 - rect.x1) * factor;
    if (width > 0) resolution = entry->header.biWidth / width;
  }
  entry->resolution = resolution;
  return resolution;
}

// The layer's first image stands for the whole layer in the coordinate and header tests, so an
// empty layer is never eligible.
int OrvWai::IsLayerEligible(int index, const CoordBlock& view, double denominator,
                            const std::map<int, int32_t>* visibility, int typeCheck) const {
  const OrvWaiLayer* layer = GetLayer(index);
  if (layer == nullptr) return 0;
  const _OrvWaiImage* first = layer->GetImage(0);
  if (first == nullptr) return 0;
  bool shown = layer->Hide == 0;
  if (visibility != nullptr) {
    const auto it = visibility->find(index);
    // A positive value shows the layer whatever its Hide says, zero hides it, and a negative one
    // falls back to Hide, as does an index that is not in the map.
    if (it != visibility->end()) shown = it->second > 0 || (it->second < 0 && layer->Hide == 0);
  }
  if (!shown) return 0;
  if (typeCheck) {
    // Only degrees against everything else is told apart here; two different types that are both
    // not degrees pass.
    if (view.Type == kCoordDegrees ? first->f.coord.Type != kCoordDegrees : first->f.coord.Type == kCoordDegrees)
      return 0;
  }
  // 40 is the size of a BITMAPINFOHEADER; a first image whose header gives another size rules the
  // layer out.
  if (first->f.header.biSize != 40) return 0;
  return WaiIsShownAtScale(layer->ScaleControl, denominator);
}

// Bit 0 of flags asks for the type check and the next two bits choose the order: 0 by resolution,
// 1 reversed, 2 and 3 as stored. Flags of 3 thus mean type check and reversed order. Indices are
// appended to what out already holds, and the returned count includes those.
int OrvWai::ListLayersToDraw(const CoordBlock& view, double denominator, const std::map<int, int32_t>* visibility,
                             std::vector<int>* out, int flags) {
  struct Work {
    int layer;
    double resolution;
  };
  std::vector<Work> work;
  for (int i = 0; i < GetLayerCount(); ++i) {
    if (!IsLayerEligible(i, view, denominator, visibility, flags & 1)) continue;
    // The eligibility test has already established that the layer and its first image exist, so
    // neither is checked again.
    _OrvWaiImage* first = m_layers[static_cast<size_t>(i)]->GetImage(0);
    WaiImageResolution(&first->f);
    first->f.layerIndex = i;
    work.push_back({i, first->f.resolution});
  }
  const int mode = (flags / 2) % 4;
  // The coarsest layer comes first and the finest last; the stable sort keeps layers of equal
  // resolution in index order.
  if (mode == 0 && work.size() > 1)
    std::stable_sort(work.begin(), work.end(), [](const Work& a, const Work& b) { return a.resolution < b.resolution; });
  if (mode == 1) {
    for (auto it = work.rbegin(); it != work.rend(); ++it) out->push_back(it->layer);
  } else {
    for (const Work& w : work) out->push_back(w.layer);
  }
  return static_cast<int>(out->size());
}

// Compares pixels per view unit. For 1000 device pixels over a view 500 wide the display has 2, so
// a layer with 1.5 (difference 0.5) beats one with 4 (difference 2). Returns -1 when nothing fits.
int OrvWai::ChooseLayer(const CoordBlock& view, double viewWidth, double devicePixels, double denominator,
                        const std::map<int, int32_t>* visibility, int typeCheck,
                        const std::map<int, int32_t>* projectLayers) {
  std::vector<int> candidates;
  if (denominator > 0) {
    OrvBase* project = GetOwnerProject();
    const auto synced = OrvGetWaiProjectQueries().syncedLayerState;
    for (int i = 0; i < GetLayerCount(); ++i) {
      const OrvWaiLayer* layer = GetLayer(i);
      // A synchronised layer is skipped only when the callback answers 0; without a project or a
      // callback it goes on to the ordinary test.
      if (layer != nullptr && layer->DispSyncLayer != 0 && project != nullptr && synced != nullptr &&
          synced(project, layer->GetTitle(), projectLayers, denominator) == 0)
        continue;
      if (IsLayerEligible(i, view, denominator, visibility, typeCheck)) candidates.push_back(i);
    }
    if (candidates.empty()) return -1;
    // A single candidate wins without being measured, so it is returned even when the view has no
    // width.
    if (candidates.size() == 1) return candidates.front();
  } else {
    // Without a denominator every index goes in untested; the loop below weeds out the ineligible
    // ones.
    for (int i = 0; i < GetLayerCount(); ++i) candidates.push_back(i);
  }
  if (viewWidth <= 0) return -1;
  const double display = devicePixels / viewWidth;
  CoordInfo target;
  target.SetBlock(view);
  int best = -1;
  double bestDifference = 0;
  for (int index : candidates) {
    // Every test but the scale range again, by the layer's index.
    if (!IsLayerEligible(index, view, 0, visibility, typeCheck)) continue;
    const _OrvWaiImage* first = GetLayer(index)->GetImage(0);
    QyDRect extent{};
    if (!WaiImageBounds(first->f, &extent)) continue;
    // The extent is converted to the view's coordinates so that its width is in the same unit as
    // viewWidth.
    CoordInfo source;
    source.SetBlock(first->f.coord);
    // The answer says whether anything was converted; the rectangle is
    // filled either way.
    QyDRect converted{};
    source.TransformRect(extent, target, converted);
    const double width = std::fabs(converted.x2 - converted.x1);
    if (width <= 0) continue;
    const double difference = std::fabs(first->f.header.biWidth / width - display);
    // The strict comparison keeps the lower index when two layers fit equally well.
    if (best < 0 || difference < bestDifference) {
      best = index;
      bestDifference = difference;
    }
  }
  return best;
}
