// Overlap-free placement of deferred labels: rectangle logic only, no drawing.
// Mode 1 shifts labels vertically above or below the labels that overlap
// them; mode 2 pushes the rectangles of a RectAlignFix set apart, optionally
// away from obstacle rectangles and dropping labels that stay overlapped.
#pragma once
#include <cstdint>
#include <set>
#include <vector>

#include "foundation/qy_rect.h"
#include "render/labels/deferred_label.h"

// Settings of section "SystemEnvMgr", read at every placement.
struct PlacementSettings {
  int alignMode = 0;      // "AlignMode": below 1 mode 1, else mode 2
  int alignModeEx = 0;    // "AlignModeEx": mode 2 avoids the obstacle rectangles
  int alignModeEx2 = 0;   // "AlignModeEx2": mode 2 drops labels still overlapping
  double alignMargin = 0; // "AlignMargin": growth of every rectangle in mode 2
  int alignLevel = 0;     // "AlignLevel": iterations of mode 1
};
PlacementSettings ReadPlacementSettings();

// Closed spans [a, b] and [c, d] overlap (a shared end counts).
bool SpansOverlap(int a, int b, int c, int d);
// The span [c, d] of a moved entry against [a, b]: 1 only its start lies
// inside, 2 only its end, 3 containment either way, 0 apart.
int ClassifySpan(double c, double d, double a, double b);

// Mode 1. It works on the labels' boxes: the rectangle, the label's
// position in the list and its fixed flag.
struct LabelBox {
  RECT rect;
  int label;
  uint8_t fixed;
};
int PlacementIterations(int alignLevel, int labelCount);
std::vector<LabelBox> LabelBoxes(const std::vector<DeferredLabel>& labels);
// Ascending by top, ties in their present order.
void SortLabelsByTop(std::vector<LabelBox>& boxes);
// Moves box p below or above the boxes before it that overlap it; 1 when moved.
int ShiftLabelVertically(std::vector<LabelBox>& boxes, int p);
// The whole of mode 1: numbering, iterations, and each label's box, anchor
// and displacement moved by its shift; the labels keep their list order.
void PlaceLabelsVertically(std::vector<DeferredLabel>& labels, int iterations);

class RectAlignFix {
 public:
  struct Entry {
    double left = 0, top = 0, right = 0, bottom = 0;
    int state = 1;   // 0 fixed, 9 still overlapping after resolution, else movable
    int label = -1;  // position in the deferred-label list, -1 for an obstacle
    int moves = 0;
  };
  static constexpr int kStillOverlapping = 9;

  // Appends an entry; with a growth the rectangle keeps its centre and its
  // width and height are multiplied by (1 + growth). Answers the entry count.
  int Add(const QyDRect& rect, int label, int movable, double growth);
  // Moves the movable entries apart; answers the iterations with moves.
  // The entries are left in the order by top, `settled` holding the
  // positions of the movable ones that overlap nothing. An iteration's work
  // follows its moves: the order by top, the cell index and each entry's
  // overlapping entries are kept up to date as entries move, and only the
  // entries that some overlapping one would push are searched.
  int Resolve(int maxIterations, std::set<int>* settled);
  void SortByTop();
  // x class in the low nibble, y class in bits 4 and 5; 0 unless both overlap.
  static int ClassifyOverlap(const Entry& moved, const Entry& other);
  // How far entry `moved` goes to clear `other`, which overlaps it: along
  // the axis its overlap class and the smaller depth choose.
  static void MoveApart(const Entry& moved, const Entry& other, double* mx, double* my);

  std::vector<Entry> entries;
  // Threads a resolution may use (0: as many as pay, up to four); the
  // result is the same for any number. `threadsUsed`: those the last
  // resolution ran on.
  int threads = 0;
  int threadsUsed = 0;
};

// The work mode 2 did: the moving iterations run in all resolutions and the
// moves of the entries in them.
struct RectanglePlacementWork {
  int iterations = 0;
  long long moves = 0;
  int threads = 0;  // the most threads a resolution ran on
};

// The whole of mode 2: the set of label rectangles (and obstacles), up to 11
// outer resolutions, every move written back into the labels. `work`, when
// given, receives what it took.
void PlaceLabelsByRectangles(std::vector<DeferredLabel>& labels, const std::vector<QyDRect>& obstacles,
                             const PlacementSettings& settings, RectanglePlacementWork* work = nullptr);
