#include "mapview/gui/zq_shape_menu_dlg.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "foundation/qy_char16.h"
#include "foundation/qy_profile_values.h"
#include "mapview/gui/sketch_symbol_image.h"
#include "mapview/gui/symbol_list_dlg.h"
#include "platform/gui/plat_controls.h"
#include "render/symbology/render_params.h"
#include "ui/gui/qy_color_dialogs.h"
#include "ui/qy_dialog_template.h"

namespace {

constexpr char16_t kSection[] = u"ZQShapeMenuDlg";
constexpr int kDefaultSymbol = 81;
constexpr int kWidth = 640, kHeight = 400;
// Group 3759 lies this far right of group 3751.
constexpr int kGroupShift = 320;
constexpr int kGroupRight = 310;
constexpr int kCutMargin = 22;
constexpr uint32_t kOpaque = 0xFF000000u;
constexpr uint32_t kHalfOpaque = 0x7F000000u;

constexpr int kPointControls[] = {3752, 3753, 3754, 3755, 3756, 3757, 3758, 3201, 3202, 3310, 3311};
constexpr int kLineControls[] = {3760, 3761, 3762, 3203, 3312, 3313};

constexpr double kSymbolFactors[] = {1.0, 1.5, 2.0, 3.0, 4.0};
constexpr double kTextFactors[] = {1.0, 1.5, 2.0, 3.0, 4.0, 5.0};
constexpr int kPreviewSides[] = {20, 30, 40, 60, 80};
constexpr int kSampleHeights[] = {10, 15, 20, 30, 40, 50};
constexpr double kSavedWidths[] = {2.0, 5.0, 10.0, 15.0, 20.0};

QColor ToQColor(uint32_t colorRef) {
  return QColor(colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF);
}

// The index of the first limit the value is below; the count of limits when none.
int IndexBelow(double value, std::initializer_list<double> limits) {
  int i = 0;
  for (double limit : limits) {
    if (value < limit) return i;
    ++i;
  }
  return i;
}

template <size_t N>
double Pick(const double (&values)[N], int index) {
  return index >= 0 && static_cast<size_t>(index) < N ? values[index] : values[0];
}

}  // namespace

int SketchSymbolOfIconName(const std::u16string& name, int fallback) {
  auto leadingNumber = [](const std::u16string& text) { return qy_text::ToInt(text.c_str()); };
  const size_t n = name.size();
  if (n >= 4) {
    std::u16string tail = name.substr(n - 4);
    for (char16_t& c : tail) c = static_cast<char16_t>(c < 0x80 ? std::tolower(c) : c);
    if (tail == u".bmp") {
      const int number = leadingNumber(n > 7 ? name.substr(n - 7) : name);
      return number != 0 ? number : leadingNumber(name);
    }
  }
  // "0" is the number the symbol list answers when no symbol was chosen: a
  // point without an icon (a text). It stays without one, or editing such a
  // point would give it the last symbol used.
  if (name == u"0") return 0;
  const int number = leadingNumber(name);
  return number > 0 ? number : fallback;
}

// ---- the colour button ----

CZQShapeMenuDlg::ColorBtn::ColorBtn(int id, QWidget* parent) : QyColorButton(parent), id_(id) {
  setObjectName(QString("ColorBtn%1").arg(id));
  SetAutoColor(0);
  SetColor(0);
}

bool CZQShapeMenuDlg::ColorBtn::Choose() {
  uint32_t chosen = 0;
  if (!QyChooseColor(GetColor(), chosen, -1)) return false;
  SetColor(chosen);
  return true;
}

// ---- the width combo box ----

CZQShapeMenuDlg::CPenWidthComboBox::CPenWidthComboBox(QWidget* parent) : QComboBox(parent) {
  setObjectName("CPenWidthComboBox");
  setIconSize(QSize(80, 20));
}

int CZQShapeMenuDlg::CPenWidthComboBox::ItemWidth(int itemData) {
  switch (itemData) {
    case 2: return 5;
    case 3: return 10;
    case 4: return 15;
    case 5: return 20;
    default: return 2;
  }
}

void CZQShapeMenuDlg::CPenWidthComboBox::AddWidthItem(int itemData) {
  const int width = ItemWidth(itemData);
  QPixmap picture(iconSize());
  picture.fill(Qt::white);
  QPainter painter(&picture);
  painter.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::FlatCap));
  painter.drawLine(6, picture.height() / 2, picture.width() - 6, picture.height() / 2);
  painter.end();
  char text[32];
  std::snprintf(text, sizeof text, "%2d (px)", width);
  addItem(QIcon(picture), QString::fromLatin1(text), itemData);
}

// ---- the dialog ----

CZQShapeMenuDlg::CZQShapeMenuDlg(QWidget* parent) : QyDialogBase(kTemplateId, parent) {
  setObjectName("CZQShapeMenuDlg");
  SetPlacementMode(kQyPlacePosition, kSection);
  symbolNumber_ = QyGetProfileInt(kSection, u"Sym", kDefaultSymbol);
  osk_ = QyGetProfileInt(kSection, u"OSK", 0);
  oskCheck_ = QyGetProfileInt(kSection, u"OSKCheck", 0);
}

CZQShapeMenuDlg::~CZQShapeMenuDlg() = default;

void CZQShapeMenuDlg::RegisterTemplate() {
  if (QyFindDialogTemplate(kTemplateId) != nullptr) return;
  using K = QyDialogItemKind;
  QyDialogTemplate t;
  t.id = kTemplateId;
  t.caption = u"作図情報";
  t.width = kWidth;
  t.height = kHeight;
  t.fontFace = u"MS UI Gothic";
  t.fontPoint = 10;
  t.items = {
      QyMakeDialogItem(kPointGroup, K::kGroupBox, u"スタイル", 10, 8, 300, 200),
      QyMakeDialogItem(kIconLabel, K::kStatic, u"アイコン", 22, 34, 64, 20),
      QyMakeDialogItem(kIconPreview, K::kStatic, u"", 90, 30, 82, 82),
      QyMakeDialogItem(kChangeIcon, K::kPushButton, u"アイコン変更...", 180, 30, 122, 28),
      QyMakeDialogItem(kIconScaleLabel, K::kStatic, u"拡大率", 180, 66, 80, 20),
      QyMakeDialogItem(kIconScale, K::kComboBox, u"", 180, 86, 110, 26),
      QyMakeDialogItem(kLabelLabel, K::kStatic, u"ラベル", 22, 126, 64, 20),
      QyMakeDialogItem(kLabelSample, K::kStatic, u"A", 90, 118, 82, 50),
      QyMakeDialogItem(kFactorLabel, K::kStatic, u"ファクター", 180, 118, 100, 20),
      QyMakeDialogItem(kTextFactor, K::kComboBox, u"", 180, 138, 110, 26),
      QyMakeDialogItem(kTextColorLabel, K::kStatic, u"文字色", 22, 178, 64, 20),
      QyMakeDialogItem(kLineGroup, K::kGroupBox, u"スタイル", 330, 8, 300, 200),
      QyMakeDialogItem(kWidthLabel, K::kStatic, u"線幅", 342, 36, 56, 20),
      QyMakeDialogItem(kLineColorLabel, K::kStatic, u"線色", 342, 98, 56, 20),
      QyMakeDialogItem(kFillLabel, K::kStatic, u"塗色", 342, 136, 56, 20),
      QyMakeDialogItem(-1, K::kStatic, u"ラベル", 10, 222, 60, 20),
      QyMakeDialogItem(kName, K::kEdit, u"", 70, 216, 240, 28),
      QyMakeDialogItem(-1, K::kStatic, u"付帯情報", 10, 252, 100, 20),
      QyMakeDialogItem(kDescription, K::kMultiLineEdit, u"", 10, 272, 300, 80),
      QyMakeDialogItem(kKeyboard, K::kCheckBox, u"キーボード", 10, 362, 120, 28),
      QyMakeDialogItem(1, K::kDefPushButton, u"OK", 146, 360, 80, 32),
      QyMakeDialogItem(2, K::kPushButton, u"キャンセル", 230, 360, 80, 32),
  };
  QyAddDialogTemplate(kQyMainModule, t);
}

ZQShape::ZQElm& CZQShapeMenuDlg::Element() {
  switch (kind) {
    case ZQShape::kLine: return line;
    case ZQShape::kMultiLine: return mline;
    case ZQShape::kPolygon: return polygon;
    default: return point;
  }
}

CZQShapeMenuDlg::ColorBtn* CZQShapeMenuDlg::ColorButton(int id) const {
  return findChild<ColorBtn*>(QString("ColorBtn%1").arg(id));
}

void CZQShapeMenuDlg::SetSymbolNumber(int number) {
  symbolNumber_ = number;
  UpdateIconPreview();
}

int CZQShapeMenuDlg::Selection(int comboId) const {
  if (comboId == kLineWidth) return widthCombo_ != nullptr ? widthCombo_->currentIndex() : -1;
  auto* combo = qobject_cast<QComboBox*>(GetDlgItem(comboId));
  return combo != nullptr ? combo->currentIndex() : -1;
}

bool CZQShapeMenuDlg::OnInitDialog() {
  QyDialogBase::OnInitDialog();
  auto place = [](QWidget* w, int x, int y, int width, int height) { w->setGeometry(x, y, width, height); };
  place(new ColorBtn(kTextColor, this), 90, 174, 82, 28);
  place(new ColorBtn(kLineColor, this), 400, 94, 82, 28);
  place(new ColorBtn(kFillColor, this), 400, 132, 82, 28);
  widthCombo_ = new CPenWidthComboBox(this);
  place(widthCombo_, 400, 30, 200, 46);
  for (int id : {kTextColor, kLineColor, kFillColor}) {
    ColorBtn* button = ColorButton(id);
    button->show();
    connect(button, &QPushButton::clicked, this, [this, button, id] {
      if (button->Choose()) OnCommand(id);
    });
  }
  widthCombo_->show();
  for (int data = 1; data <= 4; ++data) widthCombo_->AddWidthItem(data);
  if (findImage) {
    const std::pair<int, const char16_t*> pictures[] = {
        {plat::IDOK, u"ok.png"}, {plat::IDCANCEL, u"cancel.png"}, {kKeyboard, u"03.png"}};
    for (const auto& [id, name] : pictures)
      if (auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(id))) {
        const int side = button->height() - 6;
        SetCommandButtonImage(button, name, findImage, QSize(side, side));
      }
  }
  if (auto* preview = qobject_cast<QLabel*>(GetDlgItem(kIconPreview))) {
    preview->setAlignment(Qt::AlignCenter);
    preview->setFrameShape(QFrame::Box);
  }
  if (auto* sample = qobject_cast<QLabel*>(GetDlgItem(kLabelSample))) sample->setAlignment(Qt::AlignCenter);
  if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(kIconScale)))
    connect(combo, &QComboBox::currentIndexChanged, this, [this] { UpdateIconPreview(); });
  if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(kTextFactor)))
    connect(combo, &QComboBox::currentIndexChanged, this, [this] { UpdateLabelSample(); });
  if (auto* check = qobject_cast<QCheckBox*>(GetDlgItem(kKeyboard)))
    connect(check, &QCheckBox::clicked, this, [this] { OnKeyboard(); });
  LayOut();
  LoadFromElement();
  UpdateIconPreview();
  UpdateLabelSample();
  if (auto* check = qobject_cast<QCheckBox*>(GetDlgItem(kKeyboard))) check->setChecked(oskCheck_ != 0);
  OnKeyboard();
  return true;
}

void CZQShapeMenuDlg::LayOut() {
  auto control = [this](int id) -> QWidget* {
    if (QWidget* w = GetDlgItem(id)) return w;
    if (id == kLineWidth) return widthCombo_;
    return ColorButton(id);
  };
  if (kind != ZQShape::kPoint) {
    for (int id : kPointControls)
      if (QWidget* w = control(id)) w->move(w->x() + kGroupShift, w->y());
    for (int id : kLineControls)
      if (QWidget* w = control(id)) w->move(w->x() - kGroupShift, w->y());
  }
  if (kind == ZQShape::kLine || kind == ZQShape::kMultiLine) {
    control(kFillLabel)->hide();
    control(kFillColor)->hide();
  }
  // Everything right of the shown style group is cut off.
  setFixedWidth(kGroupRight + kCutMargin);
}

void CZQShapeMenuDlg::LoadFromElement() {
  auto combo = [this](int id) { return qobject_cast<QComboBox*>(GetDlgItem(id)); };
  if (kind == ZQShape::kPoint) {
    QComboBox* scale = combo(kIconScale);
    QComboBox* factor = combo(kTextFactor);
    for (const char* text : {"X 1.0", "X 1.5", "X 2.0", "X 3.0", "X 4.0"}) {
      scale->addItem(text);
      factor->addItem(text);
    }
    factor->addItem("X 5.0");
    scale->setCurrentIndex(IndexBelow(point.Factor, {1.1, 1.75, 2.5, 3.5}));
    factor->setCurrentIndex(IndexBelow(point.TextFactor, {1.1, 1.75, 2.5, 3.5, 4.5}));
    ColorButton(kTextColor)->SetColor(point.TextColor);
    const int named = SketchSymbolOfIconName(point.Url, -1);
    if (named >= 0) {
      symbolNumber_ = named;
    } else if (symbols != nullptr && symbols->FindPntPat(symbolNumber_, 1, nullptr) == nullptr) {
      // The symbol offered (the setting, 81 by default) is not in this
      // project's set: a point made with it would show no icon. The set's
      // first sketch symbol is offered instead.
      for (int i = 0; i < symbols->GetPntPatCount(); ++i) {
        const PntPatEntry* entry = symbols->GetPntPatAt(i);
        if (entry == nullptr || entry->Rec.Range0 <= 0 || entry->Rec.Range0 >= CSymbolListDlg::kStampCodes) continue;
        symbolNumber_ = entry->Rec.Range0;
        break;
      }
    }
    if (styleLock != 0) {
      scale->hide();
      factor->hide();
      ColorButton(kTextColor)->hide();
    }
  } else {
    const bool isMLine = kind == ZQShape::kMultiLine;
    const double width = kind == ZQShape::kLine ? line.Width : isMLine ? mline.WidthF : polygon.Width;
    const uint32_t color = kind == ZQShape::kLine ? line.Color : isMLine ? mline.ColorF : polygon.LineColor;
    widthCombo_->setCurrentIndex(width > 12 ? 3 : width > 7 ? 2 : width > 3 ? 1 : 0);
    ColorButton(kLineColor)->SetColor(color);
    if (kind == ZQShape::kPolygon) ColorButton(kFillColor)->SetColor(polygon.FillColor);
    if (styleLock != 0) {
      widthCombo_->hide();
      ColorButton(kLineColor)->hide();
      ColorButton(kFillColor)->hide();
    }
  }
  const ZQShape::ZQElm& element = Element();
  if (auto* name = qobject_cast<QLineEdit*>(GetDlgItem(kName))) name->setText(QString::fromStdU16String(element.Name));
  if (auto* description = qobject_cast<QPlainTextEdit*>(GetDlgItem(kDescription)))
    description->setPlainText(QString::fromStdU16String(element.Description));
}

void CZQShapeMenuDlg::SaveToElement() {
  if (kind == ZQShape::kPoint) {
    if (styleLock == 0) {
      point.Factor = Pick(kSymbolFactors, Selection(kIconScale));
      point.TextFactor = Pick(kTextFactors, Selection(kTextFactor));
      point.TextColor = ColorButton(kTextColor)->GetColor() | kOpaque;
    }
    const std::string digits = std::to_string(symbolNumber_);
    point.Url = std::u16string(digits.begin(), digits.end());
  } else if (styleLock == 0) {
    const double width = Pick(kSavedWidths, Selection(kLineWidth));
    const uint32_t color = ColorButton(kLineColor)->GetColor() | kHalfOpaque;
    if (kind == ZQShape::kLine) line.Width = width, line.Color = color;
    if (kind == ZQShape::kMultiLine) mline.WidthF = width, mline.ColorF = color;
    if (kind == ZQShape::kPolygon) {
      polygon.Width = width, polygon.LineColor = color;
      polygon.FillColor = ColorButton(kFillColor)->GetColor() | kHalfOpaque;
    }
  }
  ZQShape::ZQElm& element = Element();
  element.Name = GetDlgItemText(kName);
  if (auto* description = qobject_cast<QPlainTextEdit*>(GetDlgItem(kDescription)))
    element.Description = description->toPlainText().toStdU16String();
}

void CZQShapeMenuDlg::UpdateIconPreview() {
  auto* preview = qobject_cast<QLabel*>(GetDlgItem(kIconPreview));
  if (preview == nullptr) return;
  const int selection = Selection(kIconScale);
  const int side = selection >= 0 && selection < 5 ? kPreviewSides[selection] : kPreviewSides[0];
  const PntPat* pattern = symbols != nullptr ? symbols->FindPntPat(symbolNumber_, 1, nullptr) : nullptr;
  preview->setPixmap(QPixmap::fromImage(SketchSymbolImage(pattern, side, side / 20.0)));
}

void CZQShapeMenuDlg::UpdateLabelSample() {
  auto* sample = qobject_cast<QLabel*>(GetDlgItem(kLabelSample));
  ColorBtn* color = ColorButton(kTextColor);
  if (sample == nullptr || color == nullptr) return;
  const int selection = Selection(kTextFactor);
  QFont font = sample->font();
  font.setPixelSize(selection >= 0 && selection < 6 ? kSampleHeights[selection] : kSampleHeights[0]);
  sample->setFont(font);
  sample->setStyleSheet(QString("QLabel { color: %1; background: white; }").arg(ToQColor(color->GetColor()).name()));
  sample->repaint();
}

void CZQShapeMenuDlg::OnChangeIcon() {
  if (symbols == nullptr) return;
  CSymbolListDlg::RegisterTemplate();
  CSymbolListDlg list(this);
  list.title = u"シンボル";
  list.listBackground = 0xFFFFFF;
  list.SetSymbolList(CloneSymbolSet(*symbols), -1);
  list.selectedCode = symbolNumber_;
  if (list.DoModal() == plat::IDOK) SetSymbolNumber(list.selectedCode);
}

void CZQShapeMenuDlg::OnKeyboard() {
  auto* check = qobject_cast<QCheckBox*>(GetDlgItem(kKeyboard));
  if (check == nullptr) return;
  oskCheck_ = check->isChecked() ? 1 : 0;
  QyWriteProfileInt(kSection, u"OSKCheck", oskCheck_);
  if (oskCheck_ && showKeyboard && showKeyboard(1) != 0) {
    // The first time, the dialog goes to the top of its monitor's work area
    // so that the keyboard below leaves it free.
    if (osk_ == 0) {
      if (isVisible())
        MoveToWorkAreaTop();
      else
        moveToTop_ = true;
    }
    osk_ = 1;
    QyWriteProfileInt(kSection, u"OSK", osk_);
  }
  if (QWidget* name = GetDlgItem(kName)) name->setFocus();
}

void CZQShapeMenuDlg::MoveToWorkAreaTop() {
  const QScreen* screen = QGuiApplication::screenAt(frameGeometry().center());
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen != nullptr) move(frameGeometry().x(), screen->availableGeometry().top());
}

void CZQShapeMenuDlg::OnShowWindow(bool show) {
  QyDialogBase::OnShowWindow(show);
  if (show && moveToTop_) {
    moveToTop_ = false;
    MoveToWorkAreaTop();
  }
}

void CZQShapeMenuDlg::OnDestroy() {
  QyDialogBase::OnDestroy();
  if (showKeyboard) showKeyboard(0);
}

bool CZQShapeMenuDlg::OnCommand(int commandId) {
  switch (commandId) {
    case kChangeIcon: OnChangeIcon(); return true;
    case kTextColor: UpdateLabelSample(); return true;
    case kLineColor:
    case kFillColor: return true;
    default: return QyDialogBase::OnCommand(commandId);
  }
}

void CZQShapeMenuDlg::OnOK() {
  QyWriteProfileInt(kSection, u"OSK", osk_);
  QyWriteProfileInt(kSection, u"OSKCheck", oskCheck_);
  SaveToElement();
  QyDialogBase::OnOK();
}
