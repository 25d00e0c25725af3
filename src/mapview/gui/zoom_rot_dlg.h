// CZoomRotDlg ("回転表示設定"): turns the map view with a compass dial,
// back to north-up with ゼロ, and switches the project's centre mark and
// north arrow. 適用 and ゼロ turn the view while the dialog stays open;
// 閉じる hands the dial's angle to the opener.
#pragma once
#include <QWidget>
#include <functional>

#include "ui/gui/command_button.h"
#include "ui/gui/qy_compass_ctrl.h"
#include "ui/gui/qy_dialog_base.h"

class MapCtrlView;
class OrvBase;

// Stores the integer option 0 or 1 when it differs from the project's
// (default 0), and then reports the project modified.
void SetProjectOption(OrvBase* project, const char16_t* name, int value, const std::function<void()>& modified);

class CZoomRotDlg : public QyDialogBase {
 public:
  static constexpr unsigned kTemplateId = 1002;
  static constexpr int kDialId = 3301;
  static constexpr int kZeroId = 3302;
  static constexpr int kApplyId = 3303;
  static constexpr int kCenterMarkerId = 3601;
  static constexpr int kCompassId = 3602;

  explicit CZoomRotDlg(QWidget* parent = nullptr);
  static void RegisterTemplate();

  double angle = 0;
  MapCtrlView* view = nullptr;
  std::function<void()> markModified;
  // Finds the buttons' pictures: "cancel.png" on 閉じる, "27.png" on ゼロ and
  // "26.png" on 適用 (magenta transparent); none leaves them text only.
  CommandImageFinder findImage;

  QyCompassCtrl* Dial() const { return dial_; }
  void OnApply();
  void OnZero();
  int ApplyRotation();

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(QyDataExchange* pDX) override;
  bool OnCommand(int commandId) override;

 private:
  QyCompassCtrl* dial_ = nullptr;
};
