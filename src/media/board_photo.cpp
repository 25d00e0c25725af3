/*
 * Holds no state: each function works from its arguments alone, except the copy names, which also
 * look at the disk. PlaceBoardRects fits the photo into the client area and sets the board on it
 * in view pixels. ComposeBoard takes a display and a board rectangle of that kind and carries the
 * board into photo pixels by their ratio, so the copy keeps the photo's own size. Zooming and
 * panning give rectangles without limits, which BoardVisiblePart can bring to the client area's
 * proportions.
 */
#include "media/board_photo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "foundation/qy_file.h"
#include "foundation/qy_split_path.h"
#include "graphics/packed_dib.h"
#include "graphics/packed_dib_scale.h"
#include "platform/plat_utf8.h"
#include "raster/orv_image.h"
#include "raster/orv_image_reduce_blend.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int kComposedJpegQuality = 95;
constexpr double kMinVisibleSide = 4;

std::u16string CopyNumber(int n) { return plat::FromUtf8(std::to_string(n)); }

// "<drive><folder><title><middle>-BM<ext>"
std::u16string CopyName(const QySplitPath& parts, const std::u16string& middle) {
  return parts.GetFolder() + parts.Name() + middle + u"-BM" + parts.Ext();
}

}  // namespace

int BoardAlphaOfItem(int item) {
  if (item <= 0 || item >= kBoardAlphaItemCount) return 0;
  // The cast drops the fraction: item 3 gives 0.7 x 255 = 178.5, stored as 178, which
  // BoardItemOfAlpha turns back into 3.
  return static_cast<int>((10 - item) / 10.0 * 255);
}

int BoardItemOfAlpha(int alpha) {
  if (alpha == 0) return 0;
  const int item = static_cast<int>(std::round((255 - alpha) / 255.0 * 10));
  // An alpha of 1 rounds to 10, one past the last item, and is clamped to 9; values above 255 end
  // at 0.
  return std::clamp(item, 0, kBoardAlphaItemCount - 1);
}

std::u16string BoardAlphaItemText(int item) {
  char text[16];
  std::snprintf(text, sizeof text, " %d  %%", item * 10);
  return plat::FromUtf8(text);
}

double BoardFactorStep(double factor, double step, bool larger) {
  // Only the limit in the step's direction is applied: 0.75 enlarged by 0.1 stops at 0.8.
  return larger ? std::min(factor + step, kBoardFactorMax) : std::max(factor - step, kBoardFactorMin);
}

void BoardCentreIn(const BoardRect& display, const BoardRect& board, double* cx, double* cy) {
  const double w = display.Width(), h = display.Height();
  *cx = w > 0 ? (board.x1 + board.x2) / 2 / w : 0;
  *cy = h > 0 ? (board.y1 + board.y2) / 2 / h : 0;
}

BoardPlacement PlaceBoardRects(int photoW, int photoH, int clientW, int clientH, int boardW, int boardH,
                               double factor, double cx, double cy) {
  BoardPlacement placed;
  const double w = photoW > 0 ? photoW : 0.1, h = photoH > 0 ? photoH : 0.1;
  placed.view = {0, 0, w - 1, h - 1};
  // A photo wider in proportion than the client area is fitted by width, any other by height: 4000
  // x 3000 in 800 x 800 gives 0.2 and a display of 800 x 600.
  const double s = w / h > static_cast<double>(clientW) / std::max(clientH, 1) ? clientW / w : clientH / h;
  placed.scale = s;
  placed.display = {0, 0, std::round(w * s), std::round(h * s)};
  const double dw = placed.display.Width(), dh = placed.display.Height();
  const double shorter = std::max(std::min(boardW, boardH), 1);
  // On an 800 x 600 display, factor 0.5 makes the shorter side 300, so an 800 x 600 board is drawn
  // 400 x 300; centred at (0.5, 0.5) it starts at (200, 150).
  const double side = factor * std::min(dw, dh);
  const double bw = side * boardW / shorter, bh = side * boardH / shorter;
  const double left = dw * cx - bw / 2, top = dh * cy - bh / 2;
  placed.board = {left, top, left + bw, top + bh};
  BoardCentreIn(placed.display, placed.board, &placed.cx, &placed.cy);
  return placed;
}

BoardRect BoardVisiblePart(BoardRect r, int clientW, int clientH) {
  // Widening first keeps the height and the scale below from being zero when the wanted rectangle
  // is a single point.
  r.x2 = std::max(r.x2, r.x1 + kMinVisibleSide);
  r.y2 = std::max(r.y2, r.y1 + kMinVisibleSide);
  const double cw = std::max(clientW, 1), ch = std::max(clientH, 1);
  const double s = r.Width() / r.Height() > cw / ch ? cw / r.Width() : ch / r.Height();
  const double hw = cw / s / 2, hh = ch / s / 2;
  const double mx = (r.x1 + r.x2) / 2, my = (r.y1 + r.y2) / 2;
  BoardRect v;
  // Stopping at 0 shifts the part without shrinking it, as the far edge is counted from the near
  // one. For x 100 to 300, y 100 to 200 in 400 x 400, the scale is 2 and the part runs from (100,
  // 50) to (299, 249).
  v.x1 = std::max(0.0, mx - hw);
  v.x2 = v.x1 + 2 * hw - 1;
  v.y1 = std::max(0.0, my - hh);
  v.y2 = v.y1 + 2 * hh - 1;
  return v;
}

BoardRect BoardZoomIn(const BoardRect& view, double x, double y) {
  // A quarter of the size on either side of the point leaves half the width and height.
  const double hw = view.Width() / 4, hh = view.Height() / 4;
  return {x - hw, y - hh, x + hw, y + hh};
}

BoardRect BoardZoomOut(const BoardRect& view) {
  const double mx = (view.x1 + view.x2) / 2, my = (view.y1 + view.y2) / 2;
  return {mx - view.Width(), my - view.Height(), mx + view.Width(), my + view.Height()};
}

BoardRect BoardPan(const BoardRect& view, double dx, double dy) {
  return {view.x1 + dx, view.y1 + dy, view.x2 + dx, view.y2 + dy};
}

BoardRect BoardSpan(double x1, double y1, double x2, double y2) {
  return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

OrvImage* ComposeBoard(const OrvImage& photo, const OrvImage& board, const BoardRect& display,
                       const BoardRect& boardRect, int alpha) {
  if (photo.GetDib() == nullptr || display.Width() <= 0 || display.Height() <= 0) return nullptr;
  // The copy of the photo takes its settings through the block form and its
  // picture as one block copy.
  std::unique_ptr<OrvImage> result(photo.Duplicate(0));
  if (!result) return nullptr;
  PackedDib* picture = DibDuplicate(photo.GetDib());
  if (picture == nullptr) return nullptr;
  QyDibFree(result->SetDib(picture));
  result->SetJpegQuality(std::max(photo.GetJpegQuality(), kComposedJpegQuality));

  const double pw = photo.GetWidth(), ph = photo.GetHeight();
  // With a photo 4000 wide on a display 800 wide, board edges 200 and 600 become columns 1000 and
  // 3000; both ends count, so the width is 2001.
  const int x1 = static_cast<int>(pw * boardRect.x1 / display.Width());
  const int x2 = static_cast<int>(pw * boardRect.x2 / display.Width());
  const int y1 = static_cast<int>(ph * boardRect.y1 / display.Height());
  const int y2 = static_cast<int>(ph * boardRect.y2 / display.Height());
  const int w = x2 - x1 + 1, h = y2 - y1 + 1;
  // From here on, a board that cannot be blended still yields the plain copy, which the caller
  // owns.
  if (board.GetDib() == nullptr || w <= 0 || h <= 0) return result.release();
  const int bits = board.GetBitCount(), photoBits = photo.GetBitCount();
  if ((bits != 24 && bits != 32) || (photoBits != 24 && photoBits != 32)) return result.release();
  OrvImage scaled;
  scaled.SetDib(QyDibScaledSubImage(w, h, 0, 0, board.GetWidth(), board.GetHeight(), board.GetDib()));
  if (scaled.GetDib() == nullptr) return result.release();
  scaled.SetTransparentColor(kWhite);
  scaled.SetTransparent(1);
  OrvImageBlend(result.get(), x1, y1, w, h, &scaled, 0, 0, alpha, 0);
  return result.release();
}

std::u16string ManualBoardCopyName(const std::u16string& photo) {
  const QySplitPath parts(photo);
  for (int n = 2; n <= 999; ++n) {
    const std::u16string name = CopyName(parts, u"-" + CopyNumber(n));
    // Nothing is created here, so asking again before a file is written gives the same name.
    if (!QyFileExists(name)) return name;
  }
  return {};
}

std::u16string AutoBoardCopyName(const std::u16string& photo) {
  const QySplitPath parts(photo);
  const std::u16string plain = CopyName(parts, u"");
  if (!QyFileExists(plain)) return plain;
  for (int n = 1; n <= 9999; ++n) {
    const std::u16string name = CopyName(parts, u"-" + CopyNumber(n));
    if (!QyFileExists(name)) return name;
  }
  return {};
}
