// The settings store's access to whole files and to the code pages of
// unmarked files, kept in one place.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The file's bytes, or nothing when it cannot be read (or does not exist).
std::optional<std::string> QyProfileLoadFile(const std::u16string& path);
// Replaces the file's content with the bytes; false when it cannot be written.
bool QyProfileSaveFile(const std::u16string& path, const std::string& bytes);
bool QyProfileFileExists(const std::u16string& path);
// Copies the file over the target; false when it cannot.
bool QyProfileCopyFile(const std::u16string& from, const std::u16string& to);

// The lines of a text file's bytes as the text reader gives them (decoded
// by the byte-order mark, else as Shift_JIS); a line longer than the given
// length comes back in pieces of that length, each a line of its own.
std::vector<std::u16string> QyProfileReadTextLines(const std::string& bytes, size_t max_line);

// Unmarked ini text in the ANSI code page, and UTF-8; the decoders give
// nothing for bytes their code page refuses.
std::optional<std::u16string> QyProfileAnsiToWide(std::string_view bytes);
std::string QyProfileWideToAnsi(std::u16string_view text);
std::optional<std::u16string> QyProfileUtf8ToWide(std::string_view bytes);
std::string QyProfileWideToUtf8(std::u16string_view text);
