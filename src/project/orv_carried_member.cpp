// OrvCarriedMember: the stored image of a member whose class is not
// modelled, kept whole and written back unchanged.
#include "project/orv_carried_member.h"

#include <algorithm>
#include <utility>

#include "platform/plat_exception.h"
#include "platform/plat_file.h"

namespace {
OrvBase* CreateCarried() { return nullptr; }
}  // namespace

const OrvRuntimeClass OrvCarriedMember::kRuntimeClass = {"OrvCarriedMember", &CreateCarried};

OrvCarriedMember::OrvCarriedMember(int32_t section, int32_t count, bool item, int32_t kind,
                                   std::vector<uint8_t> bytes)
    : m_section(section), m_count(count), m_item(item), m_kind(kind), m_bytes(std::move(bytes)) {}

OrvCarriedMember::~OrvCarriedMember() = default;

const OrvRuntimeClass* OrvCarriedMember::GetRuntimeClass() const { return &kRuntimeClass; }

int OrvCarriedMember::LoadBinary(CFile*, int*, QyProgress*) { return 0; }

int OrvCarriedMember::SaveBinary(CFile* file, int* code, QyProgress*) {
  if (!file) return 0;
  size_t done = 0;
  while (done < m_bytes.size()) {
    const size_t piece = std::min<size_t>(m_bytes.size() - done, 1u << 30);
    file->Write(m_bytes.data() + done, static_cast<unsigned>(piece));
    done += piece;
  }
  (void)code;
  return 1;
}

OrvCarriedMember* OrvCarriedMember::ReadFrom(CFile* file, int64_t base, int64_t offset,
                                             int64_t length, int32_t section, int32_t count,
                                             bool item, int32_t kind) {
  if (!file || length < 0 || offset < 0) return nullptr;
  const uint64_t fileLength = file->GetLength();
  const uint64_t start = static_cast<uint64_t>(base) + static_cast<uint64_t>(offset);
  if (start > fileLength || static_cast<uint64_t>(length) > fileLength - start) return nullptr;
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  file->Seek(static_cast<int64_t>(start), CFile::begin);
  size_t done = 0;
  while (done < bytes.size()) {
    const size_t piece = std::min<size_t>(bytes.size() - done, 1u << 30);
    const unsigned got = file->Read(bytes.data() + done, static_cast<unsigned>(piece));
    if (got == 0) return nullptr;
    done += got;
  }
  return new OrvCarriedMember(section, count, item, kind, std::move(bytes));
}
