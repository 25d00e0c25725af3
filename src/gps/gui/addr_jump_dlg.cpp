#include "gps/gui/addr_jump_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "foundation/qy_point.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_ui_font.h"
#include "gps/geocode/orv_gc_dictionary.h"
#include "platform/plat_logfont.h"
#include "ui/gui/command_button.h"
#include "ui/gui/qy_log_font.h"

namespace {

std::u16string KeyName(int i) { return u"Key" + std::u16string(QString::number(i).toStdU16String()); }

class CAddrJumpDlg : public QDialog {
 public:
  CAddrJumpDlg(QWidget* parent, AddrJumpHooks hooks) : QDialog(parent), hooks_(std::move(hooks)) {
    setObjectName("AddrJumpDlg");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromUtf16(u"住所検索"));
    address_ = new QComboBox(this);
    address_->setObjectName("AddressText");
    address_->setEditable(true);
    address_->setMinimumWidth(320);
    address_->setInsertPolicy(QComboBox::NoInsert);
    search_ = new QPushButton(QString::fromUtf16(u"検索"), this);
    close_ = new QPushButton(QString::fromUtf16(u"閉じる"), this);
    keyboard_ = new QCheckBox(QString::fromUtf16(u"キーボード"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(address_);
    auto* row = new QHBoxLayout;
    row->addWidget(keyboard_);
    row->addStretch(1);
    row->addWidget(search_);
    row->addWidget(close_);
    layout->addLayout(row);
    DecorateButtons();
    search_->setDefault(true);
    connect(search_, &QPushButton::clicked, this, [this] { OnSearch(); });
    connect(close_, &QPushButton::clicked, this, [this] { close(); });
    connect(keyboard_, &QCheckBox::toggled, this, [this] { OnKeyboardCheck(); });
    movedAlready_ = QyGetProfileInt(kAddrJumpSection, u"OSK", 0) != 0;
    keyboard_->setChecked(QyGetProfileInt(kAddrJumpSection, u"OSKCheck", 0) != 0);
    LoadHistory();
    if (keyboard_->isChecked()) OnKeyboardCheck();
  }
  ~CAddrJumpDlg() override {
    if (shownKeyboard_ && hooks_.keyboard) hooks_.keyboard(false);
  }

 protected:
  // The buttons in the UI font, with their pictures, magenta transparent.
  void DecorateButtons() {
    LOGFONTW uiFont{};
    QyGetUiFont(&uiFont);
    const QFont font = QyFontFromLogFont(uiFont);
    const std::pair<QAbstractButton*, const char16_t*> buttons[] = {
        {search_, u"find.png"}, {close_, u"cancel.png"}, {keyboard_, u"03.png"}};
    for (const auto& [button, image] : buttons) {
      button->setFont(font);
      SetCommandButtonImage(button, image, hooks_.findImage, QSize(32, 32));
    }
  }

  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      OnSearch();
      return;
    }
    if (event->key() == Qt::Key_Escape) {
      close();
      return;
    }
    QDialog::keyPressEvent(event);
  }

 private:
  void LoadHistory() {
    address_->clear();
    for (const std::u16string& text : LoadAddrJumpHistory()) address_->addItem(QString::fromStdU16String(text));
    address_->setCurrentIndex(address_->count() > 0 ? 0 : -1);
  }

  void OnKeyboardCheck() {
    QyWriteProfileInt(kAddrJumpSection, u"OSKCheck", keyboard_->isChecked() ? 1 : 0);
    if (keyboard_->isChecked() && hooks_.keyboard && hooks_.keyboard(true)) {
      if (!movedAlready_) {
        // The keyboard covers the lower screen: the box goes to the top of
        // its monitor.
        if (QScreen* screen = QGuiApplication::screenAt(frameGeometry().center()))
          move(x(), screen->availableGeometry().top());
      }
      shownKeyboard_ = movedAlready_ = true;
      QyWriteProfileInt(kAddrJumpSection, u"OSK", 1);
    }
    address_->setFocus();
  }

  void OnSearch() {
    const std::u16string text = address_->currentText().trimmed().toStdU16String();
    SaveAddrJumpHistory(text);
    QyWriteProfileInt(kAddrJumpSection, u"OSK", shownKeyboard_ ? 1 : 0);
    LoadHistory();
    address_->setEditText(QString::fromStdU16String(text));
    OrvGcDictionary* dictionary = hooks_.dictionary ? hooks_.dictionary() : nullptr;
    if (dictionary == nullptr || text.empty()) return;
    OrvGcAddress address;
    _FPOINT point;
    dictionary->ParseAddress(text, address);
    if (dictionary->Lookup(address, point) <= 0) {
      if (hooks_.notice) hooks_.notice(kAddressNotFound);
      return;
    }
    if (hooks_.centre) hooks_.centre(point.x, point.y);
  }

  AddrJumpHooks hooks_;
  QComboBox* address_;
  QPushButton* search_;
  QPushButton* close_;
  QCheckBox* keyboard_;
  bool movedAlready_ = false;
  bool shownKeyboard_ = false;
};

QPointer<CAddrJumpDlg> g_addrJump;

}  // namespace

std::vector<std::u16string> LoadAddrJumpHistory() {
  std::vector<std::u16string> texts;
  for (int i = 0; i < kAddrJumpHistory; ++i) {
    std::u16string text = QyGetProfileString(kAddrJumpSection, KeyName(i).c_str(), u"");
    if (text.empty()) break;
    texts.push_back(std::move(text));
  }
  return texts;
}

void SaveAddrJumpHistory(const std::u16string& text) {
  if (text.empty()) return;
  const std::vector<std::u16string> earlier = LoadAddrJumpHistory();
  int next = 0;
  QyWriteProfileString(kAddrJumpSection, KeyName(next++).c_str(), text.c_str());
  for (const std::u16string& entry : earlier)
    if (next < kAddrJumpHistory && entry != text)
      QyWriteProfileString(kAddrJumpSection, KeyName(next++).c_str(), entry.c_str());
  for (; next < kAddrJumpHistory; ++next) QyWriteProfileString(kAddrJumpSection, KeyName(next).c_str(), nullptr);
}

int ShowAddrJumpDlg(QWidget* parent, AddrJumpHooks hooks) {
  if (g_addrJump) {
    g_addrJump->show();
    g_addrJump->raise();
    g_addrJump->activateWindow();
    return 1;
  }
  auto* dialog = new CAddrJumpDlg(parent, std::move(hooks));
  g_addrJump = dialog;
  dialog->show();
  return 4;
}

QWidget* AddrJumpWindow() { return g_addrJump.data(); }
