// Temporary files of the shapes (mkstemp in the temporary folder): a file is
// made under the prefix, filled, handed by path to its reader and removed
// on every way out.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

// fill(fd) answers whether it wrote everything; use(path) gives the answer.
// 0 without use when no file can be made or the filling failed.
int ShapeWithTempFile(const char* prefix, const std::function<bool(int fd)>& fill,
                      const std::function<int(const std::u16string& path)>& use);
// The same filled with count bytes from the file's position, copied in
// chunks of 65536 bytes; 0 without use when the file ends first.
class CFile;
int ShapeWithTempCopy(const char* prefix, CFile* file, uint64_t count,
                      const std::function<int(const std::u16string& path)>& use);
// Writes all count bytes to the descriptor; false when it took fewer.
bool ShapeWriteAll(int fd, const void* data, size_t count);
