// ZqStatusBar: the main dialog's five-pane status bar. Pane 0 stretches and
// shows the messages of running work; panes 1 to 4 carry the command ids 3101
// to 3104, which a click sends to the owner.
#pragma once
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>

#include "app/status_panes.h"

class QLabel;
class QProgressBar;

class ZqStatusBar : public QWidget, public StatusPaneSink {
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
  // The pane's progress bar while it shows one, else null.
  QProgressBar* PaneProgressBar(int pane) const;

  // StatusPaneSink.
  void SetPaneText(int pane, const std::u16string& text, unsigned colorRef) override;
  void SetPaneProgressTotal(int pane, int total) override;
  void SetPaneProgressPos(int pane, int position) override;
  void SaveForegroundWindow() override;
  void RestoreForegroundWindow() override;
  // Receives the command id of a clicked pane.
  void SetCommandHandler(std::function<void(int)> handler) { onCommand_ = std::move(handler); }
  // The pane widths in pixels (pane 0 stretches): panes 1 to 4 are their
  // settings in average character widths of the bar's font, widened to the
  // widest text they have shown, as far as pane 0 keeps its 10 pixels.
  std::array<int, kPaneCount> PaneWidths() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  // A double click sends nothing (Qt would take it as a second press).
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void LayoutPanes();
  std::array<QLabel*, kPaneCount> panes_{};
  std::array<QProgressBar*, kPaneCount> bars_{};
  QPointer<QWidget> foreground_;
  std::array<int, kPaneCount> widthChars_{0, 18, 18, 28, 12};
  // The widest text each pane has been given, in pixels with its frame and
  // padding: a pane grows to show its text whole and never shrinks below
  // it, so that changing read-outs do not make the panes jump.
  std::array<int, kPaneCount> fitted_{};
  std::function<void(int)> onCommand_;
};
