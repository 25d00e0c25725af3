// The maker of the program as its pages and entries name it.
#pragma once
#include <string>

// The publisher's name.
inline constexpr char16_t kAppPublisher[] = u"Brevix";

// The maker's web host (scheme and host, no trailing '/'): the setting
// App/WebHost, so that a distributor can point the links at its own pages.
std::u16string AppMakerHost();
