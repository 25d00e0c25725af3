// The surveyor's sketches stay on the map: a line and an area drawn with the
// map bar's 作図 menu are still drawn by the map itself once the sketch tool
// has ended (the right tap ends it), in the sketch's own colours over the
// plan, and go from the map when the sketches are hidden by the menu's
// 作図の表示 item.
#include <QComboBox>
#include <QPushButton>

#include "acceptance_walk.h"
#include "mapview/gui/zq_shape_menu_dlg.h"
#include "mapview/orv_track_zq_shape.h"
#include "shapes/zq_shape.h"

namespace acceptance_walk {
namespace {

void Press(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
  QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, held, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
  QCoreApplication::processEvents();
}

// The last tap of a line or an area: a tap and the window system's
// double-click after it.
void FinishingTap(QWidget* widget, QPoint at) {
  Click(widget, at);
  Press(widget, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
  Press(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

void RightTap(QWidget* widget, QPoint at) {
  Press(widget, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
  Press(widget, QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
}

// Presses OK on the element dialog once it shows, with the width list at
// the given entry.
void AcceptElementDialog(int widthEntry, bool* shown) {
  auto* poll = new QTimer;
  poll->setInterval(50);
  QObject::connect(poll, &QTimer::timeout, [poll, widthEntry, shown] {
    auto* menu = dynamic_cast<CZQShapeMenuDlg*>(QApplication::activeModalWidget());
    if (menu == nullptr || !menu->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    *shown = true;
    if (menu->WidthCombo() != nullptr) menu->WidthCombo()->setCurrentIndex(widthEntry);
    if (auto* ok = qobject_cast<QPushButton*>(menu->GetDlgItem(plat::IDOK))) Click(ok);
  });
  poll->start();
}

// Whether the pixel is the colour, channel by channel within the tolerance.
bool Near(QRgb pixel, QRgb colour, int tolerance) {
  return std::abs(qRed(pixel) - qRed(colour)) <= tolerance && std::abs(qGreen(pixel) - qGreen(colour)) <= tolerance &&
         std::abs(qBlue(pixel) - qBlue(colour)) <= tolerance;
}

// The sketch colour (a colour reference with its opacity on top) laid over
// the map's pixel.
QRgb Over(uint32_t colour, QRgb map) {
  const double alpha = (colour >> 24) / 255.0;
  auto mix = [&](int sketch, int below) { return static_cast<int>(std::lround(alpha * sketch + (1 - alpha) * below)); };
  return qRgb(mix(colour & 0xFF, qRed(map)), mix((colour >> 8) & 0xFF, qGreen(map)),
              mix((colour >> 16) & 0xFF, qBlue(map)));
}

TEST_F(AcceptanceWalk, SketchesStayOnTheMapAfterTheToolEnds) {
  RunProgram([&](CVelunorDlg& dialog) {
    MapCtrlViewWidget* map = MainViewWidget(dialog);
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(WaitFor([&] { return map->isVisible() && map->View()->viewSet; }));
    QAbstractButton* sketchButton = ButtonNamed(&dialog, QStringLiteral("作図"));
    ASSERT_NE(sketchButton, nullptr);
    const int w = map->width(), h = map->height();
    const QImage before = map->grab().toImage();

    // A line of the widest entry of the list across the upper map.
    ASSERT_TRUE(ChooseFromMenu(sketchButton, QStringLiteral("ライン作図")));
    ASSERT_NE(CurrentSketchTool(), nullptr);
    const QPoint a(w / 5, h / 4), b(w / 2, h / 4), c(w * 4 / 5, h / 4 + 40);
    bool lineDialog = false;
    AcceptElementDialog(2, &lineDialog);
    Click(map, a);
    Click(map, b);
    FinishingTap(map, c);
    EXPECT_TRUE(lineDialog) << "the element dialog did not open for the line";
    RightTap(map, QPoint(w / 2, h / 2));
    ASSERT_TRUE(WaitFor([] { return CurrentSketchTool() == nullptr; })) << "the right tap did not end the tool";

    // An area over the lower map.
    ASSERT_TRUE(ChooseFromMenu(sketchButton, QStringLiteral("ポリゴン作図")));
    ASSERT_NE(CurrentSketchTool(), nullptr);
    const QPoint p1(w / 4, h * 3 / 5), p2(w / 2, h * 3 / 5), p3(w / 2, h * 4 / 5), p4(w / 4, h * 4 / 5);
    bool areaDialog = false;
    AcceptElementDialog(0, &areaDialog);
    Click(map, p1);
    Click(map, p2);
    Click(map, p3);
    FinishingTap(map, p4);
    EXPECT_TRUE(areaDialog) << "the element dialog did not open for the area";
    RightTap(map, QPoint(w / 2, h / 2));
    ASSERT_TRUE(WaitFor([] { return CurrentSketchTool() == nullptr; }));

    ZQShape* sketch = ZQGetProjectShape(*dialog.GetProject(), 0);
    ASSERT_NE(sketch, nullptr);
    ASSERT_EQ(sketch->CountLiveElements(), 2);
    const auto* line = static_cast<const ZQShape::ZQLine*>(sketch->GetElement(1));
    const auto* area = static_cast<const ZQShape::ZQPolygon*>(sketch->GetElement(2));
    ASSERT_EQ(line->Kind, ZQShape::kLine);
    ASSERT_EQ(area->Kind, ZQShape::kPolygon);

    // With no tool left, the map's own picture holds both: the line's colour
    // on its first stretch and the area's fill inside it, each half
    // transparent over the plan as it was before.
    const QPoint onLine((a.x() + b.x()) / 2, a.y());
    const QPoint inArea((p1.x() + p2.x()) / 2 + 7, (p2.y() + p3.y()) / 2 + 7);
    auto drawn = [&](const QImage& picture) {
      return Near(picture.pixel(onLine), Over(line->Color, before.pixel(onLine)), 16) &&
             Near(picture.pixel(inArea), Over(area->FillColor, before.pixel(inArea)), 16);
    };
    auto gone = [&](const QImage& picture) {
      return Near(picture.pixel(onLine), before.pixel(onLine), 4) && Near(picture.pixel(inArea), before.pixel(inArea), 4);
    };
    ASSERT_TRUE(WaitFor([&] { return drawn(map->grab().toImage()); }))
        << "the sketches are not on the map: " << std::hex << map->grab().toImage().pixel(onLine) << " over "
        << before.pixel(onLine);
    Shot("sketch-layers-1-drawn");

    // Hidden by the menu, they leave the map; shown again, they come back.
    ASSERT_TRUE(ChooseFromMenu(sketchButton, QStringLiteral("作図の表示")));
    ASSERT_TRUE(WaitFor([&] { return gone(map->grab().toImage()); })) << "the hidden sketches are still drawn";
    Shot("sketch-layers-2-hidden");
    ASSERT_TRUE(ChooseFromMenu(sketchButton, QStringLiteral("作図の表示")));
    EXPECT_TRUE(WaitFor([&] { return drawn(map->grab().toImage()); }));
  });
}

}  // namespace
}  // namespace acceptance_walk
