#include "attrdb/orv_record_marks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The marks as a plain byte array, changed by the same rules.
struct MarksModel {
  std::vector<uint8_t> bytes;
  void Remove(int32_t first, int32_t count, int32_t last) {
    std::copy(bytes.begin() + first + count, bytes.begin() + last + 1, bytes.begin() + first);
    std::fill(bytes.begin() + last - count + 1, bytes.begin() + last + 1, 0);
  }
};

void ExpectSame(const OrvRecordMarks& marks, const MarksModel& model, const std::string& step) {
  ASSERT_EQ(marks.Size(), static_cast<int32_t>(model.bytes.size())) << step;
  for (int32_t r = 0; r < marks.Size(); ++r) ASSERT_EQ(marks.Get(r), model.bytes[r]) << step << " row " << r;
}

}  // namespace

// Long random runs of every change, with front removals (which move the
// start of the array), runs of bit 0 that grow, split and close over removed
// rows, and the bytes handed out now and then, read back after every step.
TEST(OrvRecordMarks, EveryChangeReadsAsOnAPlainArray) {
  for (unsigned seed = 1; seed <= 4; ++seed) {
    std::srand(seed);
    OrvRecordMarks marks;
    MarksModel model;
    marks.Assign(600);
    model.bytes.assign(600, 0);
    int32_t last = 500;  // the rows in use, as a table's record count
    for (int step = 0; step < 3000; ++step) {
      const std::string name = "seed " + std::to_string(seed) + " step " + std::to_string(step);
      const int32_t size = marks.Size();
      const int what = std::rand() % 10;
      if (what <= 2) {
        const int32_t first = std::rand() % (last + 1);
        const int32_t end = std::min(last, first + std::rand() % 300);
        marks.MarkRows(first, end);
        for (int32_t r = first; r <= end; ++r) model.bytes[r] |= 1;
      } else if (what == 3) {
        const int32_t row = std::rand() % size;
        const uint8_t value = static_cast<uint8_t>(std::rand() % 4 * 2 + (std::rand() % 3 == 0));
        marks.Set(row, value);
        model.bytes[row] = value;
      } else if (what == 4) {
        const int32_t row = std::rand() % size;
        marks.Mark(row);
        model.bytes[row] |= 1;
      } else if (what <= 6 && last > 2) {
        // Mostly near the front.
        const int32_t first = std::rand() % 2 ? std::rand() % 5 : std::rand() % last;
        const int32_t count = std::max(1, std::min(last - first + 1, 1 + std::rand() % 40));
        marks.Remove(first, count, last);
        model.Remove(first, count, last);
      } else if (what == 7) {
        last = std::min(size - 1, last + std::rand() % 60);
      } else if (what == 8) {
        const int32_t count = std::max(last + 1, size + std::rand() % 200 - 60);
        marks.Resize(count);
        model.bytes.resize(static_cast<size_t>(count), 0);
        if (std::rand() % 2) {
          marks.ZeroFrom(last + 1);
          std::fill(model.bytes.begin() + last + 1, model.bytes.end(), 0);
        }
      } else if (std::rand() % 8 == 0) {
        const uint8_t* data = marks.Data();
        ASSERT_TRUE(std::equal(model.bytes.begin(), model.bytes.end(), data)) << name;
        if (std::rand() % 2) {
          marks.Clear();
          std::fill(model.bytes.begin(), model.bytes.end(), 0);
        }
      }
      ExpectSame(marks, model, name);
    }
  }
}

// Removing rows at the front again and again costs no pass over the rows
// behind them: row 0's place moves on, and the array is compacted only when
// its room runs out, with every mark still in place.
TEST(OrvRecordMarks, FrontRemovalsKeepTheMarksBehind) {
  OrvRecordMarks marks;
  MarksModel model;
  const int32_t rows = 20000;
  marks.Assign(rows + 1);
  model.bytes.assign(rows + 1, 0);
  int32_t last = rows - 2000;
  for (int32_t r = 0; r <= last; r += 7) {
    marks.Set(r, 2);
    model.bytes[r] = 2;
  }
  for (int round = 0; round < 400; ++round) {
    marks.MarkRows(1, last);
    for (int32_t r = 1; r <= last; ++r) model.bytes[r] |= 1;
    marks.Set(1, 4);
    model.bytes[1] = 4;
    marks.Remove(1, 10, last);
    model.Remove(1, 10, last);
    last -= 5;
  }
  ExpectSame(marks, model, "after the removals");
}

// Marks of records appended and removed again at the end, then removals at
// the front that run out of room after the last row (so that the bytes grow,
// from the heap and as mapped pages), at sizes below and above the step
// where the bytes move to mapped pages: every mark stays in place.
TEST(OrvRecordMarks, RemovalsAtTheEndAndFrontAcrossGrowthSteps) {
  for (int32_t rows : {30000, 5 << 20}) {
    SCOPED_TRACE(rows);
    OrvRecordMarks marks;
    MarksModel model;
    marks.Assign(rows + 1);
    model.bytes.assign(rows + 1, 0);
    int32_t last = rows - rows / 4;
    for (int32_t r = 0; r <= last; r += 5) {
      marks.Set(r, 2);
      model.bytes[r] = 2;
    }
    // A tenth appended after last, marked, and removed again.
    const int32_t appended = rows / 10;
    for (int32_t r = last + 1; r <= last + appended; ++r) {
      marks.Mark(r);
      model.bytes[r] |= 1;
    }
    marks.Remove(last + 1, appended, last + appended);
    model.Remove(last + 1, appended, last + appended);
    ExpectSame(marks, model, "after the removal at the end");
    // Front removals (now and then marking the rows behind, as a record
    // move does) until the room at the end has grown once and run out more
    // than once.
    int32_t removed = 0;
    for (int round = 0; removed < rows / 3; ++round) {
      const int32_t count = rows / 200 + round * 977 % 5000;
      if (round % 10 == 0) {
        marks.MarkRows(1, last);
        for (int32_t r = 1; r <= last; ++r) model.bytes[r] |= 1;
      }
      marks.Set(2, 6);
      model.bytes[2] = 6;
      marks.Remove(1, count, last);
      model.Remove(1, count, last);
      // The rows that came free at the end take new marks.
      marks.Set(last, 8);
      model.bytes[last] = 8;
      removed += count;
    }
    ExpectSame(marks, model, "after the front removals");
    const uint8_t* data = marks.Data();
    EXPECT_TRUE(std::equal(model.bytes.begin(), model.bytes.end(), data));
  }
}
