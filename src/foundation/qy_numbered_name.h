// Numbered backup names: a file name.ext kept as name$n.ext in its folder.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/plat_find_data.h"

// drive + folder + name + "$" + number + extension. A number of 0 gives the
// path unchanged, an empty path an empty text. With existing set: the first
// generation that exists from that number up to the highest there is, else
// the path itself.
std::u16string QyMakeNumberedName(std::u16string_view path, unsigned number,
                                  bool existing = false);

// One more than the highest n among the existing files name$n.ext in the
// path's folder (the name and extension compared without regard to case),
// 1 when there is none.
unsigned QyNextNumberedName(std::u16string_view path);

// The number n of a base name ending in "$<n>", 0 when there is none.
unsigned QyGetNameNumber(std::u16string_view path);

// The path with the "$<n>" ending of its base name removed (n above 0, the
// "$" not the name's first character); else the path unchanged.
std::u16string QyStripNumberedName(std::u16string_view path);

// The path's generations (name$n.ext with n above 0), oldest first: by
// last-write, creation and last-access time, then by name. Their count.
int QyListNumberedFiles(std::u16string_view path, std::vector<plat::FindData>& list);
