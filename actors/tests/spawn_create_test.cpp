// Sprite creation and the locator search.
#include "level/tests/level_fixture.h"

namespace {

class CreateTest : public LevelTest {
protected:
    MapBuilder m;
    // The floor is at 1000 and the ceiling at -30000. Members are initialised in the order
    // declared, so the builder has to stand above the room it makes.
    int16_t room = m.box(0, 0, 4096, 4096, 1000, -30000);
    int16_t parent = -1;

    void SetUp() override
    {
        LevelTest::SetUp();
        parent = m.sprite(room, 100, 200, 300, 2999);
        m.install();
        // These heights differ from the room's own, so a test can tell whether a new sprite took
        // them from its parent or from the sector. They are set after install so that the
        // installed map does not replace them.
        actors[parent].floor_z = 777;
        actors[parent].ceiling_z = -777;
    }
};

TEST_F(CreateTest, FieldsComeFromTheArgumentsTheParentAndTheHeader)
{
    // Tile 3000 gets a header with strength 250, t[4] 40, t[1] 44 and hitag 7. Tile 3001 has none,
    // and its sprite must get zeros instead.
    give_header(3000, 250, 40, 44, 7);
    // leftovers of earlier sprites in the two slots taken next
    std::memset(&actors[1], 0x55, 2 * sizeof(ActorExtraRecord));

    struct Case {
        int16_t tile;
        int16_t strength, hitag;
        int32_t t4, t1;
    };
    for (const Case &c : {Case{3000, 250, 7, 40, 44}, Case{3001, 0, 0, 0, 0}}) {
        // The status 0x105 has a bit above the low byte; only the 5 picks the list, which is
        // STAT_EFFECT.
        int16_t i = actor_create(room, 10, 20, 30, c.tile, -5, 12, 13, 1500, 64, -32, parent, 0x105);
        const SpriteRecord &s = sprites[i];
        const ActorExtraRecord &a = actors[i];
        EXPECT_EQ(s.status, STAT_EFFECT);
        EXPECT_EQ(s.sector, room);
        EXPECT_EQ(s.x, 10);
        EXPECT_EQ(s.y, 20);
        EXPECT_EQ(s.z, 30);
        EXPECT_EQ(s.tile, c.tile);
        EXPECT_EQ(s.shade, -5);
        EXPECT_EQ(s.size_x, 12);
        EXPECT_EQ(s.size_y, 13);
        EXPECT_EQ(s.angle, 1500);
        EXPECT_EQ(s.vel_x, 64);
        EXPECT_EQ(s.vel_z, -32);
        EXPECT_EQ(s.vel_y, 0);
        EXPECT_EQ(s.parent_sprite, parent);
        EXPECT_EQ(s.cstat, 0);
        EXPECT_EQ(s.pal, 0);
        EXPECT_EQ(s.lotag, 0);
        EXPECT_EQ(s.radius, 0);
        EXPECT_EQ(s.strength, c.strength);
        EXPECT_EQ(s.hitag, c.hitag);
        EXPECT_EQ(a.t[4], c.t4);
        EXPECT_EQ(a.t[1], c.t1);
        EXPECT_EQ(a.t[0], 0);
        EXPECT_EQ(a.t[2], 0);
        EXPECT_EQ(a.t[3], 0);
        EXPECT_EQ(a.t[5], 0);
        // The hit fields start out naming the parent, with its tile 2999, while the damage of -1
        // says that no hit is pending.
        EXPECT_EQ(a.hit_tile, 2999);
        EXPECT_EQ(a.hit_owner, parent);
        EXPECT_EQ(a.hit_damage, -1);
        EXPECT_EQ(a.stay_sector, -1);
        EXPECT_EQ(a.floor_z, 777);
        EXPECT_EQ(a.ceiling_z, -777);
        EXPECT_EQ(a.prev_x, 10);
        EXPECT_EQ(a.prev_y, 20);
        EXPECT_EQ(a.prev_z, 30);
        EXPECT_EQ(a.sleep_ticks, 0);
        EXPECT_EQ(a.floor_ticks, 0);
        EXPECT_EQ(a.move_result, 0);
        EXPECT_EQ(a.temp_word, 0);
        EXPECT_EQ(a.drawn_tile, 0);
        EXPECT_EQ(a.seen_x, 0);
        EXPECT_EQ(a.hit_angle, 0x5555);   // nothing reads it while no hit is pending
    }
}

// With parent -1 the hit tile is the sprite's own, and the floor and ceiling come from the sector
// instead of a parent's record.
TEST_F(CreateTest, WithoutAParentItStandsForItself)
{
    int16_t i = actor_create(room, 10, 20, 30, 1420, 0, 0, 0, 0, 0, 0, -1, STAT_PLAYER_DOUBLE);
    EXPECT_EQ(actors[i].hit_tile, 1420);
    EXPECT_EQ(actors[i].hit_owner, -1);
    EXPECT_EQ(actors[i].floor_z, 1000);
    EXPECT_EQ(actors[i].ceiling_z, -30000);
}

TEST_F(CreateTest, TheSeenBitFollowsTheSectorAtCreation)
{
    int16_t unseen = actor_create(room, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, parent, 0);
    // The flags are packed eight to a byte: sprite 10 would be bit 2 of byte 1. The bit is set by
    // hand and the slot freed, so that the next creation reuses it and must clear the stale bit,
    // as the room is still unseen.
    seen_sprites[unseen >> 3] |= uint8_t(1 << (unseen & 7));
    eng_free_sprite(unseen);
    EXPECT_EQ(actor_create(room, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, parent, 0), unseen);
    EXPECT_FALSE(seen_sprites[unseen >> 3] & (1 << (unseen & 7)));

    seen_sectors[room >> 3] |= uint8_t(1 << (room & 7));
    int16_t seen = actor_create(room, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, parent, 0);
    EXPECT_TRUE(seen_sprites[seen >> 3] & (1 << (seen & 7)));
}

TEST_F(CreateTest, AFullSpriteTableEndsTheGame)
{
    // The parent already holds one slot, so the loop runs out of sprites at its last creation at
    // the latest.
    EXPECT_LEAVES(
        {
            for (int k = 0; k < ENG_MAX_SPRITES; k++)
                actor_create(room, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, parent, 0);
        },
        1, " Too many sprites spawned.");
    EXPECT_LEAVES(actor_create(-1, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, -1, 0), 1,
                  "\nSprite made outside every sector.");
}

TEST_F(CreateTest, LocatorSearch)
{
    int16_t other = int16_t(room + 1);
    // The map has just one room, so the count is raised to make the second sector number valid
    // before a sprite is put in it.
    num_sectors = 2;
    int16_t far = actor_create(other, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, parent, STAT_LOCATOR);
    sprites[far].lotag = 3;
    int16_t near = actor_create(room, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, parent, STAT_LOCATOR);
    sprites[near].lotag = 3;
    // list order is newest first
    EXPECT_EQ(sector_find_locator(3, -1), near);
    // Both locators share lotag 3. A sector of -1 accepts the first match in the list, while a
    // real sector number skips matches elsewhere, even newer ones. A lotag that no locator has
    // gives -1.
    EXPECT_EQ(sector_find_locator(3, other), far);
    EXPECT_EQ(sector_find_locator(3, room), near);
    EXPECT_EQ(sector_find_locator(4, -1), -1);
}

} // namespace
