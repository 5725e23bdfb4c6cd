/*
 * Builds small maps as lists of records and puts them either into the engine's arrays or into a
 * map file. LevelTest resets the world, players, actors and game settings before each test. A test
 * then adds boxes and sprites to a MapBuilder, changes them in place, and calls install before
 * running level code, since later changes to the builder don't reach the engine. The free
 * functions fill in script headers and player counts and read status lists, and EXPECT_LEAVES
 * checks the exit code and message of a fatal exit.
 */
#pragma once
// Small maps built in code, a clean world and game state for each test, and
// a way to see the message of a fatal exit.
#include "actors/actors.h"
#include "level/level.h"
#include "player/player.h"
#include "script/script.h"
#include "shell/shell.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

// Sectors, walls and sprites are only ever appended, so an index that a method returned stays good
// for the life of the builder.
struct MapBuilder {
    std::vector<SectorRecord> sector_list;
    std::vector<WallRecord> wall_list;
    std::vector<SpriteRecord> sprite_list;
    int32_t start_x = 512, start_y = 512, start_z = 0;
    int16_t start_angle = 0, start_sector = 0;

    // a square sector, its four walls wound with the inside on their +512 side
    int16_t box(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t floor_z = 0,
                int32_t ceiling_z = -32768)
    {
        SectorRecord s{};
        // Taken before the walls are added, because a sector's walls must lie in one unbroken run
        // starting here.
        s.first_wall = int16_t(wall_list.size());
        s.wall_count = 4;
        s.floor_z = floor_z;
        s.ceiling_z = ceiling_z;
        // The corners go (x1, y1), (x2, y1), (x2, y2), (x1, y2). Swapping a pair of coordinates
        // would reverse the winding and turn the inside out.
        const int32_t px[4] = {x1, x2, x2, x1};
        const int32_t py[4] = {y1, y1, y2, y2};
        for (int k = 0; k < 4; k++) {
            WallRecord w{};
            w.x = px[k];
            w.y = py[k];
            // The remainder closes the loop: wall 3 points back to wall 0 of this sector, not to
            // the first wall of the next one.
            w.next_point = int16_t(s.first_wall + (k + 1) % 4);
            // Both -1 values make the wall one-sided. Boxes that share an edge aren't joined, so a
            // test that wants a passage must set both fields on both walls.
            w.other_wall = -1;
            w.other_sector = -1;
            w.repeat_x = w.repeat_y = 8;
            wall_list.push_back(w);
        }
        sector_list.push_back(s);
        return int16_t(sector_list.size() - 1);
    }

    // a sector with n walls (n >= 3) along a line of points, for wall-heavy fixtures
    int16_t many_walled(int32_t n)
    {
        SectorRecord s{};
        s.first_wall = int16_t(wall_list.size());
        // Stored in 16 bits, so n must stay within the int16_t range.
        s.wall_count = int16_t(n);
        s.ceiling_z = -32768;
        for (int32_t k = 0; k < n; k++) {
            WallRecord w{};
            w.x = k * 16;
            // The first half of the points lies on y 0 and the rest on y 1024. With n = 6, x runs
            // 0, 16, 32 on the first line and 48, 64, 80 on the second.
            w.y = k < n / 2 ? 0 : 1024;
            w.next_point = int16_t(s.first_wall + (k + 1) % n);
            w.other_wall = -1;
            w.other_sector = -1;
            wall_list.push_back(w);
        }
        sector_list.push_back(s);
        return int16_t(sector_list.size() - 1);
    }

    // The reference holds until the next sector is added, because growing the vector may move its
    // records. The same goes for wall and spr.
    SectorRecord &sec(int16_t s) { return sector_list[s]; }
    // k counts within the sector, so wall(s, 0) is the sector's first wall wherever it sits in the
    // shared list.
    WallRecord &wall(int16_t sector, int k) { return wall_list[sector_list[sector].first_wall + k]; }

    int16_t sprite(int16_t sector, int32_t x, int32_t y, int32_t z, int16_t tile)
    {
        SpriteRecord r{};
        r.x = x;
        r.y = y;
        r.z = z;
        r.tile = tile;
        r.sector = sector;
        // Sizes start at 32. Fields not set here stay zero, including lotag, hitag and pal, until
        // a test changes them through spr.
        r.size_x = r.size_y = 32;
        sprite_list.push_back(r);
        return int16_t(sprite_list.size() - 1);
    }
    SpriteRecord &spr(int16_t i) { return sprite_list[i]; }

    // into the engine's arrays as the map loader leaves them: sprite i in
    // slot i, every one in list 0, linked in increasing order
    void install() const
    {
        eng_init_sprite_lists();
        std::memset(&eng_world, 0, sizeof(eng_world));
        num_sectors = int16_t(sector_list.size());
        num_walls = int16_t(wall_list.size());
        std::memcpy(sectors, sector_list.data(), sector_list.size() * sizeof(SectorRecord));
        std::memcpy(walls, wall_list.data(), wall_list.size() * sizeof(WallRecord));
        for (size_t i = 0; i < sprite_list.size(); i++) {
            // The allocation links the slot into its lists, and the record is copied over it
            // afterwards. Sector and status are therefore taken back from the slot, so that the
            // record keeps agreeing with the lists.
            int16_t s = eng_alloc_sprite(sprite_list[i].sector, 0);
            SpriteRecord r = sprite_list[i];
            r.sector = sprites[s].sector;
            r.status = sprites[s].status;
            sprites[s] = r;
        }
        // The start point goes to player 0 alone, and level_place_players works from it.
        players[0].x = start_x;
        players[0].y = start_y;
        players[0].z = start_z;
        players[0].angle = start_angle;
        players[0].sector = start_sector;
    }

    void write(const std::string &path) const
    {
        std::vector<uint8_t> out;
        // Appends the bytes as they lie in memory, so the file takes its field layout and byte
        // order from the record structs.
        auto put = [&](const void *p, size_t n) {
            const uint8_t *b = static_cast<const uint8_t *>(p);
            out.insert(out.end(), b, b + n);
        };
        int32_t version = 7;
        uint16_t count;
        put("QMAP", 4);
        put(&version, 4);
        put(&start_x, 4);
        put(&start_y, 4);
        put(&start_z, 4);
        put(&start_angle, 2);
        put(&start_sector, 2);
        // Each list is preceded by its length in 16 bits. The fixed part before the first count is
        // 24 bytes: 4 + 4 + 12 for the position + 4 for angle and sector.
        count = uint16_t(sector_list.size());
        put(&count, 2);
        put(sector_list.data(), sector_list.size() * sizeof(SectorRecord));
        count = uint16_t(wall_list.size());
        put(&count, 2);
        put(wall_list.data(), wall_list.size() * sizeof(WallRecord));
        count = uint16_t(sprite_list.size());
        put(&count, 2);
        put(sprite_list.data(), sprite_list.size() * sizeof(SpriteRecord));
        FILE *f = std::fopen(path.c_str(), "wb");
        // A failed assertion returns from write only. The calling test goes on without the file
        // unless it checks for a failure itself.
        ASSERT_NE(f, nullptr);
        std::fwrite(out.data(), 1, out.size(), f);
        std::fclose(f);
    }
};

// a script actor header for a tile, written straight into the code array
inline void give_header(int16_t tile, int32_t strength, int32_t action = 0, int32_t move = 0,
                        int32_t move_flags = 0, uint8_t kind = 0)
{
    // Starts at 1, so no tile gets reference 0, and moves on by the four words of a header: 1, 5,
    // 9 and so on.
    static int32_t next_ref = 1;
    // Near the end of the code array it starts over and overwrites the oldest headers, so a header
    // is to be relied on within the test that made it.
    if (next_ref + 4 >= SCRIPT_CODE_WORDS)
        next_ref = 1;
    int32_t ref = next_ref;
    next_ref += 4;
    script_code[ref] = strength;
    script_code[ref + 1] = action;
    script_code[ref + 2] = move;
    script_code[ref + 3] = move_flags;
    actor_script_table[tile] = ref;
    actor_kind_table[tile] = kind;
}

inline std::vector<int16_t> status_list(int16_t status)
{
    // Keeps the order of the list from its head, which tests compare with the order in which start
    // spots are found.
    std::vector<int16_t> out;
    for (int16_t i = status_links.head[status]; i >= 0; i = status_links.next[i])
        out.push_back(i);
    return out;
}

inline void set_players(int count, int32_t type)
{
    players_in_game = count;
    // The pending type is set along with the current one, so the two don't disagree when a level
    // is entered.
    game_type = pending_game_type = type;
    connection_count = 1;
    my_player = 0;
    player_chain_head = 0;
    // With a count of 2 the chain is 0, 1, end. Slots past the last player also get -1.
    for (int i = 0; i < MAX_PLAYERS; i++)
        player_chain_next[i] = int16_t(i + 1 < count ? i + 1 : -1);
}

class LevelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::testing::FLAGS_gtest_death_test_style = "threadsafe";
        eng_init_sprite_lists();
        std::memset(&eng_world, 0, sizeof(eng_world));
        num_sectors = num_walls = 0;
        std::memset(players, 0, sizeof(players));
        std::memset(actors, 0, sizeof(actors));
        script_reset_tables();
        // One player and game type 0 are the default. A test that needs more calls set_players
        // again before it installs its map.
        set_players(1, 0);
        demo_state = pending_demo_state = 0;
        monsters_off = pending_monsters_off = 0;
        current_difficulty = 2;
        // -1 says that no level of this game has been entered yet, which matters to what co-op
        // players carry over.
        level_entered_mark = -1;
        config.out = 0;
        object_strength = 30;
        max_player_health = 100;
        light_cyclers.count = 0;
        animated_walls.count = 0;
        mirrors.count = 0;
        start_spots.count = 0;
        // A fixed seed makes random choices come out the same on each run, whatever tests ran
        // before.
        random_seed = 17;
        shell_trace_hook = nullptr;
    }
};

// a death-test pattern that matches the text as it stands
inline std::string regex_literal(const std::string &text)
{
    std::string out;
    for (char c : text) {
        // Line breaks are dropped, which works for those at either end because the pattern may
        // match any part of the output. One in the middle would join its neighbours and the
        // pattern would no longer match.
        if (c == '\n')
            continue;
        if (std::strchr("\\.[](){}*+?|^$", c))
            out += '\\';
        out += c;
    }
    return out;
}

// A fatal exit prints its message to standard output; death tests read the
// child's standard error, so the child sends one to the other.
#define EXPECT_LEAVES(statement, code, text)                                                      \
    EXPECT_EXIT(                                                                                  \
        {                                                                                         \
            dup2(2, 1);                                                                           \
            statement;                                                                            \
        },                                                                                        \
        ::testing::ExitedWithCode(code), regex_literal(text))
