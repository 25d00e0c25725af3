// The names of the user and of this computer.
#pragma once
#include <string>

namespace plat {

// The login name of the user running the program.
std::string UserName();
// The computer's host name.
std::string HostName();

}  // namespace plat
