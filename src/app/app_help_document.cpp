// The manual of the program, opened with the desktop's default program.
#include "app/velunor_app.h"
#include "foundation/qy_file.h"
#include "platform/plat_shell_open.h"

int CVelunorApp::OpenHelpDocument() {
  for (const char16_t* ext : {u".pdf", u".doc", u".html"}) {
    std::u16string path = GetProgramFolder();
    if (!path.empty() && path.back() != u'/') path += u'/';
    path += GetFileTitle() + ext;
    if (QyFileExists(path) && plat::ShellOpen(path)) return 1;
  }
  return 0;
}
