// The data-exchange object a dialog's DoDataExchange receives: the direction
// (save = control text to member) and the control that a failure puts the
// focus on. A failed exchange stops: later exchange calls do nothing.
#pragma once

class QWidget;

class QyDataExchange {
 public:
  QyDataExchange(QWidget* dialog, bool saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}

  // Marks the control as the one the exchange works on; answers it (null
  // when the dialog has no such control).
  QWidget* PrepareEditCtrl(int controlId);
  // Ends the exchange as failed; the focus goes to the prepared control.
  void Fail();
  bool Failed() const { return m_bFailed; }

  QWidget* m_pDlgWnd;
  bool m_bSaveAndValidate;
  QWidget* m_pPrepared = nullptr;
  bool m_bFailed = false;
};
