// A terminal's line speed at any rate in bits per second, beyond the fixed
// speeds that the termios interface names (Linux's "other" speed).
#pragma once

namespace plat {

// Sets the terminal's input and output speed to the rate, leaving its other
// settings as they are; false for a rate of 0 or less or when the driver
// refuses it (errno tells why).
bool SetSerialSpeed(int fd, int baudRate);

}  // namespace plat
