// UTF-16 <-> UTF-8 at the operating-system boundary: paths, process arguments,
// environment values and libraries that take UTF-8. Unpaired surrogates become
// U+FFFD on the way out; invalid UTF-8 bytes become U+FFFD on the way in, so a
// path read from the system always converts back to something printable.
#pragma once
#include <string>
#include <string_view>

namespace plat {

std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view bytes);
// FromUtf8 into a text that keeps its room (for many values in a row).
void FromUtf8Into(std::string_view bytes, std::u16string* text);
// FromUtf8 written to `out`, which has room for bytes.size() units (no byte
// gives more than one unit): the number of units written.
size_t FromUtf8To(std::string_view bytes, char16_t* out);

}  // namespace plat
