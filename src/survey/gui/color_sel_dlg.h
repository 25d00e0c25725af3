// CColorSelDlg: a colour picked from a bar of colour cells (with the
// project's custom colours and the full colour dialog behind "その他..."),
// shown in a swatch with its red, green and blue values.
#pragma once
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/gui/qy_dialog_base.h"

class DbListShell;
class OrvMgr;

// The colour bar: cells of 48 x 48 pixels in rows of a given number of
// columns, the custom palette after the standard one, and an other-colour
// button. A click on a cell makes its colour current and reports it.
class QyColorBar : public QWidget {
 public:
  static constexpr int kCellSize = 48;
  static constexpr int kMargin = 1;

  QyColorBar(int columns, std::vector<uint32_t> customColors, const QString& otherCaption, QWidget* parent);
  // 0x00BBGGRR.
  uint32_t GetColor() const { return color_; }
  void SetColor(uint32_t color);
  void SetChangeHandler(std::function<void()> handler) { onChange_ = std::move(handler); }
  // The height the bar needs for its cells and button.
  int NeededHeight() const;
  const std::vector<uint32_t>& Colors() const { return colors_; }
  // The cell of a colour index.
  QRect CellRect(int index) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void Choose(uint32_t color);
  int columns_;
  std::vector<uint32_t> colors_;
  uint32_t color_ = 0;
  class QPushButton* other_ = nullptr;
  std::function<void()> onChange_;
};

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
