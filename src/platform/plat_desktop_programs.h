// The desktop's programs that the field work uses: the desktop's camera
// program (started for the camera mode that uses the system's camera), the
// folder it saves its stills into (the camera roll), the desktop's
// handwriting-note program, and the language of the program's user
// interface (the user's default language).
#pragma once
#include <string>

namespace plat {

// A camera program of the desktop found on the PATH, with the folder below
// the user's Pictures folder where it saves its stills.
struct DesktopCamera {
  std::u16string program;     // full path, empty when the desktop has none
  std::u16string rollFolder;  // with a trailing '/', empty with no program
};
// The first of the known desktop camera programs on the PATH.
DesktopCamera FindDesktopCamera();

// The full path of the first handwriting-note program of the desktop found
// on the PATH (Xournal++, Rnote, Xournal), empty when there is none.
std::u16string DesktopNoteProgram();

// The language id (1041 Japanese, otherwise 1033 English) of the program's user
// interface: the language of the application's default locale, which the
// program sets to Japanese at start-up.
int UserDefaultLanguageId();
constexpr int kLanguageJapanese = 1041;

}  // namespace plat
