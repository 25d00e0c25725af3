// The executor and the state query over a project with a display mode; the
// state asked is that of the one command the fixture is about, with the
// arguments given.
#pragma once
#include "layers/orv_disp_mode.h"
#include "map_command_fixture.h"
#include "mapview/map_state_query.h"

class DisplayCommandFixture : public MapCommandFixture {
 protected:
  explicit DisplayCommandFixture(const char16_t* command) : command_(command) { project.dispMode = &mode; }
  int State(const std::vector<std::u16string>& args = {}) {
    std::vector<std::u16string> tokens = {command_};
    tokens.insert(tokens.end(), args.begin(), args.end());
    return query.QueryCommandState(101, tokens);
  }
  OrvDispMode mode;
  MapStateQuery query{view, shell, executor.ZoomCommands(), &records};

 private:
  const char16_t* command_;
};
