// Starts SoX once for the whole engine suite, as the program does at start-up.
#include <gtest/gtest.h>
#include <sox.h>

namespace {

class SoxEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_EQ(sox_init(), SOX_SUCCESS);
        ASSERT_EQ(sox_format_init(), SOX_SUCCESS);
    }
    void TearDown() override
    {
        sox_format_quit();
        sox_quit();
    }
};

[[maybe_unused]] ::testing::Environment* const sox_environment =
    ::testing::AddGlobalTestEnvironment(new SoxEnvironment);

}  // namespace
