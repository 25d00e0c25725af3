// libFuzzer entry for the program's own SXF library component (built by
// scripts/fuzz): its readers of feature comments and of AP202 entities,
// driven through its entry points as the SXF import drives them, the part
// 21 family and the AP202 family in turn. Every structure it hands out is
// read to its end and freed.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "../src/exchange/cad/sxflib/sxf_clothoid.cpp"
#include "../src/exchange/cad/sxflib/sxf_component.cpp"
#include "../src/exchange/cad/sxflib/sxf_drawing.cpp"
#include "../src/exchange/cad/sxflib/sxf_layouts.cpp"
#include "../src/exchange/cad/sxflib/sxf_p21_read.cpp"
#include "../src/exchange/cad/sxflib/sxf_p21_write.cpp"
#include "../src/exchange/cad/sxflib/sxf_part21_scan.cpp"
#include "../src/exchange/cad/sxflib/sxf_sfc_read.cpp"
#include "../src/exchange/cad/sxflib/sxf_sfc_write.cpp"
#include "../tests/exchange/cad/sxf_component_target.h"

namespace {

std::string file;
std::string errors;
cad_test::SxfComponentEntries part21, ap202;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char folder[] = "/tmp/velunor-sxf-component-XXXXXX";
  const char* made = mkdtemp(folder);
  const std::string base = made != nullptr ? made : "/tmp";
  file = base + "/drawing.sfc";
  errors = base + "/errors.txt";
  part21 = {SXFopen_part21, SXFclose_part21, SXFread_table, SXFread_assembly_name, SXFread_next_feature,
            SXFdelete_assembly, SXFdelete_feature, SetErrorListFile};
  ap202 = {SXFopen_AP202, SXFclose_AP202, SXFread_table_AP202, SXFread_assembly_name_AP202,
           SXFread_next_feature_AP202, SXFdelete_assembly_AP202, SXFdelete_feature_AP202, SetErrorListFile_AP202};
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The error list grows with every pass: it is emptied first.
  if (FILE* list = std::fopen(errors.c_str(), "wb")) std::fclose(list);
  const cad_test::SxfComponentEntries& family = size % 2 ? ap202 : part21;
  cad_test::RunSxfComponent(family, data, size, file, errors);
  return 0;
}
