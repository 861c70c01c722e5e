// SPDX-License-Identifier: GPL-3.0-or-later
// Blu-ray folders as inputs.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstdlib>

#include "support/bluray_fixture.h"
#include "support/packages.h"
#include "support/program_run.h"

namespace ostrel {
namespace {

using namespace fixture;
namespace fs = std::filesystem;

TEST(BluRayInput, Debug) {
    const BluRayFixture& disc = SharedBluRayFolder();
    ASSERT_TRUE(disc.made) << disc.log;
    if (std::getenv("KEEP")) fs::copy(disc.disc, std::getenv("KEEP"), fs::copy_options::recursive);
}

}  // namespace
}  // namespace ostrel
