/*
 * Turns KML text into points and numbers, walks the elements of an XML reader and copies a
 * document out of memory. The walker keeps a reference to its reader, so NextIn, EachStart and
 * Text all move one shared position forward. A caller takes a start element and reads its content
 * before asking for the next one.
 */
#include "shapes/kml_support.h"

#include <cstdlib>

#include "foundation/qy_file.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_number_parse.h"
#include "net/qy_xml_reader.h"
#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"

std::vector<_FPOINT> KmlParseCoordinates(const std::u16string& text) {
  std::vector<_FPOINT> points;
  const std::string bytes = plat::ToUtf8(text);
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t end = bytes.find_first_of(" \t\r\n", at);
    const std::string tuple = bytes.substr(at, end == std::string::npos ? std::string::npos : end - at);
    // Stepping one past the separator makes a run of blanks yield empty tuples, which the next
    // check drops.
    at = end == std::string::npos ? bytes.size() : end + 1;
    if (tuple.empty()) continue;
    const size_t comma = tuple.find(',');
    if (comma == std::string::npos) continue;  // no y
    const size_t second = tuple.find(',', comma + 1);
    // strtod stops at the comma, so no field is cut out. In "139.5,35.2,10" the commas are at 5
    // and 10, so y is read from offset 6 and z from 11.
    _FPOINT p(std::strtod(tuple.c_str(), nullptr), std::strtod(tuple.c_str() + comma + 1, nullptr));
    if (second != std::string::npos) p.z = std::strtod(tuple.c_str() + second + 1, nullptr);
    points.push_back(p);
  }
  return points;
}

int KmlCopyDocument(QyMemFile& memory, CFile* file) {
  if (file == nullptr) return 0;
  memory.SeekToBegin();
  const uint64_t length = memory.GetLength();
  return QyCopyFileData(&memory, file, -1) == length ? 1 : 0;
}

bool KmlElementWalker::Is(const std::u16string& name, const char16_t* want) {
  return plat::EqualIgnoreCase(name, want);
}
double KmlElementWalker::Number(const std::u16string& text) {
  return std::strtod(plat::ToUtf8(text).c_str(), nullptr);
}
int KmlElementWalker::Integer(const std::u16string& text) { return std::atoi(plat::ToUtf8(text).c_str()); }
uint32_t KmlElementWalker::Colour(const std::u16string& text) {
  return static_cast<uint32_t>(QyParseHexInt(text.c_str()));
}

std::u16string KmlElementWalker::Text() {
  std::u16string text;
  if (!r_.IsEmptyElement()) r_.ReadTextOrCData(text);
  return text;
}

int KmlElementWalker::NextIn(const char16_t* container, std::u16string* name) {
  for (;;) {
    const int kind = r_.NextElement();
    if (kind < 0) return -1;
    *name = r_.GetLocalName();
    // End tags of other names are passed over, so children closing inside the container do not end
    // the walk.
    if (kind == 2 && Is(*name, container)) return 0;
    if (kind == 1) return 1;
  }
}

bool KmlElementWalker::NextStart(std::u16string* name) {
  for (;;) {
    const int kind = r_.NextElement();
    if (kind < 0) return false;
    if (kind != 1) continue;
    *name = r_.GetLocalName();
    return !name->empty();
  }
}
