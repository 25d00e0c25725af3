// The background-image list window "座標付き画像の登録": the georeferenced
// images a new project registers as its background, with the zone of each
// and the transparency of their layer, kept in the settings section
// "BkImageDlg" when closed with OK.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "tools/background_images.h"
#include "ui/gui/qy_dialog_base.h"

class QComboBox;
class QTreeWidget;

class CBkImageDlg : public QyDialogBase {
 public:
  static constexpr unsigned kTemplateId = 1033;
  static constexpr const char16_t* kSection = u"BkImageDlg";
  enum : int {
    kList = 3501, kAdd = 3301, kRemove = 3302, kShow = 3303, kHide = 3304, kZone = 3305, kZoneHint = 3306,
    kAlphaLabel = 3751, kAlphaCombo = 3201,
  };
  // The dropped files arrive through this message.
  static constexpr plat::UINT kDroppedFilesMessage = plat::WM_USER + 256;
  // The commands of the zone menu: 30000 + zone.
  static constexpr int kZoneCommandBase = 30000;

  // Reads the stored list.
  explicit CBkImageDlg(QWidget* parent = nullptr);

  bool OnInitDialog() override;
  void OnOK() override;
  bool OnCommand(int commandId) override;
  void OnDropFiles(const std::vector<std::u16string>& paths) override;
  plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

  // Adds images to the list and its rows; images without a georeference are
  // reported together.
  void AddImages(const std::vector<std::u16string>& paths);
  // The selected rows' zone.
  void SetZoneOfSelected(int zone);
  void RemoveSelected();
  void SelectRows(const std::vector<int>& rows);

  const BkImageList& List() const { return list_; }
  QTreeWidget* ListView() const { return view_; }

  // What the window asks of the user; tests replace them.
  std::function<std::vector<std::u16string>()> chooseFiles;
  std::function<int(const std::vector<QyMenuItem>& items, QPoint at)> trackMenu;
  std::function<void(const std::u16string& text)> showMessage;

 private:
  static void RegisterTemplate();
  void AddRow(const BkImageEntry& entry);
  std::vector<int> SelectedRows() const;
  void OnSelectionChange();

  BkImageList list_;
  QTreeWidget* view_ = nullptr;
  std::vector<std::u16string> dropped_;
};
