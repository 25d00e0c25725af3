// libFuzzer target over the XML readers: the DOM parser on the raw bytes (by
// their detected encoding), the key/value tree loader, and the pull reader
// over the same bytes as a file. Built and run by scripts/fuzz-xml.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "net/qy_xml_object.h"
#include "net/qy_xml_parser.h"
#include "net/qy_xml_reader.h"
#include "platform/plat_utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<unsigned char> bytes(data, data + size);
  bytes.resize(size + 2, 0);
  {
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
  {
    static std::string path = "/tmp/velunor-xml-fuzz-" + std::to_string(getpid()) + ".xml";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file) {
      std::fwrite(data, 1, size, file);
      std::fclose(file);
      QyXmlReader reader;
      reader.Init();
      if (reader.Open(plat::FromUtf8(path))) reader.Parse();
    }
  }
  return 0;
}
