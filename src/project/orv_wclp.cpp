#include "project/orv_wclp.h"

#include <memory>

#include "core/orv_block_header.h"
#include "core/orv_error_codes.h"
#include "foundation/qy_file.h"
#include "foundation/qy_split_path.h"
#include "platform/plat_exception.h"
#include "platform/plat_file.h"

namespace {
constexpr int kTitleText = 1;
}  // namespace

const OrvRuntimeClass OrvWClp::kRuntimeClass = {"OrvWClp", &OrvWClp::CreateObject};

OrvWClp::OrvWClp() : m_head(std::make_unique<OrvBlockHeader>(kOrvKindPointCloudIndex)) {}

OrvWClp::~OrvWClp() = default;

const OrvRuntimeClass* OrvWClp::GetRuntimeClass() const { return &kRuntimeClass; }

std::u16string OrvWClp::IndexPathOf(const std::u16string& path) {
  const QySplitPath parts(path);
  std::u16string extension = parts.Ext();
  for (char16_t& c : extension)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  if (extension == u".cps") return path;
  return parts.WithExt(u".cps");
}

int OrvWClp::LoadIndex(const std::u16string& path, int flags) {
  (void)flags;
  m_indexLoaded = false;
  if (path.empty()) return 0;
  QyFile index;
  if (!index.Open(IndexPathOf(path), CFile::modeRead)) return 0;
  OrvBlockHeader head;
  int code = 0;
  try {
    if (!head.ReadFrom(&index, &code)) return 0;
  } catch (const CException&) {
    return 0;
  }
  if (head.GetKind() != kOrvKindPointCloudIndex || head.GetVersion() < OrvBlockHeader::kVersion) return 0;
  m_indexLoaded = true;
  SetPathName(path.c_str());
  return 1;
}

int OrvWClp::LoadBinary(CFile* file, int* code, QyProgress*) {
  auto head = std::make_unique<OrvBlockHeader>();
  int error = 0;
  if (!file || !head->ReadFrom(file, &error) || head->GetKind() != kOrvKindPointCloudIndex) {
    if (code) *code = error ? error : kOrvErrorNotProject;
    return 0;
  }
  m_head = std::move(head);
  OrvBase::SetTitle(m_head->GetText(kTitleText).c_str());
  return 1;
}

int OrvWClp::SaveBinary(CFile* file, int* code, QyProgress*) {
  if (!file) return 0;
  m_head->SetKind(kOrvKindPointCloudIndex);
  if (m_head->GetVersion() < OrvBlockHeader::kVersion) m_head->SetVersion(OrvBlockHeader::kVersion);
  m_head->SetText(kTitleText, GetTitle());
  if (m_head->WriteTo(file)) return 1;
  if (code) *code = kOrvErrorWriteException;
  return 0;
}
