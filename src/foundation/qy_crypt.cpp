#include "foundation/qy_crypt.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <future>
#include <system_error>

#include "foundation/qy_base64.h"
#include "foundation/qy_file.h"
#include "foundation/qy_progress.h"
#include "foundation/qy_scrambler.h"
#include "platform/plat_machine_info.h"
#include "platform/plat_utf8.h"

namespace {

// The message the system gives for an invalid argument.
constexpr const char16_t* kInvalidParameterText = u"パラメーターが間違っています。";

// Buffers from this size on have their plain text digested beside the cipher
// steps, on a second thread where there is a second processor.
constexpr int kConcurrentDigestBytes = 1 << 20;

}  // namespace

QyCrypt::QyCrypt() : work_(new std::uint8_t[kWorkBufferSize]) {}

QyCrypt::QyCrypt(const void* key, int keyBytes) : QyCrypt() { DeriveKey(key, keyBytes); }

QyCrypt::~QyCrypt() { Release(); }

int QyCrypt::DeriveKey(const void* key, int keyBytes) {
  key_.reset();
  hash_.reset();
  if (keyBytes < 0 || (key == nullptr && keyBytes > 0)) {
    errorText_ = kInvalidParameterText;
    keyFailed_ = true;
    return 0;
  }
  hash_ = std::make_unique<plat::Sha1Hash>();
  hash_->Update(key, static_cast<std::size_t>(keyBytes));
  key_ = plat::Rc4Key::DeriveFromSha1(hash_->Final());
  errorText_.clear();
  keyFailed_ = false;
  return 1;
}

int QyCrypt::SetScramblerKey(const void* key, int keyBytes) {
  scrambler_ = std::make_unique<QyScrambler>(key, keyBytes > 0 ? keyBytes : 0, 0);
  return 1;
}

void QyCrypt::Release() {
  hash_.reset();
  key_.reset();
  keyFailed_ = false;
  errorText_.clear();
  scrambler_.reset();
}

bool QyCrypt::CipherStepHashing(Step step, bool final, const std::uint8_t* source, std::uint8_t* target,
                                std::uint32_t length, plat::Sha1Hash* plain) {
  if (keyFailed_ || (length > 0 && (source == nullptr || target == nullptr))) return false;
  const auto which = step == Step::kEncrypt ? plat::Rc4Key::Plain::kSource : plat::Rc4Key::Plain::kTarget;
  if (key_) {
    key_->CryptHashing(final, source, target, length, plain, which);
    return true;
  }
  if (plain && step == Step::kEncrypt) plain->Update(source, length);
  if (source != target && length > 0) std::memmove(target, source, length);
  std::uint32_t n = length;
  if (!CipherStep(step, final, target, &n)) return false;
  if (plain && step == Step::kDecrypt) plain->Update(target, n);
  return true;
}

bool QyCrypt::CipherStep(Step step, bool final, std::uint8_t* bytes, std::uint32_t* length) {
  if (keyFailed_ || length == nullptr || (bytes == nullptr && *length > 0)) return false;
  if (key_) {
    key_->Crypt(final, bytes, *length);
  } else if (scrambler_) {
    scrambler_->direction = step == Step::kEncrypt ? 0 : 1;
    scrambler_->Apply(bytes, *length);
  }
  return true;
}

int QyCrypt::Encrypt(int final, std::uint8_t* bytes, std::uint32_t* length, std::uint32_t) {
  return CipherStep(Step::kEncrypt, final != 0, bytes, length) ? 1 : 0;
}

int QyCrypt::Decrypt(int final, std::uint8_t* bytes, std::uint32_t* length) {
  return CipherStep(Step::kDecrypt, final != 0, bytes, length) ? 1 : 0;
}

int QyCrypt::EncryptInPlace(void* bytes, int length, int capacity) {
  if (bytes == nullptr || length <= 0) return 0;
  std::uint32_t n = static_cast<std::uint32_t>(length);
  if (!Encrypt(1, static_cast<std::uint8_t*>(bytes), &n, static_cast<std::uint32_t>(capacity)))
    return 0;
  return static_cast<int>(n);
}

int QyCrypt::DecryptInPlace(void* bytes, int length) {
  if (bytes == nullptr || length <= 0) return 0;
  std::uint32_t n = static_cast<std::uint32_t>(length);
  if (!Decrypt(1, static_cast<std::uint8_t*>(bytes), &n)) return 0;
  return static_cast<int>(n);
}

namespace {

std::u16string SystemMessage(long error) {
  return plat::FromUtf8(std::generic_category().message(static_cast<int>(error)));
}

}  // namespace

bool QyCrypt::WriteOut(QyFile* file, const std::uint8_t* bytes, std::uint32_t count) {
  QyFile::ThrowException throwing(1);
  try {
    file->Write(bytes, count);
    return true;
  } catch (const CFileException& e) {
    errorText_ = SystemMessage(e.m_lOsError);
  } catch (const CException&) {
    errorText_ = SystemMessage(EIO);
  }
  return false;
}

int QyCrypt::DecryptToFile(void* bytes, int length, QyFile* file, int final) {
  if (bytes == nullptr || length <= 0 || file == nullptr) return 0;
  std::uint32_t n = static_cast<std::uint32_t>(length);
  if (!Decrypt(final, static_cast<std::uint8_t*>(bytes), &n)) return 0;
  if (!WriteOut(file, static_cast<std::uint8_t*>(bytes), n)) return 0;
  return static_cast<int>(n);
}

std::int64_t QyCrypt::FileOperation(Step step, QyFile* source, QyFile* target, std::int64_t count,
                                    QyProgress* progress) {
  if (source == nullptr || target == nullptr) return 0;
  const std::uint64_t position = source->GetPosition();
  const std::uint64_t length = source->GetLength();
  const std::int64_t remaining = length > position ? static_cast<std::int64_t>(length - position) : 0;
  const std::int64_t total = (count <= 0 || count > remaining) ? remaining : count;
  plat::Sha1Hash plainHash;
  std::int64_t done = 0;
  std::int64_t written = 0;
  while (done < total) {
    const std::int64_t rest = total - done;
    const bool final = rest <= kChunkSize;
    const unsigned chunk = final ? static_cast<unsigned>(rest) : static_cast<unsigned>(kChunkSize);
    unsigned got = 0;
    try {
      got = source->Read(work_.get(), chunk);
    } catch (const CFileException& e) {
      errorText_ = SystemMessage(e.m_lOsError);
      return 0;
    } catch (const CException&) {
      errorText_ = SystemMessage(EIO);
      return 0;
    }
    if (got == 0) break;
    done += chunk;
    const std::uint32_t n = got;
    if (!CipherStepHashing(step, final, work_.get(), work_.get(), n, &plainHash)) return 0;
    if (!WriteOut(target, work_.get(), n)) return 0;
    written += n;
    if (Report(progress, done, total)) return 0;
  }
  const plat::Sha1Digest result = plainHash.Final();
  std::memcpy(digest, result.data(), result.size());
  return written;
}

std::int64_t QyCrypt::EncryptFile(QyFile* source, QyFile* target, std::int64_t count,
                                  QyProgress* progress) {
  return FileOperation(Step::kEncrypt, source, target, count, progress);
}

std::int64_t QyCrypt::DecryptFile(QyFile* source, QyFile* target, std::int64_t count,
                                  QyProgress* progress) {
  return FileOperation(Step::kDecrypt, source, target, count, progress);
}

// Reports a chunk; true when the progress object asks to stop.
bool QyCrypt::Report(QyProgress* progress, std::int64_t done, std::int64_t total) {
  return progress != nullptr && progress->SetProgress(done, total) != 0;
}

int QyCrypt::BufferOperation(Step step, const void* source, int length, void* target,
                             int capacity, QyProgress* progress) {
  const auto* src = static_cast<const std::uint8_t*>(source);
  auto* dst = static_cast<std::uint8_t*>(target);
  plat::Sha1Hash plainHash;
  const auto srcAt = reinterpret_cast<std::uintptr_t>(src);
  const auto dstAt = reinterpret_cast<std::uintptr_t>(dst);
  const bool separate = dstAt + static_cast<std::uintptr_t>(capacity) <= srcAt ||
                        srcAt + static_cast<std::uintptr_t>(length) <= dstAt;
  // With a second processor, enciphering digests a large source that the
  // output does not overwrite whole on a second thread while the chunks are
  // ciphered; on one, the one pass costs less than the two in turn.
  bool concurrent = step == Step::kEncrypt && length >= kConcurrentDigestBytes && separate &&
                    plat::UsableProcessors() >= 2;
  std::future<plat::Sha1Digest> plainDigest;
  if (concurrent) {
    try {
      plainDigest = std::async(std::launch::async, [src, length] {
        return plat::Sha1Of(src, static_cast<std::size_t>(length));
      });
    } catch (const std::system_error&) {
      concurrent = false;  // no thread to be had: digest chunk by chunk
    }
  }
  plat::Sha1Hash* const chunkHash = concurrent ? nullptr : &plainHash;
  int done = 0;
  int written = 0;
  bool ok = true;
  while (done < length) {
    const int rest = length - done;
    const bool final = rest <= kChunkSize;
    const int chunk = final ? rest : kChunkSize;
    const auto n = static_cast<std::uint32_t>(chunk);
    // Each chunk is copied into the work buffer, ciphered (and digested)
    // there in place, and copied out as far as the target has room.
    std::memcpy(work_.get(), src + done, n);
    if (!CipherStepHashing(step, final, work_.get(), work_.get(), n, chunkHash)) {
      ok = false;
      break;
    }
    const int copy = std::min(chunk, capacity - written);
    if (copy > 0) {
      std::memcpy(dst + written, work_.get(), static_cast<std::size_t>(copy));
      written += copy;
    }
    done += chunk;
    if (Report(progress, done, length)) {
      ok = false;
      break;
    }
  }
  const plat::Sha1Digest result = concurrent ? plainDigest.get() : plainHash.Final();
  if (!ok) return 0;
  std::memcpy(digest, result.data(), result.size());
  return written;
}

int QyCrypt::EncryptBuffer(const void* source, int length, void* target, int capacity,
                           QyProgress* progress) {
  if (source == nullptr || length <= 0) return 0;
  if (target == nullptr || capacity <= 0) return length;
  return BufferOperation(Step::kEncrypt, source, length, target, capacity, progress);
}

int QyCrypt::DecryptBuffer(const void* source, int length, void* target, int capacity,
                           QyProgress* progress) {
  if (source == nullptr || length <= 0 || target == nullptr || capacity <= 0) return 0;
  return BufferOperation(Step::kDecrypt, source, length, target, capacity, progress);
}

int QyCrypt::EncryptToBase64(const void* bytes, int length, std::u16string* text) {
  text->clear();
  const int size = EncryptBuffer(bytes, length, nullptr, 0, nullptr);
  if (size <= 0) return 0;
  std::unique_ptr<std::uint8_t[]> enciphered(new std::uint8_t[static_cast<std::size_t>(size)]);
  const int n = EncryptBuffer(bytes, length, enciphered.get(), size, nullptr);
  if (n <= 0) return 0;
  *text = QyBase64Encode(enciphered.get(), static_cast<std::size_t>(n));
  return static_cast<int>(text->size());
}

int QyCrypt::DecryptFromBase64(const char16_t* text, void* buffer, int capacity) {
  if (text == nullptr || *text == 0) return 0;
  if (buffer == nullptr || capacity <= 0) return static_cast<int>(QyBase64Decode(text, nullptr, 0));
  const auto n = QyBase64Decode(text, buffer, static_cast<std::size_t>(capacity));
  if (n == 0) return 0;
  return DecryptInPlace(buffer, static_cast<int>(n));
}
