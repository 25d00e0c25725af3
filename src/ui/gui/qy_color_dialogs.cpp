#include "ui/gui/qy_color_dialogs.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>

#include <cstring>

#include "foundation/qy_profile_values.h"
#include "platform/gui/plat_controls.h"
#include "ui/gui/color_ref.h"
#include "ui/gui/qy_color_bar.h"
#include "ui/gui/qy_dialog_base.h"
#include "ui/gui/qy_dialog_base_impl.h"
#include "ui/qy_color_history.h"

namespace {

constexpr char16_t kEnvSection[] = u"SystemEnvMgr";
constexpr int kCellColumns = 10;
constexpr int kCellSide = 30;

uint32_t ToColorRef(const QColor& c) { return static_cast<uint32_t>(c.red() | c.green() << 8 | c.blue() << 16); }

QPushButton* Button(QWidget* parent, int id, const QString& text, const QRect& place) {
  auto* button = new QPushButton(text, parent);
  plat::SetControlId(button, id);
  button->setGeometry(place);
  button->setAutoDefault(false);
  return button;
}

}  // namespace

int QyChooseColor(uint32_t initialColour, uint32_t& outColour, int page) {
  if (QyGetProfileInt(kEnvSection, u"StdColorDlg", 0) != 0) {
    QyColorDlg dialog(initialColour, 0, nullptr);
    const int answer = dialog.exec();
    dialog.SaveCustomColors();
    if (answer != QDialog::Accepted) return 0;
    outColour = dialog.GetColor();
  } else {
    QyBCGPColorDialog dialog(initialColour, 0, nullptr, nullptr);
    dialog.pageToOpen = page;
    if (dialog.DoModal() != plat::IDOK) return 0;
    outColour = dialog.GetColor();
  }
  QyAddColorHistory(outColour);
  return 1;
}

// ---- the kit's colour dialog ----

QyBCGPColorDialog::QyBCGPColorDialog(uint32_t colour, unsigned /*flags*/, QWidget* parent, const void* /*palette*/)
    : QDialog(parent), impl_(std::make_unique<QyDialogBaseImpl>()), color_(colour & 0xFFFFFF),
      initial_(colour & 0xFFFFFF) {
  setObjectName("QyBCGPColorDialog");
  setWindowTitle(QStringLiteral("色の設定"));
  setModal(true);
}

QyBCGPColorDialog::~QyBCGPColorDialog() {
  if (picking_) releaseMouse();
}

int QyBCGPColorDialog::DoModal() {
  OnInitDialog();
  return exec() == QDialog::Accepted ? plat::IDOK : plat::IDCANCEL;
}

void QyBCGPColorDialog::OnInitDialog() {
  pages_ = new QTabWidget(this);
  pages_->setObjectName("ColorPages");
  std::u16string caption;
  std::vector<uint32_t> colours;
  QyLoadCustomColors(caption, colours);
  auto* cellsPage = new QWidget;
  cells_ = new QyColorBar(kCellColumns, colours, QString(), cellsPage, kCellSide);
  cells_->move(8, 8);
  cells_->SetColor(color_);
  cells_->SetChangeHandler([this] { SetColor(cells_->GetColor()); });
  if (!caption.empty()) {
    auto* label = new QLabel(QString::fromStdU16String(caption), cellsPage);
    label->setObjectName("CustomCaption");
    label->move(8, cells_->y() + cells_->height() + 4);
  }
  pages_->addTab(cellsPage, QStringLiteral("標準"));
  editor_ = new QColorDialog;
  editor_->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
  editor_->setWindowFlags(Qt::Widget);
  editor_->setCurrentColor(FromColorRef(color_));
  connect(editor_, &QColorDialog::currentColorChanged, this, [this](const QColor& c) {
    if (!syncing_) SetColor(ToColorRef(c));
  });
  pages_->addTab(editor_, QStringLiteral("ユーザー設定"));
  const QSize pageSize = pages_->sizeHint().expandedTo(QSize(cells_->width() + 24, cells_->height() + 48));
  pages_->setGeometry(8, 8, pageSize.width(), pageSize.height());

  const int right = pages_->geometry().right() + 12;
  constexpr int kButtonWidth = 96;
  constexpr int kButtonHeight = 32;
  auto* fresh = new QLabel(this);
  plat::SetControlId(fresh, kNewSwatchId);
  fresh->setGeometry(right, 8, kButtonWidth, 40);
  auto* current = new QLabel(this);
  plat::SetControlId(current, kCurrentSwatchId);
  current->setGeometry(right, 48, kButtonWidth, 40);
  Button(this, kPipetteId, QString(), QRect(right, 100, 40, 40));
  Button(this, plat::IDOK, QStringLiteral("OK"), QRect(right, pageSize.height() - 3 * kButtonHeight - 16,
                                                        kButtonWidth, kButtonHeight))
      ->setDefault(true);
  Button(this, plat::IDCANCEL, QStringLiteral("キャンセル"),
         QRect(right, pageSize.height() - 2 * kButtonHeight - 8, kButtonWidth, kButtonHeight));
  Button(this, kHelpId, QStringLiteral("ヘルプ"),
         QRect(right, pageSize.height() - kButtonHeight, kButtonWidth, kButtonHeight));
  setFixedSize(right + kButtonWidth + 8, pageSize.height() + 16);

  // The library's buttons over the kit's.
  impl_->AttachButton(this, plat::IDOK, static_cast<uint32_t>(QyGetProfileInt(kEnvSection, u"IDBOK", 8003)));
  impl_->AttachButton(this, plat::IDCANCEL,
                      static_cast<uint32_t>(QyGetProfileInt(kEnvSection, u"IDBCANCEL", 8004)));
  impl_->AttachButton(this, kHelpId, static_cast<uint32_t>(QyGetProfileInt(kEnvSection, u"IDBHELP", 8005)));
  impl_->AttachSvgButton(this, kPipetteId, u"BCGBU43.svg", 0, 0, nullptr, nullptr, 0);
  if (auto* ok = qobject_cast<QPushButton*>(plat::FindDlgItem(this, plat::IDOK))) ok->setDefault(true);
  ConnectButton(plat::IDOK, &QyBCGPColorDialog::OnOK);
  ConnectButton(plat::IDCANCEL, &QyBCGPColorDialog::reject);
  ConnectButton(kPipetteId, &QyBCGPColorDialog::StartPicking);
  ConnectButton(kHelpId, &QyBCGPColorDialog::ShowHelp);

  ShowSwatch(kCurrentSwatchId, initial_);
  ShowSwatch(kNewSwatchId, color_);
  if (pageToOpen == 1) pages_->setCurrentIndex(0);
  if (pageToOpen == 2) pages_->setCurrentIndex(1);
}

void QyBCGPColorDialog::ShowHelp() { QyShowDialogHelp(kHelpDialogId); }

void QyBCGPColorDialog::ConnectButton(int id, void (QyBCGPColorDialog::*slot)()) {
  if (auto* button = qobject_cast<QPushButton*>(plat::FindDlgItem(this, id)))
    connect(button, &QPushButton::clicked, this, [this, slot] { (this->*slot)(); });
}

void QyBCGPColorDialog::SetColor(uint32_t colour) {
  color_ = colour & 0xFFFFFF;
  syncing_ = true;
  if (cells_ && cells_->GetColor() != color_) cells_->SetColor(color_);
  if (editor_ && ToColorRef(editor_->currentColor()) != color_) editor_->setCurrentColor(FromColorRef(color_));
  syncing_ = false;
  ShowSwatch(kNewSwatchId, color_);
}

int QyBCGPColorDialog::ActivePage() const { return pages_ ? pages_->currentIndex() : 0; }

void QyBCGPColorDialog::ShowSwatch(int id, uint32_t colour) {
  auto* swatch = qobject_cast<QLabel*>(plat::FindDlgItem(this, id));
  if (!swatch) return;
  swatch->setStyleSheet(QStringLiteral("QLabel { background: %1; border: 1px solid #808080; }").arg(CssColor(colour)));
}

void QyBCGPColorDialog::DoDataExchange(bool saving) {
  if (saving) QyWriteProfileInt(u"QyBCGPColorDialog", u"Page", ActivePage());
}

void QyBCGPColorDialog::OnOK() {
  StopPicking();
  DoDataExchange(true);
  accept();
}

void QyBCGPColorDialog::StartPicking() {
  if (picking_) return;
  picking_ = true;
  grabMouse(Qt::CrossCursor);
}

void QyBCGPColorDialog::StopPicking() {
  if (!picking_) return;
  picking_ = false;
  releaseMouse();
}

void QyBCGPColorDialog::mousePressEvent(QMouseEvent* event) {
  if (!picking_) {
    QDialog::mousePressEvent(event);
    return;
  }
  const QPoint at = event->globalPosition().toPoint();
  StopPicking();
  if (QScreen* screen = QGuiApplication::screenAt(at)) {
    const QPoint local = at - screen->geometry().topLeft();
    const QImage pixel = screen->grabWindow(0, local.x(), local.y(), 1, 1).toImage();
    if (!pixel.isNull()) SetColor(ToColorRef(pixel.pixelColor(0, 0)));
  }
  event->accept();
}

void QyBCGPColorDialog::keyPressEvent(QKeyEvent* event) {
  if (picking_ && event->key() == Qt::Key_Escape) {
    StopPicking();
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

// ---- the standard colour dialog ----

QyColorDlg::QyColorDlg(uint32_t colour, unsigned /*flags*/, QWidget* parent)
    : QColorDialog(FromColorRef(colour), parent), custom_(kDefaultCustomColors) {
  setObjectName("QyColorDlg");
  setOption(QColorDialog::DontUseNativeDialog);
  uint8_t stored[64];
  for (size_t i = 0; i < custom_.size(); ++i)
    for (int b = 0; b < 4; ++b) stored[4 * i + static_cast<size_t>(b)] = static_cast<uint8_t>(custom_[i] >> (8 * b));
  if (QyGetProfileBinary(u"QyColorDlg", u"CustumColors", stored, sizeof stored) > 0) {
    for (size_t i = 0; i < custom_.size(); ++i)
      custom_[i] = static_cast<uint32_t>(stored[4 * i] | stored[4 * i + 1] << 8 | stored[4 * i + 2] << 16 |
                                         static_cast<uint32_t>(stored[4 * i + 3]) << 24);
  }
  for (size_t i = 0; i < custom_.size() && static_cast<int>(i) < QColorDialog::customCount(); ++i)
    QColorDialog::setCustomColor(static_cast<int>(i), FromColorRef(custom_[i]));
}

uint32_t QyColorDlg::GetColor() const { return ToColorRef(currentColor()); }

int QyColorDlg::SaveCustomColors() {
  for (size_t i = 0; i < custom_.size() && static_cast<int>(i) < QColorDialog::customCount(); ++i) {
    const uint32_t shown = ToColorRef(QColorDialog::customColor(static_cast<int>(i)));
    // A colour the dialog cannot show (an alpha byte) stays as stored.
    if (shown != (custom_[i] & 0xFFFFFF)) custom_[i] = shown;
  }
  uint8_t bytes[64];
  for (size_t i = 0; i < custom_.size(); ++i)
    for (int b = 0; b < 4; ++b) bytes[4 * i + static_cast<size_t>(b)] = static_cast<uint8_t>(custom_[i] >> (8 * b));
  return QyWriteProfileBinary(u"QyColorDlg", u"CustumColors", bytes, sizeof bytes);
}
