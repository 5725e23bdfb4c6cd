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
