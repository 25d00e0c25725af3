// The program's colour choosing: QyChooseColor opens either the kit's
// colour dialog (QyBCGPColorDialog, the default) or the standard colour
// dialog (QyColorDlg) as "SystemEnvMgr"/"StdColorDlg" says, and puts every
// colour chosen there at the front of the colour history.
#pragma once
#include <QDialog>

#include <array>
#include <cstdint>
#include <memory>

#include <QColorDialog>

class QTabWidget;
class QLabel;
class QyColorBar;
class QyDialogBaseImpl;

// 1 when the user chose a colour (0x00BBGGRR in outColour), else 0. The
// page: 1 the first page of the kit's dialog, 2 the second, other values
// its default.
int QyChooseColor(uint32_t initialColour, uint32_t& outColour, int page = -1);

// The kit's colour dialog: a page of colour cells (the standard colours,
// the custom colours and the history) and a page of the full colour
// editor, the new and the current colour side by side, and a pipette that
// takes the colour of any point of the screen.
class QyBCGPColorDialog : public QDialog {
 public:
  static constexpr int kPipetteId = 17045;
  static constexpr int kHelpId = 57670;
  // The help id its Help button asks for: the kit's dialog has none of the
  // program's own, so the help opens at its start.
  static constexpr unsigned kHelpDialogId = 0;
  static constexpr int kNewSwatchId = 17046;
  static constexpr int kCurrentSwatchId = 17047;

  QyBCGPColorDialog(uint32_t colour, unsigned flags, QWidget* parent, const void* palette);
  ~QyBCGPColorDialog() override;

  // 1 first page, 2 second page, other: the first.
  int pageToOpen = 0;

  uint32_t GetColor() const { return color_; }
  void SetColor(uint32_t colour);
  int ActivePage() const;
  QTabWidget* Pages() const { return pages_; }
  QyColorBar* Cells() const { return cells_; }
  QColorDialog* Editor() const { return editor_; }
  bool Picking() const { return picking_; }

  int DoModal();

 protected:
  void OnInitDialog();
  // On OK: the active page goes to "QyBCGPColorDialog"/"Page".
  void DoDataExchange(bool saving);
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void StartPicking();
  // The Help button: the dialogs' help (QyShowDialogHelp).
  void ShowHelp();
  void StopPicking();
  void ShowSwatch(int id, uint32_t colour);
  void ConnectButton(int id, void (QyBCGPColorDialog::*slot)());
  void OnOK();

  std::unique_ptr<QyDialogBaseImpl> impl_;
  uint32_t color_;
  uint32_t initial_;
  QTabWidget* pages_ = nullptr;
  QyColorBar* cells_ = nullptr;
  QColorDialog* editor_ = nullptr;
  bool picking_ = false;
  bool syncing_ = false;
};

// The standard colour dialog with its 16 custom colours kept in
// "QyColorDlg"/"CustumColors" (64 bytes).
class QyColorDlg : public QColorDialog {
 public:
  static constexpr std::array<uint32_t, 16> kDefaultCustomColors = {
      0x000000, 0xFF0000, 0x0000FF, 0xFF00FF, 0x00FF00, 0xFFFF00, 0x00FFFF, 0xFFFFFF,
      0x808080, 0x800000, 0x000080, 0x800080, 0x008000, 0x808000, 0x008080, 0xC0C0C0};

  QyColorDlg(uint32_t colour, unsigned flags, QWidget* parent);
  // Takes the dialog's custom colours back and stores them; the store's answer.
  int SaveCustomColors();
  uint32_t GetColor() const;
  const std::array<uint32_t, 16>& CustomColors() const { return custom_; }

 private:
  std::array<uint32_t, 16> custom_;
};
