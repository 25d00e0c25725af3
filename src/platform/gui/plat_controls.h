// Dialog items over Qt widgets: the control id and window class name each
// item carries, finding an item by id, and the window-text calls that read
// and set an item's text whatever widget it is.
#pragma once
#include <QString>

#include <functional>

class QWidget;

namespace plat {

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDC_STATIC = -1;

// Message-box flags and answers used by the program's dialogs.
constexpr unsigned MB_OK = 0x0000;
constexpr unsigned MB_ICONEXCLAMATION = 0x0030;
constexpr unsigned MB_ICONINFORMATION = 0x0040;

void SetControlId(QWidget* widget, int id);
// 0 for a widget without an id.
int ControlId(const QWidget* widget);
// The original platform's window class of the item ("Button", "Edit",
// "Static", "ComboBox", "ListBox"); empty when none was given.
void SetWindowClassName(QWidget* widget, const QString& name);
QString WindowClassName(const QWidget* widget);

// The direct child of `parent` with that control id, or null.
QWidget* FindDlgItem(const QWidget* parent, int id);

// A control that rewrites a text set through the window text before it is
// shown (an integer field cutting its decimals).
class SetTextFilter {
 public:
  virtual ~SetTextFilter() = default;
  virtual QString FilterWindowText(const QString& text) = 0;
};

QString GetWindowText(const QWidget* widget);
// Leaves a widget whose text is already equal untouched.
void SetWindowText(QWidget* widget, const QString& text);

// The application's main window (null until one is set); setting returns the
// previous one.
QWidget* SetMainWindow(QWidget* window);
QWidget* MainWindow();

// The program's message box: (owner, text, caption, flags) -> answer. The
// default shows a QMessageBox; tests replace it. Setting returns the previous.
using MessageBoxHook = std::function<int(QWidget*, const QString&, const QString&, unsigned)>;
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);
int MessageBox(QWidget* owner, const QString& text, const QString& caption = QString(),
               unsigned flags = MB_OK);

}  // namespace plat
