// CZQShapeDlg: the sketch palette, the button panel of the sketch tool in
// palette mode: point, line, polygon and circle drawing, moving, attribute
// editing, undo and redo, deleting one or all sketch elements, closing and
// finishing. Every button works on the current map tool when it is a sketch
// tool (SketchPaletteTool) and does nothing otherwise. At most one palette
// exists in the process; every 2 seconds it checks that the tool still has
// a sketch and closes when it has none.
#pragma once
#include <QPointer>

#include "ui/gui/command_button.h"
#include "ui/gui/qy_dialog_base.h"

class SketchPaletteTool;
class OrvTrack;

class CZQShapeDlg : public QyDialogBase {
 public:
  static constexpr unsigned kTemplateId = 1013;
  static constexpr int kFirstButton = 3301;
  static constexpr int kAttributeButton = 3306;
  static constexpr int kCloseButton = 3311;
  static constexpr int kFinishButton = 3312;
  static constexpr int kRefreshTimer = 1;
  static constexpr unsigned kRefreshMs = 2000;

  explicit CZQShapeDlg(CommandImageFinder findImage = {});

  // Runs a button as its click does.
  void Press(int buttonId);
  // Closes the palette when the current sketch tool has no sketch.
  void RefreshSketch();
  int AttributeEditOn() const { return attributeEdit_; }
  // Buttons 3301 to 3311 on or off; with keepAttribute 3306 stays on.
  void EnablePaletteButtons(bool on, bool keepAttribute);

  static void RegisterTemplate();

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int commandId) override;
  void OnTimer(plat::UINT id) override;
  void OnDestroy() override;

 private:
  CommandImageFinder findImage_;
  int attributeEdit_ = 0;
};

// Creates and shows the palette (once) over the parent.
CZQShapeDlg* ShowSketchPalette(QWidget* parent, const CommandImageFinder& findImage = {});
// The palette of the process, or null.
CZQShapeDlg* SketchPalette();
// Enables or disables the finish button 3312 of the palette, when it exists.
void EnableZQShapeFinish(bool on);
// Value 2 enables the palette with only 3306 of the buttons 3301 to 3311;
// any other value enables (non-zero) or disables (0) the palette and all of them.
void EnableZQShapeDlg(int value);
