/*
 * Computes every child rectangle of the pane from the client size, without touching a window.
 * Button sizes are scaled by dpi / 96 first, and the remaining space is divided from those
 * results. Gaps are fixed pixel counts that do not scale.
 */
#include "survey/db_list_layout.h"

#include <algorithm>

namespace {
// A pane narrower or lower than its fixed parts leaves the others empty
// rather than with a negative size.
int AtLeastZero(int size) { return std::max(0, size); }
}  // namespace

DbListLayout LayoutDbListPane(const DbListLayoutInput& in) {
  DbListLayout out;
  const int W = in.width, H = in.height;
  if (W <= 0 || H <= 0) return out;
  out.placed = true;
  const int bw = in.buttonWidth * in.dpi / 96;
  const int bh = in.buttonHeight * in.dpi / 96;
  // One row at the top; a separator is an eighth of a button wide.
  int x = 2;
  for (bool separator : in.separators) {
    // With 60-pixel buttons, a button, a separator and a button start at x = 2, 68 and 81.
    const int w = separator ? bw / 8 : bw;
    out.commandButtons.push_back({x, 1, w, bh});
    x += w + 6;
  }
  const int uw = (in.uidWidth > 0 ? in.uidWidth : in.buttonWidth) * in.dpi / 96;
  const int nw = bw * 3 / 4;
  out.recordRowHeight = bh;
  const int top = bh + 3;
  if (in.hideRecordList || W <= nw) {
    out.recordList = {0, top, 0, AtLeastZero(H - bh - 6)};
  } else {
    out.recordList = {2, top, std::min(uw, W - nw), AtLeastZero(H - bh - 6)};
  }
  // Multiplying before dividing keeps precision: H = 600 and bh = 40 give 554 * 7 / 10 = 387.
  const int a = AtLeastZero(H - bh - 6) * 7 / 10;
  const int s = a / 6;
  for (int j = 0; j < 6; ++j) out.navigationButtons[static_cast<size_t>(j)] = {W - 1 - nw, top + s * j, nw, AtLeastZero(s - 1)};
  int x0 = uw + 5, w0 = AtLeastZero(W - uw - nw - 6);
  if (in.hideRecordList) {
    x0 = 0;
    w0 = AtLeastZero(W - nw);
  }
  // Capping at a keeps the field list's height a - p from going negative. The pinned height is
  // already in pixels and is not scaled.
  const int p = std::min(AtLeastZero(in.pinnedHeight), a);
  out.pinnedShown = p > 0;
  if (out.pinnedShown) out.pinnedList = {x0, top, w0, p};
  out.fieldList = {x0, top + p, w0, a - p};
  const int stripTop = bh + a + 5;
  out.attachmentStrip = {x0, stripTop, w0, AtLeastZero((H - 2) - stripTop)};
  for (int i = 0; i < 5; ++i) {
    out.attachmentButtons[static_cast<size_t>(i)] = {W - 1 - nw, stripTop + i * (nw + 5), nw, nw};
  }
  out.listView = {0, top, W, AtLeastZero(H - 2 * bh - 7)};
  return out;
}
