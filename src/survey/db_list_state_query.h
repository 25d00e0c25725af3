// The record pane's state query: whether the button or menu item of a record
// command is enabled and checked. A name it knows no state for goes once to
// the map pane's query.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class DbListWnd;

class DbListStateQuery {
 public:
  explicit DbListStateQuery(DbListWnd& pane) : pane_(pane) {}
  // tokens[0] is the name, removed and put back as by the executor.
  // Answers a command_state value.
  int QueryCommandState(int32_t id, std::vector<std::u16string>& tokens);

 private:
  DbListWnd& pane_;
};
