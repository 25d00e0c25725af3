// A settings file of the test's own in a scratch folder, set as the default
// profile for the object's lifetime: test processes running at the same time
// never read or overwrite each other's settings.
#pragma once
#include "foundation/qy_profile_store.h"
#include "test_scratch.h"

class ScopedProfileFile {
 public:
  ScopedProfileFile() {
    QyResetProfileStore();
    QySetProfileFile(scratch.Wide("velunor.ini").c_str());
  }
  ~ScopedProfileFile() { QyResetProfileStore(); }
  ScopedProfileFile(const ScopedProfileFile&) = delete;
  ScopedProfileFile& operator=(const ScopedProfileFile&) = delete;

  TestScratch scratch;
};
