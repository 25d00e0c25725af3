// The edge of the readers and writers: what their steps throw becomes the
// result 0 and a code.
#include "core/orv_read_edge.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>

TEST(OrvReadEdge, WhatTheStepsThrowEndsTheReadWithItsCode) {
  const struct {
    const char* what;
    std::function<int()> steps;
    int result, code;  // code before the read: 7
  } rows[] = {
      {"answer passed on", [] { return 5; }, 5, 7},
      {"own failure", []() -> int { throw OrvReadFailure{kOrvErrorMalformed}; }, 0, kOrvErrorMalformed},
      {"own failure without a code", []() -> int { throw OrvReadFailure{0}; }, 0, 7},
      {"file exception", []() -> int { throw CFileException(); }, 0, kOrvErrorShortRead},
      {"memory exception of the file classes", []() -> int { throw CMemoryException(); }, 0, kOrvErrorShortRead},
      {"no memory", []() -> int { throw std::bad_alloc(); }, 0, kOrvErrorNoMemory},
  };
  for (const auto& row : rows) {
    int code = 7;
    EXPECT_EQ(OrvReadEdge(&code, row.steps), row.result) << row.what;
    EXPECT_EQ(code, row.code) << row.what;
    EXPECT_EQ(OrvReadEdge(nullptr, row.steps), row.result) << row.what;  // no output given
  }
}

TEST(OrvWriteEdge, AFileExceptionEndsTheWriteWithTheWritersCode) {
  int code = 0;
  EXPECT_EQ(OrvWriteEdge(&code, kOrvErrorWriteException, []() -> int { throw CFileException(); }), 0);
  EXPECT_EQ(code, kOrvErrorWriteException);
  code = 0;
  EXPECT_EQ(OrvWriteEdge(&code, kOrvErrorWriteFailed, [] { return 1; }), 1);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(OrvWriteEdge(nullptr, kOrvErrorWriteFailed, []() -> int { throw CFileException(); }), 0);
  // What is not a file exception is not the writer's to answer.
  EXPECT_THROW(OrvWriteEdge(&code, kOrvErrorWriteFailed, []() -> int { throw std::bad_alloc(); }), std::bad_alloc);
}
