/*
 * Checks for a newer release, downloads it and stages it beside the running program.
 * DownloadUpdate drives the sequence: FetchVersionList supplies the archive name, version and
 * date, the version and date decide whether to go on, and HttpDownloadToFile fetches the archive
 * into a temporary file. StageFromArchive then checks the executable's signature before anything
 * is written beside the program. Both downloads live in a TempDownload, which removes its file on
 * every way out. A failed staging is cleared away again, so no part of it is left for the next
 * start.
 */
#include "app/program_update.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "app/module_update.h"
#include "app/velunor_dlg_progress.h"
#include "attrdb/day_serial.h"
#include "foundation/qy_file_version.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_split_path.h"
#include "foundation/qy_temp_file.h"
#include "foundation/qy_text_file.h"
#include "foundation/qy_tokenize.h"
#include "foundation/qy_trace.h"
#include "foundation/qy_unzip.h"
#include "net/qy_http_impl.h"
#include "platform/plat_crypto.h"
#include "platform/plat_file.h"
#include "platform/plat_fs.h"
#include "platform/plat_private_file.h"
#include "platform/plat_wformat.h"
#include "platform/plat_utf8.h"

namespace {

constexpr long long kListLimit = 1LL << 20;
constexpr long long kArchiveLimit = 512LL << 20;
constexpr std::size_t kExecutableLimit = 512u << 20;
constexpr std::size_t kSumListLimit = 64u << 10;
constexpr int kLineBufferSize = 4096;
// Further fields of a line are ignored.
constexpr int kMaxFields = 100;
// A body of this many bytes or fewer is no answer.
constexpr long long kShortestBody = 10;

// A missing setting reads as an empty text, which the callers take as a reason to stop.
std::u16string Setting(const char16_t* key) { return QyGetProfileString(kProgramUpdateSection, key, u""); }

bool IsHttps(const std::u16string& url) {
  return url.size() > 8 && plat::ToUtf8(url.substr(0, 8)) == "https://";
}

// A server's archive name is used only inside the address: a plain name of
// letters, digits, '.', '-' and '_' that does not start with '.'.
bool PlainArchiveName(const std::u16string& name) {
  if (name.empty() || name.size() > 255 || name[0] == u'.') return false;
  for (char16_t c : name) {
    const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.' ||
                    c == u'-' || c == u'_';
    if (!ok) return false;
  }
  return true;
}

// Reads the number at the start of the text and ignores what follows; a text without one gives 0,
// so an unknown own version counts as older than any positive one.
double DecimalNumber(const std::u16string& text) {
  const std::string utf8 = plat::ToUtf8(text);
  char* end = nullptr;
  const double value = std::strtod(utf8.c_str(), &end);
  return end == utf8.c_str() ? 0.0 : value;
}

// path has to stay declared before file: the constructor fills path while it creates file, so path
// must already exist by then. The destructor gives up the file and passes it on with its path to
// be closed and deleted, which makes this object the owner for the whole download.
struct TempDownload {
  std::u16string path;
  std::unique_ptr<CFile> file;
  TempDownload() : file(QyCreateTempMemFile(path, 0)) {}
  ~TempDownload() { QyCloseAndDelete(file.release(), path); }
};

// The key the setting names, 32 bytes; empty when it cannot be read.
std::string PublicKey(const std::u16string& programPath) {
  std::u16string name = Setting(u"PublicKeyFile");
  if (name.empty()) return {};
  if (name[0] != u'/') name = QySplitPath(programPath).GetFolder() + name;
  std::string key;
  // The limit refuses a longer file and the size check a shorter one, so a key has exactly the
  // required length.
  if (!ReadSmallFile(name, plat::kEd25519KeySize, &key) || key.size() != plat::kEd25519KeySize) return {};
  return key;
}

// Files that are not there are normal here, so errors are ignored.
void RemoveStaged(const std::u16string& programPath) {
  std::error_code error;
  for (const std::u16string& path :
       {StagedModulePath(programPath), StagedListPath(programPath), StagedSignaturePath(programPath)})
    std::filesystem::remove(std::filesystem::path(plat::ToUtf8(path)), error);
}

// The entry of that name extracted into the reader's own folder and read
// back; false when the archive has none or it is larger than the limit.
bool ReadEntry(QyUnzip& zip, const std::u16string& name, std::size_t limit, std::string* bytes) {
  std::u16string path;
  return zip.ExtractToTemp(name, path) == 1 && ReadSmallFile(path, limit, bytes);
}

// Stages the executable of the archive when its signature holds: true when
// "<program>-" was written.
bool StageFromArchive(CFile* archive, const std::u16string& programPath) {
  const std::string key = PublicKey(programPath);
  if (key.empty()) {
    QyTrace(u"update: no public key to check the download with");
    return false;
  }
  QyUnzip zip;
  // The download left the position at the end of the file.
  archive->Seek(0, CFile::begin);
  if (zip.OpenEx(archive) <= 0) return false;
  const std::u16string name = QySplitPath(programPath).GetFileName();
  std::string executable, signature;
  const bool found = ReadEntry(zip, name, kExecutableLimit, &executable);
  if (!found) return false;
  // The signature is checked over the bytes held in memory, and those same bytes are written
  // below. Reading the executable from disk again in between would stage bytes that were never
  // checked.
  if (!ReadEntry(zip, name + u".sig", plat::kEd25519SignatureSize, &signature) ||
      signature.size() != plat::kEd25519SignatureSize ||
      !plat::Ed25519Verify(reinterpret_cast<const std::uint8_t*>(key.data()), executable.data(), executable.size(),
                           reinterpret_cast<const std::uint8_t*>(signature.data()))) {
    QyTrace(u"update: the downloaded executable's signature does not hold");
    return false;
  }
  if (!plat::WritePrivateFile(StagedModulePath(programPath), executable, true)) return false;
  // The maker's signed sum list for the replacement at the next start.
  const std::u16string staged = QySplitPath(StagedModulePath(programPath)).GetFileName();
  std::string list, listSignature;
  // The list is optional, but it is staged only together with its signature. For a program "abc"
  // the entries are "abc-.sha256" and "abc-.sha256.sig".
  if (ReadEntry(zip, staged + u".sha256", kSumListLimit, &list) &&
      ReadEntry(zip, staged + u".sha256.sig", plat::kEd25519SignatureSize, &listSignature)) {
    plat::WritePrivateFile(StagedListPath(programPath), list);
    plat::WritePrivateFile(StagedSignaturePath(programPath), listSignature);
  }
  return true;
}

double FileWriteTime(const std::u16string& path) {
  struct stat info {};
  // With 0 as the file's time, a listed date later than 0 makes an equal version count as newer.
  if (::stat(plat::ToUtf8(path).c_str(), &info) != 0) return 0.0;
  return OrvDateFromTimeT(static_cast<int64_t>(info.st_mtime));
}

}  // namespace

int HttpDownloadToFile(const std::u16string& url, CFile* file, long long maxBytes, long long* bodyBytes) {
  if (bodyBytes != nullptr) *bodyBytes = 0;
  if (!IsHttps(url) || file == nullptr) return 0;
  QyHttpImpl http;
  http.acceptInvalidCert = 0;
  http.kind = plat::TransferKind::kDownload;
  std::int64_t bytes = 0;
  int status = http.DownloadToFile(url, file, 0, &bytes);
  if (status < 0) status = 0;
  if (status == 200 && bytes > maxBytes) status = 0;
  // The size is reported even when the status has been turned into 0.
  if (bodyBytes != nullptr) *bodyBytes = bytes;
  return status;
}

int FetchVersionList(std::u16string& archive, std::u16string& version, std::u16string& date) {
  const std::u16string url = Setting(u"VersionList");
  if (url.empty()) return 0;
  TempDownload temp;
  long long bytes = 0;
  if (HttpDownloadToFile(url, temp.file.get(), kListLimit, &bytes) != 200 || bytes <= kShortestBody) return 0;
  temp.file->Seek(0, CFile::begin);
  QyTextFile text(temp.file.get());
  std::u16string line(kLineBufferSize, u'\0');
  std::vector<std::u16string> fields;
  int found = 0;
  // The first matching line wins; later ones are not read.
  while (!found && text.ReadLine(line.data(), kLineBufferSize)) {
    const char16_t first = line[0];
    if (first == u'#' || first == u'/' || first == u'\'') continue;
    std::u16string cut(line.c_str());
    cut += u'\n';
    fields.clear();
    char16_t* cursor = nullptr;
    // The first call passes the text, the later ones null, and the cursor carries the place in the
    // line between them. The fields are copied out because cut lasts only for this round.
    for (char16_t* field = QyNextCsvFieldEx(cut.data(), &cursor); field && static_cast<int>(fields.size()) < kMaxFields;
         field = QyNextCsvFieldEx(nullptr, &cursor))
      fields.emplace_back(field);
    // Field 6 is read below, so seven fields are needed. The product key "velunor ver2" is 12
    // bytes long and is compared in lower case, so "Velunor Ver2" matches too.
    if (fields.size() < 7 || plat::ToUtf8(fields[0]).size() != 12) continue;
    std::string key = plat::ToUtf8(fields[0]);
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (key != "velunor ver2") continue;
    archive = fields[1];
    version = fields[2];
    date = fields[6];
    found = 1;
  }
  // temp still owns the file and closes it on return, so the reader has to let go of it first.
  text.Detach();
  return found;
}

int DownloadUpdate(const std::u16string& programPath, const std::u16string& ownVersion, int ask,
                   std::u16string& message, const ProgramUpdateHooks& hooks) {
  const auto status = [&](const std::u16string& text) {
    if (hooks.status) hooks.status(text);
  };
  // The main dialog's progress, from here until the answer.
  VelunorDlgProgress progress;
  progress.Begin(VelunorDlgProgress::kConfirmCancel | 1);
  status(u"ネットワークから最新版情報等を取り寄せています");
  std::u16string archive, version, date;
  if (!FetchVersionList(archive, version, date) || !PlainArchiveName(archive)) {
    message = u"ネットワークから最新版情報等を取得出来ませんでした";
    status(u"");
    return 0;
  }
  const double listed = DecimalNumber(version), own = DecimalNumber(ownVersion);
  // Versions compare as decimal numbers: 2.11 is newer than 2.105. When both are equal, the listed
  // date has to be later than the program file's write time, which lets a release be issued again
  // under the same number.
  const bool newer = listed > own || (listed == own && OrvParseDateTime(date.c_str(), 0x11) > FileWriteTime(programPath));
  if (!newer) {
    message = u"既に最新版が起動しています";
    status(u"");
    return 0;
  }
  if (ask) {
    const std::u16string question = plat::Format(
        u"Ver %s ( %s ) の最新版が見つかりました。\r\n ダウンロードしますか？", version.c_str(), date.c_str());
    // With ask set, a missing hook counts as No. The message is emptied because a refusal needs no
    // explanation.
    if (!hooks.ask || !hooks.ask(question)) {
      message.clear();
      status(u"");
      return -1;
    }
  }
  status(u"ネットワークから最新版モジュールを取り寄せています");
  const std::u16string folder = Setting(u"ArchiveFolder");
  TempDownload temp;
  long long bytes = 0;
  // The two parts are joined as they are, so the folder setting has to end with its own slash.
  if (folder.empty() || HttpDownloadToFile(folder + archive, temp.file.get(), kArchiveLimit, &bytes) != 200 ||
      bytes <= kShortestBody) {
    message = u"ネットワークから最新版モジュールを取得出来ませんでした";
    status(u"");
    return 0;
  }
  status(u"最新版モジュールを解凍処理しています");
  // Files from an earlier download go first. The sum list is optional, so an old one could
  // otherwise stay beside a new executable it does not describe.
  RemoveStaged(programPath);
  const bool staged = StageFromArchive(temp.file.get(), programPath);
  if (!staged) RemoveStaged(programPath);
  status(u"");
  if (!staged) {
    message = u"ネットワークから最新版を取得出来ませんでした(2)";
    return 0;
  }
  message = plat::Format(u"Ver %s ( %s ) の最新版をダウンロードしました", version.c_str(), date.c_str());
  return 1;
}

std::u16string ProgramVersionText(const std::u16string& programPath) {
  QyFixedFileInfo info;
  if (!QyGetFileVersionInfo(programPath.c_str(), &info)) return {};
  return plat::Format(u"%d.%d%d%d", static_cast<int>(info.dwFileVersionMS >> 16),
                      static_cast<int>(info.dwFileVersionMS & 0xffff), static_cast<int>(info.dwFileVersionLS >> 16),
                      static_cast<int>(info.dwFileVersionLS & 0xffff));
}
