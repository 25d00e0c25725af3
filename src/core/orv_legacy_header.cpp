#include "core/orv_legacy_header.h"

#include <cstring>

#include "core/orv_error_codes.h"
#include "core/orv_le.h"
#include "foundation/qy_builtin_keys.h"
#include "foundation/qy_scrambler.h"
#include "platform/plat_exception.h"
#include "platform/plat_file.h"

namespace {

constexpr size_t kCheckedFrom = 16;
constexpr size_t kSignatureAt = 16;
constexpr size_t kPasswordAt = 240;

bool SignatureIs(const uint8_t* header, const char* signature) {
  const size_t length = std::strlen(signature);
  return std::memcmp(header + kSignatureAt, signature, length) == 0 && header[kSignatureAt + length] == 0;
}

// The zero-terminated password field, never read past the header's end.
std::string StoredPassword(const uint8_t* header) {
  std::string text;
  for (size_t i = kPasswordAt; i < kOrvLegacyHeaderSize && header[i] != 0; ++i)
    text.push_back(static_cast<char>(header[i]));
  return text;
}

}  // namespace

std::string OrvLegacyHeaderKey() { return QyGetBuiltinKeyText(QyBuiltinKey::kLegacyHeader); }

uint32_t OrvLegacyHeaderSum(const uint8_t* bytes, size_t count) {
  uint32_t sum = 0;
  for (size_t i = 0; i < count; ++i) {
    uint32_t a = bytes[i];
    // After 32 steps of a value with bit 7 clear every later step keeps it 0,
    // and a set bit 7 fills with ones; stop once the value no longer changes.
    for (size_t step = 0; step < i; ++step) {
      const uint32_t next = (a & 0x80u) ? ((a << 1) | 1u) : (a << 1);
      if (next == a) break;
      a = next;
    }
    sum += a * static_cast<uint32_t>(i + 1);
  }
  return sum;
}

int OrvLegacyHeaderCheck(uint8_t* header, int* code, const char* password) {
  auto fail = [code](int value) {
    if (code) *code = value;
    return 0;
  };
  if (header == nullptr) return fail(kOrvErrorLegacyHeader);
  if (orv_le::GetI32(header) != kOrvLegacyHeaderSize) return fail(kOrvErrorLegacyHeader);
  const uint32_t sum = OrvLegacyHeaderSum(header + kCheckedFrom, kOrvLegacyHeaderSize - kCheckedFrom);
  if (sum != orv_le::GetU32(header + 8)) return fail(kOrvErrorLegacyHeader);
  if ((orv_le::GetU32(header + 12) & 0x7FFFu) > 0) return fail(kOrvErrorNeedsNewerReader);
  if (SignatureIs(header, "Orvista Ver5") || SignatureIs(header, "Orvista Ver4")) return 1;
  if (password == nullptr) return header[kPasswordAt] == 0 ? 1 : fail(kOrvErrorPassword);
  if (*password == 0) return fail(kOrvErrorPassword);
  uint8_t copy[kOrvLegacyHeaderSize];
  std::memcpy(copy, header, sizeof copy);
  const std::string key = OrvLegacyHeaderKey();
  QyScrambleBuffer(header + kCheckedFrom, kOrvLegacyHeaderSize - kCheckedFrom, key.data(), key.size(), 0);
  const std::string stored = StoredPassword(header);
  if (SignatureIs(header, "Orvista Ver5") && (stored.empty() || stored == password)) return 1;
  std::memcpy(header, copy, sizeof copy);
  return fail(kOrvErrorPassword);
}

int OrvReadLegacyHeader(CFile* file, uint8_t* header, int* code, const char* password) {
  if (file == nullptr || header == nullptr) return 0;
  unsigned got = 0;
  try {
    got = file->Read(header, kOrvLegacyHeaderSize);
  } catch (const CException&) {
    got = 0;
  }
  if (got != static_cast<unsigned>(kOrvLegacyHeaderSize)) {
    if (code) *code = kOrvErrorShortRead;
    return 0;
  }
  return OrvLegacyHeaderCheck(header, code, password);
}

void OrvCopyCoordBlock(uint8_t* target, const uint8_t* legacy, const double* zPair) {
  std::memcpy(target, legacy, 420);
  if (zPair) {
    orv_le::PutF64(target + 420, zPair[0]);
    orv_le::PutF64(target + 428, zPair[1]);
  } else {
    orv_le::PutF64(target + 428, 1.0);
  }
  orv_le::PutF64(target + 436, 1e-15);
}
