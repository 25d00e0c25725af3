// Imports through the import program: a table's DAO or ADO link read by a
// program of its own (velunor-import, beside the executable; setting "Path"
// of section "Zadar"), so that a driver that fails badly ends that program
// and not this one. The link goes to it in a parameter file, readable by the
// user alone and deleted on every path; the program writes the rows as a
// table block file, which the table then loads. Its error text comes back on
// its standard error. Programs are started from argument lists, never
// through a shell.
#pragma once
#include <string>
#include <vector>

#include "attrdb/orv_db_links.h"

class OrvDb;

// The program's file name beside the executable.
inline constexpr char16_t kOrvImportProgramName[] = u"velunor-import";

// The import program: its path (the setting, else the program beside the
// executable) and whether that file exists.
struct OrvImportProgram {
  OrvImportProgram();
  std::u16string path;
  bool exists = false;
};

// The parameter file's lines (without their CR LF): the DAO form of eight
// lines (mode, title, path, connect, SQL, table, query, result file) and the
// ADO form of six (connect, user, password, the table for mode 1, the SQL
// text for mode 2, result file), each followed by the template file when
// one is given.
std::vector<std::u16string> OrvImportParameterLines(const OrvDaoLink& link, const std::u16string& result,
                                                    const std::u16string& templateFile);
std::vector<std::u16string> OrvImportParameterLines(const OrvAdoLink& link, const std::u16string& result,
                                                    const std::u16string& templateFile);

// The table loaded from the program's result: non-zero when it was; the
// table is as it was otherwise, and `message` says why.
int ImportThroughDao(const OrvImportProgram& program, const OrvDaoLink& link, OrvDb* table, std::u16string* message);
int ImportThroughAdo(const OrvImportProgram& program, const OrvAdoLink& link, OrvDb* table, std::u16string* message);

// Runs the program (the argument list, "-ini" and the profile file added)
// in the temporary folder and waits for it; when its exit code cannot be
// read, `message` becomes the system's text of the error; its standard
// error, when not empty, goes to `message` followed by CR LF. Non-zero when
// it started, its end was read and it left no error text (its exit code
// decides nothing).
int OrvRunHelperProgram(const std::vector<std::u16string>& command, int* exitCode, std::u16string* message);
// Starts the program of the argument list in the temporary folder (waiting,
// when asked, timeoutMs or without limit for 0); whether it started. With
// `errorOutput` its standard error is read (and the wait implied);
// `waitError` receives the errno of a wait that could not read the exit
// code (0 when it could).
int OrvRunProcess(const std::vector<std::u16string>& argv, int wait, int timeoutMs, int* exitCode = nullptr,
                  std::string* errorOutput = nullptr, int* waitError = nullptr);

// The import program's side: the parameter file read back (ado selects the
// form; false for a file of too few lines), and the import it asks for run
// (the source read into a table with the template's fields, saved at the
// result path); 0 with the error text.
struct OrvImportParameters {
  bool ado = false;
  OrvDaoLink dao;
  OrvAdoLink adoLink;
  std::u16string result, templateFile;
};
bool OrvReadImportParameters(const std::u16string& path, bool ado, OrvImportParameters* out);
int OrvRunImport(const OrvImportParameters& parameters, std::u16string* error);
