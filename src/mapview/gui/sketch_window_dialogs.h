// The sketch tool's dialogs over the program's windows: the element menu
// dialog CZQShapeMenuDlg and the sketch palette CZQShapeDlg beside the map
// view.
#pragma once
#include <functional>

#include "mapview/sketch_dialogs.h"
#include "ui/gui/command_button.h"

class SketchWindowDialogs : public SketchDialogs {
 public:
  // The pictures of the dialogs' buttons, and the on-screen keyboard switch
  // (1 show, 0 hide; non-zero when shown) of the element menu's check box.
  explicit SketchWindowDialogs(CommandImageFinder findImage = {}, std::function<int(int)> showKeyboard = {})
      : findImage_(std::move(findImage)), showKeyboard_(std::move(showKeyboard)) {}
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
  std::function<int(int)> showKeyboard_;
};
