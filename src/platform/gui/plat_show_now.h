// Showing a window's picture at once, as drawing on the device context of a
// window's client area shows at once on Windows.
#pragma once

class QImage;
class QWidget;

namespace plat {

// Puts the picture of the widget's client area (drawn at its top-left
// corner) on the screen now. Outside the widget's paint the widget is
// repainted at once, and its paint is expected to show the picture. Inside
// its paint event, where Qt refuses a repaint, the picture is painted on the
// widget and the window's backing store flushed over the widget's area, so
// that a long paint can show steps of its own. Nothing happens while the
// widget is hidden.
void ShowPictureNow(QWidget* widget, const QImage& picture);

}  // namespace plat
