// The survey table's script: the common call of its functions (CheckField,
// Validate, CopyPic) with the edit row's values, and the CheckField answer
// that switches fields of the field list off and on and marks them.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class OrvDb;

// The edit row of the survey layer's point table.
constexpr int32_t kEditRowRecord = -3;

// Where a script that cannot be loaded is reported (the record pane shows it
// in the application's message box); may be empty.
using FieldScriptErrorReport = std::function<void(const std::u16string& text)>;
// Asked before a script runs; false makes the call answer 0 (no script). May
// be empty (the script runs).
using FieldScriptConsent = std::function<bool()>;

// The time limit of a script load or call in milliseconds (default
// kScriptTimeLimitMs);
// setting it answers the previous limit.
int SetFieldScriptTimeLimit(int milliseconds);

// Joins texts with tabs for a script argument. A tab inside a value becomes
// "\t" and a backslash "\\", so that splitting the argument at tabs gives
// every field in its own column.
std::u16string JoinScriptValues(const std::vector<std::u16string>& values);

// The arguments every script function receives: the caller's text, the field
// names, the edit row's raw values and display values (tab-joined), and the
// extra text when there is one.
std::vector<std::u16string> BuildFieldScriptArguments(OrvDb* table, const std::u16string& first,
                                                      const std::u16string* extra);

// Calls one function of the script (the given text, else the table's own)
// in the script runner's process (ui/qy_script_runner.h). 1 when the
// function ran and returned, with its answer in result; 0 when the script
// does not mention the function, consent refuses it, could not be loaded
// (the error goes to report), the call failed (the error is traced) or the
// runner ended before it answered (a crash, the memory or time limit;
// traced).
int RunFieldScript(OrvDb* table, const std::u16string& name, const std::u16string* first,
                   std::u16string* result, const std::u16string* extra, const std::u16string* script,
                   const FieldScriptErrorReport& report, const FieldScriptConsent& consent = FieldScriptConsent());

// The answers about projects' scripts, in the consent answers file
// (orv_db_link_consent.h): section, and the values under a table's
// TableScriptTrustKey.
inline constexpr char16_t kScriptTrustSection[] = u"ScriptTrust";
inline constexpr int kScriptTrustAllowed = 1;
inline constexpr int kScriptTrustRefused = 2;

// The key of the answer about a table's script: the SHA-1 of its project's
// file path (the table's own without a project) and of the script's text
// (OrvFileConsentKey), so that another script in a file saved at the same
// path asks again; empty when there is no path.
std::u16string TableScriptTrustKey(OrvDb* table);

// One change the CheckField answer asks of a field.
struct FieldStateChange {
  enum Kind { kEnable, kMark };
  Kind kind = kEnable;
  int field = -1;
  // kEnable: 0 switched off, 1 on; kMark: the colour, -1 for none.
  int64_t value = 0;
};

// Reads a CheckField answer into changes, in order, against the table's fields.
std::vector<FieldStateChange> ParseCheckFieldAnswer(OrvDb* table, const std::u16string& answer);
