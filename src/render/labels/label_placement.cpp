// Overlap-free label placement, modes 1 and 2.
#include "render/labels/label_placement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"

namespace {

constexpr const char16_t* kSection = u"SystemEnvMgr";
constexpr int kScanLimit = 100;         // labels looked at behind each label in mode 1
constexpr int kOverlapLimit = 10;       // overlapping labels collected in mode 1
constexpr int kResolveIterations = 100; // moving iterations of one resolution in mode 2
constexpr int kOuterIterations = 11;    // resolutions of mode 2

}  // namespace

PlacementSettings ReadPlacementSettings() {
  QyProfileLock lock(0);
  PlacementSettings s;
  s.alignMode = QyGetProfileInt(kSection, u"AlignMode", 0, nullptr);
  s.alignModeEx = QyGetProfileInt(kSection, u"AlignModeEx", 0, nullptr);
  s.alignModeEx2 = QyGetProfileInt(kSection, u"AlignModeEx2", 0, nullptr);
  s.alignMargin = QyGetProfileDouble(kSection, u"AlignMargin", 0.0, nullptr);
  s.alignLevel = QyGetProfileInt(kSection, u"AlignLevel", 0, nullptr);
  return s;
}

bool SpansOverlap(int a, int b, int c, int d) {
  return (c >= a && c <= b) || (d >= a && d <= b) || (a >= c && b <= d);
}

// ---- Mode 1 ----------------------------------------------------------------

int PlacementIterations(int alignLevel, int labelCount) {
  if (alignLevel >= 0) return std::max(1, alignLevel);
  return std::min(20, std::max(1, 2000 / (labelCount + 1)));
}

std::vector<LabelBox> LabelBoxes(const std::vector<DeferredLabel>& labels) {
  std::vector<LabelBox> boxes(labels.size());
  for (size_t i = 0; i < labels.size(); ++i) boxes[i] = LabelBox{labels[i].rect, static_cast<int>(i), labels[i].fixed};
  return boxes;
}

void SortLabelsByTop(std::vector<LabelBox>& boxes) {
  std::stable_sort(boxes.begin(), boxes.end(), [](const LabelBox& a, const LabelBox& b) { return a.rect.top < b.rect.top; });
}

int ShiftLabelVertically(std::vector<LabelBox>& boxes, int p) {
  LabelBox& label = boxes[static_cast<size_t>(p)];
  int looked = 0, found = 0;
  int top = 0, bottom = 0;
  for (int q = p - 1; q >= 0 && looked < kScanLimit && found < kOverlapLimit; --q, ++looked) {
    const RECT& other = boxes[static_cast<size_t>(q)].rect;
    if (!SpansOverlap(other.top, other.bottom, label.rect.top, label.rect.bottom) ||
        !SpansOverlap(other.left, other.right, label.rect.left, label.rect.right))
      continue;
    top = found == 0 ? other.top : std::min(top, other.top);
    bottom = found == 0 ? other.bottom : std::max(bottom, other.bottom);
    ++found;
  }
  if (found == 0) return 0;
  const int h = label.rect.bottom - label.rect.top;
  const int g = h / 3;
  const int shift = top < label.rect.top ? bottom + g - label.rect.top : top - g - label.rect.bottom;
  label.rect.top += shift;
  label.rect.bottom += shift;
  return 1;
}

void PlaceLabelsVertically(std::vector<DeferredLabel>& labels, int iterations) {
  int movable = 0;
  for (size_t i = 0; i < labels.size(); ++i) {
    labels[i].sequence = static_cast<int>(i);
    if (!labels[i].fixed) ++movable;
  }
  if (movable == 0) return;
  // The labels' boxes are sorted and shifted, not the labels themselves: a
  // label carries every drawing argument, and moving those around in every
  // sort cost more than the placement. The labels stay in their list order,
  // which is the order the sort by sequence number gives back.
  std::vector<LabelBox> boxes = LabelBoxes(labels);
  for (int it = 0; it < iterations; ++it) {
    SortLabelsByTop(boxes);
    int moved = 0;
    for (int p = 0; p < static_cast<int>(boxes.size()); ++p)
      if (!boxes[static_cast<size_t>(p)].fixed) moved += ShiftLabelVertically(boxes, p);
    if (moved == 0) break;
  }
  // A shift moves the label's box, its anchor and its displacement alike.
  for (const LabelBox& box : boxes) {
    DeferredLabel& label = labels[static_cast<size_t>(box.label)];
    const int shift = box.rect.top - label.rect.top;
    label.rect = box.rect;
    label.anchor.y += shift;
    label.dy += shift;
  }
}

// ---- Mode 2 ----------------------------------------------------------------

void PlaceLabelsByRectangles(std::vector<DeferredLabel>& labels, const std::vector<QyDRect>& obstacles,
                             const PlacementSettings& settings, RectanglePlacementWork* work) {
  if (work != nullptr) *work = RectanglePlacementWork{};
  const double growth = settings.alignMargin;
  RectAlignFix set;
  std::vector<double> centreX, centreY;
  std::vector<int> startDx, startDy;
  for (size_t i = 0; i < labels.size(); ++i) {
    const RECT& r = labels[i].rect;
    set.Add(QyDRect(r.left, r.top, r.right, r.bottom), static_cast<int>(i), labels[i].fixed ? 0 : 1, growth);
    centreX.push_back((r.left + r.right) / 2.0);
    centreY.push_back((r.top + r.bottom) / 2.0);
    startDx.push_back(labels[i].dx);
    startDy.push_back(labels[i].dy);
  }
  if (settings.alignModeEx > 0)
    for (const QyDRect& o : obstacles) set.Add(o, -1, 0, growth);

  // Every resolution's moves are written back before the stop tests, so the
  // labels are drawn where the last resolution left them; the labels still
  // overlapping after the last one are dropped.
  auto writeBack = [&]() {
    for (const RectAlignFix::Entry& e : set.entries) {
      if (e.state == 0 || e.label < 0) continue;
      const size_t i = static_cast<size_t>(e.label);
      DeferredLabel& label = labels[i];
      label.dx = startDx[i] + static_cast<int>(std::lround((e.left + e.right) / 2 - centreX[i]));
      label.dy = startDy[i] + static_cast<int>(std::lround((e.top + e.bottom) / 2 - centreY[i]));
      label.rect = RECT{static_cast<int32_t>(std::lround(e.left)), static_cast<int32_t>(std::lround(e.top)),
                        static_cast<int32_t>(std::lround(e.right)), static_cast<int32_t>(std::lround(e.bottom))};
    }
  };
  std::set<int> settled;
  long long previous = -1;
  for (int it = 0; it < kOuterIterations; ++it) {
    const int moved = set.Resolve(kResolveIterations, &settled);
    if (work != nullptr) {
      work->iterations += std::min(kResolveIterations, moved + 1);
      work->threads = std::max(work->threads, set.threadsUsed);
    }
    writeBack();
    if (moved < 1 || static_cast<long long>(settled.size()) == previous) break;
    previous = static_cast<long long>(settled.size());
  }
  if (settings.alignModeEx2 > 0)
    for (const RectAlignFix::Entry& e : set.entries)
      if (e.label >= 0 && e.state == RectAlignFix::kStillOverlapping)
        labels[static_cast<size_t>(e.label)].stringHandle = -1;
  if (work != nullptr)
    for (const RectAlignFix::Entry& e : set.entries) work->moves += e.moves;
}
