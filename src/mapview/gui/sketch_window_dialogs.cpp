/*
 * Runs the sketch tool's modal element menu and manages its palette window. The menu edits a copy
 * of the caller's element and writes it back after OK alone. The calls that hide, refresh or
 * destroy the palette look it up through SketchPalette() each time instead of keeping a pointer,
 * and do nothing when there is none.
 */
#include "mapview/gui/sketch_window_dialogs.h"

#include <QApplication>
#include <QWidget>

#include "mapview/gui/sketch_palette_dlg.h"
#include "mapview/gui/zq_shape_menu_dlg.h"
#include "mapview/map_ctrl_view.h"
#include "platform/gui/plat_controls.h"

namespace {

// Null also when the host is not a widget; ShowPalette then passes no parent window.
QWidget* WindowOf(MapCtrlView* view) {
  return view != nullptr ? dynamic_cast<QWidget*>(view->GetHost()) : nullptr;
}

}  // namespace

// The kind must match the element's real type, since static_cast checks nothing at run time.
// Returns 1 after OK, and 0 with the element untouched on cancel or for a kind not handled here.
int SketchWindowDialogs::RunElementMenu(RenderParams* symbols, int styleLock, int kind, ZQShape::ZQElm& element) {
  CZQShapeMenuDlg::RegisterTemplate();
  CZQShapeMenuDlg dialog(QApplication::activeWindow());
  dialog.symbols = symbols;
  dialog.styleLock = styleLock;
  dialog.kind = kind;
  dialog.findImage = findImage_;
  dialog.showKeyboard = showKeyboard_;
  switch (kind) {
    case ZQShape::kPoint: dialog.point = static_cast<ZQShape::ZQPoint&>(element); break;
    case ZQShape::kLine: dialog.line = static_cast<ZQShape::ZQLine&>(element); break;
    case ZQShape::kMultiLine: dialog.mline = static_cast<ZQShape::ZQMLine&>(element); break;
    case ZQShape::kPolygon: dialog.polygon = static_cast<ZQShape::ZQPolygon&>(element); break;
    default: return 0;
  }
  if (dialog.DoModal() != plat::IDOK) return 0;
  // Other kinds have already returned above, so default can only mean a polygon here.
  switch (kind) {
    case ZQShape::kPoint: static_cast<ZQShape::ZQPoint&>(element) = dialog.point; break;
    case ZQShape::kLine: static_cast<ZQShape::ZQLine&>(element) = dialog.line; break;
    case ZQShape::kMultiLine: static_cast<ZQShape::ZQMLine&>(element) = dialog.mline; break;
    default: static_cast<ZQShape::ZQPolygon&>(element) = dialog.polygon; break;
  }
  return 1;
}

void SketchWindowDialogs::ShowPalette(MapCtrlView* view) {
  QWidget* window = WindowOf(view);
  ShowSketchPalette(window != nullptr ? window->window() : nullptr, findImage_);
}

bool SketchWindowDialogs::PaletteExists() { return SketchPalette() != nullptr; }

void SketchWindowDialogs::SetPaletteVisible(bool visible) {
  if (CZQShapeDlg* palette = SketchPalette()) palette->setVisible(visible);
}

void SketchWindowDialogs::DestroyPalette() {
  CZQShapeDlg* palette = SketchPalette();
  if (palette == nullptr) return;
  palette->DestroyWindow();
  // Freeing waits for the event loop, so a palette handler that is still running can finish first.
  palette->deleteLater();
}

void SketchWindowDialogs::EnablePalette(int value) { EnableZQShapeDlg(value); }

void SketchWindowDialogs::EnableFinish(bool on) { EnableZQShapeFinish(on); }

void SketchWindowDialogs::RefreshPalette() {
  if (CZQShapeDlg* palette = SketchPalette()) palette->RefreshSketch();
}
