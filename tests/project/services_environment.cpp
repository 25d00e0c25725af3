// Every test here runs with the project module's services of the lower
// modules installed, as the start-up installs them, and with the members
// that higher modules give a project (print settings, the web-tile
// background, map services, quick shapes) as the fakes of tests/support.
#include <gtest/gtest.h>

#include "../support/fake_map_service.h"
#include "../support/fake_print_info.h"
#include "../support/fake_quick_shapes.h"
#include "../support/fake_web_tile_background.h"
#include "../support/project_services.h"
#include "project/orv_map_service_member.h"
#include "project/orv_print_info_member.h"
#include "project/orv_sketch_codec.h"
#include "project/orv_web_tile_member.h"

namespace {

class ProjectServices : public ::testing::Environment {
 public:
  void SetUp() override {
    InstallProjectServices();
    OrvSetPrintInfoMaker(&FakePrintInfo::Make);
    OrvSetWebTileMaker(&FakeWebTileBackground::Make);
    OrvSetMapServiceMaker(&FakeMapService::Make);
    OrvSetQuickShapeCodec(FakeQuickShapes::Codec());
  }
};

const ::testing::Environment* const kProjectServices = ::testing::AddGlobalTestEnvironment(new ProjectServices);

}  // namespace
