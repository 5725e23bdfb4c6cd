// The overhead line map against a recording renderer on small maps.
#include "screen/tests/view_fixture.h"

namespace {

struct LineMapTest : ::testing::Test {
    void SetUp() override
    {
        scene_calls.clear();
        scene_engine = scene_engine_recorder;
        eng_screen_width = 320;
        eng_screen_height = 200;
        eng_view_aspect = 65536;
        eng_window_x1 = eng_window_y1 = 0;
        eng_window_x2 = 319;
        eng_window_y2 = 199;
        std::memset(seen_sectors, 0, sizeof seen_sectors);
        for (int32_t t = 0; t < ENG_MAX_TILES; t++)
            tile_size_x[t] = tile_size_y[t] = 32;
        std::memset(tile_anim, 0, sizeof tile_anim);
        players[0] = players[1] = PlayerState{};
        display_player = my_player = 0;
        players[0].sprite = players[1].sprite = -1;
        player_chain_head = -1;
        map_scroll_mode = 0;
        game_type = 0;
        game_clock.store(0);
    }
    void TearDown() override { scene_engine = scene_engine_real; }

    void see(int16_t s) { seen_sectors[s >> 3] |= uint8_t(1 << (s & 7)); }

    std::vector<std::vector<int32_t>> lines()
    {
        std::vector<std::vector<int32_t>> out;
        for (const SceneCall &c : scene_calls_of("draw_line_screen"))
            out.push_back(c.args);
        return out;
    }
};

// centre (0, 0), angle 0, zoom 256 and aspect 1 on 320x200: ahead (+x) is up
std::vector<int32_t> plain_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour)
{
    return {655360 + 64 * y1, 409600 - 64 * x1, 655360 + 64 * y2, 409600 - 64 * x2, colour};
}

TEST_F(LineMapTest, MapPointsTurnWithTheAngleAndStretchWithTheAspect)
{
    WorldBuilder world;
    world.add({box(0, 0, 1000, 1000)});
    world.build();
    see(0);
    struct Case {
        int16_t angle;
        int32_t aspect;
        std::vector<int32_t> first, second;   // walls (0,0)-(1000,0) and (1000,0)-(1000,1000)
    } cases[] = {
        {0, 65536, {655360, 409600, 655360, 345600, 24}, {655360, 345600, 719360, 345600, 24}},
        {512, 65536, {655360, 409600, 591360, 409600, 24}, {591360, 409600, 591360, 345600, 24}},
        {0, 78643, {655360, 409600, 655360, 332800, 24}, {655360, 332800, 719360, 332800, 24}},
    };
    for (const Case &k : cases) {
        scene_calls.clear();
        eng_view_aspect = k.aspect;
        hud_draw_line_map(0, 0, 256, k.angle);
        auto drawn = lines();
        ASSERT_EQ(drawn.size(), 4u) << k.angle;
        EXPECT_EQ(drawn[0], k.first) << k.angle << " " << k.aspect;
        EXPECT_EQ(drawn[1], k.second) << k.angle << " " << k.aspect;
    }
    // the centre moves the picture the other way
    scene_calls.clear();
    eng_view_aspect = 65536;
    hud_draw_line_map(100, -50, 256, 0);
    EXPECT_EQ(lines()[0], (std::vector<int32_t>{655360 + 3200, 409600 + 6400, 655360 + 3200,
                                                409600 + 6400 - 64000, 24}));
}

TEST_F(LineMapTest, OnlyTheEdgeOfTheExploredAreaAndItsSolidWalls)
{
    // C | A | B, A and B explored, C not
    WorldBuilder world;
    int16_t a = world.add({box(0, 0, 1024, 1024)});
    int16_t b = world.add({box(1024, 0, 2048, 1024)});
    int16_t c = world.add({box(-1024, 0, 0, 1024)});
    world.build();
    see(a);
    see(b);
    int32_t to_c = -1, to_b = -1;
    for (int32_t w = sectors[a].first_wall; w < sectors[a].first_wall + 4; w++) {
        if (walls[w].other_sector == c)
            to_c = w;
        if (walls[w].other_sector == b)
            to_b = w;
    }
    ASSERT_GE(to_c, 0);
    ASSERT_GE(to_b, 0);
    sectors[b].floor_z = 4096;          // a step to B, never drawn: B is explored
    int16_t bare = walls[sectors[b].first_wall].tile = 9;
    tile_size_y[bare] = 0;              // a solid wall without a picture

    auto edge_to_c = [&] {
        int32_t n = walls[to_c].next_point;
        return plain_line(walls[to_c].x, walls[to_c].y, walls[n].x, walls[n].y, 24);
    };
    struct Case {
        int32_t c_floor;
        int16_t flags, other_flags;
        bool drawn;
    } cases[] = {
        {0, 0, 0, false}, {256, 0, 0, true}, {0, 0x10, 0, true}, {0, 0, 0x20, true},
        {0, 0x40, 0, false},
    };
    for (const Case &k : cases) {
        sectors[c].floor_z = k.c_floor;
        walls[to_c].flags = k.flags;
        walls[walls[to_c].other_wall].flags = k.other_flags;
        scene_calls.clear();
        hud_draw_line_map(0, 0, 256, 0);
        auto drawn = lines();
        // A's two solid walls and B's two with a picture, and maybe the edge to C
        ASSERT_EQ(drawn.size(), k.drawn ? 5u : 4u) << k.c_floor << " " << k.flags;
        if (k.drawn) {
            EXPECT_EQ(drawn[0], edge_to_c());
        }
        for (const auto &l : drawn)
            EXPECT_EQ(l[4], 24);
    }
}

TEST_F(LineMapTest, BlockingSpritesFlatOrAgainstAWall)
{
    WorldBuilder world;
    world.add({box(-4096, -4096, 4096, 4096)});
    world.build();
    for (int32_t w = 0; w < 4; w++)
        walls[w].other_wall = -1, walls[w].tile = 9;
    tile_size_x[9] = 0;                 // no wall lines in the way
    see(0);
    auto put = [](int16_t tile, int16_t cstat, int32_t x, int32_t y, int16_t angle) {
        int16_t i = eng_alloc_sprite(0, 0);
        sprites[i] = SpriteRecord{};
        sprites[i].x = x;
        sprites[i].y = y;
        sprites[i].tile = tile;
        sprites[i].cstat = cstat;
        sprites[i].angle = angle;
        sprites[i].size_x = sprites[i].size_y = 64;
        sprites[i].sector = 0;
        return i;
    };
    struct Case {
        int16_t tile, cstat;
        int8_t offset_x;
        std::vector<std::vector<int32_t>> drawn;
    } cases[] = {
        // flat, 32x32 picture, size 64: a 512-unit square about the sprite
        {700, 0x21, 0, {plain_line(256, -256, 256, 256, 234), plain_line(256, 256, -256, 256, 234),
                        plain_line(-256, 256, -256, -256, 234),
                        plain_line(-256, -256, 256, -256, 234)}},
        {700, 0x121 & ~1, 4, {plain_line(256, -320, 256, 192, 71), plain_line(256, 192, -256, 192, 71),
                              plain_line(-256, 192, -256, -320, 71),
                              plain_line(-256, -320, 256, -320, 71)}},
        {700, 0x25, 4, {plain_line(256, -192, 256, 320, 234), plain_line(256, 320, -256, 320, 234),
                        plain_line(-256, 320, -256, -192, 234),
                        plain_line(-256, -192, 256, -192, 234)}},
        // against a wall: only the tripwire, w / 2 + o back along (sin a, -cos a) * size
        {2567, 0x11, 0, {plain_line(0, 256, 0, -256, 234)}},
        {701, 0x11, 0, {}},
        {2567, 0x01, 0, {}},            // face sprites never
        {700, 0x20, 0, {}},             // neither blocking nor hit by rays
        {700, 257, 0, {}},
        {700, int16_t(0x8021), 0, {}},
    };
    for (const Case &k : cases) {
        int16_t i = put(k.tile, k.cstat, 0, 0, 0);
        sprites[i].offset_x = k.offset_x;
        scene_calls.clear();
        hud_draw_line_map(0, 0, 256, 0);
        EXPECT_EQ(lines(), k.drawn) << k.tile << " " << k.cstat;
        eng_free_sprite(i);
    }
    // not drawn without size, nor the viewed player's own sprite
    int16_t i = put(700, 0x21, 0, 0, 0);
    sprites[i].size_x = 0;
    int16_t own = put(700, 0x21, 0, 0, 0);
    players[0].sprite = own;
    scene_calls.clear();
    hud_draw_line_map(0, 0, 256, 0);
    EXPECT_TRUE(lines().empty());
}

TEST_F(LineMapTest, PlayerArrows)
{
    WorldBuilder world;
    world.add({box(-4096, -4096, 4096, 4096)});
    world.build();
    player_chain_head = 0;
    player_chain_next[0] = 1;
    player_chain_next[1] = -1;
    for (int16_t n = 0; n < 2; n++) {
        int16_t i = eng_alloc_sprite(0, STAT_PLAYER);
        sprites[i] = SpriteRecord{};
        sprites[i].size_y = 40;
        sprites[i].sector = 0;
        players[n].sprite = i;
        players[n].floor_z = 0;
        players[n].z = -10240;
    }
    PlayerState &other = players[1];
    other.x = 1000;
    other.angle = 300;
    sprites[other.sprite].shade = 5;
    sprites[other.sprite].pal = 3;
    sprites[other.sprite].cstat = CSTAT_TRANSLUCENT;
    players[0].x = 200;                 // the map's centre, wherever it is
    players[0].angle = 700;

    auto arrows = [&] {
        scene_calls.clear();
        hud_draw_line_map(0, 0, 512, 0);
        return scene_calls_of("draw_screen_tile");
    };
    // not co-operative: the viewed player alone, at the centre pointing up
    auto shown = arrows();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].args, (std::vector<int32_t>{160 << 16, 100 << 16, 40960, 0, 1400, 0, 0, 0,
                                                   0, 0, 319, 199}));
    game_type = 1;
    shown = arrows();
    ASSERT_EQ(shown.size(), 2u);
    // 1000 ahead at zoom 512 is 31.25 pixels up; turned by its angle against the map's
    EXPECT_EQ(shown[1].args, (std::vector<int32_t>{160 << 16, 4505600, 40960, 300, 1400,
                                                   5, 3, 1, 0, 0, 319, 199}));

    // walking on the floor cycles the arrow's frames
    sprites[other.sprite].vel_x = 17;
    other.standing_on_floor = 1;
    game_clock.store(48);
    EXPECT_EQ(arrows()[1].args[4], 1403);
    sprites[other.sprite].vel_x = 16;
    EXPECT_EQ(arrows()[1].args[4], 1400);

    // size by height above the floor, held to 22000-131072 (no 32-bit overflow)
    struct Case {
        int32_t z, size_y, zoom;
    } sizes[] = {{-1000000, 40, 131072}, {0, 5, 22000}, {-10240, 40, 40960}};
    for (const Case &k : sizes) {
        other.z = k.z;
        sprites[other.sprite].size_y = uint8_t(k.size_y);
        EXPECT_EQ(arrows()[1].args[2], k.zoom) << k.z;
    }
    other.z = -1000000;
    scene_calls.clear();
    hud_draw_line_map(0, 0, 2048, 0);
    EXPECT_EQ(scene_calls_of("draw_screen_tile")[1].args[2], 131072);

    // moved freely, the viewed player is placed and turned like the others
    map_scroll_mode = 1;
    shown = arrows();
    EXPECT_EQ(shown[0].args[1], 6144000);   // 200 ahead: 6.25 pixels up
    EXPECT_EQ(shown[0].args[3], 700);
}

}  // namespace
