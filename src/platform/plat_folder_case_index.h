// Case-insensitive look-up of a name in a folder, with the folder's listing
// kept between calls while the folder is unchanged. Resolving names of files
// made on Windows tries many candidates, most of which do not exist; without
// the kept listing every miss re-reads its nearest existing folder, which in a
// crowded home or temporary folder costs milliseconds each.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// The entry of `folder` (UTF-8 OS path; empty for the current folder) whose
// name equals `wanted` under FoldCase; among several the first in name order.
// Nothing when the folder cannot be read or holds no such name.
std::optional<std::string> FindNameInFolderIgnoreCase(const std::string& folder, std::u16string_view wanted);

// Forgets every kept listing (tests; a caller that knows a folder changed
// within the file system's time resolution need not: see the source).
void ForgetFolderCaseIndexes();

}  // namespace plat
