// A writer of the older password-protected project container for the
// tests, laid out from its stored layout around a project body: the
// enciphered form through openssl's RC4 and SHA-1 (never the program's own
// cipher), the scrambled form through the keyed scrambler. The program never
// writes this layout.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "../support/run_command.h"
#include "../support/test_scratch.h"
#include "foundation/qy_builtin_keys.h"
#include "foundation/qy_scrambler.h"
#include "version6_project_writer.h"

namespace protected_container {

using Bytes = std::vector<uint8_t>;

// Whether openssl offers RC4 (through its legacy provider).
inline bool OpensslHasRc4() {
  return RunCommand("openssl enc -rc4 -provider legacy -provider default -K 00 -nosalt -in /dev/null 2>&1 && echo ok")
             .find("ok") != std::string::npos;
}

class Writer {
 public:
  explicit Writer(TestScratch& scratch) : scratch_(scratch) {}

  // openssl's output for a command over the bytes.
  // IN and OUT in the arguments stand for the input and output files.
  Bytes Openssl(std::string args, const Bytes& input) {
    TestScratch::WriteBytes(scratch_.Path("in.bin"), input);
    args.replace(args.find("IN"), 2, "'" + scratch_.Path("in.bin") + "'");
    args.replace(args.find("OUT"), 3, "'" + scratch_.Path("out.bin") + "'");
    RunCommand("openssl " + args + " 2>&1");
    Bytes out = TestScratch::ReadBytes(scratch_.Path("out.bin"));
    EXPECT_FALSE(out.empty()) << args;
    return out;
  }
  Bytes Sha1(const Bytes& bytes) {
    Bytes digest = Openssl("dgst -sha1 -binary -out OUT IN", bytes);
    digest.resize(20);
    return digest;
  }
  Bytes Rc4(const std::string& password, const Bytes& bytes) {
    const Bytes hash = Sha1(Bytes(password.begin(), password.end()));
    std::string hex;
    static const char kHex[] = "0123456789abcdef";
    for (int i = 0; i < 16; ++i) hex += kHex[hash[static_cast<size_t>(i)] >> 4], hex += kHex[hash[static_cast<size_t>(i)] & 15];
    return Openssl("enc -rc4 -nosalt -provider legacy -provider default -K " + hex + " -in IN -out OUT", bytes);
  }

  static Bytes Header(const Bytes& digest) {
    Bytes h(180, 0);
    v6_project::PutI32(h, 0, 180);
    v6_project::PutI32(h, 12, 5555);
    std::memcpy(&h[16], digest.data(), 20);
    return h;
  }
  static void Entry(Bytes& h, size_t at, int32_t length, int32_t count, int64_t offset) {
    v6_project::PutI32(h, at, length);
    v6_project::PutI32(h, at + 4, count);
    v6_project::PutI64(h, at + 8, offset);
  }

  // The enciphered form: the check text and the body under RC4 keyed by
  // the password's SHA-1, the body's digest in the header.
  Bytes Enciphered(const std::string& password, const Bytes& body, const std::string& checkText = "VelunorLock") {
    Bytes out = Header(Sha1(body));
    const Bytes check = Rc4(password, Bytes(checkText.begin(), checkText.end()));
    Entry(out, 52, static_cast<int32_t>(check.size()), 1, 180);
    out.insert(out.end(), check.begin(), check.end());
    const Bytes cipher = Rc4(password, body);
    out.insert(out.end(), cipher.begin(), cipher.end());
    Entry(out, 68, 16, 1, static_cast<int64_t>(out.size()));
    out.insert(out.end(), 16, 0);
    return out;
  }

  // The scrambled form: the stored password scrambled with the built-in
  // key, the body with the password.
  static Bytes Scrambled(const std::u16string& stored, const std::string& password, const Bytes& body,
                         const Bytes& digest) {
    Bytes out = Header(digest);
    Bytes text = v6_project::Text(stored);
    const char* key = QyBuiltinKeyDefault(QyBuiltinKey::kOlderBlock);
    QyScrambleBuffer(text.data() + 4, text.size() - 4, key, std::strlen(key), 1);
    Entry(out, 52, static_cast<int32_t>(text.size()), static_cast<int32_t>(stored.size()), 180);
    out.insert(out.end(), text.begin(), text.end());
    Bytes scrambled = body;
    QyScrambleBuffer(scrambled.data(), scrambled.size(), password.data(), password.size(), 1);
    out.insert(out.end(), scrambled.begin(), scrambled.end());
    return out;
  }

 private:
  TestScratch& scratch_;
};

}  // namespace protected_container
