// Result codes that the readers and writers of the framework's files report
// through their optional integer output. The numbers are fixed: callers and
// the messages shown to the user key on them. Each has its text, for the
// trace and for messages that name the cause.
#pragma once
#include <string>

inline constexpr int kOrvErrorNone = 0;
// The progress object asked to stop.
inline constexpr int kOrvErrorCancelled = 9;
// No memory for the records of a table being read.
inline constexpr int kOrvErrorNoMemory = 90;
inline constexpr int kOrvErrorFileNotFound = 100;
// No file name given, or the file could not be created.
inline constexpr int kOrvErrorNotCreatable = 101;
// A read came back short, or the file raised an exception.
inline constexpr int kOrvErrorShortRead = 102;
// The file raised an exception while an image or a table block was written.
inline constexpr int kOrvErrorWriteException = 103;
// No temporary file could be opened, or writing to it raised an exception.
inline constexpr int kOrvErrorTempOpen = 104;
inline constexpr int kOrvErrorTempWrite = 105;
inline constexpr int kOrvErrorWriteFailed = 111;
// A legacy header or fixed-size record of an older layout of the wrong size,
// or one that fails its checksum.
inline constexpr int kOrvErrorLegacyHeader = 1001;
// Not a project file; also a block image of another kind, or of a version
// older than the reader accepts.
inline constexpr int kOrvErrorNotProject = 1002;
// A malformed block file: a block of the wrong size or a required entry missing.
inline constexpr int kOrvErrorMalformed = 1003;
// A legacy file whose header flags ask for a newer reader.
inline constexpr int kOrvErrorNeedsNewerReader = 1004;
// A password is missing or not accepted.
inline constexpr int kOrvErrorPassword = 1005;
inline constexpr int kOrvErrorChecksum = 1006;
// No reader produced a picture from an image file.
inline constexpr int kOrvErrorUnsupportedImage = 1009;
// Layers were asked for and the project held none.
inline constexpr int kOrvErrorNoLayers = 1010;
// The outside source of a linked table could not be opened or its records
// could not be fetched (the table itself is kept).
inline constexpr int kOrvErrorLinkedSource = 1012;
// The bulk update of a table linked to SQL Server failed on save.
inline constexpr int kOrvErrorBulkUpdate = 1013;
inline constexpr int kOrvErrorDigest = 1015;
inline constexpr int kOrvErrorFileInUse = 65637;

// The text of a code: what the reader or writer met, in the user's words
// ("ファイルが見つかりません"); for a number that is no code here,
// "エラー (コード n)".
std::u16string OrvErrorText(int code);
