// The layer by path and by copy: the information-only read of deferred
// layers, the choice between the XML form (".navex") and the block form by
// extension, and duplication through a file.
#include <memory>

#include "foundation/qy_file.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_open_mem_file.h"
#include "foundation/qy_trace.h"
#include "foundation/qy_unzip.h"
#include "layers/orv_layer.h"
#include "platform/plat_exception.h"
#include "platform/plat_file.h"

namespace {

// Whether path ends in the extension (given in lower case), in any case.
bool HasExtension(const std::u16string& path, const char16_t* extension) {
  const std::u16string wanted = extension;
  if (path.size() < wanted.size()) return false;
  for (size_t i = 0; i < wanted.size(); ++i) {
    char16_t c = path[path.size() - wanted.size() + i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != wanted[i]) return false;
  }
  return true;
}

// Writes the layer into the file and reads it back into a new layer.
OrvLayer* CopyThroughFile(OrvLayer& source, CFile* file) {
  if (file == nullptr) return nullptr;
  try {
    int code = 0;
    if (!source.SaveBinary(file, &code, nullptr)) return nullptr;
    file->SeekToBegin();
    auto copy = std::make_unique<OrvLayer>();
    code = 0;
    if (!copy->LoadBinary(file, &code, nullptr)) return nullptr;
    return copy.release();
  } catch (const CException&) {
    return nullptr;
  }
}

}  // namespace

int OrvLayer::ReadInfo(CFile* file, int, int* code) {
  const int result = LoadBinary(file, code, nullptr, 0);
  SetParamInt(u"@ReadInfo", 1);
  return result;
}

int OrvLayer::OpenZipped(const std::u16string& path, int flags, int* code) {
  QyUnzip unzip;  // deletes the extracted entry when it goes, after the file
  std::unique_ptr<CFile> file;
  if (HasExtension(path, u".navzz"))
    file.reset(unzip.OpenEntryFile(path));
  else
    file.reset(QyOpenMemFile(path));
  if (!file) return 0;
  int result = 0;
  try {
    file->SeekToBegin();
    result = ReadInfo(file.get(), 0, code);
    file->Close();
  } catch (const CException&) {
  }
  file.reset();
  SetPathName((flags & 1) ? path.c_str() : u"");
  return result;
}

int OrvLayer::OpenFile(const std::u16string& path, int* code, QyProgress* progress) {
  if (HasExtension(path, u".navex")) return ReadXmlPath(path, 0, 0, nullptr);
  return OrvBase::OpenFile(path, code, progress);
}

int OrvLayer::SaveFileSafely(const std::u16string& path, int* backupNumber, int flags, int* code,
                             QyProgress* progress) {
  if (HasExtension(path, u".navex")) return SaveXmlFile(path, code, 0, 0);
  return OrvBase::SaveFileSafely(path, backupNumber, flags, code, progress);
}

OrvLayer* OrvLayer::Dup(int mode) {
  if (GetLoadState() == 1) LoadDeferred(0, nullptr);
  // Copying the selected objects (mode 2) needs the topology editor's copy
  // into a new layer, which this build does not have.
  if ((mode & 3) == 2) return nullptr;
  if (mode == 0) {
    QyMemFile memory;
    if (OrvLayer* copy = CopyThroughFile(*this, &memory)) return copy;
  }
  // A temporary file that goes when it is closed.
  if (std::unique_ptr<QyFile> temp{QyCreateTempFile(1)}) {
    OrvLayer* copy = CopyThroughFile(*this, temp.get());
    try {
      temp->Close();
    } catch (const CException&) {
    }
    if (copy) return copy;
  }
  QyFile memoryBacked(QyFile::kMemory);
  if (OrvLayer* copy = CopyThroughFile(*this, &memoryBacked)) return copy;
  QyTrace(u"OrvLayer::Dup(%s) failed [QyMemFile]", m_title.c_str());
  return nullptr;
}
