// The desktop a relation opens things on: documents through the desktop's
// opener (xdg-open), the program the desktop opens a file type with
// (xdg-mime and that program's desktop entry), programs started from an
// argument vector without a shell. The map window's command strings are
// the caller's (RunMapCommandString does nothing here).
#pragma once
#include "survey/record_relations.h"

class ShellRelationDesktop : public RelationDesktop {
 public:
  // How long the opener is waited for before it counts as started.
  static constexpr int kOpenerAnswerMs = 3000;

  bool ShellOpen(const std::u16string& target, const std::u16string& parameters,
                 const std::u16string& folder) override;
  bool FindExecutable(const std::u16string& file, std::u16string* program,
                      std::vector<std::u16string>* arguments) override;
  bool StartProgram(const std::u16string& program, const std::vector<std::u16string>& arguments,
                    const std::u16string& folder) override;
  void RunMapCommandString(const std::u16string& /*command*/) override {}
};
