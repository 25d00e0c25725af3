// Raises a nesting counter of the project readers and writers for the life
// of the scope (the counters are plain integers of the user-interface
// thread).
#pragma once

class OrvNestingScope {
 public:
  explicit OrvNestingScope(int& count) : m_count(count) { ++m_count; }
  ~OrvNestingScope() { --m_count; }
  OrvNestingScope(const OrvNestingScope&) = delete;
  OrvNestingScope& operator=(const OrvNestingScope&) = delete;

 private:
  int& m_count;
};
