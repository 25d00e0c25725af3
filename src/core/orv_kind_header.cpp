#include "core/orv_kind_header.h"

#include "core/orv_block_header.h"
#include "core/orv_error_codes.h"
#include "core/orv_le.h"
#include "core/orv_legacy_header.h"
#include "platform/plat_exception.h"
#include "platform/plat_file.h"

int OrvReadKindHeader(CFile* file, const OrvKindForms& forms, OrvBlockHeader* header,
                      uint8_t* legacyHeader, int* code, const char* password) {
  if (file == nullptr || header == nullptr) return kOrvFormNone;
  auto setCode = [code](int value) {
    if (code) *code = value;
  };
  try {
    const int64_t base = static_cast<int64_t>(file->GetPosition());
    int readCode = 0;
    if (header->ReadFrom(file, &readCode) && header->GetKind() == forms.kind &&
        header->GetVersion() >= forms.minVersion)
      return kOrvFormCurrent;
    setCode(kOrvErrorNotProject);
    file->Seek(base, CFile::begin);
    if (header->ReadFromV6(file, &readCode) && header->GetKind() == forms.kind &&
        header->GetVersion() >= forms.olderMinVersion) {
      setCode(0);
      return kOrvFormOlder;
    }
    setCode(kOrvErrorNotProject);
    if (forms.legacyKind < 0 || legacyHeader == nullptr) return kOrvFormNone;
    file->Seek(base, CFile::begin);
    int legacyCode = 0;
    if (OrvReadLegacyHeader(file, legacyHeader, &legacyCode, password) &&
        orv_le::GetI32(legacyHeader + 4) == forms.legacyKind) {
      setCode(0);
      return kOrvFormLegacy;
    }
    setCode(forms.keepLegacyCode && legacyCode != 0 ? legacyCode : kOrvErrorNotProject);
    return kOrvFormNone;
  } catch (const CException&) {
    setCode(kOrvErrorShortRead);
    return kOrvFormNone;
  }
}
