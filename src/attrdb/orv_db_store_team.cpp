#include "attrdb/orv_db_store_team.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <utility>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"

namespace {

// Blocks between two sharings out of the fields by the time they took.
constexpr std::size_t kShareAgainBlocks = 16;

// The work of storing one value of the field, roughly: a text goes into the
// field's text store, a number or date is parsed; 0 for a field no thread
// but the caller's may store into.
int StoreWeight(const OrvDbField* field) {
  switch (field->GetSetterType()) {
    case 0:
    case 9: return 3;
    case 1:
    case 2:
    case 3:
    case 5:
    case 8:
    case 23:
    case 32: return 2;
    case 4:
    case 10:
    case 16: return (field->DispFlags & 8) ? 0 : 2;  // not the degree-minute-second texts
    default: return 0;
  }
}

// The columns of each field (in column order), fields in the order of
// their first column.
std::vector<std::vector<std::size_t>> Groups(const std::vector<int>& fieldOf) {
  std::map<int, std::size_t> groupOf;
  std::vector<std::vector<std::size_t>> groups;
  for (std::size_t c = 0; c < fieldOf.size(); ++c) {
    if (fieldOf[c] < 0) continue;
    auto [it, added] = groupOf.emplace(fieldOf[c], groups.size());
    if (added) groups.emplace_back();
    groups[it->second].push_back(c);
  }
  return groups;
}

// The groups shared out among `count` shares by their work, heaviest first,
// each to the lightest share.
std::vector<std::vector<std::size_t>> Share(const std::vector<double>& work, std::size_t count) {
  std::vector<std::size_t> order(work.size());
  for (std::size_t g = 0; g < order.size(); ++g) order[g] = g;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return work[a] > work[b]; });
  std::vector<std::vector<std::size_t>> shares(std::max<std::size_t>(count, 1));
  std::vector<double> load(shares.size(), 0);
  for (std::size_t g : order) {
    // (Of shares as light, the one of fewest fields.)
    std::size_t lightest = 0;
    for (std::size_t k = 1; k < shares.size(); ++k)
      if (load[k] < load[lightest] || (load[k] == load[lightest] && shares[k].size() < shares[lightest].size()))
        lightest = k;
    load[lightest] += work[g];
    shares[lightest].push_back(g);
  }
  for (auto& share : shares) std::sort(share.begin(), share.end());
  return shares;
}

// The first shares, by the fields' types: one share of every group when
// the table or a field is not served.
std::vector<std::vector<std::size_t>> FirstShares(OrvDb* table, const std::vector<int>& fieldOf,
                                                  const std::vector<std::vector<std::size_t>>& groups, int threads,
                                                  bool served) {
  if (threads < 2 || groups.size() < 2 || !served) {
    std::vector<std::size_t> all(groups.size());
    for (std::size_t g = 0; g < all.size(); ++g) all[g] = g;
    return {all};
  }
  std::vector<double> work;
  for (const auto& columns : groups)
    work.push_back(StoreWeight(table->GetField(fieldOf[columns.front()])) * static_cast<double>(columns.size()));
  return Share(work, std::min<std::size_t>(static_cast<std::size_t>(threads), groups.size()));
}

}  // namespace

bool OrvDbStoreTeam::Serves(OrvDb* table, const std::vector<int>& fieldOf) {
  if (!table->StampsOnlyMarkRecords()) return false;
  for (int field : fieldOf)
    if (field >= 0 && StoreWeight(table->GetField(field)) == 0) return false;
  return true;
}

OrvDbStoreTeam::OrvDbStoreTeam(OrvDb* table, const std::vector<int>& fieldOf, int threads, StoreRow store)
    : table_(table),
      store_(std::move(store)),
      served_(Serves(table, fieldOf)),
      groups_(Groups(fieldOf)),
      shares_(FirstShares(table, fieldOf, groups_, threads, served_)),
      spent_(groups_.size(), 0.0),
      sync_(static_cast<std::ptrdiff_t>(shares_.size())),
      failed_(shares_.size(), 0),
      notes_(shares_.size()) {
  for (std::size_t share = 1; share < shares_.size(); ++share) {
    try {
      helpers_.emplace_back([this, share] { Work(share); });
    } catch (const std::system_error&) {
      // No more threads to be had: the shares left are stored by the caller.
      for (std::size_t rest = share; rest < shares_.size(); ++rest)
        shares_[0].insert(shares_[0].end(), shares_[rest].begin(), shares_[rest].end());
      std::sort(shares_[0].begin(), shares_[0].end());
      shares_.resize(share);
      // The barrier counts the threads that started: the ones that did not
      // leave it at once, for good.
      for (std::size_t gone = share; gone < failed_.size(); ++gone) sync_.arrive_and_drop();
      failed_.resize(share);
      notes_.resize(share);
      break;
    }
  }
}

OrvDbStoreTeam::~OrvDbStoreTeam() {
  if (helpers_.empty()) return;
  stop_ = true;
  sync_.arrive_and_wait();
  for (std::thread& helper : helpers_) helper.join();
}

void OrvDbStoreTeam::StoreShare(std::size_t share) {
  if (!served_) {
    // On the caller's thread alone: row by row, every column in turn.
    for (std::size_t row = from_; row < to_; ++row)
      for (std::size_t g : shares_[share])
        store_(groups_[g], row, row + 1, firstRecord_ + static_cast<int32_t>(row - from_));
    return;
  }
  if (helpers_.empty()) {
    // Alone: a field at a time.
    for (std::size_t g : shares_[share]) store_(groups_[g], from_, to_, firstRecord_);
    return;
  }
  // A field at a time, its time taken for the next sharing out.
  for (std::size_t g : shares_[share]) {
    const auto start = std::chrono::steady_clock::now();
    store_(groups_[g], from_, to_, firstRecord_);
    spent_[g] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
}

void OrvDbStoreTeam::StoreNotedShare(std::size_t share) {
  OrvDb::StampNotes& notes = notes_[share];
  notes.first = firstRecord_;
  notes.stamped.assign(to_ - from_, 0);
  notes.others.clear();
  OrvDb::NoteStampsOnThisThread(&notes);
  try {
    StoreShare(share);
  } catch (...) {
    failed_[share] = 1;
  }
  OrvDb::NoteStampsOnThisThread(nullptr);
}

void OrvDbStoreTeam::Work(std::size_t share) {
  for (;;) {
    sync_.arrive_and_wait();  // a block is ready, or the team stops
    if (stop_) return;
    StoreNotedShare(share);
    sync_.arrive_and_wait();  // the block is stored
  }
}

bool OrvDbStoreTeam::StoreBlock(std::size_t from, std::size_t to, int32_t firstRecord) {
  from_ = from;
  to_ = to;
  firstRecord_ = firstRecord;
  if (!served_) {
    StoreShare(0);
    return true;
  }
  // Each thread notes the records its stores would stamp; they are stamped
  // here once the block is stored.
  if (!helpers_.empty()) sync_.arrive_and_wait();
  StoreNotedShare(0);
  if (!helpers_.empty()) sync_.arrive_and_wait();
  std::vector<uint8_t>& stamped = notes_[0].stamped;
  for (std::size_t k = 1; k < notes_.size(); ++k)
    for (std::size_t row = 0; row < stamped.size(); ++row) stamped[row] |= notes_[k].stamped[row];
  table_->StampRecordsTime(firstRecord_, stamped);
  for (const OrvDb::StampNotes& notes : notes_)
    for (int32_t record : notes.others) table_->StampRecordTime(record);
  // The fields shared out again by the time they took, after the first
  // block and then every kShareAgainBlocks blocks.
  if (++blocks_ == 1 || blocks_ % kShareAgainBlocks == 0) {
    shares_ = Share(spent_, shares_.size());
    std::fill(spent_.begin(), spent_.end(), 0.0);
  }
  bool ok = true;
  for (char& failed : failed_) {
    ok = ok && !failed;
    failed = 0;
  }
  return ok;
}
