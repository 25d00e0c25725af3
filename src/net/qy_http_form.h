// The form texts of the maker's file service: the request flags, the form
// builder of QyHttpClient and the scrambled form of user names, passwords
// and agent names.
#pragma once
#include <cstdint>
#include <string>

// Request flags: one word shared by the form builder, QyHttpClient::Fetch and
// QyHttpClient::RequestFile.
inline constexpr std::uint32_t kQyHttpCompress = 0x1;
inline constexpr std::uint32_t kQyHttpTickStamp = 0x2;       // "TT=": skips the cache lookup
inline constexpr std::uint32_t kQyHttpNoCacheStore = 0x4;
inline constexpr std::uint32_t kQyHttpAgeTest = 0x8;
inline constexpr std::uint32_t kQyHttpReturnCachePath = 0x10;
inline constexpr std::uint32_t kQyHttpCompressEx = 0x20;
inline constexpr std::uint32_t kQyHttpCryptEx = 0x40;
inline constexpr std::uint32_t kQyHttpQueryDefaultFile = 0x100;
inline constexpr std::uint32_t kQyHttpQueryFileInfo = 0x200;
inline constexpr std::uint32_t kQyHttpLogin = 0x400;
inline constexpr std::uint32_t kQyHttpOrvType = 0x1000;
inline constexpr std::uint32_t kQyHttpForeground = 0x10000;
inline constexpr std::uint32_t kQyHttpLockFile = 0x20000;
inline constexpr std::uint32_t kQyHttpUnlockFile = 0x40000;

// The longest value, in console code-page bytes, that can be scrambled, and
// the longest encoded value a form field takes.
inline constexpr int kQyFormScrambleLimit = 2729;
inline constexpr int kQyFormValueLimit = 8191;

// The scrambled form of a value: three characters per console code-page
// byte and a four-character check. False (out empty) for a value above the
// limit. The key record is the built-in form key (a setting), which must
// equal the file service's.
bool QyScrambleFormValue(std::u16string& out, const std::u16string& value);

// Builds the form of a file request. Every value is percent-encoded; user,
// password and agent name are scrambled first. False (out empty) when a
// value is too long for its field.
bool QyBuildFileRequestForm(std::u16string& out, const std::u16string& agentName, const std::u16string& user,
                            const std::u16string& password, const std::u16string& filePath,
                            const std::u16string& refPath, const std::u16string& comment, std::uint32_t flags);

// The tick count of the "TT=" field, replaceable in tests.
using QyFormTickSource = std::uint32_t (*)();
QyFormTickSource QySetFormTickSource(QyFormTickSource source);
