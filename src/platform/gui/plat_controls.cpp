#include "platform/gui/plat_controls.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QVariant>
#include <QWidget>

namespace plat {

namespace {

constexpr const char* kIdProperty = "platControlId";
constexpr const char* kClassProperty = "platWindowClass";

int DefaultMessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned flags) {
  QMessageBox box(owner);
  box.setText(text);
  box.setWindowTitle(caption);
  const unsigned icon = flags & 0xF0;
  box.setIcon(icon == MB_ICONEXCLAMATION   ? QMessageBox::Warning
              : icon == MB_ICONINFORMATION ? QMessageBox::Information
                                           : QMessageBox::NoIcon);
  box.exec();
  return IDOK;
}

MessageBoxHook& CurrentHook() {
  static MessageBoxHook hook = DefaultMessageBox;
  return hook;
}

}  // namespace

void SetControlId(QWidget* widget, int id) { widget->setProperty(kIdProperty, id); }

int ControlId(const QWidget* widget) {
  const QVariant value = widget->property(kIdProperty);
  return value.isValid() ? value.toInt() : 0;
}

void SetWindowClassName(QWidget* widget, const QString& name) { widget->setProperty(kClassProperty, name); }

QString WindowClassName(const QWidget* widget) { return widget->property(kClassProperty).toString(); }

QWidget* FindDlgItem(const QWidget* parent, int id) {
  if (!parent || id == 0) return nullptr;
  for (QObject* child : parent->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (widget && !widget->isWindow() && ControlId(widget) == id) return widget;
  }
  return nullptr;
}

QString GetWindowText(const QWidget* widget) {
  if (!widget) return QString();
  if (auto* edit = qobject_cast<const QLineEdit*>(widget)) return edit->text();
  if (auto* text = qobject_cast<const QPlainTextEdit*>(widget)) return text->toPlainText();
  if (auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
  if (auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
  if (auto* group = qobject_cast<const QGroupBox*>(widget)) return group->title();
  if (auto* combo = qobject_cast<const QComboBox*>(widget)) return combo->currentText();
  return widget->windowTitle();
}

void SetWindowText(QWidget* widget, const QString& text_in) {
  if (!widget) return;
  QString text = text_in;
  if (auto* filter = dynamic_cast<SetTextFilter*>(widget)) text = filter->FilterWindowText(text);
  if (GetWindowText(widget) == text) return;
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    edit->setText(text);
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
    plain->setPlainText(text);
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(text);
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(text);
  } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
    group->setTitle(text);
  } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    if (combo->isEditable()) {
      combo->setEditText(text);
    } else {
      combo->setCurrentIndex(combo->findText(text));
    }
  } else {
    widget->setWindowTitle(text);
  }
}

namespace {
QWidget*& MainWindowSlot() {
  static QWidget* window = nullptr;
  return window;
}
}  // namespace

QWidget* SetMainWindow(QWidget* window) {
  QWidget* previous = MainWindowSlot();
  MainWindowSlot() = window;
  return previous;
}

QWidget* MainWindow() { return MainWindowSlot(); }

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
  MessageBoxHook previous = CurrentHook();
  CurrentHook() = hook ? std::move(hook) : MessageBoxHook(DefaultMessageBox);
  return previous;
}

int MessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned flags) {
  return CurrentHook()(owner, text, caption, flags);
}

}  // namespace plat
