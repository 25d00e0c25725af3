// CZQShapeFixDlg: the confirmation panel of the stepwise map tools, a small
// floating window titled with what the current tool is doing, with a confirm
// button (3301) and a cancel button (3302). Its buttons report to the current
// map tool (OrvTrack::OnFixPanel). Panels of kinds 1 to 3 keep one large
// button: kind 1 the cancel button, kind 2 the same button captioned and
// reporting confirm, kind 3 without a caption. At most one panel exists in
// the process; Escape does not close it.
#pragma once
#include <QPointer>

#include <string>

#include "ui/gui/command_button.h"
#include "ui/gui/qy_dialog_base.h"

class CZQShapeFixDlg : public QyDialogBase {
 public:
  static constexpr unsigned kTemplateId = 1020;
  static constexpr int kConfirmId = 3301;
  static constexpr int kCancelId = 3302;

  CZQShapeFixDlg(int kind, CommandImageFinder findImage);

  int Kind() const { return kind_; }
  // What a press of the button reports to the tool (kFixPanelConfirm or
  // kFixPanelCancel); 0 for another id.
  int ReportOf(int buttonId) const;
  // Presses the button as a click would.
  void Press(int buttonId);

  // Registers the panel's template (once).
  static void RegisterTemplate();

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int commandId) override;
  void keyPressEvent(QKeyEvent* event) override;
  void OnDestroy() override;

 private:
  int kind_;
  CommandImageFinder findImage_;
};

// Shows (show 1) or destroys (show 0) the panel over the parent with the
// kind and caption. A panel of the same kind already shown stays as it is,
// its caption included; one of another kind is replaced.
void ShowTrackFixDlg(int show, int kind, QWidget* parent, const std::u16string& caption,
                     const CommandImageFinder& findImage = {});
// The panel of the process, or null.
CZQShapeFixDlg* TrackFixDlg();
