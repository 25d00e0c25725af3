// velunor-import: the import program. The program starts it with
//   velunor-import -DaoImport|-AdoImport -prmfn <parameter file> -ini <profile>
// to read a linked table's source into a table block file (the parameter
// file says which source and where the result goes); a driver that fails
// badly ends this process and not the program. Errors go to standard error,
// which the program reads; the exit code is 0 on success, 1 otherwise.
#include <cstdio>
#include <string>

#include "attrdb/orv_db_import_program.h"
#include "attrdb/orv_db_link_consent.h"
#include "attrdb/orv_db_odbc_link.h"
#include "foundation/qy_profile_store.h"
#include "platform/plat_utf8.h"

namespace {

// The program asked the user before it handed the link over; the link was
// the user's to connect.
class HandedOverAsker : public OrvDbLinkAsker {
 public:
  bool AskYesNo(const std::u16string&) override { return true; }
  void Tell(const std::u16string& text) override { std::fprintf(stderr, "%s\n", plat::ToUtf8(text).c_str()); }
};

int Fail(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  int form = -1;
  std::string parameters, profile;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "-DaoImport") form = 0;
    else if (word == "-AdoImport") form = 1;
    else if (word == "-prmfn" && i + 1 < argc) parameters = argv[++i];
    else if (word == "-ini" && i + 1 < argc) profile = argv[++i];
  }
  if (form < 0 || parameters.empty()) return Fail("usage: velunor-import -DaoImport|-AdoImport -prmfn FILE [-ini FILE]");
  if (!profile.empty()) QySetProfileFile(plat::FromUtf8(profile).c_str());
  // This program is where a failed link ends: it never hands one on.
  OrvDbSetImportProgramFallback(false);
  OrvImportParameters read;
  if (!OrvReadImportParameters(plat::FromUtf8(parameters), form == 1, &read))
    return Fail("the parameter file could not be read: " + parameters);
  HandedOverAsker asker;
  OrvDbLinkAskerScope scope(&asker);
  std::u16string error;
  if (!OrvRunImport(read, &error)) return Fail(plat::ToUtf8(error));
  return 0;
}
