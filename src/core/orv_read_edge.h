// The edge of the framework's file readers and writers. A reader's steps
// throw what stops them (its own failure with a code, a file exception, no
// memory); the edge, one per reader, turns that into the result 0 and a code
// of orv_error_codes.h through the caller's optional output.
#pragma once
#include <new>

#include "core/orv_error_codes.h"
#include "platform/plat_exception.h"

// The code through an optional output (none given: nothing).
inline void OrvSetCode(int* code, int value) {
  if (code != nullptr) *code = value;
}

// Thrown by a reader's step that meets damage it cannot pass, with the code
// the read ends with (0 keeps the code already given).
struct OrvReadFailure {
  int code;
};

// Runs a reader's steps and answers what they answer; what they throw ends
// the read with 0: an OrvReadFailure with its code, a file exception with
// kOrvErrorShortRead, no memory with kOrvErrorNoMemory.
template <typename Steps>
int OrvReadEdge(int* code, Steps&& steps) {
  try {
    return steps();
  } catch (const OrvReadFailure& failure) {
    if (failure.code != 0) OrvSetCode(code, failure.code);
  } catch (const CException&) {
    OrvSetCode(code, kOrvErrorShortRead);
  } catch (const std::bad_alloc&) {
    OrvSetCode(code, kOrvErrorNoMemory);
  }
  return 0;
}

// Runs a writer's steps and answers what they answer; a file exception ends
// the write with 0 and fileCode (kOrvErrorWriteException for a block,
// kOrvErrorWriteFailed for a whole file).
template <typename Steps>
int OrvWriteEdge(int* code, int fileCode, Steps&& steps) {
  try {
    return steps();
  } catch (const CException&) {
    OrvSetCode(code, fileCode);
  }
  return 0;
}
