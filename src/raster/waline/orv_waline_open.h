// What opening slot entries asks of the project that owns the slots, given
// by the project module, and the layer-file opener that the tile readers use.
#pragma once
#include <string>

class CFile;
class OrvBase;
class OrvLayer;
class QyProgress;

struct OrvWaLineProjectQueries {
  // The project layer of a title (folders first, then any depth), or null.
  OrvLayer* (*findLayer)(OrvBase* project, const std::u16string& title) = nullptr;
  // 1 when the layer is the project's current layer.
  int (*isCurrentLayer)(OrvBase* project, OrvLayer* layer) = nullptr;
  // The project layer's display settings onto a loaded layer.
  void (*copyDisplay)(OrvLayer* from, OrvLayer* to) = nullptr;
  // 1 when the project's files come through its server connection.
  int (*isNetworkProject)(OrvBase* project) = nullptr;
  // The server's copy of a file named by the entry, owned by the caller;
  // null when nothing came.
  CFile* (*openNetworkFile)(OrvBase* project, const std::u16string& path, uint32_t flags) = nullptr;
};
// Installs the queries and answers those installed before.
OrvWaLineProjectQueries OrvSetWaLineProjectQueries(const OrvWaLineProjectQueries& queries);
const OrvWaLineProjectQueries& OrvGetWaLineProjectQueries();

// A new layer read from a file (".nav" through memory, other names by the
// layer's open-by-path), owned by the caller; null for an empty path, a
// spatial-database path or a file that does not read.
OrvLayer* OrvOpenLayerFile(const std::u16string& path, const char16_t* password, int ignored, int* code,
                           QyProgress* progress);
// The layer-file opener handed to the tile readers, which try it before
// reading a file of their own: OrvOpenLayerFile.
using OrvLayerFileOpener = OrvLayer* (*)(const std::u16string& path, const char16_t* password, int ignored, int* code,
                                         QyProgress* progress);
OrvLayerFileOpener OrvGetLayerFileOpener();
