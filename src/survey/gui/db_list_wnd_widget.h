// DbListWndWidget: the survey-record pane's window. It owns the plain pane
// (DbListWnd) and serves it as its DbListHost: the command buttons 301-350
// from the command definitions with their popup menus, the record list, the
// field list and the pinned-field list, the navigation buttons 1010-1015,
// the attachment strip's place and the attachment buttons 1030-1034, the
// hidden record list view; layout, colours, timers and tooltips.
#pragma once
#include <QWidget>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "survey/db_list_host.h"
#include "survey/db_list_layout.h"

class CDbViewWnd;

class AttachmentStripWidget;
class FieldInputDialogs;
class CommandDefs;
class DbListShell;
class DbListWnd;
class QAbstractButton;
class COwnerDrawMenu;
class QMenu;
class QTimer;
class QyBalloonTip;

class DbListWndWidget : public QWidget, public DbListHost {
 public:
  // The control id of the pane in the main dialog.
  static constexpr int kControlId = 2000;

  DbListWndWidget(const CommandDefs& defs, DbListShell& shell, int screenDpi, QWidget* parent);
  // Saves what waits for the delayed save before the children go.
  ~DbListWndWidget() override;

  DbListWnd& Pane() { return *pane_; }
  // The child of a control id (buttons by their slot 301-350), or null.
  QWidget* Child(int id) const;
  // The geometry the children were last placed by.
  const DbListLayout& LastLayout() const { return layout_; }

  // DbListHost.
  void InvalidateLists() override;
  void LayoutControls() override;
  void SetTimer(unsigned id, unsigned periodMs) override;
  void KillTimer(unsigned id) override;
  void UpdateButtonStates() override;
  void Beep() override;
  void BeginWaitCursor() override;
  void EndWaitCursor() override;
  int GetScreenDpi() const override { return screenDpi_; }
  bool IsRecordListViewShown() const override;
  void ShowRecordListView(bool on) override;
  // The record list view of the pane (control 1300).
  CDbViewWnd* RecordListView() const { return listView_; }
  // Another record list view (the map pane's) that follows the pane's
  // current record as this one does.
  void AddFollowingView(CDbViewWnd* view) { followers_.push_back(view); }
  void ClearAttachmentStrip() override;
  void ShowRecordFolder(const std::u16string& folder) override;
  void RepaintAttachmentStrip() override;
  void SetToolTip(int id, const std::u16string& text) override { tooltips_[id] = text; }
  // The tooltip a control shows now (none while a map tool runs).
  std::u16string ToolTipText(int id) const;
  FieldInputUi* GetFieldInputUi() override;
  // The pattern and restore menus (db_list_item_menu.cpp).
  int TrackItemMenu(const std::vector<std::u16string>& items, int callerId, int placement) override;
  AttachmentStripWidget* AttachmentStrip() const { return strip_; }

  // What a press of a command button does (the popup menu of a button with
  // several entries opens modally).
  void OnCommandButton(int id);
  // The menu of a command button with several entries, built and not shown
  // (null for a button with fewer than two entries). Item data: the item id.
  COwnerDrawMenu* BuildPopupMenu(int id);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateChildren();
  QAbstractButton* MakeButton(const struct PaneButtonSpec& spec, const QFont& font);
  void OnNavigationClicked(int id);
  void OnMenuHovered(QMenu* menu, class QAction* action);
  // Keys on the field list: the arrows move its selection, Space and Return
  // tap the selected row. True when the key was taken.
  bool OnFieldListKey(int key);

  const CommandDefs& defs_;
  DbListShell& shell_;
  int screenDpi_;
  std::unique_ptr<DbListWnd> pane_;
  std::unique_ptr<QyBalloonTip> balloon_;
  std::map<int, QWidget*> children_;
  std::map<int, std::u16string> tooltips_;
  std::map<int, std::u16string> popupCommands_;
  std::map<unsigned, QTimer*> timers_;
  std::vector<int> commandSlots_;      // the command buttons in id order
  std::vector<bool> separators_;       // parallel: true for a separator
  DbListLayout layout_;
  AttachmentStripWidget* strip_ = nullptr;
  CDbViewWnd* listView_ = nullptr;
  // The windows the record list view hid, shown again when it goes.
  std::vector<QWidget*> hiddenForView_;
  std::vector<CDbViewWnd*> followers_;
  std::unique_ptr<FieldInputDialogs> fieldInput_;
};
