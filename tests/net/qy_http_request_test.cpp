/*
 * Drives QyHttpRequest and NetConnectParams against a small file service that answers in the same
 * process over loopback. Tests set the service's public fields to choose its replies, run the
 * client, then read the service's counters and recorded requests to tell a cached copy from a
 * fetched one. A client must get its session before it logs in, since the service builds the
 * cipher key from the session id. ServiceFixture points the profile settings at a scratch cache
 * folder and resets the request cache before and after a test, so one test's copies do not answer
 * another's requests.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../support/test_scratch.h"
#include "foundation/qy_builtin_keys.h"
#include "foundation/qy_crypt.h"
#include "foundation/qy_file.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_zlib_stream.h"
#include "form_test_server.h"
#include "net/net_connect_params.h"
#include "net/qy_http_client.h"
#include "net/qy_http_request.h"
#include "platform/plat_tls_trust.h"
#include "platform/plat_utf8.h"

namespace {

// Rewinds first, so the result does not depend on where the caller left the position. An empty
// file skips the read and gives an empty string.
std::string Content(QyFile* file) {
  std::string bytes(static_cast<std::size_t>(file->GetLength()), '\0');
  file->SeekToBegin();
  if (!bytes.empty()) QyReadFileFully(*file, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  return bytes;
}
// Low byte first and no terminator: u"a" gives the bytes 61 00. The cipher key, the deciphered
// credentials and the texts in a cache file's head are compared in this form.
std::string Utf16(const std::u16string& text) {
  std::string bytes;
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}
// Takes one value out of a form body and undoes its percent-encoding, so "file=a%20b" gives "a b"
// for "file". A missing field and an empty one both give an empty string, and a '+' stays a '+'.
std::string Field(const std::string& form, const std::string& name) {
  const std::string key = name + "=";
  // A hit counts only at the start of the form or right after '&'; otherwise a name that merely
  // ends in the wanted one would match.
  std::size_t at = form.find(key);
  while (at != std::string::npos && at != 0 && form[at - 1] != '&') at = form.find(key, at + 1);
  if (at == std::string::npos) return "";
  const std::size_t start = at + key.size();
  // For the last field find gives npos, and substr cuts the huge count down to the end of the
  // form.
  std::string raw = form.substr(start, form.find('&', start) - start), out;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    // An escape needs two characters after the '%'. With "%5C" the test is 0 + 2 < 3 and it
    // decodes to a backslash; a cut-off "%5" is copied as it stands.
    if (raw[i] == '%' && i + 2 < raw.size()) {
      out.push_back(static_cast<char>(std::stoi(raw.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(raw[i]);
    }
  }
  return out;
}

// The clock hook is given a plain function without state, so the time it reports has to live in a
// global.
std::uint64_t g_now = 0;
std::uint64_t TestNow() { return g_now; }

// A file service on loopback: sessions, logins under the session cipher,
// file times, and files sent deflated and enciphered as asked.
class FakeFileService {
 public:
  explicit FakeFileService(const std::string& certFile = "", const std::string& keyFile = "")
      : server_([this](const FormRequest& r) { return Answer(r); }, certFile, keyFile) {}
  std::u16string Url(const std::string& path) const { return server_.Url(path); }
  FormTestServer& server() { return server_; }

  // Plain contents by the decoded "file" field, exactly as the client sent it, backslashes
  // included. Answer deflates and enciphers a copy, so the stored text stays usable as the
  // expected value.
  std::map<std::string, std::string> files;
  std::string infoReply;        // "" : the file's time as XML
  std::int64_t fileTime = 0;
  // A status other than 200 is sent with an empty body, and it wins over files and infoReply.
  int dataStatus = 200;
  int infoStatus = 200;
  std::string loginAnswer;      // "" : checks the credentials
  bool locks = true;
  // Counted before the outcome is known, so refused logins and failed fetches are included.
  int logins = 0, fetches = 0, infos = 0;
  std::string lastCrypt;

 private:
  // The session id followed by the built-in key text, as UTF-16 bytes; "SID-42" makes the first
  // 12. The client has to arrive at the same bytes, or the credentials do not decipher.
  static std::string Key() {
    const std::string builtin = QyGetBuiltinKeyText(QyBuiltinKey::kFileServiceSession);
    return Utf16(u"SID-42" + std::u16string(builtin.begin(), builtin.end()));
  }
  // Picks the reply from the form fields, first match first, and answers 400 when none fits. The
  // lock is held for the whole answer, so the counters and lastCrypt change together.
  FormReply Answer(const FormRequest& r) {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string& form = r.body;
    // The whole body is compared, so a session request with an extra field would fall through to
    // 400.
    if (form == "GetSession=1") return FormReply(200, "SID-42");
    if (Field(form, "login") == "1") {
      ++logins;
      // A canned answer skips deciphering, which lets a test log in with credentials other than
      // alice's.
      if (!loginAnswer.empty()) return FormReply(200, loginAnswer);
      QyCrypt cipher;
      const std::string key = Key();
      cipher.DeriveKey(key.data(), static_cast<int>(key.size()));
      char user[256] = {}, password[256] = {};
      const std::u16string u = plat::FromUtf8(Field(form, "user")), p = plat::FromUtf8(Field(form, "passwd"));
      const int un = cipher.DecryptFromBase64(u.c_str(), user, sizeof user);
      const int pn = cipher.DecryptFromBase64(p.c_str(), password, sizeof password);
      // The deciphered length must be used: "alice" is 10 bytes with a zero as every second one,
      // and a C string would end after the 'a'.
      if (std::string(user, un) != Utf16(u"alice")) return FormReply(200, "UserNotFound");
      if (std::string(password, pn) != Utf16(u"pa55")) return FormReply(200, "PasswordNG");
      return FormReply(200, "OK");
    }
    if (Field(form, "lockFile") == "1") return FormReply(locks ? 200 : 423, "");
    if (Field(form, "getFileInfo") == "1") {
      ++infos;
      if (infoStatus != 200) return FormReply(infoStatus, "");
      if (!infoReply.empty()) return FormReply(200, infoReply);
      // FileSize is 1 whatever the content's length; only the time varies from test to test.
      return FormReply(200, "<File FileTime=\"" + std::to_string(fileTime) + "\" FileSize=\"1\"/>");
    }
    if (Field(form, "getFileData") == "1") {
      ++fetches;
      lastCrypt = Field(form, "crypt");
      if (dataStatus != 200) return FormReply(dataStatus, "");
      const auto found = files.find(Field(form, "file"));
      if (found == files.end()) return FormReply(404, "");
      std::string body = found->second;
      // Deflating comes before enciphering, so the client has to decipher first and inflate
      // second.
      if (Field(form, "compress") == "1") {
        // The extra 256 bytes leave room for short bodies that grow when deflated.
        std::string packed(body.size() + 256, '\0');
        int status = 0;
        packed.resize(static_cast<std::size_t>(QyDeflateBuffer(body.data(), static_cast<int64_t>(body.size()),
                                                               packed.data(), static_cast<int64_t>(packed.size()),
                                                               nullptr, &status)));
        body = packed;
      }
      if (lastCrypt == "1" && !body.empty()) {
        QyCrypt cipher;
        const std::string key = Key();
        cipher.DeriveKey(key.data(), static_cast<int>(key.size()));
        // Works inside the buffer and keeps the length, so the reply is as long as the deflated or
        // plain body.
        cipher.EncryptInPlace(body.data(), static_cast<int>(body.size()), static_cast<int>(body.size()));
      }
      return FormReply(200, body);
    }
    return FormReply(400, "");
  }
  std::mutex mutex_;
  // Declared last, so it is built after the fields and the mutex that Answer uses and is destroyed
  // before them.
  FormTestServer server_;
};

struct ServiceFixture {
  TestScratch scratch;
  FakeFileService service;
  // The settings outlive the fixture, as its destructor resets only the cache; that is why the
  // three are written anew for each fixture.
  explicit ServiceFixture(int mode = 1) {
    QyWriteProfileString(u"QyHttpRequest", u"CacheDir", scratch.Wide("cache").c_str());
    QyWriteProfileInt(u"QyHttpRequest", u"CacheMode", mode);
    QyWriteProfileInt(u"QyHttpRequest", u"CacheSize", 262144);
    // Has to follow the writes, so that cache state from an earlier folder is dropped once the new
    // settings are in place.
    QyResetRequestCache();
  }
  ~ServiceFixture() { QyResetRequestCache(); }
  // Gives a client holding a session and alice's login. It uses EXPECT because gtest's ASSERT
  // cannot be used in a function that returns a value, so after a failed login the client is still
  // returned.
  std::unique_ptr<QyHttpRequest> LoggedIn() {
    auto client = std::make_unique<QyHttpRequest>();
    const std::u16string user = u"alice", password = u"pa55";
    EXPECT_EQ(client->GetSession(service.Url("/p/project.orv")), 1);
    EXPECT_EQ(client->Login(service.Url("/p/command.ashx"), &user, &password), kQyLoginOk);
    return client;
  }
};

}  // namespace

// The same service is tried twice, before and after its authority is trusted, so the first refusal
// can only come from the certificate check.
TEST(QyHttpRequest, ASessionOverTlsWithATrustedTestAuthority) {
  TestScratch folder;
  std::string ca, cert, key;
  ASSERT_TRUE(MakeCaSignedCertificate(folder.Path(), &ca, &cert, &key));
  FakeFileService service(cert, key);
  const std::u16string user = u"alice", password = u"pa55";
  {
    QyHttpRequest client;
    EXPECT_NE(client.GetSession(service.Url("/p/x.orv")), 1);  // the system's authorities do not know it
  }
  // The setting reaches beyond this client, so the previous value is kept and put back at the end.
  const std::string before = plat::SetTrustedCaFile(ca);
  QyHttpRequest client;
  ASSERT_EQ(client.GetSession(service.Url("/p/x.orv")), 1);
  EXPECT_EQ(client.Login(service.Url("/p/command.ashx"), &user, &password), 1);
  EXPECT_EQ(client.IsLoggedIn(), 1);
  plat::SetTrustedCaFile(before);
}

// The answer is compared whole, without trimming: "OK" logs in, while "OK" with a line end counts
// as unknown and gives -9999. IsLoggedIn turns 1 for the first case only.
TEST(QyHttpRequest, LoginAnswersAreTakenExactly) {
  struct Case {
    std::string answer;
    int result;
  };
  for (const Case& c : std::vector<Case>{{"OK", 1},
                                         {"NG", -1},
                                         {"UserNotFound", -1},
                                         {"PasswordNG", -2},
                                         {"ServiceInvalidity", -3},
                                         {"OK\r\n", -9999}}) {
    ServiceFixture f;
    f.service.loginAnswer = c.answer;
    QyHttpRequest client;
    ASSERT_EQ(client.GetSession(f.service.Url("/p/x.orv")), 1);
    const std::u16string user = u"u", password = u"p";
    EXPECT_EQ(client.Login(f.service.Url("/p/command.ashx"), &user, &password), c.result) << c.answer;
    EXPECT_EQ(client.IsLoggedIn(), c.result == 1 ? 1 : 0);
  }
  // The real check: credentials deciphered by the service under the session key.
  ServiceFixture f;
  // The returned client is destroyed at once. What the test needs is its last request, which the
  // server has recorded.
  f.LoggedIn();
  const std::string body = f.service.server().Requests().back().body;
  EXPECT_EQ(body.find("alice"), std::string::npos);
  EXPECT_EQ(body.find("pa55"), std::string::npos);
  QyHttpRequest wrong;
  wrong.GetSession(f.service.Url("/p/x.orv"));
  const std::u16string user = u"alice", password = u"bad";
  EXPECT_EQ(wrong.Login(f.service.Url("/p/command.ashx"), &user, &password), kQyLoginPassword);
  QyHttpRequest none;
  // A scheme other than HTTP gives 0 rather than a session.
  EXPECT_EQ(none.GetSession(u"ftp://127.0.0.1/x"), 0);
}

// Walks one file through the cache step by step, and each step relies on the copy and the counters
// left by the one before. The sixth argument of GetFile decides whether a young copy is used
// unasked (0) or the service is asked for the file's time first (1).
TEST(QyHttpRequest, FilesComeDecipheredInflatedAndCached) {
  const QyHttpClock previous = QySetHttpClock(&TestNow);
  ServiceFixture f;
  f.service.files["a b\\c.orv"] = std::string(100000, 'q') + "end";
  auto client = f.LoggedIn();
  const std::u16string command = f.service.Url("/p/command.ashx");
  g_now = 0;  // everything stored is "young" (a negative age)
  int error = 0;
  std::unique_ptr<QyFile> file(client->GetFile(command, u"a b\\c.orv", u"/p/project.orv", 1, 1, 0, nullptr, &error));
  ASSERT_TRUE(file) << error;
  EXPECT_EQ(Content(file.get()), f.service.files["a b\\c.orv"]);
  // The name and the referring path go out percent-encoded: the space as %20, the backslash as
  // %5C, the slash as %2F.
  EXPECT_NE(f.service.server().Requests().back().body.find("file=a%20b%5Cc.orv&ref=%2Fp%2Fproject.orv&crypt=1"),
            std::string::npos);
  // Young: from the cache without asking.
  file.reset(client->GetFile(command, u"a b\\c.orv", u"/p/project.orv", 1, 1, 0, nullptr, &error));
  ASSERT_TRUE(file);
  EXPECT_EQ(f.service.fetches, 1);
  EXPECT_EQ(f.service.infos, 0);
  // Foreground asks for the time: older on the service, the copy stands.
  f.service.fileTime = 1;
  file.reset(client->GetFile(command, u"a b\\c.orv", u"/p/project.orv", 1, 1, 1, nullptr, &error));
  ASSERT_TRUE(file) << error << " " << f.service.fetches;
  EXPECT_EQ(f.service.infos, 1);
  EXPECT_EQ(f.service.fetches, 1);
  // A reply that parses but names no file is no answer: fetched again.
  f.service.infoReply = "<Other/>";
  file.reset(client->GetFile(command, u"a b\\c.orv", u"/p/project.orv", 1, 1, 1, nullptr, &error));
  ASSERT_TRUE(file);
  EXPECT_EQ(f.service.fetches, 2);
  // A copy whose lock is refused is not used, nor a fetched file.
  f.service.infoReply.clear();
  f.service.locks = false;
  file.reset(client->GetFile(command, u"a b\\c.orv", u"/p/project.orv", 1, 1, 1, nullptr, &error));
  EXPECT_FALSE(file);
  EXPECT_EQ(error, kQyFileLockFailed);
  f.service.locks = true;
  std::u16string cachePath;
  // The cache knows the file by its full path: "a b\c.orv" asked for from /p/project.orv is stored
  // under /p/.
  EXPECT_EQ(client->FindCacheFile(command, u"/p/a b\\c.orv", &cachePath, nullptr, nullptr), 0);  // dropped
  // Puts a copy back, so that the next step has one to drop.
  file.reset(client->GetFile(command, u"a b\\c.orv", u"/p/project.orv", 1, 1, 0, nullptr, &error));
  ASSERT_TRUE(file);
  // 910 from the service: the copy goes and the error comes back.
  f.service.infoStatus = 910;
  file.reset(client->GetFile(command, u"a b\\c.orv", u"/p/project.orv", 1, 1, 1, nullptr, &error));
  EXPECT_FALSE(file);
  EXPECT_EQ(error, 910);
  EXPECT_EQ(client->FindCacheFile(command, u"/p/a b\\c.orv", &cachePath, nullptr, nullptr), 0);
  QySetHttpClock(previous);
}

TEST(QyHttpRequest, CacheFileLayoutAndOwners) {
  ServiceFixture f;
  f.service.files["s.orv"] = "secret survey";
  auto client = f.LoggedIn();
  const std::u16string command = f.service.Url("/p/command.ashx");
  int error = 0;
  std::unique_ptr<QyFile> file(client->GetFile(command, u"s.orv", u"/p/project.orv", 1, 0, 0, nullptr, &error));
  ASSERT_TRUE(file);
  std::u16string cachePath;
  ASSERT_EQ(client->FindCacheFile(command, u"/p/s.orv", &cachePath, nullptr, nullptr), 1);
  EXPECT_EQ(plat::ToUtf8(cachePath), f.scratch.Path("cache/s-orv1.orvcp7"));
  std::string bytes;
  {
    std::ifstream in(plat::ToUtf8(cachePath), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Reads four bytes as a little-endian number: 0D 00 00 00 gives 13. The cast to unsigned keeps
  // bytes from 0x80 up from spreading their sign into the higher bits.
  auto word = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  EXPECT_EQ(word(0), 160u);
  EXPECT_EQ(word(4), 0x03B59CF7u);
  EXPECT_EQ(word(8), 0x009BAB83u);
  EXPECT_EQ(word(16), 13u);   // plain length of the content
  EXPECT_EQ(word(24), 160u);  // at the head's end
  EXPECT_EQ(bytes.substr(word(40), 8), Utf16(u"http"));
  // Texts in the head are found by an offset and a length in bytes that includes the terminator: 8
  // characters and the end mark make 18.
  EXPECT_EQ(bytes.substr(word(56), word(48)), Utf16(u"/p/s.orv") + std::string(2, '\0'));
  EXPECT_EQ(bytes.find("secret survey"), std::string::npos);
  EXPECT_EQ(bytes.find(Utf16(u"pa55")), std::string::npos);
  EXPECT_NE(bytes.find(Utf16(u"alice")), std::string::npos);  // the user name is kept as it is
  // Another user of the same service cannot read the copy, and fetches anew.
  f.service.loginAnswer = "OK";
  QyHttpRequest other;
  other.GetSession(f.service.Url("/p/project.orv"));
  const std::u16string user = u"bob", password = u"x";
  ASSERT_EQ(other.Login(command, &user, &password), 1);
  EXPECT_EQ(other.ReadCacheFile(cachePath, 1), nullptr);
  // Damaged heads and entries are refused.
  for (const std::size_t at : {std::size_t{0}, std::size_t{4}, std::size_t{24}, std::size_t{16}}) {
    std::string damaged = bytes;
    // Sets the highest byte of one little-endian word, so 160 becomes 0x7F0000A0. Each round
    // starts from the intact bytes, so just one field is wrong at a time.
    damaged[at + 3] = '\x7F';
    // The temporary stream closes at the end of the statement, so the damaged file is complete
    // before it is read.
    std::ofstream(plat::ToUtf8(cachePath), std::ios::binary) << damaged;
    EXPECT_EQ(client->ReadCacheFile(cachePath, 1), nullptr) << at;
  }
}

TEST(QyHttpRequest, FailuresOfTheFetch) {
  ServiceFixture f;
  f.service.files["e.orv"] = "";
  auto client = f.LoggedIn();
  const std::u16string command = f.service.Url("/p/command.ashx");
  int error = 0;
  EXPECT_EQ(client->GetFile(command, u"e.orv", u"", 0, 0, 0, nullptr, &error), nullptr);
  // The error can be 200 with no file returned, so a caller has to test the pointer and not the
  // error alone.
  EXPECT_EQ(error, 200);  // an empty body: nothing read, nothing stored
  EXPECT_EQ(client->GetFile(command, u"none.orv", u"", 0, 0, 0, nullptr, &error), nullptr);
  EXPECT_EQ(error, 404);
  QyWriteProfileInt(u"QyHttpRequest", u"NoCrypt", 1);
  f.service.files["n.orv"] = "plain";
  std::unique_ptr<QyFile> file(client->GetFile(command, u"n.orv", u"", 1, 0, 0, nullptr, &error));
  // Set back at once, since the setting would otherwise carry over into later tests.
  QyWriteProfileInt(u"QyHttpRequest", u"NoCrypt", 0);
  ASSERT_TRUE(file);
  EXPECT_EQ(f.service.lastCrypt, "0");
  EXPECT_EQ(Content(file.get()), "plain");
}

TEST(QyHttpRequest, ServerProjectThroughTheConnectionParameters) {
  ServiceFixture f;
  f.service.files["/srv/site.orv"] = "PROJECT";
  NetConnectParams params;
  params.Url = f.service.Url("/p/project.orv");
  params.UserName = u"alice";
  params.Password = u"pa55";
  params.HttpOrgPath = u"/srv/site.orv";
  params.mode = 1;
  std::unique_ptr<QyFile> file(params.GetData(nullptr, 0, nullptr));
  ASSERT_TRUE(file);
  EXPECT_EQ(Content(file.get()), "PROJECT");
  EXPECT_EQ(params.lastError, 0);
  // A copy shares the logged-in session.
  NetConnectParams copy(params);
  // The login count stays at 1 after this call, which shows that the copy did not log in again.
  file.reset(copy.GetData(nullptr, 0x2 | 0x30, nullptr));
  ASSERT_TRUE(file);
  EXPECT_EQ(f.service.logins, 1);
  EXPECT_EQ(f.service.lastCrypt, "0");  // flags 0x30: neither enciphered nor deflated
  NetConnectParams wrong = params;
  // Built from nothing rather than copied, so it has no session to share and its wrong password
  // really reaches the service.
  NetConnectParams fresh;
  fresh.Url = params.Url;
  fresh.UserName = u"alice";
  fresh.Password = u"nope";
  fresh.HttpOrgPath = params.HttpOrgPath;
  fresh.mode = 1;
  EXPECT_EQ(fresh.GetData(nullptr, 0, nullptr), nullptr);
  EXPECT_EQ(fresh.lastError, kNetErrorPassword);
  const std::u16string missing = u"/srv/none.orv";
  // A path given here takes the place of HttpOrgPath, which names a file that does exist.
  EXPECT_EQ(params.GetData(&missing, 0, nullptr), nullptr);
  EXPECT_EQ(params.lastError, kNetErrorNoFile);
}

// The login goes only where nobody on the way can read it: over https, or
// over plain http to this machine's loopback. The same service named by an
// address that is not a loopback form (here 127.0.0.1 written as one
// number, which reaches it all the same) gets no login at all.
TEST(QyHttpRequest, NoLoginOverPlainHttpToAnotherHost) {
  ServiceFixture f;
  const std::u16string user = u"alice", password = u"pa55";
  const std::u16string loopback = f.service.Url("/p/command.ashx");
  std::u16string numeric = loopback;
  numeric.replace(numeric.find(u"127.0.0.1"), 9, u"2130706433");
  struct Case {
    std::u16string url;
    int result;
  } const cases[] = {
      {loopback, kQyLoginOk},
      {numeric, kQyLoginFailed},
  };
  for (const Case& c : cases) {
    QyHttpRequest client;
    ASSERT_EQ(client.GetSession(c.url), 1) << "the session is no secret";
    // The counter runs on across the cases, so the difference is compared: 1 for loopback, and 0
    // for the number form, where the client has to refuse before sending.
    const int logins = f.service.logins;
    EXPECT_EQ(client.Login(c.url, &user, &password), c.result);
    EXPECT_EQ(f.service.logins - logins, c.result == kQyLoginOk ? 1 : 0) << "the login reached the service";
  }
}
