// Every GUI test runs against a project database of its own in a scratch folder, never the
// user's: dropping a folder in the default project asks the database for the project list.
#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace vesk {
namespace {

class ScratchMemoryDatabase : public ::testing::Environment {
public:
    void SetUp() override {
        dir_ = std::make_unique<test::TempDir>();
        ::setenv("VESK_MEMORY_DB", (*dir_ / "vesk.db").c_str(), 1);
    }
    void TearDown() override { dir_.reset(); }

private:
    std::unique_ptr<test::TempDir> dir_;
};

[[maybe_unused]] ::testing::Environment* const scratch_memory_database =
    ::testing::AddGlobalTestEnvironment(new ScratchMemoryDatabase);

}  // namespace
}  // namespace vesk
