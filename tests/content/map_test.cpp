// The level compiler: maps it makes load through the engine with paired
// portals and the winding slopes rely on; broken descriptions are refused
// with their file and line; mapdump's text compiles back to the same map.
#include <gtest/gtest.h>

#include "tests/content/content_fixture.h"

namespace {

CntMap compile(const std::string &text) {
    CntMap map;
    std::string error;
    EXPECT_TRUE(map_compile_text("t.txt", text, &map, &error)) << error;
    return map;
}

// loads the map through the engine's own loader; false when it refuses
bool engine_load(const CntMap &map, int32_t *x = nullptr, int16_t *sector = nullptr) {
    std::vector<uint8_t> bytes;
    map_serialise(map, &bytes);
    put_file("T.MAP", bytes);
    int32_t sx, sy, sz;
    int16_t angle, start;
    bool ok = eng_load_map("T.MAP", &sx, &sy, &sz, &angle, &start) == 0;
    if (x) *x = sx;
    if (sector) *sector = start;
    return ok;
}

const char *RAMP_ROOMS = R"(
start 256 512 angle 0
sector low
  floor 0 tile 1
  ceiling 512 tile 1
  loop
  point 0 0
  point 512 0
  point 512 1024
  point 0 1024
end
sector ramp
  floor 0 tile 1 slope 256 over 1024
  ceiling 1024 tile 1
  loop
  point 512 1024
  point 512 0
  point 1536 0
  point 1536 1024
end
sector pillared
  floor 256 tile 1
  ceiling 1024 tile 1
  loop
  point 1536 0
  point 2560 0
  point 2560 1024
  point 1536 1024
  hole
  point 1792 256
  point 1792 768
  point 2304 768
  point 2304 256
end
sprite 2000 128 tile 5
sprite 300 300 tile 7 height 100
sprite 1000 500 effector 20 hitag 4
)";

void expect_portals_point_back() {
    int32_t paired = 0;
    for (int32_t i = 0; i < num_walls; i++) {
        const WallRecord &w = walls[i];
        if (w.other_wall < 0) continue;
        paired++;
        const WallRecord &o = walls[w.other_wall];
        EXPECT_EQ(o.other_wall, i);
        EXPECT_GE(w.other_sector, 0);
        EXPECT_EQ(walls[o.next_point].x, w.x);
        EXPECT_EQ(walls[o.next_point].y, w.y);
    }
    EXPECT_GT(paired, 0);
}

}  // namespace

TEST(MapCompiler, RampRisesAwayFromItsFirstWallAsDescribed) {
    ScratchDir dir;
    eng_init();
    CntMap map = compile(RAMP_ROOMS);
    ASSERT_TRUE(engine_load(map));
    ASSERT_EQ(num_sectors, 3);
    expect_portals_point_back();
    // the ramp is written both ways round its loop in these two copies: the
    // compiler winds each to the engine's convention, so the floor rises from
    // height 0 at x 512 to height 256 (z -4096) at x 1536 either way
    for (int flip = 0; flip < 2; flip++) {
        std::string text = RAMP_ROOMS;
        if (flip) {
            const std::string forward = "  point 512 1024\n  point 512 0\n  point 1536 0\n  point 1536 1024\n";
            size_t at = text.find(forward);
            ASSERT_NE(at, std::string::npos);
            text.replace(at, forward.size(), "  point 512 0\n  point 512 1024\n  point 1536 1024\n  point 1536 0\n");
        }
        ASSERT_TRUE(engine_load(compile(text)));
        EXPECT_NEAR(eng_floor_z_at(1, 520, 512), 0, 64) << flip;
        EXPECT_NEAR(eng_floor_z_at(1, 1024, 512), -2048, 64) << flip;
        EXPECT_NEAR(eng_floor_z_at(1, 1530, 512), -4096, 64) << flip;
    }
    // the hole winds the other way from the outer loop
    const SectorRecord &pillared = sectors[2];
    EXPECT_EQ(pillared.wall_count, 8);
    EXPECT_GT(map_loop_area2(map, pillared.first_wall), 0);
    EXPECT_LT(map_loop_area2(map, pillared.first_wall + 4), 0);
    // the pillar is not part of the sector; sprites land in theirs, on the floor unless told
    int16_t s = 2;
    EXPECT_EQ(eng_find_sector(2048, 512, &s), -1);
    ASSERT_EQ(map.sprites.size(), 3u);
    EXPECT_EQ(map.sprites[2].tile, 1);
    EXPECT_EQ(map.sprites[2].lotag, 20);
    EXPECT_EQ(map.sprites[2].hitag, 4);
    EXPECT_EQ(map.sprites[2].sector, 1);
    EXPECT_EQ(map.sprites[0].sector, 2);
    EXPECT_EQ(map.sprites[0].z, -256 * 16);
    EXPECT_EQ(map.sprites[1].sector, 0);
    EXPECT_EQ(map.sprites[1].z, -1600);
    // the start stands at eye height over the floor
    EXPECT_EQ(map.start_sector, 0);
    EXPECT_EQ(map.start_z, -CNT_EYE_HEIGHT);
}

TEST(MapCompiler, WallAttributesFollowTheirEdgeWhenALoopIsReversed) {
    // written against the convention, so the compiler reverses it
    CntMap map = compile(R"(
start 100 100
sector
  walls tile 9
  loop
  point 0 0
  point 0 512 tile 132 lotag 7
  point 512 512
  point 512 0 repeat 3 4
end
)");
    ASSERT_EQ(map.walls.size(), 4u);
    EXPECT_GT(map_loop_area2(map, 0), 0);
    // the first written edge, (0,0)-(0,512), stays the first wall
    const WallRecord &first = map.walls[0], &second = map.walls[first.next_point];
    EXPECT_EQ(std::min(first.y, second.y), 0);
    EXPECT_EQ(std::max(first.y, second.y), 512);
    EXPECT_EQ(first.x, 0);
    EXPECT_EQ(second.x, 0);
    for (const WallRecord &w : map.walls) {
        const WallRecord &n = map.walls[w.next_point];
        bool switch_edge = (w.y == 512 && n.y == 512);
        bool repeat_edge = w.y == 0 && n.y == 0;
        EXPECT_EQ(w.tile, switch_edge ? 132 : 9);
        EXPECT_EQ(w.lotag, switch_edge ? 7 : 0);
        if (repeat_edge) {
            EXPECT_EQ(w.repeat_x, 3);
            EXPECT_EQ(w.repeat_y, 4);
        } else {
            EXPECT_EQ(w.repeat_x, 4);   // 512 units: one texel per 16 units
            EXPECT_EQ(w.repeat_y, 8);
        }
    }
}

TEST(MapCompiler, BrokenDescriptionsAreRefusedWithTheirLine) {
    const std::string room = "start 100 100\nsector\n  loop\n  point 0 0\n  point 512 0\n  point 512 512\n  point 0 512\nend\n";
    struct Case {
        const char *why;
        std::string text;
        std::string where;
    } cases[] = {
        {"unknown keyword", room + "lamp 3\n", "t.txt:9:"},
        {"unclosed sector", "start 1 1\nsector\n  loop\n  point 0 0\n  point 9 0\n  point 9 9\n", "t.txt:2:"},
        {"two points", "start 1 1\nsector\n  loop\n  point 0 0\n  point 9 0\nend\n", "t.txt:3:"},
        {"bad number", "start 1 1\nsector\n  floor low\n", "t.txt:3:"},
        {"number out of range", "start 1 1\nsector\n  floor 0 tile 70000\n", "t.txt:3:"},
        {"no start", "sector\n  loop\n  point 0 0\n  point 9 0\n  point 9 9\nend\n", "no player start"},
        {"start outside", "start 900 900\nsector\n  loop\n  point 0 0\n  point 512 0\n  point 512 512\n  point 0 512\nend\n",
         "t.txt:1:"},
        {"sprite outside", room + "sprite 700 700 tile 1\n", "t.txt:9:"},
        {"crossing walls",
         room + "sector\n  loop\n  point 256 -100\n  point 700 -100\n  point 700 200\n  point 256 200\nend\n", "crosses"},
        {"same edge twice", room + "sector\n  loop\n  point 0 0\n  point 512 0\n  point 256 256\nend\n", "overlap"},
        {"edge only partly shared",
         room + "sector\n  loop\n  point 512 0\n  point 900 0\n  point 900 256\n  point 512 256\nend\n", "no point"},
        {"sector inside another",
         room + "sector\n  loop\n  point 100 100\n  point 200 100\n  point 200 200\n  point 100 200\nend\n",
         "t.txt:9: sector lies inside"},
        {"slope too steep", "start 1 1\nsector\n  floor 0 slope 9000 over 1\n", "t.txt:3:"},
        {"angle", room + "sprite 100 100 angle 4000\n", "t.txt:9:"},
        {"hole first", "start 1 1\nsector\n  hole\n", "t.txt:3:"},
        {"ceiling below floor",
         "start 100 100\nsector\n  floor 64\n  ceiling 32\n  loop\n  point 0 0\n  point 512 0\n  point 0 512\nend\n",
         "t.txt:2: ceiling lies below"},
        {"quote", "start 1 1\nsector \"open\n", "t.txt:2:"},
    };
    for (const Case &c : cases) {
        CntMap map;
        std::string error;
        EXPECT_FALSE(map_compile_text("t.txt", c.text, &map, &error)) << c.why;
        EXPECT_NE(error.find(c.where), std::string::npos) << c.why << ": " << error;
    }
}

// A long strip across a row of many small rooms: the walls are sorted into a
// grid by their bounds, and the strip, listed last and lying in every cell of
// the row, must still be found crossing the first room's east wall.
TEST(MapCompiler, AWallAcrossManyRoomsIsFoundByTheFirstWallItCrosses) {
    std::string text = "start 100 100\n";
    int line = 2;
    int first_east = 0;
    for (int j = 0; j < 8; j++)
        for (int i = 0; i < 8; i++) {
            int x = i * 512, y = j * 512;
            text += "sector\n  loop\n";
            text += "  point " + std::to_string(x) + " " + std::to_string(y) + "\n";
            text += "  point " + std::to_string(x + 512) + " " + std::to_string(y) + "\n";
            if (i == 0 && j == 0) first_east = line + 3;
            text += "  point " + std::to_string(x + 512) + " " + std::to_string(y + 512) + "\n";
            text += "  point " + std::to_string(x) + " " + std::to_string(y + 512) + "\n";
            text += "end\n";
            line += 7;
        }
    int strip = line + 2;
    text += "sector\n  loop\n  point 100 200\n  point 3900 200\n  point 3900 300\n  point 100 300\nend\n";
    CntMap map;
    std::string error;
    ASSERT_FALSE(map_compile_text("t.txt", text, &map, &error));
    EXPECT_EQ(error, "t.txt:" + std::to_string(first_east) + ": wall crosses the wall at line " +
                         std::to_string(strip))
        << error;
    // without the strip the rooms pair up into one grid
    std::string rooms = text.substr(0, text.rfind("sector\n"));
    ASSERT_TRUE(map_compile_text("t.txt", rooms, &map, &error)) << error;
    int portals = 0;
    for (const WallRecord &w : map.walls) portals += w.other_wall >= 0;
    EXPECT_EQ(portals, 2 * 2 * 8 * 7);
}

TEST(MapLoaderRules, DamagedMapsAreRefusedByTheCheckAndTheEngineAlike) {
    ScratchDir dir;
    eng_init();
    const CntMap good = compile(RAMP_ROOMS);
    ASSERT_TRUE(engine_load(good));
    struct Case {
        const char *why;
        void (*damage)(CntMap &);
    } cases[] = {
        {"portal not pointing back", [](CntMap &m) {
             for (WallRecord &w : m.walls)
                 if (w.other_wall >= 0) {
                     m.walls[w.other_wall].other_wall = -1;
                     m.walls[w.other_wall].other_sector = -1;
                     break;
                 }
         }},
        {"open loop", [](CntMap &m) { m.walls[1].next_point = 1; }},
        {"walls not consecutive", [](CntMap &m) { m.sectors[1].first_wall++; }},
        {"sprite sector", [](CntMap &m) { m.sprites[0].sector = 3; }},
        {"start sector", [](CntMap &m) { m.start_sector = -1; }},
        {"picture number", [](CntMap &m) { m.walls[2].over_tile = 9216; }},
    };
    for (const Case &c : cases) {
        CntMap map = good;
        c.damage(map);
        std::string error;
        EXPECT_FALSE(map_check(map, &error)) << c.why;
        EXPECT_FALSE(engine_load(map)) << c.why;
    }

    // the map's range for points and heights: the limit itself passes, one
    // beyond it is refused by both
    int32_t lone = -1;              // a wall whose point no portal shares
    for (int32_t i = 0; i < int32_t(good.walls.size()) && lone < 0; i++) {
        bool shared = good.walls[i].other_wall >= 0;
        for (const WallRecord &w : good.walls)
            shared |= w.next_point == i && w.other_wall >= 0;
        if (!shared) lone = i;
    }
    ASSERT_GE(lone, 0);
    struct RangeCase {
        const char *why;
        int32_t limit;
        void (*set)(CntMap &, int32_t lone, int32_t value);
    } ranges[] = {
        {"wall x", ENG_MAP_COORD_LIMIT, [](CntMap &m, int32_t w, int32_t v) { m.walls[w].x = v; }},
        {"wall y", -ENG_MAP_COORD_LIMIT, [](CntMap &m, int32_t w, int32_t v) { m.walls[w].y = v; }},
        {"sprite x", -ENG_MAP_COORD_LIMIT, [](CntMap &m, int32_t, int32_t v) { m.sprites[0].x = v; }},
        {"sprite z", ENG_MAP_HEIGHT_LIMIT, [](CntMap &m, int32_t, int32_t v) { m.sprites[0].z = v; }},
        {"floor", ENG_MAP_HEIGHT_LIMIT, [](CntMap &m, int32_t, int32_t v) { m.sectors[1].floor_z = v; }},
        {"ceiling", -ENG_MAP_HEIGHT_LIMIT, [](CntMap &m, int32_t, int32_t v) { m.sectors[0].ceiling_z = v; }},
        {"start y", ENG_MAP_COORD_LIMIT, [](CntMap &m, int32_t, int32_t v) { m.start_y = v; }},
        {"start z", -ENG_MAP_HEIGHT_LIMIT, [](CntMap &m, int32_t, int32_t v) { m.start_z = v; }},
    };
    for (const RangeCase &c : ranges) {
        for (int32_t beyond : {0, 1}) {
            SCOPED_TRACE(std::string(c.why) + (beyond ? " beyond" : " at") + " the limit");
            CntMap map = good;
            c.set(map, lone, c.limit + (c.limit > 0 ? beyond : -beyond));
            std::string error;
            EXPECT_EQ(map_check(map, &error), !beyond) << error;
            EXPECT_EQ(engine_load(map), !beyond);
        }
    }

    // a file cut short or too long
    std::vector<uint8_t> bytes;
    map_serialise(good, &bytes);
    CntMap back;
    std::string error;
    EXPECT_TRUE(map_parse("x", bytes, &back, &error)) << error;
    bytes.pop_back();
    EXPECT_FALSE(map_parse("x", bytes, &back, &error));
    bytes.push_back(0);
    bytes.push_back(0);
    EXPECT_FALSE(map_parse("x", bytes, &back, &error));
}

// mapdump reads any map file, also one outside the engine's range: describing
// and drawing it must not overflow (the sanitizer build stops on any wrap)
TEST(MapDump, ExtremeHeightsAndPointsAreDescribedAndDrawn) {
    CntMap map = compile(RAMP_ROOMS);
    map.sectors[0].floor_z = INT32_MIN;
    map.sectors[2].floor_z = INT32_MAX;
    map.sectors[1].floor_flags |= SURF_SLOPED;
    map.sectors[1].floor_slope = 32767;
    for (WallRecord &w : map.walls)
        if (w.x == 2560) w.x = INT32_MAX - 7;
    std::string text = map_describe(map);
    EXPECT_NE(text.find("floor 134217728"), std::string::npos);
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;
    map_draw(map, 64, &width, &height, &rgb);
    EXPECT_GT(width, 0);
    EXPECT_EQ(rgb.size(), size_t(width) * height * 3);
    EXPECT_EQ(map_floor_z_at(map, 1, INT32_MIN, INT32_MAX), INT32_MIN);   // far down the slope, held at the end
}

// the last level's exit room holds the marker that ends the episode
constexpr int32_t TILE_EPISODE_END = 3590;

static bool sector_holds_episode_end(int32_t sector) {
    for (int32_t i = 0; i < ENG_MAX_SPRITES; i++)
        if (sprites[i].status != ENG_FREE_LIST && sprites[i].sector == sector && sprites[i].tile == TILE_EPISODE_END)
            return true;
    return false;
}

TEST(BundledMaps, EveryLevelLeadsOnAndTheLastOneEndsTheEpisode) {
    ScratchDir dir;
    eng_init();
    std::vector<uint8_t> text = get_file(source_dir() + "/content/con/GAME.CON");
    CntScriptNames names;
    std::string error;
    ASSERT_TRUE(snd_scan_script("GAME.CON", std::string(text.begin(), text.end()), &names, &error)) << error;
    ASSERT_GE(names.levels.size(), 2u);
    for (size_t k = 0; k < names.levels.size(); k++) {
        std::string name = names.levels[k].substr(0, names.levels[k].find('.'));
        CntMap map;
        ASSERT_TRUE(map_compile_file(source_dir() + "/content/maps/" + name + ".txt", &map, &error)) << error;
        int16_t start;
        ASSERT_TRUE(engine_load(map, nullptr, &start)) << name;
        int32_t exits = 0, ends = 0;
        for (int32_t s = 0; s < num_sectors; s++) {
            exits += sectors[s].lotag == -1;
            ends += sector_holds_episode_end(s);
        }
        bool last = k + 1 == names.levels.size();
        // an exit sector in the last level would lead to a level that does not exist
        EXPECT_EQ(exits, last ? 0 : 1) << name;
        EXPECT_EQ(ends, last ? 1 : 0) << name;
    }
    // the marker's script ends the episode
    std::string script(text.begin(), text.end());
    size_t actor = script.find("actor EPISODEEND");
    ASSERT_NE(actor, std::string::npos);
    EXPECT_LT(script.find("endofgame", actor), script.find("enda", actor));
    // the text shown when the game ends names every level of the episode
    std::vector<uint8_t> end = get_file(source_dir() + "/content/endscreen.txt");
    std::string end_text(end.begin(), end.end());
    std::vector<CntLine> lines;
    ASSERT_TRUE(cnt_split_text("GAME.CON", script, &lines, &error)) << error;
    int32_t named = 0;
    for (const CntLine &l : lines) {
        if (l.words[0] != "definelevelname" || l.words.size() < 7) continue;
        std::string title;
        for (size_t k = 6; k < l.words.size(); k++) title += (k > 6 ? " " : "") + l.words[k];
        EXPECT_NE(end_text.find(title), std::string::npos) << title;
        named++;
    }
    EXPECT_EQ(named, int32_t(names.levels.size()));
}

TEST(BundledMaps, LoadWithPairedPortalsAndDescribeBackToTheSameMap) {
    ScratchDir dir;
    eng_init();
    for (const char *name : {"E1L1", "E1L2"}) {
        CntMap map;
        std::string error;
        ASSERT_TRUE(map_compile_file(source_dir() + "/content/maps/" + name + ".txt", &map, &error)) << error;
        int16_t start;
        ASSERT_TRUE(engine_load(map, nullptr, &start)) << name;
        expect_portals_point_back();
        EXPECT_EQ(start, map.start_sector);
        // what a level needs: a step, a slope, water, a door, a lift, a switch, an exit
        bool slope = false, water = false, door = false, lift = false, exit = false, step = false, sky = false;
        for (int32_t s = 0; s < num_sectors; s++) {
            const SectorRecord &r = sectors[s];
            slope |= (r.floor_flags & SURF_SLOPED) != 0;
            sky |= (r.ceiling_flags & SURF_SKY) != 0;
            water |= r.lotag == 1;
            door |= r.lotag == 20 && r.floor_z == r.ceiling_z;
            lift |= r.lotag == 16;
            exit |= r.lotag == -1 || sector_holds_episode_end(s);
            for (int32_t w = r.first_wall; w < r.first_wall + r.wall_count; w++)
                if (walls[w].other_sector >= 0 && sectors[walls[w].other_sector].lotag == 0 && r.lotag == 0 &&
                    !(r.floor_flags & SURF_SLOPED) && !(sectors[walls[w].other_sector].floor_flags & SURF_SLOPED) &&
                    sectors[walls[w].other_sector].floor_z - r.floor_z == 2048)
                    step = true;
        }
        // the player fits everywhere: the eye over the floor and a little headroom,
        // and a closed door opens as far as its lowest neighbouring ceiling
        const int32_t room = CNT_EYE_HEIGHT + 1024;
        for (int32_t s = 0; s < num_sectors; s++) {
            const SectorRecord &r = sectors[s];
            int32_t lowest_neighbour = INT32_MIN;
            for (int32_t w = r.first_wall; w < r.first_wall + r.wall_count; w++) {
                if (r.floor_z != r.ceiling_z) {
                    EXPECT_GE(eng_floor_z_at(s, walls[w].x, walls[w].y) - eng_ceiling_z_at(s, walls[w].x, walls[w].y), room)
                        << name << " sector " << s;
                }
                if (walls[w].other_sector >= 0)
                    lowest_neighbour = std::max(lowest_neighbour, sectors[walls[w].other_sector].ceiling_z);
            }
            if (r.floor_z == r.ceiling_z) {
                EXPECT_GE(r.floor_z - lowest_neighbour, room) << name << " door " << s;
            }
        }
        bool switch_wall = false;
        for (int32_t w = 0; w < num_walls; w++) switch_wall |= walls[w].tile >= 132 && walls[w].tile <= 139 && walls[w].lotag;
        EXPECT_TRUE(slope && water && door && lift && exit && step && sky && switch_wall) << name;

        // mapdump's description compiles back to the very same bytes
        std::vector<uint8_t> first, second;
        map_serialise(map, &first);
        CntMap again;
        ASSERT_TRUE(map_compile_text("dump", map_describe(map), &again, &error)) << error;
        map_serialise(again, &second);
        EXPECT_EQ(first, second) << name;
        int32_t w, h;
        std::vector<uint8_t> rgb;
        map_draw(map, 256, &w, &h, &rgb);
        EXPECT_EQ(rgb.size(), size_t(w) * h * 3);
    }
}
