#include "attrdb/orv_db_store_team.h"

#include <algorithm>
#include <map>
#include <utility>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"

namespace {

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

// The columns shared out among at most `threads` shares, the columns of one
// field always in one share; one share of every column when the table or a
// field is not served.
std::vector<std::vector<std::size_t>> Share(OrvDb* table, const std::vector<int>& fieldOf, int threads) {
  std::vector<std::size_t> all;
  for (std::size_t c = 0; c < fieldOf.size(); ++c)
    if (fieldOf[c] >= 0) all.push_back(c);
  if (threads < 2 || !OrvDbStoreTeam::Serves(table, fieldOf)) return {all};
  // The fields by their work, heaviest first, each to the lightest share.
  std::map<int, std::vector<std::size_t>> columnsOf;
  for (std::size_t c : all) columnsOf[fieldOf[c]].push_back(c);
  std::vector<std::pair<int, int>> fields;  // weight, field
  for (const auto& [field, columns] : columnsOf)
    fields.emplace_back(StoreWeight(table->GetField(field)) * static_cast<int>(columns.size()), field);
  std::stable_sort(fields.begin(), fields.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(threads), fields.size());
  std::vector<std::vector<std::size_t>> shares(std::max<std::size_t>(count, 1));
  std::vector<int> load(shares.size(), 0);
  for (const auto& [weight, field] : fields) {
    const std::size_t lightest = static_cast<std::size_t>(std::min_element(load.begin(), load.end()) - load.begin());
    load[lightest] += weight;
    for (std::size_t c : columnsOf[field]) shares[lightest].push_back(c);
  }
  // Each share stores its columns in column order.
  for (auto& share : shares) std::sort(share.begin(), share.end());
  return shares;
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
      shares_(Share(table, fieldOf, threads)),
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
  for (std::size_t row = from_; row < to_; ++row)
    store_(shares_[share], row, firstRecord_ + static_cast<int32_t>(row - from_));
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
  if (helpers_.empty()) {
    from_ = from;
    to_ = to;
    firstRecord_ = firstRecord;
    StoreShare(0);
    return true;
  }
  from_ = from;
  to_ = to;
  firstRecord_ = firstRecord;
  // Each thread notes the records its stores would stamp; they are stamped
  // here once the block is stored.
  sync_.arrive_and_wait();
  StoreNotedShare(0);
  sync_.arrive_and_wait();
  for (std::size_t row = 0; row < to_ - from_; ++row)
    for (const OrvDb::StampNotes& notes : notes_)
      if (notes.stamped[row]) {
        table_->StampRecordTime(firstRecord_ + static_cast<int32_t>(row));
        break;
      }
  for (const OrvDb::StampNotes& notes : notes_)
    for (int32_t record : notes.others) table_->StampRecordTime(record);
  bool ok = true;
  for (char& failed : failed_) {
    ok = ok && !failed;
    failed = 0;
  }
  return ok;
}
