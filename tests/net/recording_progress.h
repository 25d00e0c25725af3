// A progress object that records what the transfers report and answers a
// cancel after a given number of questions.
#pragma once
#include <string>
#include <vector>

#include "foundation/qy_progress.h"
#include "platform/plat_utf8.h"

class RecordingProgress : public QyProgress {
 public:
  void End() override { ++ends; }
  int SetProgress(int64_t done, int64_t total) override {
    progress.push_back({done, total});
    return abandonAt > 0 && static_cast<int>(progress.size()) >= abandonAt ? 1 : 0;
  }
  void SetDetailText(const char16_t* text) override { details.push_back(plat::ToUtf8(text)); }
  int QueryCancel() override { return cancelAfter >= 0 && ++questions > cancelAfter ? 1 : 0; }
  void SetLabel1(const char16_t* text) override { label = plat::ToUtf8(text); }
  void SetText(const char16_t* text) override { this->text = plat::ToUtf8(text); }

  int ends = 0;
  int questions = 0;
  int cancelAfter = -1;  // -1: never
  int abandonAt = 0;     // 0: never
  std::vector<std::pair<int64_t, int64_t>> progress;
  std::vector<std::string> details;
  std::string label, text;
};
