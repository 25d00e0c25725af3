// A project's web-tile background of the web-map module as the project keeps
// it: the four display options in its section, for the project's tests
// without the web-map module.
#pragma once
#include "fake_member_record.h"
#include "project/orv_web_tile_member.h"

class FakeWebTileBackground : public OrvWebTileMember {
 public:
  static OrvWebTileMember* Make() { return new FakeWebTileBackground(); }

  int SaveBinary(CFile* file, int*, QyProgress*) override {
    FakeMemberRecord{{Fit, Mono, GammaLevel, Alpha}, GetTitle()}.Save(file);
    return 1;
  }
  int LoadBinary(CFile* file, int*, QyProgress*) override {
    FakeMemberRecord record{{0, 0, 0, 0}, {}};
    if (!record.Load(file)) return 0;
    Fit = record.values[0];
    Mono = record.values[1];
    GammaLevel = record.values[2];
    Alpha = record.values[3];
    OrvBase::SetTitle(record.text.c_str());
    return 1;
  }
};
