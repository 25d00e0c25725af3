// CColorSelDlg: a colour picked from a bar of colour cells (with the
// project's custom colours and the colour chooser behind "その他..."),
// shown in a swatch with its red, green and blue values.
#pragma once
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/gui/qy_color_bar.h"
#include "ui/gui/qy_dialog_base.h"

class DbListShell;
class OrvMgr;

class CColorSelDlg : public QyDialogBase {
 public:
  static constexpr unsigned kTemplateId = 1007;
  static constexpr int kPlaceholderId = 3751;
  static constexpr int kSwatchId = 3752;
  static constexpr int kColorBarId = 3753;
  static constexpr int kCustomColors = 100;

  // The project may be null; its table "Color" gives the custom colours.
  CColorSelDlg(DbListShell& shell, OrvMgr* project, QWidget* parent);

  std::u16string title;
  uint32_t color = 0;

  void OnColorChange();
  QyColorBar* Bar() const { return bar_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  // Registers the template (once); its id.
  static unsigned RegisterTemplate();
  // Writes the custom colours of the project's table "Color" into the
  // section ColorCustom and answers the section's colours.
  std::vector<uint32_t> LoadCustomColors();
  DbListShell& shell_;
  OrvMgr* project_;
  QyColorBar* bar_ = nullptr;
};
