// The list-choice dialogs: CMenuDlg picks one entry of a flat list,
// CMenuTDlg the same from a two-level tree of groups (items "group_entry"
// split at their second underscore). The caller sets the title, the items
// and the preselected index, runs the dialog and, after OK, reads the index.
#pragma once
#include <string>
#include <vector>

#include "ui/gui/qy_dialog_base.h"

class QTreeWidget;

class CMenuDlg : public QyDialogBase {
 public:
  static constexpr unsigned kTemplateId = 1045;
  static constexpr int kList = 3501;
  explicit CMenuDlg(QWidget* parent = nullptr);
  static void RegisterTemplate();

  std::u16string title;
  std::vector<std::u16string> items;
  int selectedIndex = -1;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
};

class CMenuTDlg : public QyDialogBase {
 public:
  static constexpr unsigned kTemplateId = 1330;
  static constexpr int kTree = 3904;
  explicit CMenuTDlg(QWidget* parent = nullptr);
  static void RegisterTemplate();

  QTreeWidget* Tree() const { return tree_; }

  std::u16string title;
  std::vector<std::u16string> items;
  int selectedIndex = -1;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnSize(plat::UINT type, int cx, int cy) override;

 private:
  QTreeWidget* tree_ = nullptr;
};

// Runs the flat or the tree form over the items; the chosen index, or -1
// when the user cancelled (the tree form's group nodes choose 0).
int ChooseFromList(QWidget* parent, const std::vector<std::u16string>& items, int current,
                   const std::u16string& title, bool tree);
