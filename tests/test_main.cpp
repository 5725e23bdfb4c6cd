// Entry of every test binary: headless SDL and the folders of the source and
// the built content, unless the environment already names them.
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("QUORIN_SOURCE_DIR", QUORIN_TEST_SOURCE_DIR, 0);
    setenv("QUORIN_CONTENT_DIR", QUORIN_TEST_CONTENT_DIR, 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
