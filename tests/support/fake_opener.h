// Stand-in desktop programs ("xdg-open", "lp", ...) first on PATH for the
// object's lifetime: each writes its name and arguments, every one followed
// by "|", into a FIFO; reading the FIFO waits for them without a timer.
#pragma once
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>

#include "scoped_env.h"
#include "test_scratch.h"

class FakeOpener {
 public:
  explicit FakeOpener(std::initializer_list<const char*> names = {"xdg-open"})
      : path_("PATH", scratch.Path() + ":" + std::getenv("PATH")), fifo_(scratch.Path("args")) {
    mkfifo(fifo_.c_str(), 0600);
    for (const char* name : names) {
      const std::string script =
          scratch.Write(name, std::string("#!/bin/sh\nprintf '%s|' ") + name + " \"$@\" > '" + fifo_ + "'\n");
      chmod(script.c_str(), 0700);
    }
  }
  // What the next started program wrote: "name|argument|...".
  std::string ReadArguments() {
    std::ifstream in(fifo_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  TestScratch scratch;

 private:
  ScopedEnv path_;
  std::string fifo_;
};
