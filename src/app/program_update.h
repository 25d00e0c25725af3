// The program's update check: the maker's version list names the newest
// release; when it is newer than the running program its zip archive is
// downloaded, the new executable taken out of it and staged beside the
// running one ("<program>-"), which replaces it at the next start.
//
// The addresses are settings of section "ProgramUpdate": "VersionList" (the
// version list) and "ArchiveFolder" (the folder the archive's file name is
// appended to); both must be HTTPS, and without them nothing is fetched.
// Downloaded code is staged only when its maker signed it: the archive holds
// "<name>.sig", the 64-byte Ed25519 signature of the executable's bytes,
// checked against the 32-byte public key in the file that the setting
// "PublicKeyFile" names (relative names beside the program). The signed sum
// list "<name>-.sha256" and its signature "<name>-.sha256.sig", which the
// replacement at the next start checks, are staged beside it when the
// archive holds them. Answers are bounded: the version list to 1 MiB, the
// archive to 512 MiB; nothing the server sends is used as a file path.
#pragma once
#include <functional>
#include <string>

class CFile;

inline constexpr char16_t kProgramUpdateSection[] = u"ProgramUpdate";

// The user's side of the download: a Yes/No question (true for Yes) and the
// status line (an empty text clears it). Missing hooks answer No and show
// nothing.
struct ProgramUpdateHooks {
  std::function<bool(const std::u16string&)> ask;
  std::function<void(const std::u16string&)> status;
};

// The release line of the version list: 1 with the archive's file name, the
// version text and the release date text; 0 when the list could not be
// fetched or holds no release line.
int FetchVersionList(std::u16string& archive, std::u16string& version, std::u16string& date);
// 1 when a new executable was staged beside programPath, 0 when nothing was
// done (the message says why), -1 when the user declined the download.
int DownloadUpdate(const std::u16string& programPath, const std::u16string& ownVersion, int ask,
                   std::u16string& message, const ProgramUpdateHooks& hooks);
// GET of an HTTPS address into the file with certificate checks on and the
// transfer bounded to maxBytes: the HTTP status, 0 when the request could not
// be made; a body beyond the bound or cut short never gives 200.
int HttpDownloadToFile(const std::u16string& url, CFile* file, long long maxBytes, long long* bodyBytes);
// "%d.%d%d%d" of the program file's version note; empty without one.
std::u16string ProgramVersionText(const std::u16string& programPath);
