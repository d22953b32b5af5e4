// Test entry point: FreeImage is initialised once for the whole program.
#include <FreeImage.h>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    FreeImage_Initialise(FALSE);
    testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    FreeImage_DeInitialise();
    return status;
}
