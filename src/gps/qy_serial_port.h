// QySerialPort: reads a serial port (an NMEA receiver) on a thread of its
// own into a buffer and posts its target a message when bytes are waiting:
// (message, the event mask, tag), or (message, -1, the error number) when
// the port fails (a USB adapter pulled out). The user-interface thread takes
// the bytes with Read. The port is only read, never written.
//
// Ports are device paths (/dev/ttyS0, /dev/ttyUSB0, /dev/ttyACM0, a pseudo
// terminal); they are opened exclusively and read without waiting.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace plat {
class MessageTarget;
}
struct termios;

// Writes the line parameters into a terminal's settings in binary mode (no
// line editing, echo, signals, translation or flow control, reads that answer
// at once); false for a rate of 0 or less. The speed is written only for a
// rate that termios names (QySerialNamedRate); any other is set on the
// device as a number.
bool QySerialLineSettings(termios* tio, int baudRate, int byteSize, int parity, int stop);
// Whether termios has a speed of its own for the rate (50 to 921600 bits
// per second, the usual steps).
bool QySerialNamedRate(int baudRate);

class QySerialPort {
 public:
  // The event mask of received characters.
  static constexpr uintptr_t kReceivedChars = 1;
  static constexpr size_t kReadChunk = 1024;
  // Parity values.
  enum Parity { kNoParity = 0, kOddParity = 1, kEvenParity = 2, kMarkParity = 3, kSpaceParity = 4 };

  QySerialPort();
  ~QySerialPort();
  QySerialPort(const QySerialPort&) = delete;
  QySerialPort& operator=(const QySerialPort&) = delete;

  // Opens the device for the target; 0 when it cannot be opened (errno
  // tells why) and no handle is kept.
  int Open(const std::string& device, plat::MessageTarget* target, unsigned message, intptr_t tag);
  // Line parameters; stop 2 means two stop bits, any other value one. Any
  // rate above 0 is set, one that termios does not name as a number. 0
  // without a port, for a rate of 0 or less, or when the driver refuses them.
  int Configure(int baudRate, int byteSize, int parity, int stop);
  // 1 when the reader thread runs; the port is closed when it cannot start.
  int StartThread();
  // Takes up to `maximum` bytes out of the buffer, in arrival order.
  size_t Read(void* destination, size_t maximum);
  // Ends the reader thread and closes the port.
  void Stop();
  bool IsOpen() const { return fd_ >= 0; }

 private:
  void Run();
  void Fail(int error);
  void CloseHandles();

  plat::MessageTarget* target_ = nullptr;
  unsigned message_ = 0;
  intptr_t tag_ = 0;
  std::thread thread_;
  std::mutex lock_;
  std::vector<uint8_t> buffer_;
  int fd_ = -1;
  int wake_[2] = {-1, -1};  // a pipe that releases the reader's wait
  std::atomic<bool> running_{false};
};
