// The HTML pane of the main dialog as the dialog sees it. The pane's browser
// lives in a library of its own, so that only the program (which installs
// its maker at start-up) loads the browser engine; without a maker the main
// dialog keeps an empty window in the pane's place.
#pragma once
#include <QWidget>

#include <string>

class HtmlPane : public QWidget {
 public:
  using QWidget::QWidget;
  // The address the pane shows (empty before the first).
  virtual std::u16string GetUrl() const = 0;
};

using HtmlPaneMaker = HtmlPane* (*)(QWidget* parent);
// Installs the maker; answers the previous one.
HtmlPaneMaker SetHtmlPaneMaker(HtmlPaneMaker maker);
// The installed maker's pane, else an empty window; hidden, named "HtmlWnd".
QWidget* CreateHtmlPane(QWidget* parent);
