// Thread-count queries of the numeric loops. Every such loop runs on the
// calling thread alone, so the answers are constants: a loop that splits its
// work by ThreadCount gets exactly one share.
//
// The C library here has no hook that turns a failed math function's result
// into 0.0: sqrt of a negative number gives NaN and log(0) gives -infinity.
// Code that relies on a failed function answering 0.0 tests the result with
// QyMathResultOrZero where it calls.
#pragma once
#include <cmath>

struct QyOmp {
  static int ThreadNumber() { return 0; }
  static int ThreadCount() { return 1; }
  static int InParallel() { return 0; }
  static int MaxThreads() { return 1; }
};

// The value, or 0.0 when a math function failed (NaN or infinite).
inline double QyMathResultOrZero(double value) { return std::isfinite(value) ? value : 0.0; }
