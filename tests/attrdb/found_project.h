// A project that the process's project finder finds by its object id for as
// long as it lives; the finder installed before comes back after it.
#pragma once
#include "core/orv_base.h"
#include "foundation/qy_scoped_hook.h"

class FoundProject : public OrvBase {
 public:
  explicit FoundProject(int id) {
    SetObjectId(id);
    current_ = this;
  }
  ~FoundProject() override { current_ = nullptr; }
  FoundProject(const FoundProject&) = delete;
  FoundProject& operator=(const FoundProject&) = delete;

 private:
  static OrvBase* Find(int id) { return current_ && id == current_->GetObjectId() ? current_ : nullptr; }
  inline static FoundProject* current_ = nullptr;
  QyScopedHook<OrvProjectFinder> finder_{&OrvSetProjectFinder, &Find};
};
