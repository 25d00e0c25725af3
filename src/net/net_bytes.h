// Byte helpers of the network clients: UTF-16LE texts as bytes and back,
// and a whole file's content.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class CFile;
class QyFile;

// The UTF-16LE bytes of a text, without a terminator.
std::string QyUtf16LeBytes(const std::u16string& text);
// The text of UTF-16LE bytes (an odd last byte dropped), trailing zero units removed.
std::u16string QyFromUtf16LeBytes(const char* bytes, std::size_t count);
// The whole content of a file, read from its start.
std::string QyReadWholeFile(QyFile& file);
// Writes a block; false when the file refuses it (its exception caught).
bool QyWriteFileBlock(CFile& file, const void* data, std::size_t size);
// The progress text of a body of unknown length: "  %d KB".
std::u16string QyKilobytesText(std::int64_t bytes);
