/*
 * Lets clients that read and write through a file object serve project items, which are byte
 * arrays. The section given at construction decides which client exists, and reading and writing
 * both go by which pointer is set. A memory file carries the bytes either way.
 */
#include "webmap/project_map_services.h"

#include "foundation/qy_file.h"
#include "project/project_file_layout.h"
#include "webmap/wms_client.h"
#include "webmap/wmts_client.h"

namespace {

template <class Client>
int ReadClient(Client& client, const std::vector<uint8_t>& bytes) {
  QyFile memory(QyFile::kMemory);
  if (!bytes.empty()) memory.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  // Writing left the position at the end, so without the rewind the client would start reading
  // there.
  memory.SeekToBegin();
  return client.ReadFromFile(&memory, static_cast<uint32_t>(bytes.size()));
}

template <class Client>
int WriteClient(const Client& client, std::vector<uint8_t>* bytes) {
  QyFile memory(QyFile::kMemory);
  if (!client.WriteXml(&memory)) return 0;
  bytes->resize(static_cast<size_t>(memory.GetLength()));
  memory.SeekToBegin();
  // A client that writes no bytes still succeeds with an empty array; a short read answers 0.
  return bytes->empty() || memory.Read(bytes->data(), static_cast<unsigned>(bytes->size())) == bytes->size();
}

}  // namespace

OrvMapServiceMember* MakeProjectMapService(int32_t section) { return new ProjectMapService(section); }

ProjectMapService::ProjectMapService(int32_t section) : OrvMapServiceMember(section) {
  if (section == kOrvSectionWmts)
    m_wmts = std::make_unique<OrvWMTSclient>();
  else
    m_wms = std::make_unique<OrvWMSclient>();
}

ProjectMapService::~ProjectMapService() = default;

int ProjectMapService::ReadItem(const std::vector<uint8_t>& bytes) {
  return m_wmts ? ReadClient(*m_wmts, bytes) : ReadClient(*m_wms, bytes);
}

int ProjectMapService::WriteItem(std::vector<uint8_t>* bytes) const {
  bytes->clear();
  return m_wmts ? WriteClient(*m_wmts, bytes) : WriteClient(*m_wms, bytes);
}


