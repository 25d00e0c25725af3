#include "app/app_command_line.h"

#include "foundation/qy_folder.h"
#include "foundation/qy_tokenize.h"
#include "platform/plat_fs.h"

namespace {

enum class Option {
  kPrmDir, kAdmin, kJop, kJop11, kNoSplash, kWait, kReadOnly, kKanri, kNewPrj, kUpdatePrj,
  kMrgPrj, kSetup, kInstall, kUnsetup, kUninstall, kPrint, kLogFile, kPause,
};

struct OptionName {
  const char16_t* name;
  Option option;
};

// Matched in this order; the first name that equals the option wins.
constexpr OptionName kOptions[] = {
    {u"prmdir", Option::kPrmDir},     {u"admin", Option::kAdmin},
    {u"jop", Option::kJop},           {u"jop11", Option::kJop11},
    {u"nosplash", Option::kNoSplash}, {u"Wait", Option::kWait},
    {u"RO", Option::kReadOnly},       {u"Kanri", Option::kKanri},
    {u"NewPrj", Option::kNewPrj},     {u"UpdatePrj", Option::kUpdatePrj},
    {u"MrgPrj", Option::kMrgPrj},     {u"Setup", Option::kSetup},
    {u"Install", Option::kInstall},   {u"Unsetup", Option::kUnsetup},
    {u"Uninstall", Option::kUninstall}, {u"Print", Option::kPrint},
    {u"LogFile", Option::kLogFile},   {u"Pause", Option::kPause},
};

const OptionName* FindOption(std::u16string_view name) {
  for (const OptionName& entry : kOptions)
    if (plat::EqualIgnoreCase(name, entry.name)) return &entry;
  return nullptr;
}

}  // namespace

std::vector<std::u16string> CutCommandLine(std::u16string_view commandLine) {
  std::u16string copy(commandLine);
  std::vector<std::u16string> tokens;
  char16_t* cursor = nullptr;
  int mode = 0;
  for (char16_t* token = QyNextToken(copy.data(), u" ", &cursor, &mode); token;
       token = QyNextToken(nullptr, u" ", &cursor, &mode)) {
    if (*token) tokens.emplace_back(token);
    mode = 0;
  }
  return tokens;
}

namespace {

std::u16string WithTrailingSeparator(std::u16string folder) {
  if (folder.empty() || (folder.back() != u'/' && folder.back() != u'\\')) folder += u'/';
  return folder;
}

}  // namespace

const char16_t* AppModeName(AppMode mode) {
  switch (mode) {
    case AppMode::kInstall: return u"install";
    case AppMode::kUninstall: return u"uninstall";
    case AppMode::kPrint: return u"print";
    case AppMode::kManagement: return u"management";
    case AppMode::kNewProject: return u"new project";
    case AppMode::kUpdateProject: return u"update project";
    case AppMode::kMergeProjects: return u"merge projects";
    case AppMode::kNo11Tool: return u"No.11 tool";
    case AppMode::kMainProgram: return u"main program";
  }
  return u"";
}

AppMode AppOptions::Mode() const {
  if (install) return AppMode::kInstall;
  if (uninstall) return AppMode::kUninstall;
  if (print) return AppMode::kPrint;
  if (management) return AppMode::kManagement;
  if (newProject) return AppMode::kNewProject;
  if (updateProject) return AppMode::kUpdateProject;
  if (mergeProjects) return AppMode::kMergeProjects;
  if (jop11) return AppMode::kNo11Tool;
  return AppMode::kMainProgram;
}

bool AppOptions::ShowsSplash() const {
  return !noSplash && Mode() == AppMode::kMainProgram;
}

AppOptions ParseCommandLine(std::u16string_view commandLine) {
  AppOptions options;
  const std::vector<std::u16string> tokens = CutCommandLine(commandLine);
  for (size_t i = 0; i < tokens.size(); ++i) {
    const std::u16string& token = tokens[i];
    if (token[0] != u'-' && token[0] != u'/') continue;
    const OptionName* found = FindOption(std::u16string_view(token).substr(1));
    if (!found) continue;
    options.seen.emplace_back(found->name);
    const bool hasNext = i + 1 < tokens.size();
    switch (found->option) {
      case Option::kPrmDir:
        if (!hasNext) return options;
        if (QyIsDirectory(tokens[++i])) options.settingsFolder = WithTrailingSeparator(tokens[i]);
        break;
      case Option::kAdmin:
        if (!hasNext) return options;
        options.adminGiven = true;
        options.adminCode = tokens[++i];
        break;
      case Option::kJop: options.jop = true; break;
      case Option::kJop11: options.jop = options.jop11 = options.noSplash = true; break;
      case Option::kNoSplash: options.noSplash = true; break;
      case Option::kWait: options.wait = true; break;
      case Option::kReadOnly: options.readOnly = true; break;
      case Option::kKanri: options.management = options.noSplash = true; break;
      case Option::kNewPrj: options.newProject = options.noSplash = true; break;
      case Option::kUpdatePrj: options.updateProject = options.noSplash = true; break;
      case Option::kMrgPrj: options.mergeProjects = options.noSplash = true; break;
      case Option::kSetup:
      case Option::kInstall: options.install = options.noSplash = true; break;
      case Option::kUnsetup:
      case Option::kUninstall: options.uninstall = options.noSplash = true; break;
      case Option::kPrint:
        if (!hasNext) {
          options.endAtOnce = true;
          return options;
        }
        options.print = options.noSplash = true;
        options.printFile = tokens[++i];
        break;
      case Option::kLogFile:
        if (!hasNext) {
          options.endAtOnce = true;
          return options;
        }
        options.logFile = tokens[++i];
        break;
      case Option::kPause: options.pause = true; break;
    }
  }
  return options;
}

std::u16string JoinCommandLine(const std::vector<std::u16string>& arguments) {
  std::u16string line;
  for (const std::u16string& argument : arguments) {
    if (!line.empty()) line += u' ';
    const bool quote = argument.empty() || argument.find(u' ') != std::u16string::npos;
    if (quote) line += u'"';
    line += argument;
    if (quote) line += u'"';
  }
  return line;
}
