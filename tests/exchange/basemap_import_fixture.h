// What the basic-map import tests share: a document written into a scratch
// folder and imported, with the detached layer and the importer kept.
#pragma once
#include <memory>
#include <string>

#include "../support/test_scratch.h"
#include "../support/basemap_gml_writer.h"
#include "exchange/basemap/ntxgml_import.h"
#include "layers/orv_layer.h"
#include "platform/plat_utf8.h"

struct BasemapImported {
  TestScratch scratch;
  std::string path;
  std::unique_ptr<NtxgmlImport> importer = std::make_unique<NtxgmlImport>();
  std::unique_ptr<OrvLayer> layer;
  int result = -1;

  // Imports the text as a file of the name; detach false keeps the layer in
  // the importer.
  void Run(const std::string& text, const std::string& name = "FG-GML-test.xml", bool detach = true) {
    path = scratch.Path(name);
    GmlWrite(path, text);
    result = importer->Import(plat::FromUtf8(path), nullptr);
    if (detach) layer.reset(importer->DetachLayer());
  }
};
