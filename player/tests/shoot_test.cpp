// Weapon fire and auto-aim in a box room: the shooter at the centre facing +x.
#include "player/tests/player_fixture.h"

struct ShootTest : PlayerWorld {
    int16_t body = -1;

    // a square room 8192 across around the origin; a closed room beside it
    void build_room()
    {
        world.add({box(-4096, -4096, 4096, 4096)}, 0, -32768);
        world.add({box(4096, 8192, 12288, 16384)}, 0, -32768);
        world.build();
        body = add_player(0, 0, 0, 0, 0);
    }

    // a script header for the tile whose first word is its damage
    static void give_damage(int16_t tile, int32_t damage)
    {
        static int32_t next = 100;
        script_code[next] = damage;
        actor_script_table[tile] = next;
        next += SCRIPT_HEADER_WORDS;
    }
};

TEST_F(ShootTest, AutoAimChoosesByConeDistanceListAndSight)
{
    build_room();
    struct Case {
        const char *what;
        std::vector<Point> enemies;
        int expect;                         // index into enemies, -1 none
    } cases[] = {
        {"inside the cone at 600", {{600, 0}}, 0},
        {"too near at 500", {{500, 0}}, -1},
        {"the nearer along the aim line", {{3000, 100}, {1500, -100}}, 1},
        {"outside the cone", {{1000, 1000}}, -1},
        {"behind the shooter", {{-1000, 0}}, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        eng_init_sprite_lists();
        body = add_player(0, 0, 0, 0, 0);
        std::vector<int16_t> ids;
        for (const Point &e : c.enemies)
            ids.push_back(add_enemy(0, e.x, e.y));
        EXPECT_EQ(game_find_aim_target(body, 48), c.expect < 0 ? -1 : ids[c.expect]);
    }

    // an enemy in the closed room beside is out of sight
    eng_init_sprite_lists();
    body = add_player(0, 0, 0, 0, 0);
    sprites[body].angle = players[0].angle = int16_t(eng_angle_of(6000, 10000));
    add_enemy(1, 6000, 10000);
    EXPECT_EQ(game_find_aim_target(body, 48), -1);

    // the cone follows the body sprite, which takes the view's turn only later
    // in the tick: a player who has just turned still aims where the body faces
    eng_init_sprite_lists();
    body = add_player(0, 0, 0, 0, 0);
    int16_t ahead = add_enemy(0, 2000, 150);
    int16_t turned_to = add_enemy(0, 300, 2000);
    players[0].angle = int16_t(eng_angle_of(300, 2000));
    EXPECT_EQ(game_find_aim_target(body, 48), ahead);
    sprites[body].angle = players[0].angle;
    EXPECT_EQ(game_find_aim_target(body, 48), turned_to);
}

TEST_F(ShootTest, AutoAimPrefersPlayersAndSkipsTeamMatesInCoop)
{
    build_room();
    int16_t enemy = add_enemy(0, 1000, 0);
    int16_t other = add_player(1, 0, 3000, 0);
    player_chain_next[0] = 1;
    players_in_game = 2;
    // a body of list 10 is chosen even though the enemy is nearer
    EXPECT_EQ(game_find_aim_target(body, 48), other);
    game_type = 1;
    EXPECT_EQ(game_find_aim_target(body, 48), enemy);
}

TEST_F(ShootTest, ARayLeavesOneImpactAndOneHoleAndNoSecondHoleBesideIt)
{
    build_room();
    give_damage(2595, 9);
    random_seed = 77;
    game_shoot(body, 2595);
    ASSERT_EQ(count_tile(2595, STAT_PROJECTILE), 1);
    ASSERT_EQ(count_tile(952), 1);
    int16_t impact = -1, hole = -1;
    for (int i = 0; i < ENG_MAX_SPRITES; i++) {
        if (sprites[i].status == ENG_FREE_LIST)
            continue;
        if (sprites[i].tile == 2595)
            impact = int16_t(i);
        if (sprites[i].tile == 952)
            hole = int16_t(i);
    }
    EXPECT_NEAR(sprites[impact].x, 4096, 1);   // on the east wall
    EXPECT_GE(sprites[impact].strength, 9);
    EXPECT_LE(sprites[impact].strength, 9 + 5);
    // the east wall runs from (4096, -4096) to (4096, 4096): angle 512
    EXPECT_EQ(sprites[hole].angle, (512 + 512) & 2047);

    // holes live in the effects list once set up
    eng_relink_sprite_status(hole, STAT_EFFECT);
    random_seed = 77;
    game_shoot(body, 2595);
    EXPECT_EQ(count_tile(2595, STAT_PROJECTILE), 2);
    EXPECT_EQ(count_tile(952), 1);
}

TEST_F(ShootTest, NoHoleInTaggedOrMaskedWalls)
{
    for (int variant = 0; variant < 2; variant++) {
        SCOPED_TRACE(variant);
        world.list.clear();
        build_room();
        int16_t east = clip_wall_at(0, 4096, -4096);
        ASSERT_GE(east, 0);
        if (variant == 0)
            walls[east].hitag = 3;
        else
            walls[east].flags = WALL_MASKED;
        random_seed = 77;
        game_shoot(body, 2595);
        EXPECT_EQ(count_tile(2595, STAT_PROJECTILE), 1);
        EXPECT_EQ(count_tile(952), 0);
    }
}

TEST_F(ShootTest, AimedPistolShotHasNoSpreadButTheOthersKeepIt)
{
    build_room();
    give_damage(2595, 4);
    add_enemy(0, 3000, 300);
    int32_t want = eng_angle_of(3000, 300);
    for (int16_t picture : {2595, 2536, 2613}) {
        SCOPED_TRACE(picture);
        bool spread = false;
        for (uint32_t seed = 1; seed < 40; seed++) {
            for (int i = 0; i < ENG_MAX_SPRITES; i++)
                if (sprites[i].status == STAT_PROJECTILE)
                    eng_free_sprite(int16_t(i));
            random_seed = seed;
            game_shoot(body, picture);
            for (int i = 0; i < ENG_MAX_SPRITES; i++)
                if (sprites[i].status == STAT_PROJECTILE && sprites[i].tile == 2595 &&
                    sprites[i].angle != want)
                    spread = true;
        }
        EXPECT_EQ(spread, picture != 2595);
    }
}

TEST_F(ShootTest, MeleeReachesBelow1024AndSplashesIntoWater)
{
    // struck at a slant, so that the reach counts x and y apart: the wall at
    // 500 is met at (500, 500), 1000 away; at 520 it is 1040 away
    for (int32_t reach : {500, 520}) {
        SCOPED_TRACE(reach);
        world.list.clear();
        world.add({box(-4096, -4096, reach, 4096)}, 0, -32768);
        world.build();
        body = add_player(0, 0, 0, 0, 0);
        players[0].angle = 256 - 15;         // the strike turns by 15
        game_shoot(body, 2521);
        EXPECT_EQ(count_tile(2521, STAT_PROJECTILE), reach == 500 ? 1 : 0);
    }
    world.list.clear();
    build_room();
    sectors[0].lotag = 1;
    players[0].horizon = -99;                // look hard down
    game_shoot(body, 2521);
    EXPECT_EQ(count_tile(1380), 1);
    EXPECT_EQ(count_tile(2521), 0);
}

TEST_F(ShootTest, AMineGoesOnAPlainWallWithinReach)
{
    for (int32_t wall_x : {280, 300}) {
        SCOPED_TRACE(wall_x);
        world.list.clear();
        world.add({box(-4096, -4096, wall_x, 4096)}, 0, -32768);
        world.build();
        body = add_player(0, 0, 0, 0, 0);
        players[0].ammo[8] = 3;
        game_shoot(body, 2563);
        int16_t mine = -1;
        for (int i = 0; i < ENG_MAX_SPRITES; i++)
            if (sprites[i].status == STAT_STANDABLE && sprites[i].tile == 2566)
                mine = int16_t(i);
        if (wall_x == 280) {
            ASSERT_GE(mine, 0);
            EXPECT_EQ(sprites[mine].hitag, mine);
            EXPECT_EQ(players[0].ammo[8], 2);
        } else {
            EXPECT_EQ(mine, -1);
            EXPECT_EQ(players[0].ammo[8], 3);
        }
    }
    // a sprite in the way
    world.list.clear();
    world.add({box(-4096, -4096, 280, 4096)}, 0, -32768);
    world.build();
    body = add_player(0, 0, 0, 0, 0);
    int16_t post = add_enemy(0, 200, 0);
    sprites[post].size_y = 200;
    game_shoot(body, 2563);
    EXPECT_EQ(count_tile(2566), 0);
}

TEST_F(ShootTest, AShotFromAPictureWithoutAHeaderDoesNoDamage)
{
    build_room();
    game_shoot(body, 2595);
    for (int i = 0; i < ENG_MAX_SPRITES; i++)
        if (sprites[i].status == STAT_PROJECTILE && sprites[i].tile == 2595) {
            EXPECT_LE(sprites[i].strength, 5);
        }
}
