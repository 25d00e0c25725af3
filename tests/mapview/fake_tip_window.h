// A tip window for the attribute-tip tests: keeps what it was asked to
// show, its look and its files, and deletes the files when it hides.
#pragma once
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "mapview/attribute_tips.h"

class FakeTipWindow : public MapTipWindow {
 public:
  bool ShowAt(int x, int y, const std::u16string& html) override {
    if (x < -10000) return false;
    shown = true;
    text = html;
    at = {x, y};
    ++shows;
    return true;
  }
  void HideTip() override {
    for (const auto& f : files) std::filesystem::remove(std::string(f.begin(), f.end()));
    files.clear();
    shown = false;
    text.clear();
  }
  bool IsShowing() const override { return shown; }
  void SetLook(const Look& l) override { look = l; }
  void SetStyleSheet(const std::u16string& css) override { styleSheet = css; }
  void SetBaseFont(const std::u16string&, int points, int, uint32_t) override { fontPoints = points; }
  void SetDpi(int d) override { dpi = d; }
  void SetTempFiles(const std::vector<std::u16string>& f) override { files = f; }
  void SetAutoHide(bool on) override { autoHide = on; }
  bool AutoHide() const override { return autoHide; }
  void SetItem(const TipHitItem& i) override { item = i; }
  TipHitItem Item() const override { return item; }
  bool Contains(int, int) const override { return false; }

  bool shown = false, autoHide = true;
  std::u16string text, styleSheet;
  std::pair<int, int> at;
  int shows = 0, dpi = 0, fontPoints = 0;
  Look look;
  std::vector<std::u16string> files;
  TipHitItem item;
};
