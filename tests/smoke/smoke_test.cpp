/*
 * Taking the address of launcher_entry makes the link need the launcher.
 */
#include <gtest/gtest.h>
#include "launcher/launcher.h"

TEST(Smoke, Links) { EXPECT_NE(&launcher_entry, nullptr); }
