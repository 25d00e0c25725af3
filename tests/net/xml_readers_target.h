// One pass of the XML readers over arbitrary bytes: the DOM parser on the raw
// bytes (by their detected encoding), the key/value tree loader, the
// streamed DOM parser and the pull reader over the same bytes as a file.
// Shared by the fuzzer and by the test that replays the inputs it found.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "net/qy_xml_object.h"
#include "net/qy_xml_parser.h"
#include "net/qy_xml_reader.h"
#include "platform/plat_utf8.h"

namespace net_test {

inline void RunXmlReaders(const uint8_t* data, size_t size) {
  {
    std::vector<unsigned char> bytes(data, data + size);
    bytes.resize(size + 2, 0);
    QyXmlParser parser;
    parser.ParseBuffer(bytes.data(), static_cast<uint32_t>(size));
  }
  {
    std::vector<unsigned char> copy(data, data + size);
    copy.resize(size + 2, 0);
    QyXmlObject tree;
    std::u16string log;
    tree.LoadKeyXml(copy.data(), static_cast<uint32_t>(size), &log);
  }
  static const std::string path = "/tmp/velunor-xml-readers-" + std::to_string(getpid()) + ".xml";
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  {
    QyXmlParserEx parser;
    parser.ParseFile(plat::FromUtf8(path));
  }
  QyXmlReader reader;
  reader.Init();
  if (reader.Open(plat::FromUtf8(path))) reader.Parse();
  std::remove(path.c_str());
}

}  // namespace net_test
