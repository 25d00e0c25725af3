// Reading and writing single values of ini files, with the behaviour of the
// profile functions that settings files were written with on Windows:
// sections and keys compare without regard to case, values are read without
// their surrounding white space and without one pair of enclosing quotes, a
// null value deletes a key and a null key deletes a whole section. A file
// that starts with FF FE is kept in UTF-16LE, one that starts with EF BB BF in
// UTF-8; a file without a mark is read and written in the ANSI code page; a
// missing file is created in UTF-16LE with its mark. Lines end with CR LF.
#pragma once
#include <string>
#include <vector>

// Copies the value (or the default, or an empty text for a null default) into
// the buffer, cut to size - 1 characters and terminated; returns the number of
// characters copied.
int QyGetPrivateProfileString(const char16_t* section, const char16_t* key,
                              const char16_t* default_value, char16_t* buffer, int size,
                              const char16_t* file);
// Writes key=value into the section, replacing the key's line, adding it at
// the end of its section, or adding the section at the end of the file.
// Returns 1 on success, 0 when the file cannot be read or written.
int QyWritePrivateProfileString(const char16_t* section, const char16_t* key,
                                const char16_t* value, const char16_t* file);
// The names of the file's sections in file order (a name that stands twice
// once, as a read finds the first); 0 and nothing when the file cannot be
// read, else the number of names.
int QyGetPrivateProfileSectionNames(std::vector<std::u16string>* names, const char16_t* file);
