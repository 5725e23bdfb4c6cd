/*
 * Covers the frame hook, the reset of network state to one player, and the loading of built
 * content from tables to maps. The hook test works through file-level counters that nesting_hook
 * changes whenever the engine calls it. The content test moves into the content directory, lists
 * the maps by reading the archive itself, loads each through the engine, and skips itself if no
 * archive has been built.
 */
#include "engine/tests/fixture.h"

#include <gtest/gtest.h>

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

int hook_calls;
int hook_depth, hook_max_depth;

void nesting_hook()
{
    hook_calls++;
    // Depth is raised before the inner call, so a nested run would record 2. Without a guard in
    // the engine the two functions would call each other without end.
    hook_max_depth = std::max(hook_max_depth, ++hook_depth);
    eng_call_frame_hook();   // the hook itself reaching engine work must not nest
    hook_depth--;
}

// names of the maps an archive holds
std::vector<std::string> archive_maps(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::string d((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::string> out;
    if (d.size() < 12)
        return out;
    uint32_t count;
    std::memcpy(&count, &d[8], 4);
    size_t at = 12;
    // The test against the size stops the walk when the count claims more entries than the bytes
    // hold.
    for (uint32_t i = 0; i < count && at < d.size(); i++) {
        size_t len = uint8_t(d[at]);
        std::string name = d.substr(at + 1, len);
        // Steps over the length byte, the name, and the 8 bytes of offset and size.
        at += 1 + len + 8;
        // Requiring more than four characters keeps the pointer to the suffix inside the name.
        if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".map") == 0)
            out.push_back(name);
    }
    return out;
}

} // namespace

TEST(EngineLife, FrameHookIsGuardedAndCalledWhileLoading)
{
    TempDir dir;
    eng_frame_hook = nesting_hook;
    hook_calls = hook_max_depth = 0;
    eng_call_frame_hook();
    EXPECT_EQ(hook_calls, 1);
    EXPECT_EQ(hook_max_depth, 1);
    int32_t x, y, z;
    int16_t a, s;
    // The map does not exist, yet the attempt must still call the hook at least once, which brings
    // the count to 2 or more.
    eng_load_map("absent.map", &x, &y, &z, &a, &s);
    EXPECT_GE(hook_calls, 2);
    eng_frame_hook = nullptr;
    // A null hook means there is nothing to call, and the call must simply return.
    eng_call_frame_hook();
    EXPECT_GE(hook_calls, 2);
}

TEST(EngineLife, SinglePlayerNetwork)
{
    // Stale values are planted first, so the checks pass only if the init call overwrites them.
    connection_count = 3;
    player_chain_next[0] = 5;
    eng_net_init(0, 0, 0);
    EXPECT_EQ(connection_count, 1);
    EXPECT_EQ(my_player, 0);
    EXPECT_EQ(player_chain_head, 0);
    EXPECT_EQ(player_chain_next[0], -1);
    int16_t sender = 7;
    uint8_t buf[16];
    EXPECT_EQ(eng_net_fetch_packet(&sender, buf), 0);
}

// the content the build makes must load through the engine as it stands
TEST(EngineLife, BundledContentLoads)
{
    // tests run from the build directory, which holds the content in data/
    const char *env = std::getenv("QUORIN_CONTENT_DIR");
    std::string old = std::filesystem::current_path().string();
    std::string content = env ? env : old + "/data";
    if (!std::filesystem::exists(content + "/vask3d.grp"))
        GTEST_SKIP() << "no built content";
    std::filesystem::current_path(content);
    ASSERT_EQ(eng_group_open("vask3d.grp"), 0);
    eng_cache_init(64 << 20);
    // Copies are taken before loading, because the load writes to the same arrays they are
    // compared with.
    std::vector<int16_t> sine(sine_table, sine_table + 2048), atan(atan_table, atan_table + 2049);
    EXPECT_EQ(eng_load_tables("tables.dat"), 0);
    // the generated tables are the engine's own, so nothing changes on loading
    EXPECT_TRUE(std::equal(sine.begin(), sine.end(), sine_table));
    EXPECT_TRUE(std::equal(atan.begin(), atan.end(), atan_table));
    EXPECT_EQ(eng_load_palette("palette.dat"), 0);
    EXPECT_EQ(eng_load_art("tiles000.art"), 0);
    std::vector<std::string> maps = archive_maps("vask3d.grp");
    EXPECT_FALSE(maps.empty());
    for (const std::string &name : maps) {
        int32_t x, y, z;
        int16_t a, s;
        EXPECT_EQ(eng_load_map(name.c_str(), &x, &y, &z, &a, &s), 0) << name;
        // The search starts from the sector stored in the map and must confirm that the start
        // point lies in it.
        int16_t found = s;
        EXPECT_EQ(eng_find_sector(x, y, &found), s) << name << ": start point";
    }
    eng_group_close_all();
    std::filesystem::current_path(old);
}
