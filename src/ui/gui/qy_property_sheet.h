// Tabbed dialogs: QyPropertySheetBase is the sheet (a dialog of tabs with OK
// and Cancel) and QyPropertyBase one page of it, a dialog built from its own
// template and shown inside the sheet.
//
// Pages are built when first shown. A page's data exchange runs in load
// direction when it is built (its OnInitDialog) and in save direction when
// the user leaves it for another tab and when the sheet closes with OK; a page
// never shown is never saved, and Cancel saves nothing more.
//
// The sheet font is one face and point size for the sheet frame and all its
// pages, from section "SystemEnvMgr" ("PropertySheetFonNamet", spelled so,
// default "MS UI Gothic"; "PropertySheetFontSize", default 10; size 0 or an
// empty face: no sheet font). It belongs to the thread: the last sheet
// constructed on a thread sets it for every sheet of that thread.
#pragma once
#include <QDialog>

#include <memory>
#include <string>
#include <vector>

#include "ui/gui/qy_dialog_base.h"

class QTabWidget;
class QPushButton;

class QyPropertyBase : public QyDialogBase {
 public:
  explicit QyPropertyBase(unsigned templateId);

  // Builds the page inside the sheet's tab area and runs OnInitDialog; false
  // without a template.
  bool CreatePage(QWidget* parent);
  bool IsCreated() const { return created_; }
  // Leaving the page: the save exchange; false when it failed (the page
  // stays active).
  virtual bool OnKillActive() { return UpdateData(true); }
  virtual void OnSetActive() {}

 private:
  bool created_ = false;
};

class QyPropertySheetBase : public QDialog {
 public:
  // The caption comes from the string of that id (set later by a derived
  // sheet when it has none); selectedPage is the page shown first.
  QyPropertySheetBase(unsigned captionId, QWidget* parent, int selectedPage);
  ~QyPropertySheetBase() override;

  // Size 0xFFFF reads face and size from the settings; otherwise the face
  // (null = empty) and the size given are used.
  static void SetSheetFont(const char16_t* face, unsigned size);
  static std::u16string SheetFontFace();
  static unsigned SheetFontSize();

  // Pages are shown in the order added. The derived sheet owns them and
  // deletes them in its destructor (a page built into a tab is otherwise
  // deleted with the sheet's tab area).
  void AddPage(QyPropertyBase* page);
  int GetPageCount() const { return static_cast<int>(pages_.size()); }
  QyPropertyBase* GetPage(int index) const;
  int GetActiveIndex() const;
  // Switches tabs as the user would (the page left is saved first).
  bool SetActivePage(int index);

  // Modal run: IDOK or IDCANCEL.
  int DoModal();
  // OK as the user presses it: the active page is saved, then the sheet ends.
  void PressOk();
  void PressCancel();

  // Sets the program's icon of that number as the sheet's small and big icon.
  void SetDialogIcon(unsigned iconId);

  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }
  QTabWidget* Tabs() const { return tabs_; }

 protected:
  virtual bool OnInitDialog();
  void reject() override;

 private:
  void ShowPage(int index);
  void OnTabChanging(int index);

  unsigned captionId_;
  int selectedPage_;
  int activeIndex_ = -1;
  bool switching_ = false;
  std::vector<QyPropertyBase*> pages_;
  QTabWidget* tabs_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  std::unique_ptr<QyScrollHelper> scroller_;
};
