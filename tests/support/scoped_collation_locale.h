// Sets LC_ALL for the object's lifetime and has the collation take the
// locale again, on the way in and after the old value is put back.
#pragma once
#include <optional>

#include "platform/plat_collate.h"
#include "scoped_env.h"

class ScopedCollationLocale {
 public:
  explicit ScopedCollationLocale(const char* name) {
    env_.emplace("LC_ALL", name);
    plat::ReloadCollationLocale();
  }
  ~ScopedCollationLocale() {
    env_.reset();
    plat::ReloadCollationLocale();
  }
  ScopedCollationLocale(const ScopedCollationLocale&) = delete;
  ScopedCollationLocale& operator=(const ScopedCollationLocale&) = delete;

 private:
  std::optional<ScopedEnv> env_;
};
