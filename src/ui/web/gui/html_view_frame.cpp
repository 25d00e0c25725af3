#include "ui/web/gui/html_view_frame.h"

#include <QCloseEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "platform/gui/plat_controls.h"
#include "foundation/qy_system_info.h"
#include "ui/web/gui/html_frame_placement.h"
#include "ui/web/gui/web_engine_setup.h"

namespace {

bool StartsWithRes(const std::u16string& address) {
  return address.size() >= 4 && QString::fromStdU16String(address.substr(0, 4)).compare("res:", Qt::CaseInsensitive) == 0;
}

}  // namespace

HtmlViewFrame::HtmlViewFrame(const std::u16string& address, bool autoDelete)
    : QWidget(nullptr), plat::Window(this), address_(address), autoDelete_(autoDelete) {
  setAttribute(Qt::WA_DeleteOnClose);
  PrepareWebEngine();
  // The program's browsers run in the newest emulation mode.
  QySetBrowserEmulation(kHtmlViewEmulation);
}

HtmlViewFrame::~HtmlViewFrame() {
  DestroyWindow();
  if (autoDelete_ && !StartsWithRes(address_)) {
    const QUrl url = WebPageUrl(address_);
    if (url.isLocalFile()) QFile::remove(url.toLocalFile());
  }
}

int HtmlViewFrame::OnCreate() {
  browser_ = new QWebEngineView(this);
  browser_->setObjectName("HtmlViewFrameBrowser");
  ConfigureWebPage(browser_->page());
  browser_->setGeometry(0, 0, width(), height());
  browser_->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(browser_, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& position) { ShowPageMenu(position); });
  QObject::connect(browser_, &QWebEngineView::titleChanged, this,
                   [this](const QString& title) { SetTitle(title.toStdU16String()); });
  QObject::connect(browser_, &QWebEngineView::loadFinished, this, [this](bool) { OnDocumentComplete(); });
  findBar_ = new QLineEdit(this);
  findBar_->setObjectName("HtmlViewFrameFind");
  findBar_->hide();
  QObject::connect(findBar_, &QLineEdit::returnPressed, this,
                   [this] { browser_->page()->findText(findBar_->text()); });
  auto* find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
  QObject::connect(find, &QShortcut::activated, this, [this] { PostMessage(kFindMessage, kFindCommand, kPromptUser); });
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), findBar_);
  escape->setContext(Qt::WidgetShortcut);
  QObject::connect(escape, &QShortcut::activated, this, [this] {
    findBar_->hide();
    browser_->page()->findText(QString());
    browser_->setFocus();
  });
  browser_->load(WebPageUrl(address_));
  return 0;
}

void HtmlViewFrame::OnSize(plat::UINT, int cx, int cy) {
  if (!browser_) return;
  browser_->setGeometry(0, 0, cx, cy);
  if (findBar_ && findBar_->isVisible()) findBar_->setGeometry(0, cy - findBar_->sizeHint().height(), cx, findBar_->sizeHint().height());
  update();
}

bool HtmlViewFrame::OnSysCommand(int id) {
  // The low four bits of a system command are the system's own.
  if ((id & ~0xF) != kFindSystemCommand) return false;
  PostMessage(kFindMessage, kFindCommand, kPromptUser);
  return true;
}

plat::LRESULT HtmlViewFrame::WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
  if (message == kFindMessage) OnFind(static_cast<int>(wParam), static_cast<int>(lParam));
  return 0;
}

void HtmlViewFrame::OnFind(int command, int option) {
  if (command != kFindCommand || !findBar_) return;
  if (option == kPromptUser) {
    const int barHeight = findBar_->sizeHint().height();
    findBar_->setGeometry(0, height() - barHeight, width(), barHeight);
    findBar_->show();
    findBar_->raise();
    findBar_->setFocus();
    findBar_->selectAll();
  } else if (!findBar_->text().isEmpty()) {
    browser_->page()->findText(findBar_->text());
  }
}

void HtmlViewFrame::ShowPageMenu(const QPoint& position) {
  QMenu* menu = browser_->createStandardContextMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->addSeparator();
  QAction* find = menu->addAction(QString::fromUtf8("このページの検索(&F)...\tCtrl+F"));
  QObject::connect(find, &QAction::triggered, this, [this] { OnSysCommand(kFindSystemCommand); });
  menu->popup(browser_->mapToGlobal(position));
}

void HtmlViewFrame::SetTitle(const std::u16string& title) { setWindowTitle(QString::fromStdU16String(title)); }

void HtmlViewFrame::OnDocumentComplete() {
  pageLoaded_ = true;
  OnLoaded();
}

void HtmlViewFrame::closeEvent(QCloseEvent* event) {
  if (QWidget* main = plat::MainWindow()) {
    main->raise();
    main->activateWindow();
  }
  event->accept();
  DestroyWindow();
}

void HtmlViewFrame::OnDestroy() {
  SaveHtmlFramePlacement(*this, u"HtmlViewFrame");
  delete browser_;
  browser_ = nullptr;
}
