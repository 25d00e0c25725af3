// COneButtonDlg: the paint-cancel button, a small title-bar window that stays
// above the others and whose one button asks the main dialog to cancel the
// running work. It is shown on the user-interface thread; the work that
// keeps that thread busy pumps input often enough to serve it.
#pragma once
#include <memory>

#include "app/cancel_button.h"
#include "ui/gui/qy_dialog_base.h"

class COneButtonDlg : public QyDialogBase {
 public:
  static constexpr unsigned kTemplateId = 1331;
  static constexpr int kButtonId = 3301;

  COneButtonDlg();

  // Registers the dialog's template (once).
  static void RegisterTemplate();

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int commandId) override;
  void keyPressEvent(QKeyEvent* event) override;
};

// The window StartCancelButton shows (the cancel-button factory); null when
// the dialog cannot be made.
std::unique_ptr<CancelButtonWindow> MakeCancelButtonWindow();
