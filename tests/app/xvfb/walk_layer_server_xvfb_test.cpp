// The layer command server of the running program: with a port in the
// settings the program serves its project's layers on this machine to
// programs that read its login from the file beside the settings, and a
// point that another program adds and moves over the server appears on the
// map and moves there. The main window carries the program's icon, and the
// sticky-note tool its cursor. Sixteen programs that read a layer ten
// times a second do not make the map redraw, and its wheel steps take about
// as long as without them; connections that send nothing, or stop in the
// middle of their head, keep no program out, and one beyond MaxClients is
// answered busy.
#include <QProcess>
#include <QWheelEvent>
#include <QProcessEnvironment>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "../../support/loopback_listener.h"
#include "acceptance_walk.h"
#include "app/gui/app_layer_server.h"
#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"
#include "mapview/map_command_codes.h"

namespace acceptance_walk {
namespace {

// A port nothing listens on now.
int FreePort() {
  int port = 0;
  const int fd = OpenLoopbackListener(&port);
  if (fd >= 0) ::close(fd);
  return port;
}

// The client's output, run while the program goes on handling its events.
std::map<std::string, std::string> Client(const QStringList& arguments, bool withLogin = true) {
  QProcess client;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  if (withLogin) environment.insert("LAYER_SERVER_TOKEN_FILE", QString::fromStdU16String(LayerServerTokenPath()));
  client.setProcessEnvironment(environment);
  client.start("/usr/bin/python3", QStringList{VELUNOR_SOURCE_DIR "/tests/data/net/sock_client.py"} + arguments);
  EXPECT_TRUE(WaitFor([&] { return client.state() == QProcess::NotRunning; }, 30000)) << "the client did not end";
  std::map<std::string, std::string> lines;
  for (const QString& line : QString::fromUtf8(client.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
    const int space = line.indexOf(' ');
    lines[line.left(space).toStdString()] = space < 0 ? "" : line.mid(space + 1).toStdString();
  }
  return lines;
}

// How many pixels of the two images differ within radius of the spot.
int Changed(const QImage& a, const QImage& b, QPoint spot, int radius) {
  int changed = 0;
  for (int dy = -radius; dy <= radius; ++dy)
    for (int dx = -radius; dx <= radius; ++dx) {
      const QPoint p = spot + QPoint(dx, dy);
      if (a.valid(p) && b.valid(p) && a.pixel(p) != b.pixel(p)) ++changed;
    }
  return changed;
}

// A request of the layer protocol: its 656-byte head with the command, the
// layer number and the login.
std::string Request(int command, int layer, const std::string& token) {
  std::string m(656, '\0');
  const auto put = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) m[at + i] = static_cast<char>(v >> (8 * i));
  };
  put(0, 656);
  put(4, 656);
  put(8, static_cast<uint32_t>(command));
  put(12, static_cast<uint32_t>(layer));
  m.replace(96, token.size(), token);
  return m;
}

int ConnectTo(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// One request on a fresh connection: the answer's bytes until the server
// closes (within 10 s).
std::string Exchange(int port, const std::string& request) {
  const int fd = ConnectTo(port);
  if (fd < 0) return std::string();
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string reply;
  char block[65536];
  for (;;) {
    pollfd wait{fd, POLLIN, 0};
    if (::poll(&wait, 1, 10000) <= 0) break;
    const ssize_t got = ::recv(fd, block, sizeof block, 0);
    if (got <= 0) break;
    reply.append(block, static_cast<size_t>(got));
  }
  ::close(fd);
  return reply;
}

std::string TokenOfServer() {
  std::ifstream in(plat::ToUtf8(LayerServerTokenPath()));
  std::string token;
  in >> token;
  return token;
}

// Counts the paints of a widget.
class PaintCounter : public QObject {
 public:
  std::atomic<int> paints{0};
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

}  // namespace

TEST_F(AcceptanceWalk, LayerReadersDoNotHoldTheMapAndIdleConnectionsKeepNoOneOut) {
  const int port = FreePort();
  QySetProfileFile(scratch.Wide("settings/velunor.ini").c_str());
  QyWriteProfileInt(u"LayerServer", u"Port", port);
  QyResetProfileStore();
  RunProgram([&](CVelunorDlg& dialog) {
    MapCtrlViewWidget* map = MainViewWidget(dialog);
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(WaitFor([&] { return map->isVisible() && map->View()->viewSet; }));
    ASSERT_EQ(LayerServerPort(), port);
    const std::string token = TokenOfServer();
    ASSERT_EQ(token.size(), 32u);
    PaintCounter counter;
    map->installEventFilter(&counter);
    MapCtrlView* view = map->View();
    const QPoint at(map->width() / 2, map->height() / 2);
    // One wheel notch in or out, from the event to the map's next paint.
    const auto step = [&](int notch) {
      const double scale = view->GetScaleDenominator();
      const int before = counter.paints;
      const auto start = std::chrono::steady_clock::now();
      QWheelEvent wheel(QPointF(at), QPointF(map->mapToGlobal(at)), QPoint(), QPoint(0, 120 * notch), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(map, &wheel);
      EXPECT_TRUE(WaitFor([&] { return view->GetScaleDenominator() != scale && counter.paints > before; }, 20000));
      return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    const auto median = [](std::vector<double> v) {
      std::sort(v.begin(), v.end());
      return v[v.size() / 2];
    };
    std::vector<double> idle, loaded;
    for (int i = 0; i < 6; ++i) idle.push_back(step(i % 2 ? -1 : 1));

    // Sixteen readers of the first layer, ten requests a second each.
    // Beyond MaxClients (8) a reader is answered busy, the empty head.
    std::atomic<bool> stop{false};
    std::atomic<int> answered{0}, busyAnswers{0}, requested{0}, finished{0};
    std::vector<std::thread> readers;
    const std::string read = Request(3, 1, token);
    for (int r = 0; r < 16; ++r)
      readers.emplace_back([&] {
        auto next = std::chrono::steady_clock::now();
        while (!stop) {
          ++requested;
          const size_t size = Exchange(port, read).size();
          if (size > 656) ++answered;
          else if (size == 656) ++busyAnswers;
          next += std::chrono::milliseconds(100);
          std::this_thread::sleep_until(next);
        }
        ++finished;
      });
    // A second of reading alone: the map is not drawn for it.
    ASSERT_TRUE(WaitFor([&] { return answered >= 100; }, 30000)) << answered << " of " << requested << " answered";
    QCoreApplication::processEvents();
    const int paintsBefore = counter.paints;
    const int answeredBefore = answered;
    ASSERT_TRUE(WaitFor([&] { return answered >= answeredBefore + 100; }, 30000));
    const int paintsWhileRead = counter.paints - paintsBefore;
    for (int i = 0; i < 6; ++i) loaded.push_back(step(i % 2 ? -1 : 1));
    // The readers' last requests are served from this thread too: it goes
    // on handling its events until they are done.
    stop = true;
    EXPECT_TRUE(WaitFor([&] { return finished == 16; }, 30000));
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(paintsWhileRead, 0) << "the map was drawn for layer reads";
    EXPECT_EQ(answered + busyAnswers, requested) << "a read went unanswered";
    EXPECT_GT(answered, 200);
    std::printf("wheel step: idle median %.0f ms, beside 16 readers at 10/s median %.0f ms (%.2f x); "
                "%d reads answered, %d busy of %d\n",
                median(idle), median(loaded), median(loaded) / median(idle), answered.load(), busyAnswers.load(),
                requested.load());

    // Eight connections that send nothing and eight that stop in the middle
    // of their head: a program with the login is answered at once.
    std::vector<int> idleConnections;
    for (int i = 0; i < 16; ++i) {
      const int fd = ConnectTo(port);
      ASSERT_GE(fd, 0);
      if (i >= 8) ::send(fd, read.data(), 40 + 10 * (i - 8), MSG_NOSIGNAL);
      idleConnections.push_back(fd);
    }
    const auto asked = std::chrono::steady_clock::now();
    const std::string info = Exchange(port, Request(1, 0, token));
    const double infoMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count();
    EXPECT_GT(info.size(), 656u) << "GETINFO was not answered beside 16 idle connections";
    std::printf("GETINFO beside 8 silent and 8 stalled connections: %.0f ms\n", infoMs);
    for (int fd : idleConnections) ::close(fd);

    // Eight programs with the login in the middle of their requests hold
    // the eight places (MaxClients 8): the ninth is answered busy, the
    // empty head.
    std::vector<int> holding;
    for (int i = 0; i < 8; ++i) {
      const int fd = ConnectTo(port);
      ASSERT_GE(fd, 0);
      ::send(fd, read.data(), 300, MSG_NOSIGNAL);
      holding.push_back(fd);
    }
    std::string busy;
    EXPECT_TRUE(WaitFor([&] {
      busy = Exchange(port, Request(1, 0, token));
      return busy.size() == 656;
    }, 10000)) << "beyond MaxClients the answer had " << busy.size() << " bytes";
    EXPECT_EQ(busy, std::string(Request(0, 0, "").substr(0, 8)) + std::string(648, '\0'));
    for (int fd : holding) ::close(fd);
    Shot("layer-server-4-after-readers");
    map->removeEventFilter(&counter);
  });
}

TEST_F(AcceptanceWalk, AnotherProgramAddsAndMovesAPointOverTheLayerServer) {
  const int port = FreePort();
  QySetProfileFile(scratch.Wide("settings/velunor.ini").c_str());
  QyWriteProfileInt(u"LayerServer", u"Port", port);
  QyResetProfileStore();
  RunProgram([&](CVelunorDlg& dialog) {
    MapCtrlViewWidget* map = MainViewWidget(dialog);
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(WaitFor([&] { return map->isVisible() && map->View()->viewSet; }));
    ASSERT_EQ(LayerServerPort(), port) << "the layer server did not start on the port of the settings";
    // The login lies beside the settings, for this user alone.
    const std::string tokenFile = plat::ToUtf8(LayerServerTokenPath());
    EXPECT_EQ(tokenFile, scratch.Path("settings/LayerServer.token"));
    struct stat info {};
    ASSERT_EQ(::lstat(tokenFile.c_str(), &info), 0) << tokenFile;
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 33);
    // Without the login the server answers nothing.
    const auto refused = Client({QString::number(port), "addpoint", "x", "0", "0"}, false);
    EXPECT_EQ(refused.at("GETINFO"), "closed");

    // The window icon is the program's icon 128, as the window system has it.
    ASSERT_FALSE(dialog.windowIcon().isNull());
    const std::string icon = Output("xprop -id " + std::to_string(dialog.winId()) + " _NET_WM_ICON | head -n 1");
    EXPECT_NE(icon.find("Icon (32 x 32)"), std::string::npos) << icon;

    OrvLayer* layer = dialog.GetProject()->GetCurrentLayer();
    ASSERT_NE(layer, nullptr);
    const QString title = QString::fromStdU16String(layer->GetTitle());
    const int pointsBefore = layer->GetCount(kOrvKindPoint, 1);
    // A spot in the map's open ground, a quarter in from its top left.
    const QPoint spot(map->width() / 4, map->height() / 4);
    _FPOINT where;
    ASSERT_TRUE(map->View()->ClientToData(spot.x(), spot.y(), &where));
    QCoreApplication::processEvents();
    const QImage before = map->grab().toImage();
    Shot("layer-server-0-before");

    const auto added = Client({QString::number(port), "addpoint", title, QString::number(where.x, 'f', 3),
                               QString::number(where.y, 'f', 3)});
    ASSERT_EQ(added.count("NAMES"), 1u);
    EXPECT_NE(QString::fromStdString(added.at("NAMES")).split('|').indexOf(title), -1) << added.at("NAMES");
    const int number = pointsBefore + 1;
    EXPECT_EQ(added.at("ADDITEM-point"), "1 0 " + std::to_string(number) + " 0 0 0 0 0");
    ASSERT_EQ(layer->GetCount(kOrvKindPoint, 1), number);
    EXPECT_NEAR(layer->GetPoint(number, 0)->P[0], where.x, 1e-3);
    EXPECT_NEAR(layer->GetPoint(number, 0)->P[1], where.y, 1e-3);
    // The map draws the new point where the other program put it.
    QImage after;
    EXPECT_TRUE(WaitFor([&] {
      after = map->grab().toImage();
      return Changed(before, after, spot, 6) > 20;
    })) << "the added point is not drawn";
    Shot("layer-server-1-point-added");

    // Locked, moved a quarter of the map to the right and unlocked: the map
    // follows.
    const QPoint next(map->width() / 2, map->height() / 4);
    _FPOINT to;
    ASSERT_TRUE(map->View()->ClientToData(next.x(), next.y(), &to));
    const auto moved = Client({QString::number(port), "movepoint", title, QString::number(number),
                               QString::number(to.x, 'f', 3), QString::number(to.y, 'f', 3)});
    EXPECT_EQ(moved.at("LOCKITEM"), "1 0 0 0 0 0 0 0");
    EXPECT_EQ(moved.at("UPDATEITEM"), "1 0 0 0 0 0 0 0");
    EXPECT_EQ(moved.at("UNLOCKITEM"), "1 0 0 0 0 0 0 0");
    EXPECT_NEAR(layer->GetPoint(number, 0)->P[0], to.x, 1e-3);
    QImage last;
    EXPECT_TRUE(WaitFor([&] {
      last = map->grab().toImage();
      return Changed(after, last, next, 6) > 20 && Changed(before, last, spot, 6) < 5;
    })) << "the moved point is not drawn at its new place";
    Shot("layer-server-2-point-moved");
    EXPECT_TRUE(dialog.IsProjectModified());

    // The command of 付箋紙 > 移動・変形: over the map, with no note chosen, the
    // tool shows the program's cursor 9303 with its hot spot at the finger's tip.
    ASSERT_EQ(dialog.GetMapCtrlWnd()->RunCommandString(u"HusenMove", 101), command_result::kStarted);
    const QPoint over(map->width() / 3, map->height() / 2);
    QMouseEvent hover(QEvent::MouseMove, QPointF(over), QPointF(map->mapToGlobal(over)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    // The tool picks its cursor as the mouse moves; the map shows it at the next move.
    for (int i = 0; i < 2; ++i) {
      QApplication::sendEvent(map, &hover);
      QCoreApplication::processEvents();
    }
    const QCursor cursor = map->cursor();
    EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
    EXPECT_EQ(cursor.hotSpot(), QPoint(6, 1));
    const QImage picture = cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(picture.size(), QSize(32, 32));
    EXPECT_EQ(qAlpha(picture.pixel(6, 1)), 255);  // the tip is drawn
    EXPECT_EQ(qAlpha(picture.pixel(30, 30)), 0);   // the corner is clear
    picture.scaled(128, 128).save(QString::fromStdString(Shots() + "/layer-server-3-cursor-9303.png"));
    // The window closes with the tool still running.
  });
  EXPECT_EQ(LayerServerPort(), 0) << "the server outlived the window";
  EXPECT_FALSE(plat::PathExists(LayerServerTokenPath())) << "the login outlived the server";
}

}  // namespace acceptance_walk
