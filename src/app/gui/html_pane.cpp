#include "app/gui/html_pane.h"

namespace {
HtmlPaneMaker installedMaker = nullptr;
}

HtmlPaneMaker SetHtmlPaneMaker(HtmlPaneMaker maker) {
  HtmlPaneMaker previous = installedMaker;
  installedMaker = maker;
  return previous;
}

QWidget* CreateHtmlPane(QWidget* parent) {
  QWidget* pane = installedMaker ? installedMaker(parent) : new QWidget(parent);
  pane->setObjectName("HtmlWnd");
  pane->hide();
  return pane;
}
