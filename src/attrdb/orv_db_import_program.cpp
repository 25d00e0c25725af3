/*
 * Carries one database import across two processes, with both ends of the exchange kept here. On
 * the calling side, the link is flattened into parameter lines, a helper program is run on them,
 * and the block file it leaves is loaded into the table. On the helper side, the same lines are
 * read back by position, the source is fetched into a table, and that table is saved at the result
 * path. The line order is therefore a contract between the writing and reading functions, and both
 * must change together. Failure travels back as text, since the exit code is not consulted.
 */
#include "attrdb/orv_db_import_program.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <type_traits>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_error_info.h"
#include "attrdb/orv_db_odbc_link.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_temp_name.h"
#include "platform/plat_file.h"
#include "platform/plat_fs.h"
#include "platform/plat_process.h"
#include "platform/plat_utf8.h"

namespace {

// The files of one import, each removed when it goes out of scope.
struct ImportScratchFile {
  std::u16string path;
  ~ImportScratchFile() {
    // An empty path means there is no file to remove, so clearing the path also cancels the
    // removal.
    if (!path.empty()) {
      std::error_code ignored;
      // The error_code overload reports failure without throwing from the destructor; a file that
      // was never created is no problem.
      std::filesystem::remove(plat::ToUtf8(path), ignored);
    }
  }
};

// Writes the lines (each ended by CR LF) into a new file readable and
// writable by the user alone; false when it cannot be made.
bool WriteParameterFile(const std::u16string& path, const std::vector<std::u16string>& lines) {
  const std::string name = plat::ToUtf8(path);
  // O_EXCL makes an existing name fail instead of being reused, and O_CLOEXEC keeps the descriptor
  // out of programs started later. The mode is set at creation because an ADO link's lines include
  // a password.
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
  if (fd < 0) return false;
  std::string text;
  for (const std::u16string& line : lines) text += plat::ToUtf8(line) + "\r\n";
  size_t done = 0;
  // A write may take only part of the text: if 60 of 100 bytes go out, the next call starts at
  // offset 60 with 40 left. An error leaves done short, which the test below turns into false.
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  const bool ok = done == text.size() && ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// The table's block form written at the path; false when it cannot be.
bool SaveTemplate(OrvDb* table, const std::u16string& path) {
  // The template carries the fields only: no link (so that reading it
  // fetches nothing) and no records to send anywhere.
  OrvDb copy;
  for (int i = 0; i < table->GetFieldCount(); ++i) copy.AddFieldCopy(table->GetField(i));
  copy.SetTitle(table->GetTitle().c_str());
  try {
    CFile file(path, CFile::modeCreate | CFile::modeWrite);
    int code = 0;
    return copy.SaveBinary(&file, &code, nullptr) != 0;
  } catch (...) {
    return false;
  }
}

// Link selects the overload that writes the lines and the setter that stores the link afterwards,
// while ado selects only the command switch, so the two must agree.
template <class Link>
int ImportThrough(const OrvImportProgram& program, const Link& link, bool ado, OrvDb* table,
                  std::u16string* message) {
  if (!program.exists || table == nullptr) return 0;
  // Declared before the first file is made, so that every later return removes them; they also
  // outlive both reads of the result.
  ImportScratchFile parameters, result, templateFile;
  parameters.path = QyMakeUniquePath(u"ORV", u".tmp");
  result.path = QyMakeUniquePath(u"ORVNdv", u".ndv");
  if (parameters.path.empty() || result.path.empty()) return 0;
  if (table->GetFieldCount() > 0) {
    templateFile.path = QyMakeUniquePath(u"ORVNdvI", u".ndv");
    // Without a saved template the path is empty, the template line is omitted and the import
    // still runs.
    if (!templateFile.path.empty() && !SaveTemplate(table, templateFile.path)) templateFile.path.clear();
  }
  if (!WriteParameterFile(parameters.path, OrvImportParameterLines(link, result.path, templateFile.path))) {
    parameters.path.clear();
    return 0;
  }
  int exitCode = 0;
  const std::vector<std::u16string> command = {program.path, ado ? u"-AdoImport" : u"-DaoImport", u"-prmfn",
                                                parameters.path};
  if (!OrvRunHelperProgram(command, &exitCode, message)) return 0;
  // Read into a table of its own first, so that a result that does not
  // load leaves the table as it was.
  OrvDb loaded;
  int code = 0;
  try {
    CFile file(result.path, CFile::modeRead);
    if (!loaded.LoadBinary(&file, &code, nullptr)) {
      if (message != nullptr) *message += u"the import program's result could not be read\r\n";
      return 0;
    }
  } catch (...) {
    if (message != nullptr) *message += u"the import program left no result\r\n";
    return 0;
  }
  // The trial load has already consumed its own file object, so the real load opens the result
  // again from the start.
  CFile again(result.path, CFile::modeRead);
  const int ok = table->LoadBinary(&again, &code, nullptr);
  if (ok) {
    // The choice must be made at compile time, because each setter is given its own link type and
    // the other branch is discarded.
    if constexpr (std::is_same_v<Link, OrvAdoLink>) table->SetAdoLink(link, 1, 1);
    else table->SetDaoLink(link, 1, 1);
    table->SetPathName(u"");
  }
  return ok;
}

std::u16string Line(const std::vector<std::u16string>& lines, size_t n) { return n < lines.size() ? lines[n] : u""; }

}  // namespace

OrvImportProgram::OrvImportProgram() {
  const std::u16string self = plat::GetModuleFileName();
  const size_t slash = self.rfind(u'/');
  // The slash is kept: "/opt/x/app" gives "/opt/x/" plus the program name. Without a slash the
  // bare name is used.
  const std::u16string beside = (slash == std::u16string::npos ? std::u16string() : self.substr(0, slash + 1)) +
                                kOrvImportProgramName;
  path = QyGetProfileString(u"Zadar", u"Path", beside.c_str());
  std::error_code ignored;
  exists = !path.empty() && std::filesystem::is_regular_file(plat::ToUtf8(path), ignored);
}

std::vector<std::u16string> OrvImportParameterLines(const OrvDaoLink& link, const std::u16string& result,
                                                    const std::u16string& templateFile) {
  // The result sits at index 7 and the optional template at 8, so leaving the template out moves
  // nothing else.
  std::vector<std::u16string> lines = {plat::FromUtf8(std::to_string(link.Mode)), link.Title, link.Path, link.Connect,
                                       link.SQL, link.TableName, link.QueryName, result};
  if (!templateFile.empty()) lines.push_back(templateFile);
  return lines;
}

std::vector<std::u16string> OrvImportParameterLines(const OrvAdoLink& link, const std::u16string& result,
                                                    const std::u16string& templateFile) {
  // The unused one of table and SQL stays as an empty line, keeping the result at index 5. The
  // mode itself is not written; the reader infers it from which of the two is filled.
  std::vector<std::u16string> lines = {link.Connect, link.User, link.Password,
                                       link.Mode == 1 ? link.TableName : u"", link.Mode == 2 ? link.SQL : u"", result};
  if (!templateFile.empty()) lines.push_back(templateFile);
  return lines;
}

int ImportThroughDao(const OrvImportProgram& program, const OrvDaoLink& link, OrvDb* table, std::u16string* message) {
  return ImportThrough(program, link, false, table, message);
}

int ImportThroughAdo(const OrvImportProgram& program, const OrvAdoLink& link, OrvDb* table, std::u16string* message) {
  return ImportThrough(program, link, true, table, message);
}

int OrvRunProcess(const std::vector<std::u16string>& argv, int wait, int timeoutMs, int* exitCode,
                  std::string* errorOutput, int* waitError) {
  if (argv.empty()) return 0;
  plat::ProcessRun run;
  for (const std::u16string& word : argv) run.argv.push_back(plat::ToUtf8(word));
  run.workingFolder = plat::ToUtf8(QyGetTempFolder());
  run.capture = errorOutput != nullptr;
  // Captured output is complete only once the program ends, so asking for it forces the wait even
  // when wait is 0.
  run.wait = wait != 0 || run.capture;
  run.timeoutMs = timeoutMs;
  const plat::ProcessResult outcome = plat::RunProcess(run);
  if (exitCode != nullptr) *exitCode = outcome.exitCode;
  if (errorOutput != nullptr) *errorOutput = outcome.output;
  if (waitError != nullptr) *waitError = outcome.waitError;
  return outcome.started ? 1 : 0;
}

int OrvRunHelperProgram(const std::vector<std::u16string>& command, int* exitCode, std::u16string* message) {
  std::vector<std::u16string> argv = command;
  argv.push_back(u"-ini");
  argv.push_back(QyGetProfileFileName());
  std::string errors;
  int code = -1;
  int waitError = 0;
  if (!OrvRunProcess(argv, 1, 0, &code, &errors, &waitError)) {
    if (message != nullptr) *message += u"the import program could not be started\r\n";
    return 0;
  }
  if (exitCode != nullptr) *exitCode = code;
  // (Without its end read, the program's result is not trusted.)
  if (waitError != 0 && message != nullptr) *message = plat::FromUtf8(plat::ErrorText(waitError));
  while (!errors.empty() && (errors.back() == '\n' || errors.back() == '\r')) errors.pop_back();
  if (!errors.empty() && message != nullptr) *message += plat::FromUtf8(errors) + u"\r\n";
  // Trailing line breaks were stripped first, so output of nothing else counts as silence; any
  // other text, even a warning, makes the run fail.
  return waitError == 0 && errors.empty() ? 1 : 0;
}

bool OrvReadImportParameters(const std::u16string& path, bool ado, OrvImportParameters* out) {
  std::ifstream in(plat::ToUtf8(path), std::ios::binary);
  if (!in) return false;
  std::vector<std::u16string> lines;
  std::string line;
  // The cap of 16 exceeds the longest form, nine lines, and bounds what is read from a wrong file.
  while (lines.size() < 16 && std::getline(in, line)) {
    // getline drops the LF but leaves the CR of each CR LF ending.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(plat::FromUtf8(line));
  }
  *out = OrvImportParameters();
  out->ado = ado;
  if (ado) {
    if (lines.size() < 6) return false;
    OrvAdoLink& link = out->adoLink;
    link.Connect = lines[0];
    link.User = lines[1];
    link.Password = lines[2];
    link.TableName = lines[3];
    link.SQL = lines[4];
    // The table name wins over SQL; with both empty the mode becomes 3.
    link.Mode = !link.TableName.empty() ? 1 : !link.SQL.empty() ? 2 : 3;
    out->result = lines[5];
    out->templateFile = Line(lines, 6);
    return true;
  }
  if (lines.size() < 8) return false;
  OrvDaoLink& link = out->dao;
  // The leading zero lets an empty line parse as 0 instead of throwing, while "2" becomes "02" and
  // still gives 2.
  link.Mode = std::stoi("0" + plat::ToUtf8(lines[0]));
  link.Title = lines[1];
  link.Path = lines[2];
  link.Connect = lines[3];
  link.SQL = lines[4];
  link.TableName = lines[5];
  link.QueryName = lines[6];
  out->result = lines[7];
  out->templateFile = Line(lines, 8);
  return true;
}

int OrvRunImport(const OrvImportParameters& parameters, std::u16string* error) {
  OrvDb table;
  int code = 0;
  if (!parameters.templateFile.empty()) {
    try {
      CFile file(parameters.templateFile, CFile::modeRead);
      table.LoadBinary(&file, &code, nullptr);
    } catch (...) {
      *error = u"the template file could not be read";
      return 0;
    }
  }
  OrvDbErrorInfo failure;
  // The refresh runs on the table already holding the template's fields, so the template has to be
  // loaded first.
  const int ok = parameters.ado ? OrvDbOdbcRefreshAdo(&table, parameters.adoLink, &failure)
                                : OrvDbOdbcRefreshDao(&table, parameters.dao, &failure);
  if (!ok) {
    *error = failure.description.empty() ? u"the source could not be read" : failure.description;
    return 0;
  }
  try {
    CFile file(parameters.result, CFile::modeCreate | CFile::modeWrite);
    if (!table.SaveBinary(&file, &code, nullptr)) {
      *error = u"the result could not be written";
      return 0;
    }
  } catch (...) {
    *error = u"the result file could not be made";
    return 0;
  }
  return 1;
}
