// The data cipher: RC4 under a 128-bit key derived from the SHA-1 hash of a
// key text, the program's own byte scrambler, or no cipher at all. It works on
// buffers, files and base64 texts in chunks of 64 KB and leaves the SHA-1
// digest of the plain text of the last chunked operation in `digest`.
//
// RC4 chunks of one operation form one key stream; the next operation starts
// the key stream afresh. The scrambler's wheels carry on from one operation to
// the next.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/plat_crypto.h"

class QyFile;
class QyProgress;
class QyScrambler;

class QyCrypt {
 public:
  static constexpr int kChunkSize = 0x10000;       // bytes per step
  static constexpr int kWorkBufferSize = 0x11000;  // a step's room to grow

  // The mode without a cipher: every step leaves the bytes as they are.
  QyCrypt();
  // RC4 keyed from key bytes (callers pass a key text's UTF-16LE bytes).
  QyCrypt(const void* key, int keyBytes);
  ~QyCrypt();
  QyCrypt(const QyCrypt&) = delete;
  QyCrypt& operator=(const QyCrypt&) = delete;

  // Derives the RC4 key from the SHA-1 hash of the key bytes. 1 on success;
  // 0 with the error text set, after which every cipher step of this object
  // fails until a later derivation succeeds or Release is called.
  int DeriveKey(const void* key, int keyBytes);
  // Gives the object the program's own scrambler for the key; returns 1.
  int SetScramblerKey(const void* key, int keyBytes);
  // Drops key, hash and scrambler, empties the error text.
  void Release();

  // One step in place; 1 on success. capacity is room for a growing step
  // (RC4 and the scrambler never grow).
  int Encrypt(int final, std::uint8_t* bytes, std::uint32_t* length, std::uint32_t capacity);
  int Decrypt(int final, std::uint8_t* bytes, std::uint32_t* length);

  // Single final steps: the new length, 0 on failure.
  int EncryptInPlace(void* bytes, int length, int capacity);
  int DecryptInPlace(void* bytes, int length);

  // Deciphers in place with the given final flag and writes the bytes to the
  // file; the length, 0 on failure.
  int DecryptToFile(void* bytes, int length, QyFile* file, int final);

  // From the source's current position: count bytes, or what remains when the
  // count is 0 or larger. The count of bytes written, 0 on failure (and for an
  // empty source, which still leaves the digest of empty input).
  std::int64_t EncryptFile(QyFile* source, QyFile* target, std::int64_t count,
                           QyProgress* progress);
  std::int64_t DecryptFile(QyFile* source, QyFile* target, std::int64_t count,
                           QyProgress* progress);

  // Bytes written to target (a short target truncates the output). With a
  // null target or a capacity of 0 EncryptBuffer only reports the size the
  // output needs, touching neither data nor cipher state; DecryptBuffer then
  // returns 0.
  int EncryptBuffer(const void* source, int length, void* target, int capacity,
                    QyProgress* progress);
  int DecryptBuffer(const void* source, int length, void* target, int capacity,
                    QyProgress* progress);

  // Enciphers the bytes and writes them as base64 into text; its length.
  int EncryptToBase64(const void* bytes, int length, std::u16string* text);
  // Decodes base64 and deciphers the bytes. With a null buffer or a capacity
  // of 0 only the decoded byte count; otherwise at most capacity bytes are
  // decoded and deciphered and their count returned (0 on failure).
  int DecryptFromBase64(const char16_t* text, void* buffer, int capacity);

  const std::u16string& GetErrorText() const { return errorText_; }

  // SHA-1 of the plain text of the last chunked operation; zero at first.
  std::uint8_t digest[plat::kSha1DigestSize] = {};

 private:
  enum class Step { kEncrypt, kDecrypt };
  bool CipherStep(Step step, bool final, std::uint8_t* bytes, std::uint32_t* length);
  // A step from source into target (the same bytes, or apart), its plain
  // text added to the hash when one is given.
  bool CipherStepHashing(Step step, bool final, const std::uint8_t* source, std::uint8_t* target,
                         std::uint32_t length, plat::Sha1Hash* plain);
  bool Report(QyProgress* progress, std::int64_t done, std::int64_t total);
  std::int64_t FileOperation(Step step, QyFile* source, QyFile* target, std::int64_t count,
                             QyProgress* progress);
  bool WriteOut(QyFile* file, const std::uint8_t* bytes, std::uint32_t count);
  int BufferOperation(Step step, const void* source, int length, void* target, int capacity,
                      QyProgress* progress);

  bool keyFailed_ = false;
  std::unique_ptr<plat::Sha1Hash> hash_;  // hash of the key text
  std::unique_ptr<plat::Rc4Key> key_;
  std::u16string errorText_;
  std::unique_ptr<std::uint8_t[]> work_;
  std::unique_ptr<QyScrambler> scrambler_;
};
