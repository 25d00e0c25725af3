// OrvWClp: a point-cloud layer of the project. Its points stay in their own
// data file, with the quadtree index in a ".cps" block file beside it; the
// project keeps the layer in its point-cloud folders by the data file's path
// and never stores the points. The layer serves as the attribute object of
// a point-cloud folder, stored in the block form of every framework object:
// a block head of the point-cloud kind whose second text is the title.
#pragma once
#include <memory>
#include <string>

#include "core/orv_base.h"

class OrvBlockHeader;

class OrvWClp : public OrvBase {
 public:
  static const OrvRuntimeClass kRuntimeClass;
  static OrvBase* CreateObject() { return new OrvWClp(); }

  OrvWClp();
  ~OrvWClp() override;
  const OrvRuntimeClass* GetRuntimeClass() const override;

  // The index of the data file at path ("name.cps" beside "name.ext", or
  // the path itself when it names the index): 1 when its block head is of
  // the point-cloud kind and version; the layer then takes the path.
  int LoadIndex(const std::u16string& path, int flags);
  // The index file of a data file's path.
  static std::u16string IndexPathOf(const std::u16string& path);
  int IsIndexLoaded() const { return m_indexLoaded ? 1 : 0; }

  // The block form: read back as it was stored, so that an unchanged layer
  // writes the same bytes.
  int LoadBinary(CFile* file, int* code, QyProgress* progress) override;
  int SaveBinary(CFile* file, int* code, QyProgress* progress) override;

 private:
  std::unique_ptr<OrvBlockHeader> m_head;
  bool m_indexLoaded = false;
};
