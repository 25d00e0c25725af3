// The program's command line: options that begin with "-" or "/", matched
// without regard to case, and the one mode a run takes from them.
#pragma once
#include <string>
#include <string_view>
#include <vector>

// The modes of one run, in the order they are tried.
enum class AppMode {
  kInstall,
  kUninstall,
  kPrint,
  kManagement,
  kNewProject,
  kUpdateProject,
  kMergeProjects,
  kNo11Tool,
  kMainProgram,
};

// The name of a mode as the trace log writes it.
const char16_t* AppModeName(AppMode mode);

struct AppOptions {
  // "prmdir" naming an existing folder: that folder with a trailing separator.
  std::u16string settingsFolder;
  // "admin": the code given (empty when not given). Never written to a log.
  std::u16string adminCode;
  bool adminGiven = false;
  bool jop = false;
  bool jop11 = false;
  bool noSplash = false;
  bool wait = false;
  bool readOnly = false;
  bool management = false;
  bool newProject = false;
  bool updateProject = false;
  bool mergeProjects = false;
  bool install = false;
  bool uninstall = false;
  bool print = false;
  std::u16string printFile;
  std::u16string logFile;
  bool pause = false;
  // "Print" or "LogFile" as the last token: the run ends at once, silently.
  bool endAtOnce = false;
  // Option names in the order met, as the table spells them (for the trace).
  std::vector<std::u16string> seen;

  // The first mode that applies, in the order install, uninstall, print,
  // management, new, update, merge, No.11, main program.
  AppMode Mode() const;
  // Tool modes show no splash; neither does "nosplash".
  bool ShowsSplash() const;
  // Install and uninstall go on with the fallback store when the settings
  // file is not writable.
  bool RunsWithoutSettingsFile() const { return install || uninstall; }
};

// Cuts the command line into tokens at blanks (a token that begins with a
// double quote runs to the closing quote and loses the quotes) and reads the
// options. Unknown options and tokens that are no options are ignored.
AppOptions ParseCommandLine(std::u16string_view commandLine);
// The tokens of a command line, cut as ParseCommandLine cuts them.
std::vector<std::u16string> CutCommandLine(std::u16string_view commandLine);

// Joins program arguments into one command line, quoting the ones that hold
// a blank, so that ParseCommandLine gives them back.
std::u16string JoinCommandLine(const std::vector<std::u16string>& arguments);
