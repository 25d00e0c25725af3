// The expression evaluator: runs a calculated field's tokens for one record
// and answers 0 (failed), 1 (a number) or 2 (a text), with the value as a
// number and a text. Also the per-table scratch-buffer pool, the nesting
// guard, the text form and tidying of numbers, linked values and rank fields.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class OrvCalcTable;

// L, the units of every text value: the setting DbCalcStrLen plus 1, kept
// within 256 to 16384.
int OrvCalcTextLengthFor(int setting);
// L of this process: SystemEnvMgr/DbCalcStrLen (default 1023), read once.
int OrvCalcTextLength();

// The scratch buffers of one table: 256 text slots of L units each per
// buffer, one buffer per active nesting level, grown on demand and kept. The
// lock is entered by Acquire and left by Release, so evaluations of one
// table are serialised across threads; one thread may nest.
class OrvCalcBufferPool {
 public:
  OrvCalcBufferPool() = default;
  OrvCalcBufferPool(const OrvCalcBufferPool&) = delete;
  OrvCalcBufferPool& operator=(const OrvCalcBufferPool&) = delete;

  char16_t* Acquire();
  void Release(char16_t* buffer);
  int BufferCount() const { return static_cast<int>(buffers_.size()); }

 private:
  std::recursive_mutex lock_;
  std::vector<std::unique_ptr<char16_t[]>> buffers_;
  std::vector<uint8_t> in_use_;
};

// The nesting limit: at most this many evaluations are active at once.
constexpr int kOrvCalcMaxNesting = 11;

// The entry of the cell reader: the guard, a scratch buffer of the table's
// pool, then OrvCalcEvaluate. The number is always written (0 on failure);
// the text (L units) only on success. A caller that reads only the number may
// pass a null text; the result's text is then not made.
int OrvCalcEvaluateNested(OrvCalcTable& table, int field, int record, double* number, char16_t* text);
// The same without the guard and the pool; `scratch` holds 256 x L units.
int OrvCalcEvaluate(OrvCalcTable& table, int field, int record, double* number, char16_t* text, char16_t* scratch);

// The rank value of a record for a rank field (CalcMode 2), with the rank's
// flag bit 0 in `flag`; 0 when none applies.
int32_t OrvCalcEvaluateRank(OrvCalcTable& table, int field, int record, int* flag);
// Looks the rank source's name up among the fields and keeps the index in the
// rank definition; 1 when found.
int OrvCalcResolveRankSource(OrvCalcTable& table, int field);
// 1 when the field's CalcMode is 1 or 3 and its stored flag is 0.
int OrvCalcIsCalcField(OrvCalcTable& table, int field);

// Text form of a number: "0" for 0, "%20.15e" above 1e15 or below 1e-10 in
// magnitude, else the shortest fixed form with at most `digits` decimals.
// `out` holds at least 32 units.
void OrvCalcFormatNumber(char16_t* out, double number, int digits);
// The number printed ("%20.15e" above 1e15 or between 1e-100 and 1e-10 in
// magnitude, else "%.16f") and read back, without its floating-point noise.
double OrvCalcTidyNumber(double number);

// A field's value in a record (n <= 1 and from_end 0), or its n-th linked
// value (from the end with from_end 1), in access mode `mode` (1 when 0 or
// less): the display text cut to `capacity` units with its terminator, and the
// number; 1, or 0 with an empty text and 0 when there is none.
int OrvCalcFetchLinked(OrvCalcTable& table, int field, int record, char16_t* text, int capacity, double* number,
                       int mode, int n, int from_end);
