// CZQShapeMenuDlg ("作図情報"): the style, label and description of one
// sketch element before it is added or when it is edited. It edits a copy of
// a point, line, double line or polygon; the caller copies the result back.
// Points have an icon (chosen from the symbol list), an icon scale, a label
// size factor and a text colour; lines a width and a colour; polygons a fill
// colour beside. A style lock hides the style controls, so that only the
// name, the description and a point's icon name change.
#pragma once
#include <functional>
#include <QComboBox>
#include <QPushButton>

#include <cstdint>

#include "shapes/zq_shape.h"
#include "ui/gui/qy_color_button.h"
#include "ui/gui/command_button.h"
#include "ui/gui/qy_dialog_base.h"

class QLabel;
class RenderParams;

class CZQShapeMenuDlg : public QyDialogBase {
 public:
  static constexpr unsigned kTemplateId = 1014;
  enum ControlId {
    kPointGroup = 3751, kIconLabel = 3752, kIconPreview = 3753, kIconScaleLabel = 3754, kLabelLabel = 3755,
    kLabelSample = 3756, kFactorLabel = 3757, kTextColorLabel = 3758, kLineGroup = 3759, kWidthLabel = 3760,
    kLineColorLabel = 3761, kFillLabel = 3762, kIconScale = 3201, kTextFactor = 3202, kLineWidth = 3203,
    kChangeIcon = 3310, kTextColor = 3311, kLineColor = 3312, kFillColor = 3313, kName = 3101,
    kDescription = 3104, kKeyboard = 3319,
  };

  // A colour button whose click opens the colour chooser
  // and, on OK, takes its colour and tells the dialog.
  class ColorBtn : public QyColorButton {
   public:
    ColorBtn(int id, QWidget* parent);
    void SetColor(uint32_t colorRef) { QyColorButton::SetColor(colorRef & 0xFFFFFF); }
    // The colour dialog, modal; true with a new colour taken.
    bool Choose();

   protected:
    // The dialog opens the colour dialog instead of the pop-up.
    void OnClicked() override { ClosePopup(); }

   private:
    int id_;
  };

  // The pen widths 2, 5, 10 and 15 pixels, each item a line of its width.
  class CPenWidthComboBox : public QComboBox {
   public:
    explicit CPenWidthComboBox(QWidget* parent);
    // The pixels of an item's data (1 -> 2, 2 -> 5, 3 -> 10, 4 -> 15, 5 -> 20).
    static int ItemWidth(int itemData);
    void AddWidthItem(int itemData);
  };

  explicit CZQShapeMenuDlg(QWidget* parent = nullptr);
  ~CZQShapeMenuDlg() override;

  // Filled by the caller before the run.
  RenderParams* symbols = nullptr;  // not owned
  int styleLock = 0;
  int kind = ZQShape::kPoint;
  ZQShape::ZQPoint point;
  ZQShape::ZQLine line;
  ZQShape::ZQMLine mline;
  ZQShape::ZQPolygon polygon;
  // Finds the pictures of OK, Cancel and the keyboard check ("ok.png",
  // "cancel.png", "03.png"); none: text only.
  CommandImageFinder findImage;
  // Shows (1) or hides (0) the on-screen keyboard; non-zero when shown.
  // None: the keyboard check only remembers its state.
  std::function<int(int)> showKeyboard;

  int SymbolNumber() const { return symbolNumber_; }
  void SetSymbolNumber(int number);
  // The element copy of the kind.
  ZQShape::ZQElm& Element();
  ColorBtn* ColorButton(int id) const;
  CPenWidthComboBox* WidthCombo() const { return widthCombo_; }
  static void RegisterTemplate();

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int commandId) override;
  void OnOK() override;
  void OnDestroy() override;
  void OnShowWindow(bool show) override;

 private:
  // To the top of the monitor's work area, keeping the left edge.
  void MoveToWorkAreaTop();
  void LoadFromElement();
  void SaveToElement();
  void UpdateIconPreview();
  void UpdateLabelSample();
  void OnChangeIcon();
  void OnKeyboard();
  void LayOut();
  int Selection(int comboId) const;

  int symbolNumber_ = 0;
  int osk_ = 0;
  int oskCheck_ = 0;
  // The keyboard came up before the dialog was shown: it moves once shown,
  // after its stored placement.
  bool moveToTop_ = false;
  CPenWidthComboBox* widthCombo_ = nullptr;
};

// The symbol number an icon name stands for: the number of a name ending in
// ".bmp" read from its last seven characters (else from the whole name), a
// positive number read from another name, 0 for the name "0" (no icon),
// else the fallback.
int SketchSymbolOfIconName(const std::u16string& name, int fallback);
