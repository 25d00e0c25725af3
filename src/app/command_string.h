// Command strings: commands separated by ";" outside double quotes, each cut
// into tokens whose %NAME% forms are replaced when the command's turn comes.
#pragma once
#include <string>
#include <vector>

class OrvBase;
class OrvMgr;

// Where %...% tokens look: the current record of the survey-record pane and
// the project shown in the map window. The main dialog installs its own.
class CommandTokenSource {
 public:
  virtual ~CommandTokenSource() = default;
  // The UID of the current record; empty when none is current.
  virtual std::u16string CurrentItemUid() const = 0;
  // The project of the map window, or null.
  virtual OrvMgr* MapProject() const = 0;
};

// Installs the source (null: none); returns the previous one.
CommandTokenSource* SetCommandTokenSource(CommandTokenSource* source);

// Appends the commands of the string; returns the list's size afterwards.
int SplitCommandString(const std::u16string& text, std::vector<std::u16string>& commands);
// Appends the command's tokens, each replaced by ExpandCommandToken; returns
// the list's size afterwards.
int TokenizeCommand(const std::u16string& command, std::vector<std::u16string>& tokens);
// "%CurItemUid%" (any case), a parameter of the current layer's point table,
// its layer or its project, or an environment variable; else the token.
std::u16string ExpandCommandToken(const std::u16string& token);
// A non-empty parameter of that name on the object, on the layer an
// attribute table belongs to, or on the owner project; true when found.
bool GetParamWithOwners(const OrvBase* object, const std::u16string& name, std::u16string& result);
