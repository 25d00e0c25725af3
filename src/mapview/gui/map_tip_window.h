// The map view's tip window: the attribute tips drawn by the HTML tooltip.
#pragma once
#include "mapview/attribute_tips.h"
#include "ui/gui/qy_tool_tip.h"

// Adapts one QyToolTip to the MapTipWindow interface. Most calls go straight through; the
// auto-hide flag and the hit item are merely kept here for the caller to read back, so setting
// them does not touch the tooltip.
class MapTipToolTip : public MapTipWindow {
 public:
  bool ShowAt(int x, int y, const std::u16string& html) override { return tip_.ShowAt(QPoint(x, y), html); }
  void HideTip() override { tip_.HideTip(); }
  bool IsShowing() const override { return tip_.IsShowing(); }
  void SetLook(const Look& look) override;
  void SetStyleSheet(const std::u16string& css) override { tip_.SetStyleSheet(css); }
  void SetBaseFont(const std::u16string& face, int points, int flags, uint32_t colour) override {
    // Bits 0 and 1 of the flags become two separate switches: 3 sets both, and higher bits are
    // ignored.
    tip_.SetBaseFont(face, points, (flags & 1) != 0, (flags & 2) != 0, colour);
  }
  void SetDpi(int dpi) override { tip_.SetDpi(dpi); }
  void SetTempFiles(const std::vector<std::u16string>& files) override { tip_.SetTempFiles(files); }
  void SetAutoHide(bool on) override { autoHide_ = on; }
  bool AutoHide() const override { return autoHide_; }
  void SetItem(const TipHitItem& item) override { item_ = item; }
  TipHitItem Item() const override { return item_; }
  bool Contains(int x, int y) const override;

  QyToolTip& ToolTip() { return tip_; }

 private:
  QyToolTip tip_;
  bool autoHide_ = true;
  // HideTip leaves this as it is, so Item() still answers the last item set.
  TipHitItem item_;
};
