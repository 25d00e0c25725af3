// ZqStatusBar: the main dialog's five-pane status bar. Pane 0 stretches and
// shows the messages of running work; panes 1 to 4 carry the command ids 3101
// to 3104, which a click sends to the owner.
#pragma once
#include <QWidget>
#include <array>
#include <functional>

class QLabel;

class ZqStatusBar : public QWidget {
 public:
  static constexpr int kPaneCount = 5;
  static constexpr int kFirstPaneId = 3101;
  static constexpr unsigned kPaneBackground = 0xF0F0F0;

  explicit ZqStatusBar(QWidget* parent);
  // Reads the pane widths (StatusBar/Width1..4) and lays the panes out.
  void Setup();
  // The bar's height: the text height times 12 / 10.
  int BarHeight() const;
  void SetPaneText(int pane, const QString& text, unsigned colorRef);
  QString PaneText(int pane) const;
  // Receives the command id of a clicked pane.
  void SetCommandHandler(std::function<void(int)> handler) { onCommand_ = std::move(handler); }
  // The pane widths in pixels (pane 0 stretches).
  std::array<int, kPaneCount> PaneWidths() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void LayoutPanes();
  std::array<QLabel*, kPaneCount> panes_{};
  std::array<int, kPaneCount> widthChars_{0, 18, 18, 28, 12};
  std::function<void(int)> onCommand_;
};

// Writes a text in a colour into a pane of the main dialog's status bar; does
// nothing without the main dialog.
void SetStatusPaneText(int pane, const std::u16string& text, unsigned colorRef);
