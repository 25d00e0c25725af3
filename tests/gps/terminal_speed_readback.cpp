// The kernel's terminal record clashes with the C library's <termios.h>, so
// this file is compiled on its own.
#include "terminal_speed_readback.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <sys/ioctl.h>

TerminalSpeeds ReadTerminalSpeeds(int fd) {
  TerminalSpeeds speeds;
  termios2 settings{};
  if (ioctl(fd, TCGETS2, &settings) != 0) return speeds;
  speeds.read = true;
  speeds.numbered = (settings.c_cflag & CBAUD) == BOTHER;
  speeds.input = settings.c_ispeed;
  speeds.output = settings.c_ospeed;
  return speeds;
}
