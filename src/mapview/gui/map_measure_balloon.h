// The measuring tool's balloon over the map view: the text's lines in a
// light-yellow box whose top-left corner sits at a client point of the view,
// moved inside the view when it would leave it. It is a child of the view
// window, so that it moves, hides and is captured with the map.
#pragma once
#include <QFont>
#include <QString>
#include <QWidget>

#include <string>

class MapMeasureBalloon : public QWidget {
 public:
  explicit MapMeasureBalloon(QWidget* view);
  // The text ("\r\n" between lines) in the colour (0x00BBGGRR) at the
  // client point; an empty text hides the balloon.
  void ShowAt(int x, int y, const std::u16string& text, unsigned colour);
  const QString& Text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  QColor textColour_;
  QFont font_;
  QPoint textOrigin_;
};
