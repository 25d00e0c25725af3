// Project documents find their members' projects by id through the start-up
// services: every test here runs with them installed.
#include <gtest/gtest.h>

#include "app/app_services.h"

namespace {

class StartUpServices : public ::testing::Environment {
 public:
  void SetUp() override { VelunorInstallServices(); }
};

const ::testing::Environment* const kStartUpServices = ::testing::AddGlobalTestEnvironment(new StartUpServices);

}  // namespace
