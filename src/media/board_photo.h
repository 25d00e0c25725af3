// The board over a photo: the rules of the board-over-photo dialog that need
// no window. The transparency items and their stored `Alpha`, the placement
// of the board in the view from `CX`, `CY` and `Factor`, the view's visible
// part and its zoom steps, the composition of the board into a copy of the
// photo, and the names of the composed copies.
#pragma once
#include <string>

class OrvImage;

// A rectangle of four doubles with x2 >= x1 and y2 >= y1.
struct BoardRect {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  double Width() const { return x2 - x1; }
  double Height() const { return y2 - y1; }
};

// The settings section of the dialog and the limits of the size factor.
inline constexpr char16_t kBoardPhotoSection[] = u"BoardPhotoDlg";
inline constexpr double kBoardFactorMin = 0.1, kBoardFactorMax = 0.8;
inline constexpr int kBoardAlphaItemCount = 10;

// The `Alpha` stored for item n of the transparency list (n x 10 percent
// transparent): 0 (opaque) for item 0, else the integer part of
// (10 - n) / 10 x 255.
int BoardAlphaOfItem(int item);
// The item shown for a stored `Alpha`: 0 for 0, else (255 - alpha) / 255 x 10
// rounded half away from zero, at most 9.
int BoardItemOfAlpha(int alpha);
// The item's text, " %d  %%" of its percentage.
std::u16string BoardAlphaItemText(int item);
// The size factor one step larger or smaller, kept within 0.1 and 0.8.
double BoardFactorStep(double factor, double step, bool larger);

// The view's rectangles after a placement: V the whole photo (image pixels),
// D where it is drawn, B where the board is drawn (both view pixels), the
// view scale, and the board's centre as fractions of D (the `CX`, `CY` to
// store).
struct BoardPlacement {
  BoardRect view, display, board;
  double scale = 1.0;
  double cx = 0, cy = 0;
};
// The placement of a board of boardW x boardH over a photo of photoW x photoH
// fitted into a client area of clientW x clientH: the board's shorter side is
// factor x the shorter side of D, its centre at (cx, cy) of D.
BoardPlacement PlaceBoardRects(int photoW, int photoH, int clientW, int clientH, int boardW, int boardH,
                               double factor, double cx, double cy);
// The centre of B as fractions of D (the relative position kept across a
// new placement); (0, 0) for an empty D.
void BoardCentreIn(const BoardRect& display, const BoardRect& board, double* cx, double* cy);

// The visible part V for a wanted rectangle R of the photo (image pixels) in
// a client area of clientW x clientH: R widened to at least 4 x 4, scaled to
// fit and centred on R, with V's left and top not below 0.
BoardRect BoardVisiblePart(BoardRect wanted, int clientW, int clientH);
// The zoom steps of the view's zoom tool, as the rectangle to show next: in by
// 2 about a point, out by 2 about V's centre, and a pan by the offset.
BoardRect BoardZoomIn(const BoardRect& view, double x, double y);
BoardRect BoardZoomOut(const BoardRect& view);
BoardRect BoardPan(const BoardRect& view, double dx, double dy);
// The normalised rectangle between two points.
BoardRect BoardSpan(double x1, double y1, double x2, double y2);

// A new image: a copy of the photo with the board scaled into B mapped from
// D into photo pixels and blended over it with the opacity `Alpha` (0 and
// 255 opaque), pure white left out; its JPEG quality at least 95 (above 95
// kept). Boards or photos of fewer than 24 bits are not blended (a plain
// copy). Null when the photo has no picture or its copy cannot be made.
OrvImage* ComposeBoard(const OrvImage& photo, const OrvImage& board, const BoardRect& display,
                       const BoardRect& boardRect, int alpha);

// The name of the copy the user composed: "<folder>/<title>-<n>-BM<ext>" with
// the first n from 2 to 999 that names no file; empty when all are taken.
std::u16string ManualBoardCopyName(const std::u16string& photo);
// The name of the automatic copy: "<folder>/<title>-BM<ext>", else the first
// free "<title>-<n>-BM<ext>" with n from 1 to 9999; empty when all are taken.
std::u16string AutoBoardCopyName(const std::u16string& photo);
