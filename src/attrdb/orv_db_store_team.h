// Storing blocks of rows into a table's fields on several threads at once:
// the fields are shared out among the threads, each thread stores the cells
// of its own fields for every row of a block, so that no two threads touch
// one field. Only for tables whose stores change nothing but the cells,
// their fields' text stores and the records' marks (see Serves); the marks
// are set afterwards on the caller's thread, a block at a time (also when
// the caller stores alone).
#pragma once
#include <barrier>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <thread>
#include <vector>

#include "attrdb/orv_db.h"

class OrvDbStoreTeam {
 public:
  // Stores rows [from, to) of the block into the records from `record` on
  // for the columns of one field (`columns`, in column order).
  using StoreRow = std::function<void(const std::vector<std::size_t>& columns, std::size_t from, std::size_t to,
                                      int32_t record)>;

  // The fields of `fieldOf` (a field for each column, -1 for none) shared
  // out among at most `threads` threads, at first by the work their types
  // give, later by the time they took; a team of the caller's thread alone
  // when the table or the fields are not served.
  OrvDbStoreTeam(OrvDb* table, const std::vector<int>& fieldOf, int threads, StoreRow store);
  ~OrvDbStoreTeam();
  OrvDbStoreTeam(const OrvDbStoreTeam&) = delete;
  OrvDbStoreTeam& operator=(const OrvDbStoreTeam&) = delete;

  // Whether several threads can store into the table's fields: stores that
  // only mark the table modified and the record marked (no tracked rows or
  // layer to stamp) into fields of plain text, number, date, decimal and
  // yes/no values.
  static bool Serves(OrvDb* table, const std::vector<int>& fieldOf);
  // The number of threads that store.
  std::size_t Threads() const { return shares_.size(); }
  // Rows [from, to) of the block into the records from `firstRecord` on;
  // false when a thread failed (out of memory).
  bool StoreBlock(std::size_t from, std::size_t to, int32_t firstRecord);

 private:
  void StoreShare(std::size_t share);
  // The share's rows of the block, the records its stores would stamp
  // noted in its notes.
  void StoreNotedShare(std::size_t share);
  void Work(std::size_t share);

  OrvDb* table_;
  StoreRow store_;
  // Whether the table and fields are served (see Serves): their stamps
  // are noted and given after each block, on the caller's thread.
  bool served_;
  // The columns of each field, and the fields (by group) of each share.
  std::vector<std::vector<std::size_t>> groups_;
  std::vector<std::vector<std::size_t>> shares_;
  // The time each field took since the last sharing out, and the blocks stored.
  std::vector<double> spent_;
  std::size_t blocks_ = 0;
  std::vector<std::thread> helpers_;
  std::barrier<> sync_;
  // The block the threads store; written by the caller between blocks.
  std::size_t from_ = 0, to_ = 0;
  int32_t firstRecord_ = 0;
  bool stop_ = false;
  std::vector<char> failed_;
  std::vector<OrvDb::StampNotes> notes_;
};
