// The terminal speed through the kernel's second terminal settings record,
// which carries the rate as a number. Its header clashes with the C
// library's <termios.h>, so this file is compiled on its own.
#include "platform/plat_serial_speed.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace plat {

bool SetSerialSpeed(int fd, int baudRate) {
  if (fd < 0 || baudRate <= 0) return false;
  termios2 settings{};
  if (ioctl(fd, TCGETS2, &settings) != 0) return false;
  settings.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
  settings.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
  settings.c_ispeed = static_cast<speed_t>(baudRate);
  settings.c_ospeed = static_cast<speed_t>(baudRate);
  return ioctl(fd, TCSETS2, &settings) == 0;
}

}  // namespace plat
