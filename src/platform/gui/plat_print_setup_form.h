// The set-up form of the platform's print dialog: the printer (the print
// system's queues and the PDF file), its paper size and orientation, and for
// the PDF file the file printed into. It only chooses; the print dialog turns
// the choice into its printer record.
#pragma once
#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QPushButton;

namespace plat {

struct PrintSetupEntry {
  std::u16string name;   // shown in the list
  std::string queue;     // the print-system queue; "" for the PDF file
  std::u16string driver; // the queue's make and model
};

struct PrintSetupChoice {
  size_t printer = 0;  // index into the entries
  double paperWidthMm = 210, paperHeightMm = 297;  // upright
  bool landscape = false;
  std::u16string outputPath;  // the PDF file
};

class PrintSetupForm : public QDialog {
 public:
  // The control ids of the platform's set-up form.
  enum ControlId {
    kPrinterCombo = 1139,
    kPaperCombo = 1137,
    kPortrait = 1056,
    kLandscape = 1057,
    kDriverText = 1095,
    kOutputEdit = 1152,
    kBrowse = 1153,
  };
  // Asks for the PDF file (owner, current path) -> the path, "" when cancelled.
  using BrowseFile = std::function<std::u16string(QWidget*, const std::u16string&)>;

  PrintSetupForm(std::vector<PrintSetupEntry> printers, const PrintSetupChoice& start, BrowseFile browse,
                 QWidget* parent);
  PrintSetupChoice Choice() const;

 private:
  void OnPrinterChanged();
  void FillPapers(double widthMm, double heightMm);

  std::vector<PrintSetupEntry> printers_;
  BrowseFile browse_;
  QComboBox* printer_ = nullptr;
  QComboBox* paper_ = nullptr;
  QLabel* driver_ = nullptr;
  QRadioButton* portrait_ = nullptr;
  QRadioButton* landscape_ = nullptr;
  QLineEdit* output_ = nullptr;
  QPushButton* browseButton_ = nullptr;
};

}  // namespace plat
