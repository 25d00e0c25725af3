#include "layer_test_project.h"

#include <map>

namespace {

std::map<int, TestUndoProject*>& Projects() {
  static std::map<int, TestUndoProject*> projects;
  return projects;
}

OrvBase* FindProject(int id) {
  auto it = Projects().find(id);
  return it == Projects().end() ? nullptr : it->second;
}

// The finder in force before the first test project; it comes back when the
// last one goes, so that tests after these see the process's own finder.
OrvProjectFinder g_previousFinder = nullptr;

}  // namespace

TestUndoProject::TestUndoProject() : undo(this), redo(this) {
  static int nextId = 970000;
  SetObjectId(++nextId);
  // The buffers look layers up by this project; the ids are set before.
  if (Projects().empty()) g_previousFinder = OrvSetProjectFinder(&FindProject);
  Projects()[GetObjectId()] = this;
}

TestUndoProject::~TestUndoProject() {
  Projects().erase(GetObjectId());
  if (Projects().empty()) OrvSetProjectFinder(g_previousFinder);
}

int TestUndoProject::SetUndoEnabled(int enabled) {
  const int was = undo.IsEnabled();
  if ((was != 0) == (enabled != 0)) return was;
  undo.Clear();
  redo.Clear();
  undo.SetEnabled(enabled);
  redo.SetEnabled(enabled);
  return was;
}

void TestUndoProject::ClearUndo() {
  const int was = undo.IsEnabled();
  undo.Clear();
  redo.Clear();
  undo.SetEnabled(was);
  redo.SetEnabled(was);
  ++clearCount;
}

int TestUndoProject::BeginStep(const char16_t* title) {
  if (!undo.IsEnabled()) return 0;
  redo.Clear();
  return undo.PushStep(title);
}
