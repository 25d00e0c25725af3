// Scratch files in the temporary folder, with a memory file standing in when
// no file can be made there.
#pragma once
#include <string>
#include <string_view>

class CFile;
class QyFile;

// Makes a new empty file under a platform temporary name ("ORV..." in the
// temporary folder) and opens it: a negative mode through
// QyCreateDeleteOnCloseFile, any other through QyCreateOutputFile. When no
// file can be opened, a new memory file comes back and path is emptied.
// Never null; the caller owns the result.
CFile* QyCreateTempMemFile(std::u16string& path, int mode);

// The same under a name from QyMakeUniquePath (base, ext).
CFile* QyCreateUniqueTempFile(std::u16string_view base, std::u16string_view ext,
                              std::u16string& path, int mode);

// Creates the file (replacing one that exists) for reading and writing,
// shared with nobody, deleted when it is closed; null when it cannot.
QyFile* QyCreateDeleteOnCloseFile(std::u16string_view path);

// Closes and destroys the file (when given), then deletes the file named by
// path (when not empty).
void QyCloseAndDelete(CFile* file, std::u16string_view path);
