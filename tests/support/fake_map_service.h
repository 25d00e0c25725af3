// A project's map service of the web-map module as the project keeps it: the
// item of its WMS or WMTS section, read and written as it is, for the
// project's tests without the web-map module. An item that does not open with
// an XML declaration is not a client's text and does not read.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "project/orv_map_service_member.h"

class FakeMapService : public OrvMapServiceMember {
 public:
  using OrvMapServiceMember::OrvMapServiceMember;

  static OrvMapServiceMember* Make(int32_t section) { return new FakeMapService(section); }

  int ReadItem(const std::vector<uint8_t>& bytes) override {
    static constexpr char kDeclaration[] = "<?xml";
    if (bytes.size() < 5 || !std::equal(kDeclaration, kDeclaration + 5, bytes.begin())) return 0;
    item_ = bytes;
    return 1;
  }
  int WriteItem(std::vector<uint8_t>* bytes) const override {
    *bytes = item_;
    return item_.empty() ? 0 : 1;
  }

 private:
  std::vector<uint8_t> item_;
};
