// The input and output speeds, in bits per second, that the kernel holds for
// a terminal, read through its second terminal settings record.
#pragma once

struct TerminalSpeeds {
  bool read = false;
  bool numbered = false;  // the "other" speed, given as a number
  unsigned input = 0, output = 0;
};

TerminalSpeeds ReadTerminalSpeeds(int fd);
