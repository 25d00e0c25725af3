/*
 * Turns a text frame's outline into a region and takes it out of the device and GDI+ clips for the
 * life of one object, whose destructor puts back what the constructor saved.
 */
#include "render/labels/text_frame_clip.h"

#include "core/orv_text_frame.h"
#include "graphics/qy_gdi_graphics.h"
#include "platform/plat_clip_region.h"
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
  // From here the region is this constructor's to delete. With none, excluded_ stays null and the
  // destructor changes nothing.
  if (box == nullptr) return;
  // The device's clip less the frame; without a clip, everything less it.
  saved_ = CreateRectRgn(0, 0, 0, 0);
  // GetClipRgn returns 1 only when a clip is set. Otherwise saved_ goes back to null, and
  // selecting null in the destructor removes the clip altogether.
  if (GetClipRgn(dc_, saved_) != 1) {
    DeleteObject(saved_);
    saved_ = nullptr;
  }
  excluded_ = saved_ != nullptr ? CreateRectRgn(0, 0, 0, 0) : CreateRectRgn(-kReach, -kReach, kReach, kReach);
  CombineRgn(excluded_, saved_ != nullptr ? saved_ : excluded_, box, RGN_DIFF);
  SelectClipRgn(dc_, excluded_);
  if (graphics_ != nullptr) {
    graphicsState_ = graphics_->Save();
    graphics_->SetClipRegion(box, CombineModeExclude);
  }
  DeleteObject(box);
}

FrameClipExclusion::~FrameClipExclusion() {
  if (excluded_ == nullptr) return;
  SelectClipRgn(dc_, saved_);
  if (graphics_ != nullptr && graphicsState_ != 0) graphics_->Restore(graphicsState_);
  if (saved_ != nullptr) DeleteObject(saved_);
  DeleteObject(excluded_);
}
