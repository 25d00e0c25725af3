// The staff of a project: the records of its "M_Staff" table (found by folder
// path, then by title at any depth): field 0 the staff id, field 1 the name.
#pragma once
#include <string>
#include <vector>

class OrvMgr;

struct StaffEntry {
  int id = 0;
  std::u16string name;
};

// One entry per record (up to 256 characters of name). Empty without a
// project, a table or records.
std::vector<StaffEntry> ReadStaffList(OrvMgr* project);
