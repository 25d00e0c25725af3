// The key texts and the key record that the program's ciphers and scramblers
// use for data at rest and on the wire. Each is a setting of section
// "BuiltinKeys" with a fixed default: stored files and the file service
// depend on these values, so the defaults never change. The settings store
// serves the values through the reader hook once it is installed; until then
// (and for a missing or unusable value) the default holds.
#pragma once
#include <string>

#include "foundation/qy_hex_scramble.h"

enum class QyBuiltinKey {
  kProfileScramble,     // scrambled settings values (11 characters)
  kHttpCache,           // form-client cache files (14 characters)
  kFileServiceSession,  // file-service login and reply cipher (47 characters)
  kRequestCache,        // file-service cache files (29 characters)
  kBlockFile,           // block-file container (11 characters)
  kOlderBlock,          // older block form (11 characters)
  kLegacyHeader,        // legacy object-file header (6 characters)
  kAccessBlock,         // access block (15 characters)
  kParameterValues,     // enciphered parameter values (27 characters)
  kEditSignatures,      // edit-signature lists (12 characters)
  kScriptFile,          // scrambled script files (14 characters)
};

// Reads a setting (section, key) into value; returns false when it is not set.
using QyBuiltinKeySettingReader = bool (*)(const char16_t* section, const char16_t* key,
                                           std::u16string* value);

// Installs (or, with null, removes) the reader that serves the settings and
// answers the one installed before. The start-up installs the settings
// store's reader (QyReadBuiltinKeySetting).
QyBuiltinKeySettingReader QySetBuiltinKeySettingReader(QyBuiltinKeySettingReader reader);
// The settings store's reader: the section's key in the default profile once
// a settings file has been chosen (QySetProfileFile); false before that and
// when the key is not set there.
bool QyReadBuiltinKeySetting(const char16_t* section, const char16_t* key, std::u16string* value);

// The settings key of a key text, in section "BuiltinKeys".
const char16_t* QyBuiltinKeySettingName(QyBuiltinKey key);

// The fixed default of a key text (printable ASCII).
const char* QyBuiltinKeyDefault(QyBuiltinKey key);

// The key text in force: the setting when it is non-empty printable ASCII,
// else the default.
std::string QyGetBuiltinKeyText(QyBuiltinKey key);

// The key record of the form-value scrambling in force: the settings
// "FormScrambleK0", "FormScrambleK1" and "FormScrambleK2" (decimal) when all
// three are set and form a valid record, else the default record.
QyHexScrambleKey QyGetFormScrambleKey();
QyHexScrambleKey QyDefaultFormScrambleKey();
