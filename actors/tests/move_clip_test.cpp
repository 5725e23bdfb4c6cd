// The clipped move, the floor and ceiling heights and gravity.
#include "actors/tests/move_fixture.h"

namespace {

// Calls the collision move, the fall and the floor and ceiling lookup directly on single actors,
// without running a whole tick. The move returns 0 when nothing stopped it, or a hit kind combined
// with the number of the sector or wall. The fall changes height and vertical speed and brings an
// actor to rest 256 units above the floor, while the lookup stores floor_z and ceiling_z in the
// actor's extra record. Up is negative, so a smaller z is higher. The case tables reuse one world
// and free their actor after each row.
TEST_F(MoveTest, StepsAreHalvedByTheEngineButNotForFreeMoves)
{
    rooms(2);
    // an enemy of ordinary size: the engine moves it half the step
    int16_t e = actor(ENEMY, 1000, 1000);
    sprites[e].size_x = 40;
    EXPECT_EQ(actor_move_with_collision(e, 100, 0, 0, CLIP_MOVE), 0);
    EXPECT_EQ(sprites[e].x, 1050);
    EXPECT_EQ(sprites[e].y, 1000);

    // effects and tiny enemies move the whole step; the enemy is relinked
    int16_t fx = actor(PROP, 1000, 3000, STAT_EFFECT);
    EXPECT_EQ(actor_move_with_collision(fx, 100, 0, 0, CLIP_MOVE), 0);
    EXPECT_EQ(sprites[fx].x, 1100);
    // Placed 42 units short of the border at 8192: the whole step of 100 ends in room 1, where
    // half of it would stay in room 0.
    int16_t tiny = actor(ENEMY, 8150, 5000);
    sprites[tiny].size_x = 3;
    EXPECT_EQ(actor_move_with_collision(tiny, 100, 0, 0, CLIP_MOVE), 0);
    EXPECT_EQ(sprites[tiny].x, 8250);
    EXPECT_EQ(sprites[tiny].sector, 1);

    // the vertical step: half of it inside the room, none past the floor
    int16_t v = actor(ENEMY, 3000, 6000);
    sprites[v].size_x = 40;
    sprites[v].z = -5000;
    EXPECT_EQ(actor_move_with_collision(v, 0, 0, 100, CLIP_MOVE), 0);
    EXPECT_EQ(sprites[v].z, -4950);
    sprites[v].z = -40;
    // Half the step would take z from -40 to 10, below the floor at 0. The move is refused whole
    // instead of being cut short, and the result names the actor's own sector, 0.
    EXPECT_EQ(actor_move_with_collision(v, 0, 0, 100, CLIP_MOVE), HIT_SECTOR + 0);
    EXPECT_EQ(sprites[v].z, -40);
}

TEST_F(MoveTest, EnemiesAreHeldOutOfPlacesTheyMayNotGo)
{
    // A plain, B a water surface, C the only kind a boss may enter
    WorldBuilder world;
    world.add({box(0, 0, 8192, 8192)}, 0, -32768);
    world.add({box(8192, 0, 16384, 8192)}, 0, -32768);
    world.add({box(16384, 0, 24576, 8192)}, 0, -32768);
    build(world);
    sectors[1].lotag = 1;
    sectors[2].lotag = 3;

    struct Case {
        const char *what;
        int16_t tile, sector;
        // t0 is written to t[0], which decides whether a refused enemy turns: in the home sector
        // rows 0 leaves the angle alone and 1 changes it. The walker turns even at 0.
        int32_t x, t0;
        int16_t stay, vel_z;
        uint8_t pal;
        bool turns;
        // The sector the step would have entered. The return value names it although the sprite
        // stays where it was.
        int16_t reached;
    };
    const Case cases[] = {
        {"home sector kept", ENEMY, 0, 8100, 0, 0, 0, 0, false, 1},
        {"home sector kept, turning tick", ENEMY, 0, 8100, 1, 0, 0, 0, true, 1},
        {"swimmer kept out of the surface", 2630, 0, 8100, 0, -1, 0, 0, false, 1},
        {"boss kept to its rooms", 2710, 2, 16400, 0, -1, 0, 0, false, 1},
        {"boss kept out of plain rooms", 2710, 1, 8250, 0, -1, 0, 0, false, 0},
        {"walker kept out of water, always turning", 2120, 0, 8000, 0, -1, 0, 0, true, 1},
        {"still diver kept out of water", 1680, 0, 8100, 0, -1, 0, 0, false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        int16_t i = actor(c.tile, c.x, 4000, STAT_ACTIVE, c.sector);
        sprites[i].size_x = 40;
        sprites[i].pal = c.pal;
        sprites[i].vel_z = c.vel_z;
        sprites[i].angle = 0;
        actors[i].stay_sector = c.stay;
        actors[i].t[0] = c.t0;
        // The engine takes half of dx, and that half must still cross a border: 8100 + 300 passes
        // 8192, 16400 - 100 falls below 16384 and 8250 - 300 falls below 8192. Otherwise no rule
        // would be put to the test.
        int32_t dx = c.sector == 2 ? -200 : c.sector == 1 ? -600 : 600;
        random_seed = 77;
        int16_t r = actor_move_with_collision(i, dx, 0, 0, CLIP_MOVE);
        EXPECT_EQ(r, HIT_SECTOR + c.reached);
        EXPECT_EQ(sprites[i].x, c.x);
        EXPECT_EQ(sprites[i].sector, c.sector);
        // Replaying the seed gives the draw the move made, so the new angle can be checked
        // exactly.
        random_seed = 77;
        int32_t draw = eng_rand();
        if (c.turns) {
            EXPECT_EQ(sprites[i].angle, draw & 2047);
        } else {
            EXPECT_EQ(sprites[i].angle, 0);
            random_seed = 77;
        }
        eng_free_sprite(i);
    }
    // a diver that is sinking or rising may cross the surface
    int16_t diver = actor(1680, 8100, 4000);
    sprites[diver].size_x = 40;
    sprites[diver].vel_z = 100;
    EXPECT_EQ(actor_move_with_collision(diver, 600, 0, 0, CLIP_MOVE), 0);
    EXPECT_EQ(sprites[diver].sector, 1);
}

TEST_F(MoveTest, AnEnemyTurnsAwayFromAWallItHitsUnlessFalling)
{
    rooms(1);
    for (int falling : {0, 3}) {
        SCOPED_TRACE(falling);
        int16_t i = actor(ENEMY, 8000, 4000);
        sprites[i].size_x = 40;
        sprites[i].angle = 100;
        actors[i].floor_ticks = uint8_t(falling);
        int16_t r = actor_move_with_collision(i, 800, 0, 0, CLIP_MOVE);
        EXPECT_EQ(r & HIT_KIND_MASK, HIT_WALL);
        EXPECT_EQ(r & 0x3FFF, clip_wall_at(0, 8192, 0));
        EXPECT_LE(sprites[i].x, 8192 - 192);
        // The turn adds 768, from 100 to 868, which points back into the room. A nonzero
        // floor_ticks marks the actor as falling and keeps its angle.
        EXPECT_EQ(sprites[i].angle, falling ? 100 : 868);
        eng_free_sprite(i);
    }
}

TEST_F(MoveTest, GravityInEachKindOfRoom)
{
    rooms(1);
    struct Case {
        const char *what;
        int16_t floor_flags, floor_tile, ceiling_flags, ceiling_tile, lotag;
        int32_t z, vel_z;
        int32_t want_z, want_vel_z;
    };
    // The speed is raised first and z then moves by the new speed: 100 + 176 = 276 in a plain
    // room. Under water or an open ceiling the gain is only 29, and over an open floor it is none.
    // In the landing row the fall would pass the floor, so z becomes -256 and the speed 0.
    const Case cases[] = {
        {"plain", 0, 0, 0, 0, 0, -8000, 100, -8000 + 276, 276},
        {"floor open to space", SURF_SKY, 80, 0, 0, 0, -8000, 100, -8000 + 100, 100},
        {"ceiling open to space", 0, 0, SURF_SKY, 84, 0, -8000, 100, -8000 + 129, 129},
        {"under water", 0, 0, 0, 0, 2, -8000, 100, -8000 + 129, 129},
        {"sinking fast under water", 0, 0, 0, 0, 2, -9000, 4000, -9000 + 3173, 3173},
        {"at the cap", 0, 0, 0, 0, 0, -9000, 6144, -9000 + 6144, 6144},
        {"landing", 0, 0, 0, 0, 0, -300, 500, -256, 0},
        {"below the floor", 0, 0, 0, 0, 0, 300, 0, -256, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        sectors[0].floor_flags = c.floor_flags;
        sectors[0].floor_tile = c.floor_tile;
        sectors[0].ceiling_flags = c.ceiling_flags;
        sectors[0].ceiling_tile = c.ceiling_tile;
        sectors[0].lotag = c.lotag;
        int16_t i = actor(PROP, 4000, 2000);
        sprites[i].z = c.z;
        sprites[i].vel_z = int16_t(c.vel_z);
        actor_fall(i);
        EXPECT_EQ(sprites[i].z, c.want_z);
        EXPECT_EQ(sprites[i].vel_z, c.want_vel_z);
        EXPECT_EQ(actors[i].floor_z, 0);
        eng_free_sprite(i);
    }
}

TEST_F(MoveTest, GravityBringsAnActorToRestOnASlopeWithoutSinking)
{
    rooms(1);
    sectors[0].floor_flags = SURF_SLOPED;
    sectors[0].floor_slope = 512;      // the floor falls 2 units per unit across the room
    int16_t i = actor(ENEMY, 4000, 3000);
    sprites[i].z = -60000;
    int32_t floor = eng_floor_z_at(0, 4000, 3000);
    int32_t last = sprites[i].z;
    int ticks = 0;
    // Speed 0 alone does not mean at rest, since an actor that has not begun to fall has it too;
    // the height must match as well.
    while (sprites[i].vel_z != 0 || sprites[i].z != floor - 256) {
        actor_fall(i);
        ASSERT_LE(sprites[i].z, floor - 256) << "sank at tick " << ticks;
        ASSERT_GE(sprites[i].z, last);
        last = sprites[i].z;
        ASSERT_LT(++ticks, 200);
    }
    // One more tick shows that the resting state holds.
    actor_fall(i);
    EXPECT_EQ(sprites[i].z, floor - 256);
    EXPECT_EQ(sprites[i].vel_z, 0);
}

TEST_F(MoveTest, FaceSpritesAreNoFloor)
{
    rooms(1);
    // an enemy standing on another slides off it backwards
    int16_t under = actor(ENEMY, 4000, 4000);
    sprites[under].cstat = CSTAT_BLOCK;
    sprites[under].size_y = 32;
    int16_t top = actor(ENEMY, 4010, 4000);
    // The lower enemy is 4 * 32 * 32 = 4096 high, so this one starts 100 units above its top.
    sprites[top].z = sprites[top].z - 4 * 32 * 32 - 100;
    sprites[top].angle = 0;
    actor_get_floor_ceiling(top);
    EXPECT_EQ(actors[top].drawn_tile, -4);
    EXPECT_EQ(sprites[top].vel_x, -256);
    EXPECT_LT(sprites[top].x, 4010);

    // a shot over its own shooter takes the plain room heights
    int16_t shot = actor(PROP, 2010, 2000, STAT_PROJECTILE);
    sprites[body].x = sprites[body].y = 2000;
    sprites[body].cstat = CSTAT_BLOCK;
    sprites[shot].parent_sprite = body;
    // The player's body is 4 * 64 * 42 = 10752 high and the shot is 500 above it. Taken as a
    // floor, the body would give a negative floor_z instead of 0.
    sprites[shot].z = -4 * 64 * 42 - 500;
    actor_get_floor_ceiling(shot);
    EXPECT_EQ(actors[shot].floor_z, 0);
    EXPECT_EQ(actors[shot].ceiling_z, -32768);
    EXPECT_EQ(actors[shot].drawn_tile, 0);

    // only a player shooter lets its shot through: over a prop that fired it,
    // the shot's floor is the top of the prop
    int16_t turret = actor(PROP, 6000, 2000);
    sprites[turret].cstat = CSTAT_BLOCK;
    int16_t shot2 = actor(PROP, 6010, 2000, STAT_PROJECTILE);
    sprites[shot2].parent_sprite = turret;
    sprites[shot2].z = sprites[shot].z;
    actor_get_floor_ceiling(shot2);
    // The prop is 4 * 16 * 32 = 2048 high, so a floor found on its top is negative, while the
    // room's own floor would give 0.
    EXPECT_LT(actors[shot2].floor_z, 0);
    EXPECT_EQ(actors[shot2].ceiling_z, -32768);
}

} // namespace
