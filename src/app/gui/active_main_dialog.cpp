/*
 * Forwards command tokens, status pane calls and the message box question to whichever main dialog
 * GetVelunorDlg returns at the moment of the call. The two forwarders are function-local statics
 * that hold no dialog pointer, so a caller may keep the returned reference while dialogs come and
 * go. With no dialog the calls return empty text, null or false, or do nothing.
 */
#include "app/gui/active_main_dialog.h"

#include "app/command_string.h"
#include "app/gui/velunor_dlg.h"
#include "app/status_panes.h"

namespace {

class DialogTokens : public CommandTokenSource {
 public:
  std::u16string CurrentItemUid() const override {
    const CommandTokenSource* source = Source();
    return source != nullptr ? source->CurrentItemUid() : std::u16string();
  }
  OrvMgr* MapProject() const override {
    const CommandTokenSource* source = Source();
    return source != nullptr ? source->MapProject() : nullptr;
  }

 private:
  // Null both when there is no dialog and when the dialog has no active source, so the callers
  // above need a single test.
  static const CommandTokenSource* Source() {
    const CVelunorDlg* dialog = GetVelunorDlg();
    return dialog != nullptr ? dialog->ActiveTokenSource() : nullptr;
  }
};

class DialogPanes : public StatusPaneSink {
 public:
  void SetPaneText(int pane, const std::u16string& text, unsigned colorRef) override {
    if (StatusPaneSink* panes = Panes()) panes->SetPaneText(pane, text, colorRef);
  }
  void SetPaneProgressTotal(int pane, int total) override {
    if (StatusPaneSink* panes = Panes()) panes->SetPaneProgressTotal(pane, total);
  }
  void SetPaneProgressPos(int pane, int position) override {
    if (StatusPaneSink* panes = Panes()) panes->SetPaneProgressPos(pane, position);
  }
  void SaveForegroundWindow() override {
    if (StatusPaneSink* panes = Panes()) panes->SaveForegroundWindow();
  }
  void RestoreForegroundWindow() override {
    if (StatusPaneSink* panes = Panes()) panes->RestoreForegroundWindow();
  }
  // The setters above drop their call silently when there are no panes; this lets a caller find
  // that out beforehand.
  bool HasPanes() const override { return Panes() != nullptr; }

 private:
  static StatusPaneSink* Panes() {
    const CVelunorDlg* dialog = GetVelunorDlg();
    return dialog != nullptr ? dialog->ActivePanes() : nullptr;
  }
};

}  // namespace

CommandTokenSource& ActiveMainDialogTokens() {
  static DialogTokens tokens;
  return tokens;
}

StatusPaneSink& ActiveMainDialogPanes() {
  static DialogPanes panes;
  return panes;
}

bool ActiveMainDialogOwnsBoxes() {
  const CVelunorDlg* dialog = GetVelunorDlg();
  return dialog != nullptr && dialog->OwnsMessageBoxes();
}
