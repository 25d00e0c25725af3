#include "ui/gui/qy_property_sheet.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include "foundation/qy_profile_values.h"
#include "foundation/qy_resources.h"
#include "platform/gui/plat_controls.h"
#include "ui/gui/qy_scroll_helper.h"
#include "ui/gui/qy_window_icon.h"
#include "ui/qy_dialog_template.h"

namespace {

constexpr char16_t kEnvSection[] = u"SystemEnvMgr";

struct SheetFont {
  std::u16string face;
  unsigned size = 0;
};
thread_local SheetFont t_sheetFont;

bool SheetFontOn() { return t_sheetFont.size > 0 && !t_sheetFont.face.empty(); }

QFont SheetQFont(const QFont& base) {
  QFont font = base;
  font.setFamily(QString::fromStdU16String(t_sheetFont.face));
  font.setPointSize(static_cast<int>(t_sheetFont.size));
  return font;
}

}  // namespace

QyPropertyBase::QyPropertyBase(unsigned templateId) : QyDialogBase(templateId, nullptr) {
  // A page is a child of the sheet's tab area, never a window of its own.
  setWindowFlags(Qt::Widget);
}

bool QyPropertyBase::CreatePage(QWidget* parent) {
  if (created_) return true;
  setParent(parent, Qt::Widget);
  if (!BuildWindow()) return false;
  // A page fills its tab; the template's fixed size is only its minimum.
  setMinimumSize(size());
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  if (SheetFontOn()) setFont(SheetQFont(font()));
  created_ = true;
  Revive();
  OnInitDialog();
  return true;
}

QyPropertySheetBase::QyPropertySheetBase(unsigned captionId, QWidget* parent, int selectedPage)
    : QDialog(parent), captionId_(captionId), selectedPage_(selectedPage) {
  SetSheetFont(nullptr, 0xFFFF);
  const std::u16string caption = QyResources::LoadStringById(captionId_);
  if (!caption.empty()) setWindowTitle(QString::fromStdU16String(caption));
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName("QyPropertySheetTabs");
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  cancel_ = new QPushButton(QString::fromUtf16(u"キャンセル"), this);
  plat::SetControlId(ok_, plat::IDOK);
  plat::SetControlId(cancel_, plat::IDCANCEL);
  ok_->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_, 1);
  layout->addLayout(buttons);
  connect(ok_, &QPushButton::clicked, this, &QyPropertySheetBase::PressOk);
  connect(cancel_, &QPushButton::clicked, this, &QyPropertySheetBase::PressCancel);
  connect(tabs_, &QTabWidget::currentChanged, this, &QyPropertySheetBase::OnTabChanging);
}

QyPropertySheetBase::~QyPropertySheetBase() {
  if (scroller_) scroller_->DetachWnd();
}

void QyPropertySheetBase::SetSheetFont(const char16_t* face, unsigned size) {
  if (size == 0xFFFF) {
    t_sheetFont.face = QyGetProfileString(kEnvSection, u"PropertySheetFonNamet", u"MS UI Gothic");
    t_sheetFont.size = static_cast<uint16_t>(QyGetProfileInt(kEnvSection, u"PropertySheetFontSize", 10));
  } else {
    t_sheetFont.face = face ? face : u"";
    t_sheetFont.size = static_cast<uint16_t>(size);
  }
}

std::u16string QyPropertySheetBase::SheetFontFace() { return t_sheetFont.face; }
unsigned QyPropertySheetBase::SheetFontSize() { return t_sheetFont.size; }

void QyPropertySheetBase::AddPage(QyPropertyBase* page) {
  pages_.push_back(page);
  // Each tab holds a holder widget; the page itself is built when first shown.
  auto* holder = new QWidget;
  new QVBoxLayout(holder);
  holder->layout()->setContentsMargins(0, 0, 0, 0);
  const QyDialogTemplate* found = QyFindDialogTemplate(page->TemplateId());
  const QString title = found ? QString::fromStdU16String(found->caption) : QString();
  switching_ = true;
  tabs_->addTab(holder, title);
  switching_ = false;
}

QyPropertyBase* QyPropertySheetBase::GetPage(int index) const {
  return index >= 0 && index < GetPageCount() ? pages_[static_cast<size_t>(index)] : nullptr;
}

int QyPropertySheetBase::GetActiveIndex() const { return activeIndex_; }

void QyPropertySheetBase::ShowPage(int index) {
  QyPropertyBase* page = GetPage(index);
  if (!page) return;
  if (!page->IsCreated()) {
    QWidget* holder = tabs_->widget(index);
    if (page->CreatePage(holder)) {
      holder->layout()->addWidget(page);
      // A page built after the sheet showed is not shown with it.
      page->show();
    }
  }
  activeIndex_ = index;
  page->OnSetActive();
}

void QyPropertySheetBase::OnTabChanging(int index) {
  if (switching_) return;
  if (QyPropertyBase* leaving = GetPage(activeIndex_); leaving && leaving->IsCreated() && index != activeIndex_) {
    if (!leaving->OnKillActive()) {
      // The page refused to be left: the tab goes back to it.
      switching_ = true;
      tabs_->setCurrentIndex(activeIndex_);
      switching_ = false;
      return;
    }
  }
  ShowPage(index);
}

bool QyPropertySheetBase::SetActivePage(int index) {
  if (!GetPage(index)) return false;
  tabs_->setCurrentIndex(index);
  return activeIndex_ == index;
}

bool QyPropertySheetBase::OnInitDialog() {
  int first = selectedPage_ >= 0 && selectedPage_ < GetPageCount() ? selectedPage_ : 0;
  switching_ = true;
  tabs_->setCurrentIndex(first);
  switching_ = false;
  ShowPage(first);
  if (SheetFontOn()) {
    setFont(SheetQFont(font()));
    for (QyPropertyBase* page : pages_) {
      if (page->IsCreated()) page->setFont(SheetQFont(page->font()));
    }
  }
  adjustSize();
  setFixedSize(size());
  // The sheet has no sizing border: taller than the screen, it gets a
  // vertical scroll bar.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const int screenHeight = screen ? screen->geometry().height() : 0;
  if (screenHeight > 0 && frameGeometry().height() > screenHeight - 64) {
    const int contentWidth = width();
    const int contentHeight = height();
    setFixedSize(contentWidth + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 6, screenHeight - 128);
    scroller_ = std::make_unique<QyScrollHelper>();
    scroller_->SetDisplaySize(contentWidth, contentHeight);
    scroller_->AttachWnd(this);
  }
  return true;
}

void QyPropertySheetBase::SetDialogIcon(unsigned iconId) { QySetWindowIcon(this, iconId); }

int QyPropertySheetBase::DoModal() {
  OnInitDialog();
  return exec() == QDialog::Accepted ? plat::IDOK : plat::IDCANCEL;
}

void QyPropertySheetBase::PressOk() {
  if (QyPropertyBase* page = GetPage(activeIndex_); page && page->IsCreated() && !page->OnKillActive()) return;
  done(QDialog::Accepted);
}

void QyPropertySheetBase::PressCancel() { done(QDialog::Rejected); }

void QyPropertySheetBase::reject() { PressCancel(); }
