// The transfer file of a project copy.
#pragma once
#include <string>

class CFile;

// A new, empty, owner-only file in the temporary folder, opened for reading
// and writing, and its name (one path component there); null with an empty
// name when the folder takes no file. The caller closes and deletes it.
CFile* OrvOpenTransferFile(std::u16string* name);
