#include "gps/qy_serial_port.h"

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "gps/gps_fix_record.h"
#include "platform/plat_message_target.h"
#include "terminal_speed_readback.h"

namespace {

// Collects the posted messages; the test waits for them without sleeping.
class RecordingTarget : public plat::MessageTarget {
 public:
  struct Message {
    unsigned id;
    uintptr_t wParam;
    intptr_t lParam;
  };
  bool PostMessage(unsigned message, uintptr_t wParam, intptr_t lParam) override {
    std::lock_guard<std::mutex> hold(lock);
    messages.push_back({message, wParam, lParam});
    changed.notify_all();
    return true;
  }
  // Waits until the predicate holds over the messages (at most 5 s).
  template <class Pred>
  bool WaitFor(Pred pred) {
    std::unique_lock<std::mutex> hold(lock);
    return changed.wait_for(hold, std::chrono::seconds(5), [&] { return pred(messages); });
  }
  std::mutex lock;
  std::condition_variable changed;
  std::vector<Message> messages;
};

// A pseudo-terminal pair: the test writes into the master, the port reads
// the slave device as it would a receiver's.
struct Pty {
  Pty() {
    char name[128] = {};
    EXPECT_EQ(0, openpty(&master, &slave, name, nullptr, nullptr));
    path = name;
  }
  ~Pty() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }
  void Write(const std::string& bytes) const { ASSERT_EQ(static_cast<ssize_t>(bytes.size()), write(master, bytes.data(), bytes.size())); }
  int master = -1, slave = -1;
  std::string path;
};

size_t ReceivedBytes(QySerialPort& port, std::string* into) {
  char chunk[100];
  size_t total = 0;
  for (size_t n; (n = port.Read(chunk, sizeof chunk)) > 0; total += n) into->append(chunk, n);
  return total;
}

}  // namespace

TEST(QySerialPort, OpeningAMissingDeviceFailsAndKeepsNoHandle) {
  // The target outlives the port, whose reader thread posts to it until
  // the port is closed.
  RecordingTarget target;
  QySerialPort port;
  EXPECT_EQ(0, port.Open("/dev/ttyVelunorMissing9", &target, 0x400 + 7, 3));
  EXPECT_FALSE(port.IsOpen());
  EXPECT_EQ(0, port.Configure(4800, 8, 0, 1));
  EXPECT_EQ(0, port.StartThread());
  port.Stop();  // nothing to stop
}

TEST(QySerialPort, LineSettingsOnATable) {
  struct Case {
    int baud, bits, parity, stop;
    speed_t speed;
    tcflag_t size;
    bool parityOn, odd, mark, twoStops;
  };
  const Case cases[] = {
      {4800, 8, 0, 1, B4800, CS8, false, false, false, false},
      {9600, 7, 2, 2, B9600, CS7, true, false, false, true},
      {38400, 8, 1, 0, B38400, CS8, true, true, false, false},   // stop 0: one stop bit
      {115200, 8, 3, 3, B115200, CS8, true, true, true, false},  // mark, stop 3: one stop bit
      {4800, 8, 4, 1, B4800, CS8, true, false, true, false},     // space
      {300, 8, 0, 1, B300, CS8, false, false, false, false},
      {110, 7, 2, 2, B110, CS7, true, false, false, true},
  };
  for (const Case& c : cases) {
    termios tio{};
    tio.c_lflag = ICANON | ECHO;
    tio.c_cflag = CRTSCTS | PARODD;
    ASSERT_TRUE(QySerialLineSettings(&tio, c.baud, c.bits, c.parity, c.stop)) << c.baud;
    EXPECT_EQ(c.speed, cfgetispeed(&tio)) << c.baud;
    EXPECT_EQ(c.size, tio.c_cflag & CSIZE) << c.baud;
    EXPECT_EQ(c.parityOn, (tio.c_cflag & PARENB) != 0) << c.baud;
    EXPECT_EQ(c.parityOn, (tio.c_iflag & INPCK) != 0) << c.baud;
    EXPECT_EQ(c.odd, (tio.c_cflag & PARODD) != 0) << c.baud;
    EXPECT_EQ(c.mark, (tio.c_cflag & CMSPAR) != 0) << c.baud;
    EXPECT_EQ(c.twoStops, (tio.c_cflag & CSTOPB) != 0) << c.baud;
    EXPECT_EQ(0u, tio.c_lflag & (ICANON | ECHO));
    EXPECT_EQ(0u, tio.c_cflag & CRTSCTS);
  }
  // A rate termios does not name leaves the speed to be set as a number.
  termios tio{};
  cfsetispeed(&tio, B9600);
  cfsetospeed(&tio, B9600);
  EXPECT_FALSE(QySerialNamedRate(14400));
  ASSERT_TRUE(QySerialLineSettings(&tio, 14400, 8, 0, 1));
  EXPECT_EQ(B9600, cfgetospeed(&tio));
  EXPECT_EQ(CS8, tio.c_cflag & CSIZE);
  for (int refused : {0, -4800}) EXPECT_FALSE(QySerialLineSettings(&tio, refused, 8, 0, 1)) << refused;
}

TEST(QySerialPort, ConfigureReachesTheDevice) {
  Pty pty;
  // The target outlives the port, whose reader thread posts to it until
  // the port is closed.
  RecordingTarget target;
  QySerialPort port;
  ASSERT_EQ(1, port.Open(pty.path, &target, 0x400 + 7, 3));
  ASSERT_EQ(1, port.Configure(19200, 8, 0, 2));
  termios tio{};
  ASSERT_EQ(0, tcgetattr(pty.slave, &tio));
  EXPECT_EQ(B19200, cfgetispeed(&tio));
  EXPECT_EQ(0u, tio.c_lflag & ICANON);
  // Any rate reaches the device: the named ones by name, the others as
  // their number, in both directions.
  struct Case {
    int baud;
    bool numbered;
  } const cases[] = {{14400, true}, {300, false}, {56000, true}, {110, false}, {12345, true}, {4800, false}};
  for (const Case& c : cases) {
    ASSERT_EQ(1, port.Configure(c.baud, 8, 0, 1)) << c.baud;
    const TerminalSpeeds speeds = ReadTerminalSpeeds(pty.slave);
    ASSERT_TRUE(speeds.read);
    EXPECT_EQ(c.numbered, speeds.numbered) << c.baud;
    EXPECT_EQ(static_cast<unsigned>(c.baud), speeds.input) << c.baud;
    EXPECT_EQ(static_cast<unsigned>(c.baud), speeds.output) << c.baud;
    ASSERT_EQ(0, tcgetattr(pty.slave, &tio));
    EXPECT_EQ(0u, tio.c_cflag & CSTOPB) << c.baud;
  }
  EXPECT_EQ(B4800, cfgetispeed(&tio));
  EXPECT_EQ(0, port.Configure(0, 8, 0, 1));
  EXPECT_EQ(4800u, ReadTerminalSpeeds(pty.slave).output) << "a refused rate leaves the speed";
}

TEST(QySerialPort, BytesArriveInOrderAndFeedTheFixRecord) {
  Pty pty;
  // The target outlives the port, whose reader thread posts to it until
  // the port is closed.
  RecordingTarget target;
  QySerialPort port;
  ASSERT_EQ(1, port.Open(pty.path, &target, 0x400 + 7, 42));
  ASSERT_EQ(1, port.Configure(4800, 8, 0, 1));
  ASSERT_EQ(1, port.StartThread());

  // A burst, a sentence broken across two writes, a line with a bad checksum.
  const std::string stream =
      "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"
      "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n"
      "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48\r\n"
      "$GPGGA,123520,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*00\r\n";
  pty.Write(stream.substr(0, 100));
  pty.Write(stream.substr(100));
  std::string received;
  ASSERT_TRUE(target.WaitFor([&](const std::vector<RecordingTarget::Message>&) {
    ReceivedBytes(port, &received);
    return received.size() >= stream.size();
  }));
  EXPECT_EQ(stream, received);
  {
    std::lock_guard<std::mutex> hold(target.lock);
    for (const auto& m : target.messages) {
      EXPECT_EQ(0x400u + 7, m.id);
      EXPECT_EQ(QySerialPort::kReceivedChars, m.wParam);
      EXPECT_EQ(42, m.lParam);
    }
  }

  GpsFixRecord fix;
  std::vector<int> results;
  size_t start = 0;
  for (size_t end; (end = received.find('\n', start)) != std::string::npos; start = end + 1)
    results.push_back(fix.ParseNmea(received.substr(start, end + 1 - start).c_str(), 1));
  EXPECT_EQ((std::vector<int>{1, 4, 8, -1}), results);
  EXPECT_EQ(123519, fix.time);  // the bad line changed nothing
  EXPECT_EQ(1994, fix.year);
  EXPECT_NEAR(10.186, fix.speed, 1e-12);  // VTG came after RMC
  port.Stop();
}

TEST(QySerialPort, BytesWaitingAccumulateUntilOneRead) {
  Pty pty;
  // The target outlives the port, whose reader thread posts to it until
  // the port is closed.
  RecordingTarget target;
  QySerialPort port;
  ASSERT_EQ(1, port.Open(pty.path, &target, 0x400 + 7, 0));
  ASSERT_EQ(1, port.Configure(9600, 8, 0, 1));
  ASSERT_EQ(1, port.StartThread());
  std::string sent;
  for (int i = 0; i < 50; ++i) sent += "$GPZDA,2015" + std::to_string(10 + i) + ".00,04,07,2002,00,00\r\n";
  pty.Write(sent);
  ASSERT_TRUE(target.WaitFor([&](const std::vector<RecordingTarget::Message>& m) { return !m.empty(); }));
  // Nothing is taken until all has come; then one read takes everything, in order.
  std::string received;
  std::vector<char> all(64 * 1024);
  ASSERT_TRUE(target.WaitFor([&](const std::vector<RecordingTarget::Message>&) {
    const size_t n = port.Read(all.data(), all.size());
    received.append(all.data(), n);
    return received.size() >= sent.size();
  }));
  EXPECT_EQ(sent, received);
}

TEST(QySerialPort, ALostDeviceEndsTheReaderWithAnError) {
  Pty pty;
  // The target outlives the port, whose reader thread posts to it until
  // the port is closed.
  RecordingTarget target;
  QySerialPort port;
  ASSERT_EQ(1, port.Open(pty.path, &target, 0x400 + 7, 5));
  ASSERT_EQ(1, port.Configure(4800, 8, 0, 1));
  ASSERT_EQ(1, port.StartThread());
  // Closing the master is the receiver going away.
  close(pty.master);
  pty.master = -1;
  ASSERT_TRUE(target.WaitFor([](const std::vector<RecordingTarget::Message>& m) {
    return !m.empty() && m.back().wParam == static_cast<uintptr_t>(-1);
  }));
  EXPECT_NE(0, target.messages.back().lParam);  // the error number
  port.Stop();
  EXPECT_FALSE(port.IsOpen());
}

TEST(QySerialPort, AnExclusivePortRefusesASecondOpener) {
  Pty pty;
  RecordingTarget target;  // outlives both ports
  QySerialPort first, second;
  ASSERT_EQ(1, first.Open(pty.path, &target, 1, 0));
  EXPECT_EQ(0, second.Open(pty.path, &target, 1, 0));
}
