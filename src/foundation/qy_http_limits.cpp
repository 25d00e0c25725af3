#include "foundation/qy_http_limits.h"

#include <string>

#include "foundation/qy_profile_values.h"
#include "platform/plat_file.h"

namespace {

constexpr char16_t kSection[] = u"HttpLimits";

const char16_t* KindName(plat::TransferKind kind) {
  switch (kind) {
    case plat::TransferKind::kCapabilities:
      return u"Capabilities";
    case plat::TransferKind::kTile:
      return u"Tile";
    case plat::TransferKind::kDocument:
      return u"Document";
    case plat::TransferKind::kDownload:
      break;
  }
  return u"Download";
}

}  // namespace

plat::TransferLimit QyHttpLimit(plat::TransferKind kind) {
  plat::TransferLimit limit = plat::DefaultTransferLimit(kind);
  const std::u16string name = KindName(kind);
  const std::int64_t megabytes = QyGetProfileInt64(kSection, (name + u"MaxMB").c_str(), 0);
  if (megabytes > 0 && megabytes <= (std::int64_t{1} << 40)) limit.maxBytes = megabytes << 20;
  const std::int64_t seconds = QyGetProfileInt64(kSection, (name + u"TimeOut").c_str(), 0);
  if (seconds > 0 && seconds <= 30 * 86400) limit.timeoutMs = static_cast<long>(seconds * 1000);
  return limit;
}

plat::TransferLimit QyHttpLimitForTarget(plat::TransferKind kind, const CFile* target) {
  const bool toDisk = target != nullptr && (kind == plat::TransferKind::kDocument ||
                                            kind == plat::TransferKind::kDownload);
  const std::int64_t free = toDisk ? plat::FreeBytesOnDiskOf(target->m_hFile) : -1;
  if (free < 0) return QyHttpLimit(kind);
  plat::TransferLimit limit = QyHttpLimit(plat::TransferKind::kDownload);
  // A full disk still bounds the answer (a limit of 0 would mean the default).
  if (free < limit.maxBytes) limit.maxBytes = free > 0 ? free : 1;
  return limit;
}
