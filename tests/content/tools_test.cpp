// The tools' command lines: help on request, and on bad input a message
// naming the file and line with a non-zero exit.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/content/content_fixture.h"

namespace {

// runs a tool with its output and errors captured; returns the exit code
int run(const std::string &tool, const std::string &args, std::string *output) {
    std::string command = std::string(QUORIN_TEST_TOOLS_DIR) + "/" + tool + " " + args + " 2>&1";
    FILE *p = popen(command.c_str(), "r");
    if (!p) return -1;
    output->clear();
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) output->append(buffer, n);
    int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<uint8_t> text(const std::string &s) { return std::vector<uint8_t>(s.begin(), s.end()); }

}  // namespace

TEST(ToolCommandLines, HelpAndRefusals) {
    ScratchDir dir;
    std::string out;
    for (const char *tool : {"grppack", "mapc", "mapdump", "artgen", "palgen", "sndgen", "endscreen", "anmgen", "demorec"}) {
        EXPECT_EQ(run(tool, "--help", &out), 0) << tool;
        EXPECT_NE(out.find("usage:"), std::string::npos) << tool;
        EXPECT_NE(run(tool, "", &out), 0) << tool;   // nothing to do is an error
    }
    put_file("bad.txt", text("start 0 0\nsector\n  loop\n  point 0 0\n  point 9 0\n  pont 9 9\nend\n"));
    EXPECT_EQ(run("mapc", "bad.txt out.map", &out), 1);
    EXPECT_NE(out.find("bad.txt:6:"), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists("out.map"));

    put_file("good.txt", text("start 10 10\nsector\n  loop\n  point 0 0\n  point 99 0\n  point 99 99\n  point 0 99\nend\n"));
    ASSERT_EQ(run("mapc", "good.txt good.map", &out), 0) << out;
    ASSERT_EQ(run("mapdump", "good.map --text back.txt --picture top.png", &out), 0) << out;
    EXPECT_EQ(run("mapc", "back.txt again.map", &out), 0) << out;
    EXPECT_EQ(get_file("good.map"), get_file("again.map"));
    EXPECT_EQ(get_file("top.png")[1], 'P');

    ASSERT_EQ(run("grppack", "pack t.grp good.map back.txt", &out), 0) << out;
    ASSERT_EQ(run("grppack", "list t.grp", &out), 0);
    EXPECT_NE(out.find("good.map"), std::string::npos);
    std::filesystem::create_directory("x");
    ASSERT_EQ(run("grppack", "extract t.grp x GOOD.MAP", &out), 0) << out;
    EXPECT_EQ(get_file("x/good.map"), get_file("good.map"));
    EXPECT_EQ(run("grppack", "pack u.grp good.map x/good.map", &out), 1);   // same name twice
    EXPECT_NE(out.find("twice"), std::string::npos) << out;
    EXPECT_EQ(run("grppack", "list good.map", &out), 1);
    EXPECT_NE(out.find("not a group archive"), std::string::npos) << out;

    put_file("walk.txt", text("level 1 1 2\nticks 10 forward 40 fly\n"));
    EXPECT_EQ(run("demorec", "--out demos --hashes hashes.txt walk.txt", &out), 1);
    EXPECT_NE(out.find("walk.txt:2: unknown input \"fly\""), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists("demos"));

    put_file("screen.txt", text("1F|too few rows\n"));
    EXPECT_EQ(run("endscreen", "screen.txt end.bin", &out), 1);
    EXPECT_NE(out.find("screen.txt"), std::string::npos);
}

// The generated stress levels compile, with the rooms' doorways and the
// cells' shared sides paired, the monsters placed, and sizes past the
// engine's limits refused.
TEST(ToolCommandLines, StressLevelsCompileWithTheirDoorwaysPaired) {
    ScratchDir dir;
    std::string out;
    struct Case {
        const char *args;
        size_t sectors, walls, sprites, paired;
    } cases[] = {
        // 9 rooms of 4 corners and a pillar, 12 doorways adding 2 points to
        // each of their rooms, each doorway paired at both ends
        {"rooms 3 10 t.txt", 9 + 12, 9 * 8 + 12 * 4 + 12 * 4, 11, 12 * 4},
        {"hall 3 20 t.txt", 9, 9 * 8, 21, 12 * 2},
        {"cells 4 63 t.txt", 16, 16 * 8, 64, 24 * 2},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(run("stressgen", c.args, &out), 0) << c.args << ": " << out;
        CntMap map;
        std::string error;
        ASSERT_TRUE(map_compile_file("t.txt", &map, &error)) << c.args << ": " << error;
        EXPECT_EQ(map.sectors.size(), c.sectors) << c.args;
        EXPECT_EQ(map.walls.size(), c.walls) << c.args;
        EXPECT_EQ(map.sprites.size(), c.sprites) << c.args;
        size_t paired = 0;
        for (const WallRecord &w : map.walls) paired += w.other_wall >= 0;
        EXPECT_EQ(paired, c.paired) << c.args;
    }
    // the largest hall fills the engine exactly
    ASSERT_EQ(run("stressgen", "hall 32 0 full.txt", &out), 0) << out;
    CntMap full;
    std::string error;
    ASSERT_TRUE(map_compile_file("full.txt", &full, &error)) << error;
    EXPECT_EQ(full.sectors.size(), size_t(ENG_MAX_SECTORS));
    EXPECT_EQ(full.walls.size(), size_t(ENG_MAX_WALLS));
    for (const char *bad : {"hall 33 0 x.txt", "rooms 1 0 x.txt", "cells 4 256 x.txt", "tower 4 0 x.txt"})
        EXPECT_EQ(run("stressgen", bad, &out), 2) << bad;
}
