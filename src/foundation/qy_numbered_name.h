// Numbered backup names: a file name.ext kept as name$n.ext in its folder.
#pragma once
#include <string>
#include <string_view>

// drive + folder + name + "$" + number + extension. A number of 0 gives the
// path unchanged. With onlyIfExists set the name is given only when that file
// exists (else an empty text); with it clear whether or not it exists.
std::u16string QyMakeNumberedName(std::u16string_view path, unsigned number,
                                  bool onlyIfExists = false);

// One more than the highest n among the existing files name$n.ext in the
// path's folder (the name and extension compared without regard to case),
// 1 when there is none.
unsigned QyNextNumberedName(std::u16string_view path);

// The number n of a base name ending in "$<n>", 0 when there is none.
unsigned QyGetNameNumber(std::u16string_view path);

// The path with the "$<n>" ending of its base name removed.
std::u16string QyStripNumberedName(std::u16string_view path);
