// The sketch tool's dialogs over the program's windows: the element menu
// dialog CZQShapeMenuDlg and the sketch palette CZQShapeDlg beside the map
// view.
#pragma once
#include "mapview/sketch_dialogs.h"
#include "ui/gui/command_button.h"

class SketchWindowDialogs : public SketchDialogs {
 public:
  explicit SketchWindowDialogs(CommandImageFinder findImage = {}) : findImage_(std::move(findImage)) {}
  int RunElementMenu(RenderParams* symbols, int styleLock, int kind, ZQShape::ZQElm& element) override;
  void ShowPalette(MapCtrlView* view) override;
  bool PaletteExists() override;
  void SetPaletteVisible(bool visible) override;
  void DestroyPalette() override;
  void EnablePalette(int value) override;
  void EnableFinish(bool on) override;
  void RefreshPalette() override;

 private:
  CommandImageFinder findImage_;
};
