// The update check against a loopback HTTPS server of a test authority: the
// version list's release line, the comparison with the running version, the
// question, and the download staged only when the maker's Ed25519 signature
// of the executable holds. Keys and signatures are made by openssl, archives
// by zip, sums by sha256sum; hostile answers (cut, huge, missing, a path as
// the archive name, a link planted at the staged name) stage nothing.
#include "app/program_update.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../net/form_test_server.h"
#include "../support/run_command.h"
#include "app/module_update.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_tls_trust.h"
#include "platform/plat_utf8.h"
#include "support/recorded_messages.h"

namespace program_update_test {

namespace fs = std::filesystem;

// Both the address the test server answers with the version list and the mark by which
// ArchiveRequests tells list requests from archive requests.
constexpr char kListPath[] = "/ftp/Velu2/Velunor2.csv";

// Reads a whole file in binary, so it serves for the zips and the executables alike. A file that
// can't be opened reads as an empty string.
std::string ArchiveBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each test gets its own program folder (prog), a folder where the archives are made (pkg), and a
// server whose replies it sets path by path. Tests vary the list and the archives, run Check, and
// then look at the file system and at what the server was asked.
class ProgramUpdate : public ScratchHome {
 protected:
  void SetUp() override {
    ScratchHome::SetUp();
    QySetProfileFile(scratch.Wide("velunor.ini").c_str());
    fs::create_directories(scratch.Path("ca"));
    ASSERT_TRUE(MakeCaSignedCertificate(scratch.Path("ca"), &ca_, &cert_, &key_));
    previousCa_ = plat::SetTrustedCaFile(ca_);
    // The handler shares replies_ with the test's thread, hence the lock. A path nobody served
    // answers 404, which is how a missing archive comes about.
    server_ = std::make_unique<FormTestServer>(
        [this](const FormRequest& request) {
          std::lock_guard<std::mutex> lock(mutex_);
          const auto found = replies_.find(request.path);
          return found == replies_.end() ? FormReply{404, "not here"} : found->second;
        },
        cert_, key_);
    // These settings go into the scratch velunor.ini chosen above, so that line has to run first.
    // The key file is given by bare name and is written into prog, beside the program.
    QyWriteProfileString(kProgramUpdateSection, u"VersionList", server_->Url(kListPath).c_str());
    QyWriteProfileString(kProgramUpdateSection, u"ArchiveFolder", server_->Url("/ftp/Velu2/").c_str());
    QyWriteProfileString(kProgramUpdateSection, u"PublicKeyFile", u"update.key");

    fs::create_directories(scratch.Path("prog"));
    fs::create_directories(scratch.Path("pkg"));
    program_ = scratch.Path("prog/velunor");
    // /bin/true stands for the running program and /bin/false for the new one: two real
    // executables with different bytes, so comparing contents shows which of them lies at a path.
    fs::copy_file("/bin/true", program_);
    // The new executable and the maker's key: the program's key file holds
    // the raw public key, the replacement's setting its hexadecimal form.
    fs::copy_file("/bin/false", scratch.Path("pkg/velunor"));
    maker_ = MakeKey("maker");
    // The DER form of an Ed25519 public key is a 12-byte header followed by the 32 bytes of the
    // key, so the last 32 bytes are the raw key.
    RunCommand(PublicDer(maker_) + " | tail -c 32 > '" + scratch.Path("prog/update.key") + "'");
    // od breaks its output into spaced groups over several lines; tr joins them into one run of 64
    // hexadecimal digits.
    QyWriteProfileString(u"ModuleUpdate", u"PublicKey",
                         plat::FromUtf8(RunCommand(PublicDer(maker_) + " | tail -c 32 | od -An -tx1 | tr -d ' \\n'")).c_str());
    Sign(maker_, "velunor", "velunor.sig");
    // sha256sum writes the file's name into its line, so the executable is first copied to its
    // staged name, velunor-, for the list to name it that way.
    RunCommand("cd '" + scratch.Path("pkg") + "' && cp velunor velunor- && sha256sum velunor- > velunor-.sha256");
    Sign(maker_, "velunor-.sha256", "velunor-.sha256.sig");
    Zip("good.zip", "velunor velunor.sig velunor-.sha256 velunor-.sha256.sig");
    Zip("nosig.zip", "velunor");
    RunCommand("cd '" + scratch.Path("pkg") + "' && echo 'no program in this archive' > readme.txt");
    Zip("noexe.zip", "readme.txt velunor.sig");
    // This overwrites velunor.sig with a signature that is well formed but made with another key.
    // good.zip is already packed and keeps the maker's.
    const std::string stranger = MakeKey("stranger");
    Sign(stranger, "velunor", "velunor.sig");
    Zip("wrongkey.zip", "velunor velunor.sig");
    // The maker's signature has to be back before the tampered archive is built; otherwise that
    // archive would fail for its key and not for the changed byte.
    Sign(maker_, "velunor", "velunor.sig");
    // The same signature over one byte more.
    RunCommand("cd '" + scratch.Path("pkg") + "' && mkdir -p t && cp velunor.sig t/ && cp velunor t/ && printf x >> t/velunor");
    // Zipped from inside t so that the entries carry the same bare names as in the other archives.
    RunCommand("cd '" + scratch.Path("pkg/t") + "' && zip -q ../tampered.zip velunor velunor.sig");
    for (const char* name : {"good.zip", "nosig.zip", "noexe.zip", "wrongkey.zip", "tampered.zip"})
      Serve(std::string("/ftp/Velu2/") + name, FormReply{200, ArchiveBytes(scratch.Path(std::string("pkg/") + name))});
  }
  void TearDown() override {
    // The server goes first: its handler uses mutex_ and replies_, which are declared after
    // server_ and would be destroyed before it.
    server_.reset();
    plat::SetTrustedCaFile(previousCa_);
    ScratchHome::TearDown();
  }

  // Answers the path of the private key's PEM file, which is what Sign and PublicDer take.
  std::string MakeKey(const std::string& name) {
    const std::string key = scratch.Path(name + ".pem");
    RunCommand("openssl genpkey -algorithm ed25519 -out '" + key + "' 2>&1");
    return key;
  }
  // Answers a shell command, not the key: callers append their own pipe to it.
  static std::string PublicDer(const std::string& key) {
    return "openssl pkey -in '" + key + "' -pubout -outform DER 2>/dev/null";
  }
  // Signs the file's bytes themselves (-rawin), not a digest made beforehand. An Ed25519 signature
  // is 64 bytes long, so the size check catches an openssl run that failed.
  void Sign(const std::string& key, const std::string& file, const std::string& signature) {
    const std::string folder = scratch.Path("pkg") + "/";
    RunCommand("openssl pkeyutl -sign -rawin -inkey '" + key + "' -in '" + folder + file + "' -out '" + folder +
               signature + "'");
    ASSERT_EQ(fs::file_size(folder + signature), 64u);
  }
  // An existing archive is removed first because zip would add to it. The entries are one
  // space-separated string that the shell splits, and the cd keeps folder names out of the
  // archive.
  void Zip(const std::string& archive, const std::string& entries) {
    RunCommand("cd '" + scratch.Path("pkg") + "' && rm -f " + archive + " && zip -q " + archive + " " + entries);
    ASSERT_TRUE(fs::exists(scratch.Path("pkg/" + archive)));
  }
  // A second reply for a path replaces the first, so a loop can serve a new list for each case.
  void Serve(const std::string& path, FormReply reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    replies_[path] = std::move(reply);
  }
  void ServeList(const std::string& text) { Serve(kListPath, FormReply{200, text}); }
  // Seven comma-separated fields: product, archive, version, three fillers and the date. For
  // good.zip and 2.04 the line begins "Velunor Ver2,good.zip,2.04,x,y,z,".
  static std::string ReleaseLine(const std::string& archive, const std::string& version, const std::string& date) {
    return "Velunor Ver2," + archive + "," + version + ",x,y,z," + date + "\r\n";
  }

  // One check as the main dialog runs it, answering the question with yes.
  int Check(const std::string& ownVersion, std::u16string* message, bool yes = true) {
    // Answers DownloadUpdate's result, which the tests expect to be 1 for a staged release, 0 when
    // nothing was staged and -1 when the question was declined. Questions and status texts pile up
    // over all the calls of one test.
    ProgramUpdateHooks hooks;
    hooks.ask = [this, yes](const std::u16string& question) {
      questions.push_back(question);
      return yes;
    };
    hooks.status = [this](const std::u16string& text) { statuses.push_back(text); };
    return DownloadUpdate(plat::FromUtf8(program_), plat::FromUtf8(ownVersion), 1, *message, hooks);
  }
  int ArchiveRequests() {
    int count = 0;
    // Each request for anything but the list counts, including one that is answered 404.
    for (const FormRequest& request : server_->Requests()) count += request.path != kListPath;
    return count;
  }
  std::string Staged() const { return program_ + "-"; }

  std::string program_, maker_;
  std::vector<std::u16string> questions, statuses;

 private:
  std::string ca_, cert_, key_, previousCa_;
  std::unique_ptr<FormTestServer> server_;
  std::mutex mutex_;
  std::map<std::string, FormReply> replies_;
};

// The six-field line is passed over, the product name matches in capitals, and the first full line
// wins although a later one offers 3.0. Both other lines name archives that would fail, so a wrong
// choice shows in the result.
TEST_F(ProgramUpdate, ANewerSignedReleaseIsStagedAndTheReplacementAcceptsIt) {
  // Comments, a product line of only six fields (which names another
  // archive) and then the release line.
  ServeList("# versions\r\n/ comment\r\n' comment\r\nVelunor Ver2,wrongkey.zip,9.9,a,b,c\r\n" +
            std::string("VELUNOR VER2,good.zip,2.04,a,b,c,2026-01-02 03-04-05\r\n") +
            ReleaseLine("tampered.zip", "3.0", "2026-02-01 00-00-00"));
  // An old staged file and a link planted at the staged list's name: both
  // go, and the link's target is never written.
  std::ofstream(Staged()) << "old staged file";
  std::ofstream(scratch.Path("elsewhere")) << "keep";
  fs::create_symlink(scratch.Path("elsewhere"), Staged() + ".sha256");
  std::u16string message;
  // Versions compare as decimal numbers: 2.031 is below 2.04, while a comparison part by part
  // would put 31 above 4.
  EXPECT_EQ(Check("2.031", &message), 1);
  EXPECT_EQ(plat::ToUtf8(message), "Ver 2.04 ( 2026-01-02 03-04-05 ) の最新版をダウンロードしました");
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(plat::ToUtf8(questions[0]),
            "Ver 2.04 ( 2026-01-02 03-04-05 ) の最新版が見つかりました。\r\n ダウンロードしますか？");
  EXPECT_EQ(ArchiveBytes(Staged()), ArchiveBytes("/bin/false"));
  EXPECT_EQ(fs::status(Staged()).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
  EXPECT_FALSE(fs::is_symlink(Staged() + ".sha256"));
  EXPECT_EQ(ArchiveBytes(scratch.Path("elsewhere")), "keep");
  // The running program is untouched; the replacement at the next start
  // takes the staged file.
  EXPECT_EQ(ArchiveBytes(program_), ArchiveBytes("/bin/true"));
  std::u16string refusal;
  EXPECT_TRUE(VerifyStagedModule(plat::FromUtf8(program_), &refusal)) << plat::ToUtf8(refusal);
  EXPECT_EQ(UpdateStagedModules(plat::FromUtf8(program_), u"", true, &refusal), 1);
  EXPECT_EQ(plat::ToUtf8(statuses.front()), "ネットワークから最新版情報等を取り寄せています");
  // The last status text is empty, so the progress line doesn't stay on show after the check.
  EXPECT_EQ(statuses.back(), u"");
}

TEST_F(ProgramUpdate, TheSameOrAnOlderVersionDownloadsNothing) {
  struct Case {
    std::string own, listed, date;
  };
  // A higher own version isn't overruled by a later date: 2.1 stands against 2.04 of 2099. With
  // equal versions the date decides, and one from the year 2000 offers nothing.
  for (const Case& c : {Case{"2.04", "2.04", "2000-01-01 00-00-00"}, Case{"2.1", "2.04", "2099-01-01 00-00-00"},
                        Case{"2.031", "2.031", "2000-01-01 00-00-00"}}) {
    ServeList(ReleaseLine("good.zip", c.listed, c.date));
    std::u16string message;
    EXPECT_EQ(Check(c.own, &message), 0) << c.own << " " << c.listed;
    EXPECT_EQ(plat::ToUtf8(message), "既に最新版が起動しています");
  }
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(ArchiveRequests(), 0);
  EXPECT_FALSE(fs::exists(Staged()));
}

TEST_F(ProgramUpdate, DecliningAnEqualVersionOfALaterDateShowsNothing) {
  ServeList(ReleaseLine("good.zip", "2.04", "2099-12-31 23-59-59"));
  // The text set beforehand shows that declining empties the message and doesn't merely leave it
  // alone.
  std::u16string message = u"before";
  EXPECT_EQ(Check("2.04", &message, false), -1);
  EXPECT_EQ(questions.size(), 1u);
  EXPECT_TRUE(message.empty());
  EXPECT_EQ(ArchiveRequests(), 0);
  EXPECT_FALSE(fs::exists(Staged()));
}

TEST_F(ProgramUpdate, ArchivesWithoutAHoldingSignatureStageNothing) {
  for (const char* archive : {"tampered.zip", "wrongkey.zip", "nosig.zip", "noexe.zip"}) {
    // Planted anew for each archive, so its absence afterwards shows that a failed check also
    // removes what an earlier one staged.
    std::ofstream(Staged()) << "old staged file";
    ServeList(ReleaseLine(archive, "2.04", "2026-01-02 03-04-05"));
    std::u16string message;
    EXPECT_EQ(Check("2.031", &message), 0) << archive;
    EXPECT_EQ(plat::ToUtf8(message), "ネットワークから最新版を取得出来ませんでした(2)") << archive;
    // symlink_status doesn't follow links, so even a dangling link at the staged name would count
    // as present.
    EXPECT_FALSE(fs::exists(fs::symlink_status(Staged()))) << archive;
    EXPECT_FALSE(fs::exists(Staged() + ".sha256")) << archive;
  }
  // Without the key file nothing is trusted either.
  fs::remove(scratch.Path("prog/update.key"));
  ServeList(ReleaseLine("good.zip", "2.04", "2026-01-02 03-04-05"));
  std::u16string message;
  EXPECT_EQ(Check("2.031", &message), 0);
  EXPECT_EQ(plat::ToUtf8(message), "ネットワークから最新版を取得出来ませんでした(2)");
  EXPECT_FALSE(fs::exists(Staged()));
  EXPECT_EQ(ArchiveBytes(program_), ArchiveBytes("/bin/true"));
}

TEST_F(ProgramUpdate, MissingCutOrEmptyArchivesAreNotDownloaded) {
  FormReply cut{200, ArchiveBytes(scratch.Path("pkg/good.zip"))};
  // The bytes are those of the good archive; only the claimed length differs, so nothing but the
  // cut can be the reason for the refusal.
  cut.claimExtra = 1000;
  Serve("/ftp/Velu2/cut.zip", cut);
  Serve("/ftp/Velu2/short.zip", FormReply{200, "PK\x03\x04"});
  for (const char* archive : {"missing.zip", "cut.zip", "short.zip"}) {
    ServeList(ReleaseLine(archive, "2.04", "2026-01-02 03-04-05"));
    std::u16string message;
    EXPECT_EQ(Check("2.031", &message), 0) << archive;
    EXPECT_EQ(plat::ToUtf8(message), "ネットワークから最新版モジュールを取得出来ませんでした") << archive;
    EXPECT_FALSE(fs::exists(Staged())) << archive;
  }
}

TEST_F(ProgramUpdate, VersionListsThatCannotBeReadFindNothing) {
  const std::string failed = "ネットワークから最新版情報等を取得出来ませんでした";
  struct Case {
    const char* what;
    std::function<void()> serve;
  };
  // Most cases carry a line for version 9.0, which would raise the question if the list were
  // accepted. The last two change the VersionList setting, which stays changed for the rest of the
  // test, so they have to come after the cases that need the server.
  const std::vector<Case> cases = {
      {"missing", [&] { Serve(kListPath, FormReply{404, "no such list here"}); }},
      {"huge", [&] { ServeList(std::string(3 << 20, '#') + "\n" + ReleaseLine("good.zip", "9.0", "2026-01-01 00-00-00")); }},
      {"cut", [&] {
         FormReply reply{200, ReleaseLine("good.zip", "9.0", "2026-01-01 00-00-00")};
         reply.claimExtra = 50;
         Serve(kListPath, reply);
       }},
      {"short", [&] { ServeList("# x\r\n"); }},
      {"no release line", [&] { ServeList("Other Product,good.zip,9.0,a,b,c,2026-01-01 00-00-00\r\n"); }},
      {"a path as the archive", [&] { ServeList(ReleaseLine("../../etc/good.zip", "9.0", "2026-01-01 00-00-00")); }},
      {"plain http", [&] {
         ServeList(ReleaseLine("good.zip", "9.0", "2026-01-01 00-00-00"));
         QyWriteProfileString(kProgramUpdateSection, u"VersionList", u"http://127.0.0.1:1/ftp/Velu2/Velunor2.csv");
       }},
      {"no address", [&] { QyWriteProfileString(kProgramUpdateSection, u"VersionList", u""); }},
  };
  for (const Case& c : cases) {
    c.serve();
    std::u16string message;
    EXPECT_EQ(Check("2.031", &message), 0) << c.what;
    EXPECT_EQ(plat::ToUtf8(message), failed) << c.what;
  }
  // Checked once after all the cases: a single accepted list would have left a question behind.
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(ArchiveRequests(), 0);
  EXPECT_FALSE(fs::exists(Staged()));
}

}  // namespace program_update_test
