// The program under a real X server: it is started with a settings folder
// on its command line whose start project is the survey project of the
// tests (roads in red, blue and green in plane zone IX), opens it, draws it,
// is panned with the mouse, zoomed with the wheel and turned with a rotation
// gesture, each redrawing the map; screenshots of the screen are written for
// a person to look at. The cursor's read-out in the status bar is checked
// for three positions in the plane zone against the view's own arithmetic
// and, as longitude and latitude, against PROJ's cs2cs.
//
// Run by ctest through xvfb-run; the screenshots go to VELUNOR_E2E_SHOTS.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPushButton>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QRegularExpression>
#include <QTimer>
#include <QWheelEvent>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "../../support/nmea_sentence.h"
#include "../../support/test_scratch.h"
#include "../survey_project_fixture.h"
#include "cs2cs_degrees.h"
#include "xvfb_program.h"
#include "app/app_command_line.h"
#include "app/app_message_box.h"
#include "app/gui/app_panes.h"
#include "app/gui/one_button_dlg.h"
#include "app/gui/velunor_dlg.h"
#include "app/gui/zq_status_bar.h"
#include "app/velunor_app.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "mapview/gui/gps_marker.h"
#include "mapview/gui/map_ctrl_view_widget.h"
#include "mapview/gui/map_ctrl_wnd.h"
#include "mapview/map_ctrl_view.h"
#include "render/paint/orv_paint.h"

namespace {

constexpr int kWidth = 1100, kHeight = 760;

using xvfb_program::MainViewWidget;
using xvfb_program::ScriptedShell;
using xvfb_program::WaitFor;

std::string ShotFolder() { return xvfb_program::ShotFolder(VELUNOR_E2E_SHOTS_DEFAULT); }
void Screenshot(const std::string& name) { xvfb_program::Screenshot(ShotFolder(), name); }

bool CloseTo(QRgb p, QRgb colour) {
  constexpr int kTolerance = 40;
  return std::abs(qRed(p) - qRed(colour)) + std::abs(qGreen(p) - qGreen(colour)) + std::abs(qBlue(p) - qBlue(colour)) <=
         kTolerance;
}

// Calls back with the column and row of every pixel close to a colour that
// belongs to a line at least two pixels wide (a neighbour of the colour
// beside it and one above or below it): the roads, not the hairline frame
// the system palette draws around the layer's extent.
void ForEachPixelOf(const QImage& image, QRgb colour, const std::function<void(int, int)>& visit) {
  const auto is = [&](int col, int row) {
    return col >= 0 && row >= 0 && col < image.width() && row < image.height() && CloseTo(image.pixel(col, row), colour);
  };
  for (int row = 0; row < image.height(); ++row)
    for (int col = 0; col < image.width(); ++col)
      if (is(col, row) && (is(col - 1, row) || is(col + 1, row)) && (is(col, row - 1) || is(col, row + 1)))
        visit(col, row);
}

// Every pixel of the colour, thin ones too (texts).
int CountColour(const QImage& image, QRgb colour) {
  int count = 0;
  for (int row = 0; row < image.height(); ++row)
    for (int col = 0; col < image.width(); ++col) count += CloseTo(image.pixel(col, row), colour) ? 1 : 0;
  return count;
}

// The mean column and row of the pixels of a colour; false when none.
bool Centroid(const QImage& image, QRgb colour, double* x, double* y) {
  double sx = 0, sy = 0;
  int n = 0;
  ForEachPixelOf(image, colour, [&](int col, int row) {
    sx += col;
    sy += row;
    ++n;
  });
  if (n == 0) return false;
  *x = sx / n;
  *y = sy / n;
  return true;
}

// The spread of a colour's pixels along x and along y.
void Spread(const QImage& image, QRgb colour, int* width, int* height) {
  int minX = image.width(), maxX = -1, minY = image.height(), maxY = -1;
  ForEachPixelOf(image, colour, [&](int col, int row) {
    minX = std::min(minX, col);
    maxX = std::max(maxX, col);
    minY = std::min(minY, row);
    maxY = std::max(maxY, row);
  });
  *width = maxX - minX + 1;
  *height = maxY - minY + 1;
}

const QRgb kRed = qRgb(220, 0, 0);
const QRgb kBlue = qRgb(0, 0, 230);

// Numbers of a read-out text, in order ("1,234.56" counts as one).
std::vector<double> NumbersOf(const QString& text) {
  std::vector<double> numbers;
  QRegularExpression number("-?[0-9][0-9,]*(\\.[0-9]+)?");
  for (auto it = number.globalMatch(text); it.hasNext();) numbers.push_back(it.next().captured().remove(',').toDouble());
  return numbers;
}

// Longitude and latitude of a read-out "E139:46:01.38 N35:40:51.25".
bool DegreesOf(const QString& text, double* lon, double* lat) {
  QRegularExpression part("([EWNS])([0-9]+):([0-9]+):([0-9.]+)");
  int found = 0;
  for (auto it = part.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    double value = m.captured(2).toDouble() + m.captured(3).toDouble() / 60 + m.captured(4).toDouble() / 3600;
    const QString hemisphere = m.captured(1);
    if (hemisphere == "W" || hemisphere == "S") value = -value;
    if (hemisphere == "E" || hemisphere == "W") {
      *lon = value;
      found |= 1;
    } else {
      *lat = value;
      found |= 2;
    }
  }
  return found == 3;
}


class MapPaneUnderX : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server (run through xvfb-run)";
    settings = scratch.Path("settings");
    std::filesystem::create_directories(settings);
    std::filesystem::create_directories(scratch.Path("site"));
    ASSERT_EQ(survey_fixture::SaveSurveyProject(scratch.Wide("site/tokyo.orv"), u"Tokyo roads"), 1);
    // The settings the program finds in the folder its command line names.
    QyResetProfileStore();
    QySetProfileFile(scratch.Wide("settings/velunor.ini").c_str());
    QyWriteProfileString(u"App", u"Project", scratch.Wide("site/tokyo.orv").c_str());
    xvfb_program::WriteMainWindowPlacement(20, 20, kWidth, kHeight);
    // The pixel counts read the map alone: the overview map in the view's
    // corner stays collapsed.
    QyWriteProfileInt(u"IndexMap", u"Show", 0);
    QyResetProfileStore();
    SetCancelButtonFactory(&MakeCancelButtonWindow);
  }
  void TearDown() override { QyResetProfileStore(); }

  int Run(ScriptedShell& shell) {
    CVelunorApp app;
    const std::u16string commandLine = JoinCommandLine({u"-prmdir", scratch.Wide("settings")});
    app.InitInstance(commandLine, shell, plat_program);
    return app.ExitInstance();
  }

  TestScratch scratch;
  std::string settings;
  xvfb_program::YesToEveryBox boxes;
  const std::u16string plat_program = QString::fromUtf8(VELUNOR_PROGRAM).toStdU16String();
};


// The main view's window once the start project is open and the view set;
// null when that does not happen in time.
MapCtrlViewWidget* WaitForOpenedView(CVelunorDlg& dialog) {
  if (!WaitFor([&] { return dialog.GetProject() != nullptr; })) return nullptr;
  MapCtrlViewWidget* widget = MainViewWidget(dialog);
  if (widget == nullptr || !WaitFor([&] { return widget->isVisible() && widget->View()->viewSet; })) return nullptr;
  return widget;
}

TEST_F(MapPaneUnderX, OpensTheProjectOfItsCommandLineAndRedrawsAfterPanZoomAndRotation) {
  ScriptedShell shell;
  bool ran = false;
  shell.script = [&](CVelunorDlg& dialog) {
    ran = true;
    ASSERT_TRUE(WaitFor([&] { return dialog.GetProject() != nullptr; })) << "the start project did not open";
    EXPECT_NE(dialog.windowTitle().indexOf(" - Tokyo roads"), -1);
    MapCtrlViewWidget* widget = MainViewWidget(dialog);
    ASSERT_NE(widget, nullptr);
    MapCtrlView* view = widget->View();
    const bool drawn = WaitFor(
        [&] { return widget->isVisible() && view->viewSet && CountColour(widget->grab().toImage(), kRed) > 50; });
    if (!drawn) {
      widget->grab().save(QString::fromStdString(ShotFolder() + "/0-not-drawn.png"));
      Screenshot("0-not-drawn-screen");
    }
    ASSERT_TRUE(drawn) << "the roads were not drawn";
    Screenshot("1-opened");

    // A fixed view: centred on the crossing of the red and the blue road
    // at 1:2500.
    const _FPOINT crossing(survey_fixture::kCx - 100, survey_fixture::kCy);
    view->SetScaleDenominator(2500, 0, 0);
    view->PanTo(crossing, 0);
    view->Redraw(1);
    QImage before;
    ASSERT_TRUE(WaitFor([&] {
      before = widget->grab().toImage();
      double x = 0, y = 0;
      return Centroid(before, kRed, &x, &y) && std::abs(y - widget->height() / 2.0) < 3;
    }));
    double redX = 0, redY = 0, blueX = 0, blueY = 0;
    ASSERT_TRUE(Centroid(before, kRed, &redX, &redY));
    ASSERT_TRUE(Centroid(before, kBlue, &blueX, &blueY));
    EXPECT_NEAR(blueX, widget->width() / 2.0, 3);
    Screenshot("2-centred");

    // The cursor read-outs at three positions, in the plane zone.
    const double metresPerPixel = view->GetScaleDenominator() * 0.0254 / view->GetDpi();
    const QPoint positions[] = {QPoint(widget->width() / 2, widget->height() / 2), QPoint(60, 40),
                                QPoint(widget->width() - 80, widget->height() - 50)};
    std::vector<std::pair<double, double>> expected;
    for (const QPoint& at : positions)
      expected.emplace_back(crossing.x + (at.x() - widget->width() / 2.0) * metresPerPixel,
                            crossing.y - (at.y() - widget->height() / 2.0) * metresPerPixel);
    auto hover = [&](QPoint at) {
      QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                       Qt::NoModifier);
      QApplication::sendEvent(widget, &move);
      QCoreApplication::processEvents();
      return dialog.GetStatusBar()->PaneText(3);
    };
    view->SysEnv().StatusBar2 = 2;  // the plane zone
    view->SysEnv().StatusBar2_Decimal = 2;
    for (size_t i = 0; i < expected.size(); ++i) {
      const QString text = hover(positions[i]);
      std::printf("read-out %zu: %s\n", i, text.toUtf8().constData());
      ASSERT_TRUE(text.startsWith("[09] X=")) << text.toStdString();
      const std::vector<double> numbers = NumbersOf(text.mid(4));
      ASSERT_EQ(numbers.size(), 2u) << text.toStdString();
      // X is the northing, Y the easting; a pixel is the tolerance.
      EXPECT_NEAR(numbers[0], expected[i].second, metresPerPixel) << text.toStdString();
      EXPECT_NEAR(numbers[1], expected[i].first, metresPerPixel) << text.toStdString();
    }
    // The same positions in longitude and latitude against cs2cs.
    const auto degrees = Cs2csToDegrees(scratch.Path(), expected);
    ASSERT_EQ(degrees.size(), expected.size()) << "cs2cs did not answer";
    view->SysEnv().StatusBar2 = 4;
    view->SysEnv().StatusBar2_Decimal = 7;
    for (size_t i = 0; i < expected.size(); ++i) {
      const QString text = hover(positions[i]);
      std::printf("read-out %zu: %s (cs2cs %.7f %.7f)\n", i, text.toUtf8().constData(), degrees[i].first,
                  degrees[i].second);
      double lon = 0, lat = 0;
      ASSERT_TRUE(DegreesOf(text, &lon, &lat)) << text.toStdString();
      // A pixel is about 7e-6 degrees here.
      EXPECT_NEAR(lon, degrees[i].first, 1e-5) << text.toStdString();
      EXPECT_NEAR(lat, degrees[i].second, 1e-5) << text.toStdString();
    }
    Screenshot("3-readout");

    // A pan with the mouse: the map follows the pointer.
    auto mouse = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
      QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, buttons, Qt::NoModifier);
      QApplication::sendEvent(widget, &event);
    };
    const QPoint from(widget->width() / 2, widget->height() / 2), to = from + QPoint(120, 80);
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int step = 1; step <= 4; ++step)
      mouse(QEvent::MouseMove, from + (to - from) * step / 4, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    ASSERT_TRUE(WaitFor([&] {
      double x = 0, y = 0;
      return Centroid(widget->grab().toImage(), kBlue, &x, &y) && std::abs(x - (blueX + 120)) < 4;
    })) << "the map did not follow the drag";
    double panRedX = 0, panRedY = 0;
    ASSERT_TRUE(Centroid(widget->grab().toImage(), kRed, &panRedX, &panRedY));
    EXPECT_NEAR(panRedY, redY + 80, 4);
    Screenshot("4-panned");

    // Three wheel notches zoom in six times around the cursor: the blue
    // road, 400 m long, grows six times on the screen.
    int blueWidth = 0, blueHeight = 0;
    Spread(widget->grab().toImage(), kBlue, &blueWidth, &blueHeight);
    const double scale = view->GetScaleDenominator();
    const QPoint at = to;
    for (int notch = 0; notch < 3; ++notch) {
      QWheelEvent wheel(QPointF(at), QPointF(widget->mapToGlobal(at)), QPoint(), QPoint(0, 120), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(widget, &wheel);
    }
    ASSERT_TRUE(WaitFor([&] { return view->GetScaleDenominator() < scale * 0.9; })) << "the wheel did not zoom";
    EXPECT_NEAR(view->GetScaleDenominator(), scale / 6, scale * 1e-3);
    ASSERT_TRUE(WaitFor([&] {
      int w = 0, h = 0;
      Spread(widget->grab().toImage(), kBlue, &w, &h);
      return h > std::min(blueHeight * 3, widget->height() - 2);
    })) << "the zoom was not redrawn";
    Screenshot("5-zoomed");

    // Back to the centred view, then turned by a rotation gesture: the red
    // road, east to west before, now runs across the rows.
    view->SetScaleDenominator(2500, 0, 0);
    view->PanTo(crossing, 0);
    view->Redraw(1);
    ASSERT_TRUE(WaitFor([&] {
      int w = 0, h = 0;
      Spread(widget->grab().toImage(), kRed, &w, &h);
      return w > widget->width() / 2 && h < 20;
    }));
    const QPoint centre(widget->width() / 2, widget->height() / 2);
    auto gesture = [&](Qt::NativeGestureType type, double value) {
      QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, QPointF(centre), QPointF(centre),
                                QPointF(widget->mapToGlobal(centre)), value, QPointF());
      QApplication::sendEvent(widget, &event);
    };
    gesture(Qt::BeginNativeGesture, 0);
    for (int i = 0; i < 9; ++i) gesture(Qt::RotateNativeGesture, 5);
    gesture(Qt::EndNativeGesture, 0);
    ASSERT_TRUE(WaitFor([&] { return std::abs(view->rotation) > 20; })) << "the gesture did not turn the view";
    ASSERT_TRUE(WaitFor([&] {
      int w = 0, h = 0;
      Spread(widget->grab().toImage(), kRed, &w, &h);
      return h > 100;
    })) << "the turned map was not redrawn";
    std::printf("rotation %.1f degrees\n", view->rotation);
    Screenshot("6-rotated");
  };
  EXPECT_EQ(Run(shell), 0);
  EXPECT_TRUE(ran) << "the main dialog did not run";
  for (const std::u16string& m : boxes.texts) ADD_FAILURE() << "message: " << QString::fromStdU16String(m).toStdString();
}

// Runs its action when its posted event arrives: posted before a paint, it
// runs inside the paint's input pump, which serves it like the cancel button.
class BusyProbe : public QObject {
 public:
  BusyProbe() { setProperty("velunorBusyInput", true); }
  void Post(std::function<void()> then) {
    action = std::move(then);
    QCoreApplication::postEvent(this, new QEvent(QEvent::User));
  }
  bool event(QEvent* e) override {
    if (e->type() != QEvent::User) return QObject::event(e);
    if (auto run = std::move(action)) run();
    action = nullptr;
    return true;
  }
  std::function<void()> action;
};

// Many short arcs in the view's area, so that one paint takes long enough
// to be stopped in its middle.
void AddManyArcs(OrvMgr* project, int count) {
  OrvLayer* roads = project->FindLayer(u"roads");
  ASSERT_NE(roads, nullptr);
  OrvDb* table = roads->GetKindDb(kOrvKindArc);
  uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) / double(1 << 24);
  };
  for (int i = 0; i < count; ++i) {
    const double x = survey_fixture::kCx - 300 + 600 * next(), y = survey_fixture::kCy - 200 + 400 * next();
    const int n = AddArcToLayer(*roads, {P(x, y), P(x + 20 * next() - 10, y + 20 * next() - 10)});
    table->SetRecordCount(n + 1);
    table->SetCellInt(0, n, 1 + i % 3);
  }
  roads->UpdateBounds();
}

TEST_F(MapPaneUnderX, TheCancelButtonAndEscapeStopASlowPaint) {
  ScriptedShell shell;
  bool ran = false;
  shell.script = [&](CVelunorDlg& dialog) {
    ran = true;
    MapCtrlViewWidget* widget = WaitForOpenedView(dialog);
    ASSERT_NE(widget, nullptr) << "the start project did not open";
    MapCtrlView* view = widget->View();
    AddManyArcs(dialog.GetProject(), 150000);
    view->SetScaleDenominator(2500, 0, 0);
    view->PanTo(_FPOINT(survey_fixture::kCx, survey_fixture::kCy), 0);
    view->cancelButton = 1;

    // The whole paint, for comparison.
    QElapsedTimer clock;
    clock.start();
    view->Redraw(1);
    const qint64 fullMs = clock.elapsed();
    const int fullPixels = CountColour(widget->grab().toImage(), kRed) + CountColour(widget->grab().toImage(), kBlue);
    std::printf("whole paint: %lld ms, %d road pixels\n", static_cast<long long>(fullMs), fullPixels);
    Screenshot("7-dense");

    // The cancel button pressed in the middle of a paint.
    BusyProbe probe;
    bool clicked = false, abortedByClick = false, buttonShown = false;
    qint64 clickMs = -1;
    probe.Post([&] {
      COneButtonDlg* window = nullptr;
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = dynamic_cast<COneButtonDlg*>(w); d && d->isVisible()) window = d;
      buttonShown = window != nullptr;
      if (window == nullptr) return;
      Screenshot("8-cancel-button");
      auto* button = window->findChild<QPushButton*>("CancelButton");
      QObject::connect(button, &QPushButton::clicked, [&] {
        clicked = true;
        clickMs = clock.elapsed();
        abortedByClick = view->runningPaint != nullptr && view->runningPaint->IsAborted() != 0;
      });
      const QPoint centre = button->rect().center();
      for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(button, new QMouseEvent(type, QPointF(centre), QPointF(button->mapToGlobal(centre)),
                                                            Qt::LeftButton,
                                                            type == QEvent::MouseButtonPress ? Qt::LeftButton
                                                                                             : Qt::NoButton,
                                                            Qt::NoModifier));
    });
    clock.restart();
    view->Redraw(1);
    const qint64 cancelledMs = clock.elapsed();
    EXPECT_TRUE(buttonShown) << "no cancel button during the paint";
    EXPECT_TRUE(clicked) << "the click did not reach the button during the paint";
    EXPECT_TRUE(abortedByClick) << "the click did not abort the running paint";
    std::printf("cancel button: clicked at %lld ms, paint ended at %lld ms (%lld ms after the click)\n",
                static_cast<long long>(clickMs), static_cast<long long>(cancelledMs),
                static_cast<long long>(cancelledMs - clickMs));
    QCoreApplication::processEvents();
    const int cancelledPixels =
        CountColour(widget->grab().toImage(), kRed) + CountColour(widget->grab().toImage(), kBlue);
    EXPECT_LT(cancelledPixels, fullPixels);
    Screenshot("9-cancelled");

    // Escape pressed in the middle of a paint, and held until it ends.
    probe.Post([&] {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(widget, &press);
      clickMs = clock.elapsed();
    });
    clock.restart();
    view->Redraw(1);
    const qint64 escapedMs = clock.elapsed();
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
    std::printf("escape: pressed at %lld ms, paint ended at %lld ms\n", static_cast<long long>(clickMs),
                static_cast<long long>(escapedMs));
    QCoreApplication::processEvents();
    const int escapedPixels = CountColour(widget->grab().toImage(), kRed) + CountColour(widget->grab().toImage(), kBlue);
    EXPECT_LT(escapedPixels, fullPixels);
  };
  EXPECT_EQ(Run(shell), 0);
  EXPECT_TRUE(ran);
}

// A GGA sentence of a fix at the longitude and latitude.
std::string GgaAt(double lon, double lat) {
  char body[160];
  const double latMinutes = (lat - std::floor(lat)) * 60, lonMinutes = (lon - std::floor(lon)) * 60;
  std::snprintf(body, sizeof body, "GPGGA,012345.00,%02d%08.5f,N,%03d%08.5f,E,1,08,0.9,20.0,M,36.0,M,,",
                static_cast<int>(lat), latMinutes, static_cast<int>(lon), lonMinutes);
  return NmeaSentence(body, false, "\r\n");
}

TEST_F(MapPaneUnderX, TheMapFollowsAReceiverOnASerialLine) {
  // The receiver: the master side of a pseudo-terminal; the program reads
  // the other side as the serial device its GPS settings name.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string device = ptsname(master);
  QyResetProfileStore();
  QySetProfileFile(scratch.Wide("settings/velunor.ini").c_str());
  QyWriteProfileString(u"GpsCtrl", u"Device", QString::fromStdString(device).toStdU16String().c_str());
  QyWriteProfileInt(u"GpsCtrl", u"Garmin", 0);
  QyWriteProfileInt(u"GpsCtrl", u"LocAPI", 0);
  QyWriteProfileInt(u"GpsCtrl", u"Interval", 0);
  QyResetProfileStore();

  // The fix lies 300 m east and 100 m north of the red and blue crossing.
  const _FPOINT crossing(survey_fixture::kCx - 100, survey_fixture::kCy);
  const _FPOINT target(crossing.x + 300, crossing.y + 100);
  const auto degrees = Cs2csToDegrees(scratch.Path(""), {{target.x, target.y}});
  ASSERT_EQ(degrees.size(), 1u);
  const std::string sentence = GgaAt(degrees[0].first, degrees[0].second);

  ScriptedShell shell;
  bool ran = false;
  shell.script = [&](CVelunorDlg& dialog) {
    ran = true;
    MapCtrlViewWidget* widget = WaitForOpenedView(dialog);
    ASSERT_NE(widget, nullptr) << "the start project did not open";
    MapCtrlView* view = widget->View();
    view->SetScaleDenominator(2500, 0, 0);
    view->PanTo(crossing, 0);
    view->Redraw(1);

    // Automatic updating every second.
    std::vector<std::u16string> command = {u"GpsUpdate", u"1"};
    EXPECT_EQ(dialog.GetMapCtrlWnd()->ExecuteCommand(101, command), 1);
    const bool followed = WaitFor(
        [&] {
          (void)!write(master, sentence.data(), sentence.size());
          return std::abs(view->viewArea.cx - target.x) < 0.5 && std::abs(view->viewArea.cy - target.y) < 0.5;
        },
        15000);
    EXPECT_TRUE(followed) << "the view stayed at " << view->viewArea.cx << ", " << view->viewArea.cy;
    // The GPS marker stands at the fix: the middle of the view.
    EXPECT_TRUE(WaitFor([&] { return widget->PositionMarker()->IsShown(); }, 3000));
    EXPECT_NEAR(widget->PositionMarker()->X(), widget->width() / 2, 2);
    EXPECT_NEAR(widget->PositionMarker()->Y(), widget->height() / 2, 2);
    // The status line says so while the receiver goes on sending; on a busy
    // machine the next second's update may be the one that writes it.
    const QString received = QString::fromUtf8("GPS(COMポート)受信しました");
    EXPECT_TRUE(WaitFor(
        [&] {
          (void)!write(master, sentence.data(), sentence.size());
          return dialog.GetStatusBar()->PaneText(0).indexOf(received) != -1;
        },
        5000))
        << dialog.GetStatusBar()->PaneText(0).toStdString();
    WaitFor([] { return false; }, 300);
    Screenshot("10-following-gps");
    // Updating stops again.
    command = {u"GpsUpdate", u"0"};
    EXPECT_EQ(dialog.GetMapCtrlWnd()->ExecuteCommand(101, command), 1);
  };
  EXPECT_EQ(Run(shell), 0);
  EXPECT_TRUE(ran);
  close(master);
}

}  // namespace

// The rows of the lowest 70 pixels of an image, each with the leftmost and
// rightmost pixel of a colour in it (left > right when there is none).
struct RowSpan {
  int row, left, right;
};
std::vector<RowSpan> BottomSpans(const QImage& image, QRgb colour) {
  const int first = std::max(0, image.height() - 70);
  std::vector<RowSpan> spans;
  for (int row = first; row < image.height(); ++row) spans.push_back({row, image.width(), -1});
  ForEachPixelOf(image, colour, [&](int col, int row) {
    if (row < first) return;
    RowSpan& span = spans[static_cast<size_t>(row - first)];
    span.left = std::min(span.left, col);
    span.right = std::max(span.right, col);
  });
  return spans;
}

// The longest black run along a bottom row: the scale bar's middle line.
int LongestBottomLine(const QImage& image) {
  int longest = 0;
  for (const RowSpan& span : BottomSpans(image, qRgb(0, 0, 0)))
    longest = std::max(longest, span.right - span.left + 1);
  return longest;
}

TEST_F(MapPaneUnderX, TheDisplayModesScaleBarSwitchShowsTheBarAtTheBottomOfTheView) {
  ScriptedShell shell;
  bool ran = false;
  shell.script = [&](CVelunorDlg& dialog) {
    ran = true;
    MapCtrlViewWidget* widget = WaitForOpenedView(dialog);
    ASSERT_NE(widget, nullptr);
    MapCtrlView* view = widget->View();
    view->SetScaleDenominator(2500, 0, 0);
    view->Redraw(1);
    ASSERT_TRUE(WaitFor([&] { return CountColour(widget->grab().toImage(), kRed) > 50; }));
    EXPECT_EQ(0, LongestBottomLine(widget->grab().toImage())) << "a new display mode shows no scale bar";
    std::vector<std::u16string> state = {u"DispModeCheck", u"ScaleBar"};
    EXPECT_EQ(0, dialog.GetMapCtrlWnd()->QueryCommandState(1, state));

    std::vector<std::u16string> on = {u"DispModeCheck", u"on", u"ScaleBar"};
    ASSERT_EQ(1, dialog.GetMapCtrlWnd()->ExecuteCommand(1, on));
    state = {u"DispModeCheck", u"ScaleBar"};
    EXPECT_EQ(1, dialog.GetMapCtrlWnd()->QueryCommandState(1, state));
    // The bar of the view's scale: a round length over about the middle
    // half of the view, in device pixels of the view's resolution.
    const int W = widget->width();
    const double metresPerPixel = view->GetScaleDenominator() * 0.0254 / view->GetDpi();
    int unit = 0, count = 0;
    double segment = 0;
    ASSERT_EQ(1, OrvPaint::ChooseScaleBarLength(0, (W - 2 * (W / 4)) * metresPerPixel, &unit, &segment, &count));
    const int expected = static_cast<int>(count * segment / metresPerPixel + 0.5);
    QImage shown;
    ASSERT_TRUE(WaitFor([&] {
      shown = widget->grab().toImage();
      return LongestBottomLine(shown) > W / 5;
    })) << "no scale bar at the bottom";
    EXPECT_NEAR(LongestBottomLine(shown), expected + 1, 2);
    for (const RowSpan& span : BottomSpans(shown, qRgb(0, 0, 0))) {
      if (span.right < span.left) continue;
      EXPECT_GE(span.left, W / 4) << "row " << span.row;
      EXPECT_GT(span.row, widget->height() - 14 - 38 - 2);
    }
    // Its labels in dark blue above the line.
    EXPECT_GT(CountColour(shown, qRgb(0, 0, 128)), 20);
    Screenshot("11-scale-bar");

    std::vector<std::u16string> off = {u"DispModeCheck", u"off", u"ScaleBar"};
    ASSERT_EQ(1, dialog.GetMapCtrlWnd()->ExecuteCommand(1, off));
    EXPECT_TRUE(WaitFor([&] { return LongestBottomLine(widget->grab().toImage()) == 0; })) << "the bar stayed";
  };
  Run(shell);
  EXPECT_TRUE(ran);
}

int main(int argc, char** argv) {
  setenv("FONTCONFIG_FILE", VELUNOR_SOURCE_DIR "/resources/fonts/velunor-fonts.conf", 0);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
