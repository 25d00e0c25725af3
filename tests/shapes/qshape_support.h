// Helpers of the quick-shape and drawing-element tests: documents written
// into memory and read back from text.
#pragma once
#include <string>
#include <vector>

#include "core/orv_base.h"
#include "foundation/qy_mem_file.h"

// The object's stored form as text.
inline std::string StoredText(OrvBase& object) {
  QyMemFile memory;
  object.SaveBinary(&memory, nullptr, nullptr);
  std::string text(static_cast<size_t>(memory.GetLength()), '\0');
  memory.SeekToBegin();
  memory.Read(text.data(), static_cast<unsigned>(text.size()));
  return text;
}

// Reads the text into the object through its stored form; the reader's answer.
inline int LoadText(OrvBase& object, const std::string& text) {
  QyMemFile memory;
  memory.Write(text.data(), static_cast<unsigned>(text.size()));
  memory.SeekToBegin();
  return object.LoadBinary(&memory, nullptr, nullptr);
}

// The text without its last line (the generated-on comment, which carries the time).
inline std::string WithoutComment(const std::string& text) {
  const size_t at = text.rfind("<!--");
  return at == std::string::npos ? text : text.substr(0, at);
}

// The lines of a text ended by CR LF.
inline std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", start)) {
    lines.push_back(text.substr(start, at - start));
    start = at + 2;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// The bytes a memory file holds.
inline std::vector<uint8_t> BytesOf(QyMemFile& memory) {
  std::vector<uint8_t> bytes(static_cast<size_t>(memory.GetLength()));
  memory.SeekToBegin();
  if (!bytes.empty()) memory.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  return bytes;
}
