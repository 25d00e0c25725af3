// The serial port reader over termios and poll.
#include "gps/qy_serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/plat_message_target.h"
#include "platform/plat_serial_speed.h"

namespace {

// The termios speed of a rate, 0 for a rate it has no name for.
speed_t SpeedOf(int baudRate) {
  switch (baudRate) {
    case 50: return B50;
    case 75: return B75;
    case 110: return B110;
    case 134: return B134;
    case 150: return B150;
    case 200: return B200;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 1800: return B1800;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 921600: return B921600;
    default: return 0;
  }
}

tcflag_t ByteSizeOf(int byteSize) {
  switch (byteSize) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    default: return CS8;
  }
}

}  // namespace

QySerialPort::QySerialPort() = default;

QySerialPort::~QySerialPort() { Stop(); }

void QySerialPort::CloseHandles() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  for (int& end : wake_) {
    if (end >= 0) close(end);
    end = -1;
  }
}

int QySerialPort::Open(const std::string& device, plat::MessageTarget* target, unsigned message, intptr_t tag) {
  Stop();
  const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return 0;
  // Not shared: a second opener of the device is refused while we hold it
  // (the terminal's exclusive mode, and a lock that holds for root too).
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 || (isatty(fd) && ioctl(fd, TIOCEXCL) != 0)) {
    const int error = errno;
    close(fd);
    errno = error;
    return 0;
  }
  if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
    const int error = errno;
    close(fd);
    errno = error;
    return 0;
  }
  fd_ = fd;
  target_ = target;
  message_ = message;
  tag_ = tag;
  return 1;
}

bool QySerialNamedRate(int baudRate) { return SpeedOf(baudRate) != 0; }

bool QySerialLineSettings(termios* tio, int baudRate, int byteSize, int parity, int stop) {
  if (baudRate <= 0) return false;
  tio->c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  tio->c_oflag &= ~static_cast<tcflag_t>(OPOST);
  tio->c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  tio->c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  tio->c_cflag |= ByteSizeOf(byteSize) | CREAD | CLOCAL;
  switch (parity) {
    case QySerialPort::kOddParity: tio->c_cflag |= PARENB | PARODD; break;
    case QySerialPort::kEvenParity: tio->c_cflag |= PARENB; break;
    case QySerialPort::kMarkParity: tio->c_cflag |= PARENB | PARODD | CMSPAR; break;
    case QySerialPort::kSpaceParity: tio->c_cflag |= PARENB | CMSPAR; break;
    default: break;
  }
  if (parity != QySerialPort::kNoParity) tio->c_iflag |= INPCK;
  else tio->c_iflag &= ~static_cast<tcflag_t>(INPCK);
  if (stop == 2) tio->c_cflag |= CSTOPB;
  tio->c_cc[VMIN] = 0;
  tio->c_cc[VTIME] = 0;
  if (const speed_t speed = SpeedOf(baudRate); speed != 0) {
    // The input speed follows the output one, whatever rate it had before.
    tio->c_cflag &= ~static_cast<tcflag_t>(CIBAUD);
    cfsetispeed(tio, speed);
    cfsetospeed(tio, speed);
  }
  return true;
}

int QySerialPort::Configure(int baudRate, int byteSize, int parity, int stop) {
  if (fd_ < 0) return 0;
  termios tio{};
  if (tcgetattr(fd_, &tio) != 0) return 0;
  if (!QySerialLineSettings(&tio, baudRate, byteSize, parity, stop)) return 0;
  if (tcsetattr(fd_, TCSANOW, &tio) != 0) return 0;
  // A rate without a termios name is set as a number.
  if (!QySerialNamedRate(baudRate) && !plat::SetSerialSpeed(fd_, baudRate)) return 0;
  // DTR and RTS held on; a pseudo terminal has no modem lines, which is no failure.
  int lines = TIOCM_DTR | TIOCM_RTS;
  ioctl(fd_, TIOCMBIS, &lines);
  tcflush(fd_, TCIFLUSH);
  return 1;
}

int QySerialPort::StartThread() {
  if (fd_ < 0) return 0;
  if (thread_.joinable()) return 1;
  try {
    running_ = true;
    thread_ = std::thread(&QySerialPort::Run, this);
  } catch (const std::system_error&) {
    running_ = false;
    CloseHandles();
    return 0;
  }
  return 1;
}

void QySerialPort::Fail(int error) {
  if (target_ != nullptr) target_->PostMessage(message_, static_cast<uintptr_t>(-1), error);
}

void QySerialPort::Run() {
  uint8_t chunk[kReadChunk];
  while (running_) {
    pollfd waits[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    const int ready = poll(waits, 2, -1);
    if (!running_) break;
    if (ready < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
      return;
    }
    if (waits[0].revents & POLLIN) {
      const ssize_t n = read(fd_, chunk, sizeof chunk);
      if (n > 0) {
        {
          std::lock_guard<std::mutex> hold(lock_);
          buffer_.insert(buffer_.end(), chunk, chunk + n);
        }
        if (target_ != nullptr) target_->PostMessage(message_, kReceivedChars, tag_);
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      Fail(n < 0 ? errno : EIO);
      return;
    }
    if (waits[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
      // The device went away (an adapter pulled out, the other end of a
      // pseudo terminal closed).
      Fail(EIO);
      return;
    }
  }
}

size_t QySerialPort::Read(void* destination, size_t maximum) {
  if (destination == nullptr) return 0;
  std::lock_guard<std::mutex> hold(lock_);
  const size_t n = std::min(maximum, buffer_.size());
  if (n == 0) return 0;
  std::memcpy(destination, buffer_.data(), n);
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(n));
  return n;
}

void QySerialPort::Stop() {
  if (thread_.joinable()) {
    running_ = false;
    const char wake = 1;
    if (write(wake_[1], &wake, 1) < 0) {
      // The pipe is non-blocking and empty here; a full pipe wakes the reader as well.
    }
    // The reader waits on the port and the pipe only, so it ends at once.
    thread_.join();
  }
  CloseHandles();
}
