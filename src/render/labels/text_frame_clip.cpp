#include "render/labels/text_frame_clip.h"

#include "core/orv_text_frame.h"
#include "graphics/qy_gdi_graphics.h"
#include "platform/plat_gdiplus.h"
#include "render/labels/text_box_geometry.h"

namespace {
// Far beyond any device the renderer draws on.
constexpr int kReach = 120000;
}  // namespace

FrameClipExclusion::FrameClipExclusion(HDC dc, QyGdiGraphics* graphics, OrvTextFrame& frame, const POINT c[4],
                                       double dpi)
    : dc_(dc), graphics_(graphics) {
  frame.SetBuildRegion(1);
  frame.Draw(dc, BoxFrameCorners(c).data(), dpi);
  frame.SetBuildRegion(0);
  HRGN box = frame.TakeRegion();
  if (box == nullptr) return;
  excluded_ = CreateRectRgn(-kReach, -kReach, kReach, kReach);
  CombineRgn(excluded_, excluded_, box, RGN_DIFF);
  SelectClipRgn(dc_, excluded_);
  if (graphics_ != nullptr) graphics_->SetClipRegion(box, CombineModeExclude);
  DeleteObject(box);
}

FrameClipExclusion::~FrameClipExclusion() {
  if (excluded_ == nullptr) return;
  SelectClipRgn(dc_, nullptr);
  if (graphics_ != nullptr) graphics_->ResetClip();
  DeleteObject(excluded_);
}
