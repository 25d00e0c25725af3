// The fallback order through which a kind's reader takes the header of its
// object image: the current block form, then the older block form, then the
// legacy 496-byte header, going back to the image's start between attempts.
#pragma once
#include <cstdint>

class CFile;
class OrvBlockHeader;

struct OrvKindForms {
  int32_t kind = 0;             // block-form kind code
  int32_t minVersion = 1792;    // the current form's threshold
  int32_t olderMinVersion = 1536;
  int32_t legacyKind = -1;      // legacy kind code; -1: no legacy form
  bool keepLegacyCode = false;  // report the legacy check's own code (projects)
};

enum OrvKindForm { kOrvFormNone = 0, kOrvFormCurrent = 1, kOrvFormOlder = 2, kOrvFormLegacy = 3 };

// Reads the header at the file's position. Answers the form found, the file
// standing just after that header; the header object holds a block-form
// header, legacyHeader (496 bytes, may be null when the kind has no legacy
// form) a legacy one. After a fall back the code is 0 on success; when no
// form belongs to the kind the answer is 0 with code 1002 (or the legacy
// check's code with keepLegacyCode).
int OrvReadKindHeader(CFile* file, const OrvKindForms& forms, OrvBlockHeader* header,
                      uint8_t* legacyHeader, int* code, const char* password);
