/*
 * Keeps one log window per process and feeds it text. GpsShowMonitor creates, shows, hides or
 * destroys the dialog held in g_monitor, and GpsMonitorAppend passes text to it while it is
 * visible. Closing the window hides it with its text intact; DestroyWindow leads to OnDestroy,
 * which ends the object.
 */
#include "gps/gui/gps_monitor_dlg.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>

#include "gps/gps_ctrl.h"
#include "platform/gui/plat_controls.h"
#include "ui/qy_dialog_placement.h"
#include "ui/qy_dialog_template.h"

namespace {

constexpr char16_t kSection[] = u"GpsMonitorDlg";
constexpr int kWidth = 480, kHeight = 320, kMargin = 7, kButtonWidth = 90, kButtonHeight = 26;

// Turns null by itself when Qt deletes the dialog, for instance together with its parent.
QPointer<CGpsMonitorDlg> g_monitor;

// Turns "A\r\nB" into "A\nB"; a lone carriage return is left as it is. Text therefore gives back
// "\n" where Append was given "\r\n".
QString ToDisplay(const std::u16string& text) {
  QString shown = QString::fromStdU16String(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return shown;
}

}  // namespace

CGpsMonitorDlg::CGpsMonitorDlg(QWidget* parent) : QyDialogBase(kTemplateId, parent) {
  setObjectName("CGpsMonitorDlg");
  SetPlacementMode(kQyPlacePositionSize, kSection);
  EnableResizeFromProfile(kSection);
}

void CGpsMonitorDlg::RegisterTemplate() {
  if (QyFindDialogTemplate(kTemplateId) != nullptr) return;
  QyDialogTemplate dialogTemplate;
  dialogTemplate.id = kTemplateId;
  dialogTemplate.caption = u"GPSモニター";
  dialogTemplate.width = kWidth;
  dialogTemplate.height = kHeight;
  dialogTemplate.sizingBorder = true;
  // Three margins and the button row come off the height: 320 - 21 - 26 = 273. The edit then ends
  // at 280 and the button starts at 287, one margin lower.
  const int editHeight = kHeight - 3 * kMargin - kButtonHeight;
  dialogTemplate.items = {
      QyMakeDialogItem(kEditId, QyDialogItemKind::kMultiLineEdit, u"", kMargin, kMargin, kWidth - 2 * kMargin,
                       editHeight),
      QyMakeDialogItem(kCloseId, QyDialogItemKind::kPushButton, u"閉じる", kWidth - kMargin - kButtonWidth,
                       kHeight - kMargin - kButtonHeight, kButtonWidth, kButtonHeight),
  };
  QyAddDialogTemplate(kQyMainModule, dialogTemplate);
}

bool CGpsMonitorDlg::OnInitDialog() {
  QyDialogBase::OnInitDialog();
  if (auto* edit = qobject_cast<QPlainTextEdit*>(GetDlgItem(kEditId))) {
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit->setObjectName("GpsMonitorText");
  }
  AddLayoutAnchor(kEditId, 0, 3);
  AddLayoutAnchor(kCloseId, 3, 0);
  return true;
}

void CGpsMonitorDlg::Append(const std::u16string& text) {
  auto* edit = qobject_cast<QPlainTextEdit*>(GetDlgItem(kEditId));
  if (edit == nullptr) return;
  // textCursor returns a copy, so the move takes effect only through setTextCursor. Moving to the
  // end also drops a selection, so text the user has marked is not overwritten.
  QTextCursor cursor = edit->textCursor();
  cursor.movePosition(QTextCursor::End);
  edit->setTextCursor(cursor);
  // Inserted rather than appended as a paragraph, so a piece without a line end is continued by
  // the next one.
  edit->insertPlainText(ToDisplay(text));
}

std::u16string CGpsMonitorDlg::Text() const {
  auto* edit = qobject_cast<QPlainTextEdit*>(GetDlgItem(kEditId));
  return edit != nullptr ? edit->toPlainText().toStdU16String() : std::u16string();
}

void CGpsMonitorDlg::OnCancel() { hide(); }

bool CGpsMonitorDlg::OnCommand(int commandId) {
  if (commandId == kCloseId || commandId == plat::IDCANCEL || commandId == plat::IDOK) {
    hide();
    return true;
  }
  return QyDialogBase::OnCommand(commandId);
}

void CGpsMonitorDlg::OnDestroy() {
  QyDialogBase::OnDestroy();
  // deleteLater leaves the object alive until the event loop runs; clearing the pointer now makes
  // a GpsShowMonitor call in between create a new dialog.
  if (g_monitor == this) g_monitor = nullptr;
  deleteLater();
}

void GpsShowMonitor(int mode, QWidget* parent) {
  if (mode > 0) {
    if (!g_monitor) {
      CGpsMonitorDlg::RegisterTemplate();
      g_monitor = new CGpsMonitorDlg(parent);
      if (!g_monitor->Create(CGpsMonitorDlg::kTemplateId, parent)) return;
    }
    g_monitor->show();
    g_monitor->raise();
    return;
  }
  if (!g_monitor) return;
  if (mode == 0) {
    g_monitor->hide();
  } else {
    g_monitor->DestroyWindow();
  }
}

int GpsMonitorVisible() { return g_monitor && g_monitor->isVisible() ? 1 : 0; }

int GpsMonitorAppend(const std::u16string& text) {
  // Text that arrives while the monitor is hidden is dropped, not kept for the next show.
  if (!GpsMonitorVisible()) return 0;
  g_monitor->Append(text);
  return 1;
}

CGpsMonitorDlg* GpsMonitorDlg() { return g_monitor; }
