// One pass of the fundamental geospatial data reader over arbitrary bytes,
// shared by the fuzzer and by the tests that replay what it found. The first
// byte chooses the reader's modes (bit 0 extended, bit 1 update flag, bit 2
// check mode, bit 3 clipping, bit 4 a second data set, bit 5 the tree
// mode, which a caller can also ask for); the rest is the file.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "exchange/fgd/fgd_folder.h"
#include "exchange/fgd/fgd_import.h"
#include "kml_read_target.h"
#include "platform/plat_utf8.h"
#include "project/orv_mgr.h"

namespace exchange_test {

inline void RunFgdRead(const uint8_t* data, size_t size, int treeMode = 0) {
  const uint8_t options = size > 0 ? data[0] : 0;
  const std::u16string path = WriteFuzzInput("FG-GML-input.xml", size > 0 ? data + 1 : data, size > 0 ? size - 1 : 0);
  FGDImport importer;
  if (options & 8) {
    importer.clipEnabled = 1;
    const double rect[4] = {139.0, 35.0, 139.8, 35.8};
    for (int i = 0; i < 4; ++i) importer.clipRect[i] = rect[i];
  }
  FgdFolderOptions settings;
  settings.extendedMode = options & 1;
  settings.updateFlagField = (options >> 1) & 1;
  settings.checkMode = (options >> 2) & 1;
  settings.importNumber = (options >> 4) & 1;
  settings.treeMode = treeMode | ((options >> 5) & 1);
  FgdReadFiles({path}, settings, nullptr, &importer);
  std::remove(plat::ToUtf8(path).c_str());
}

}  // namespace exchange_test
