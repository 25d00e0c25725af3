// The outside HTTPS client program that HTTPS downloads can go through
// instead of the built-in client: "OrvHttpClient" beside the executable,
// run with "-CS" (invalid certificates accepted), "-SF", the address and the
// target file as its arguments. It writes the body into the target and
// prints the HTTP status on its output (no output: 200).
#pragma once
#include <cstdint>
#include <string>

class CFile;

// Mode bits of the two runners: read the status from the program's output;
// pass "-CS".
inline constexpr int kHttpsHelperReadStatus = 0x1;
inline constexpr int kHttpsHelperAcceptInvalidCert = 0x2;

// The program's full path: the executable's folder and "OrvHttpClient".
std::u16string QyHttpsHelperPath();
// Whether the program lies beside the executable; decided at the first call
// of the process and kept.
int QyHttpsHelperAvailable();

// Runs the program into a temporary file ("orvhttps-<SHA-1 of the address>-
// <counter>.png" in the temporary folder) and, for status 200, copies that
// file into the open target; byteCount (optional) receives the bytes copied.
// Answers the program's status, or 0 when it did not start. The temporary
// file is deleted in every case.
int QyRunHttpsHelperToFile(const std::u16string& url, CFile* target, int mode, std::int64_t* byteCount);
// Runs the program straight into the target path; byteCount is set to 0.
int QyRunHttpsHelper(const std::u16string& url, const std::u16string& path, int mode, std::int64_t* byteCount);
