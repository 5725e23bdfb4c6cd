// Activation by tag and switches: a switch flips its pictures and fires its
// tag, and everything carrying the tag reacts.
#include "level/tests/sector_fixture.h"

namespace {

// Runs switches and tag activation on three rooms in a row along x: room a, a closed ceiling door,
// then room b. The tests call sector_use_switch with a wall index and a last argument of 0, or a
// sprite index and 1, or they fire a tag directly. A tag reaches a sector through an activator
// sprite lying in it, and the effect shows as an entry in the moving-value list. That entry
// outlives the movement by a tick, so run_until_still has to empty the list before the same door
// is worked again.
class SwitchTest : public SectorTest {
protected:
    int16_t a = 0, door = 0, b = 0;
    int16_t switch_wall = -1;

    // a room with a switch wall (tag 7), a ceiling door worked by an activator of tag 7
    void SetUp() override
    {
        SectorTest::SetUp();
        a = room(0, 1024, 0, -16384);
        door = room(1024, 1280, 0, 0);
        b = room(1280, 2304, 0, -20000);
        build();
        sectors[door].lotag = 20;
        switch_wall = sectors[a].first_wall;        // (0, 0) to (1024, 0)
        walls[switch_wall].tile = 132;
        walls[switch_wall].lotag = 7;
        place_player(a, 512, 512, 1536);
    }
    int16_t add_activator(int16_t sector, int16_t tag, int16_t hitag = 0, int16_t tile = 2)
    {
        int16_t i = add_sprite(sector, sprites[players[0].sprite].x, 500, 0, tile, 8);
        // The sprite must lie inside its own sector: 10 past the first wall's x puts the door's
        // activator at 1034, within 1024..1280.
        sprites[i].x = walls[sectors[sector].first_wall].x + 10;
        sprites[i].lotag = tag;
        sprites[i].hitag = hitag;
        return i;
    }
    bool door_moving() { return sector_find_moving_value(&sectors[door].ceiling_z) >= 0; }
};

TEST_F(SwitchTest, ASwitchFlipsAndFiresItsTagUnlessTheDoorStillMoves)
{
    walls[switch_wall].tile = 138;              // a pair in the run of switches, not its first
    add_activator(door, 7);
    EXPECT_TRUE(sector_use_switch(0, switch_wall, 0));
    EXPECT_EQ(walls[switch_wall].tile, 139);
    EXPECT_TRUE(door_moving());
    // busy: refused, picture unchanged
    sector_run_moving_values();
    EXPECT_FALSE(sector_use_switch(0, switch_wall, 0));
    EXPECT_EQ(walls[switch_wall].tile, 139);
    run_until_still();
    // The door's neighbours have ceilings at -16384 and -20000; it stops at the lower one, which
    // is the larger z.
    EXPECT_EQ(sectors[door].ceiling_z, -16384);
    EXPECT_TRUE(sector_use_switch(0, switch_wall, 0));
    EXPECT_EQ(walls[switch_wall].tile, 138);
    // refusals: no index, no tag, not a switch picture
    EXPECT_FALSE(sector_use_switch(0, -1, 0));
    walls[switch_wall].tile = 3500;
    EXPECT_FALSE(sector_use_switch(0, switch_wall, 0));
    walls[switch_wall].lotag = 0;
    walls[switch_wall].tile = 138;
    EXPECT_FALSE(sector_use_switch(0, switch_wall, 0));
    // the last of the run fires its tag, but on a wall it keeps its picture
    run_until_still();
    walls[switch_wall].lotag = 7;
    walls[switch_wall].tile = 141;
    EXPECT_TRUE(sector_use_switch(0, switch_wall, 0));
    EXPECT_EQ(walls[switch_wall].tile, 141);
    EXPECT_TRUE(door_moving());
}

TEST_F(SwitchTest, ActivatorsByTheirOpenStateLocksAndEffectors)
{
    // hitag 1 works only while the sector is closed, hitag 2 only while open
    int16_t only_open = add_activator(door, 7, 2);
    // Picture 4 in place of 2 makes the sprite a lock: the tag toggles SECTOR_LOCKED on its sector
    // instead of working it.
    add_activator(b, 7, 0, 4);
    // Room a needs an activator of its own, since the effector carries 31 as its lotag, not the
    // fired tag 7.
    add_activator(a, 7);
    int16_t effector = add_sprite(a, 100, 100, 0, 1, 3);
    sprites[effector].lotag = 31;
    sector_activate_by_tag(7, -1);
    EXPECT_FALSE(door_moving());                    // closed: the hitag-2 activator skips
    EXPECT_TRUE(sectors[b].lotag & SECTOR_LOCKED);  // the lock toggles silently with player -1
    EXPECT_EQ(actors[effector].t[0], 1);            // sector a's lotag is below 3
    // The door is still closed, so changing the hitag from 2 to 1 is enough for the same tag to
    // open it.
    sprites[only_open].hitag = 1;
    sector_activate_by_tag(7, 0);
    EXPECT_TRUE(door_moving());
    // The second firing undoes the first: the lock comes off and the effector's t[0] returns to 0.
    EXPECT_FALSE(sectors[b].lotag & SECTOR_LOCKED);
    EXPECT_EQ(actors[effector].t[0], 0);
}

TEST_F(SwitchTest, ACombinationFiresOnlyWhenEveryPartIsRight)
{
    add_activator(door, 9);
    int16_t w0 = sectors[b].first_wall, w1 = int16_t(w0 + 2), w2 = int16_t(w0 + 3);
    for (int16_t w : {w0, w1, w2}) {
        walls[w].tile = 162;
        walls[w].lotag = 9;
    }
    // A part's hitag is the state it must have, 1 for on. Flipping w0 gives on, off, off, which is
    // wrong; flipping it back gives all off, still wrong because of w1; flipping w1 gives off, on,
    // off and fires tag 9.
    walls[w1].hitag = 1;                            // wanted: off, on, off
    EXPECT_FALSE(sector_use_switch(0, w0, 0));      // w1 is still off
    // False here means only that the tag did not fire; the picture has flipped all the same.
    EXPECT_EQ(walls[w0].tile, 163);
    EXPECT_FALSE(sector_use_switch(0, w0, 0));
    EXPECT_EQ(walls[w0].tile, 162);
    EXPECT_FALSE(door_moving());
    EXPECT_TRUE(sector_use_switch(0, w1, 0));
    EXPECT_EQ(walls[w1].tile, 163);
    EXPECT_EQ(walls[w0].tile, 162);
    EXPECT_TRUE(door_moving());
}

TEST_F(SwitchTest, AFourPositionSwitchFiresItsTagPlusItsPosition)
{
    int16_t other = room(2304, 3000, 0, 0);
    build();                                        // frees the sprites: set them up again
    // Building again also resets the sector tags, so the door's tag from SetUp has to be set once
    // more.
    sectors[door].lotag = 20;
    sectors[other].lotag = 20;
    place_player(a, 512, 512, 1536);
    int16_t s = add_sprite(a, 500, 10, 0, 148, 0);
    // The position is counted from picture 146 and taken before the flip: 148 is position 2 and
    // fires 20 + 2 = 22, then 149 fires 23 and wraps to 146.
    sprites[s].lotag = 20;
    add_activator(door, 22);
    add_activator(other, 23);
    EXPECT_TRUE(sector_use_switch(0, s, 1));
    EXPECT_EQ(sprites[s].tile, 149);
    EXPECT_TRUE(door_moving());
    EXPECT_EQ(sector_find_moving_value(&sectors[other].ceiling_z), -1);
    // The first door is still moving, but this use is not refused because it fires 23, a tag that
    // door does not carry.
    EXPECT_TRUE(sector_use_switch(0, s, 1));
    EXPECT_EQ(sprites[s].tile, 146);
    EXPECT_GE(sector_find_moving_value(&sectors[other].ceiling_z), 0);
}

TEST_F(SwitchTest, AKeyCardLockWaitsForTheCardAnimation)
{
    add_activator(door, 7);
    walls[switch_wall].tile = 130;
    walls[switch_wall].pal = 21;
    PlayerState &p = players[0];
    EXPECT_FALSE(sector_use_switch(0, switch_wall, 0));     // no card
    EXPECT_EQ(p.card_anim, 0);
    p.key_cards = 2;
    EXPECT_FALSE(sector_use_switch(0, switch_wall, 0));     // the animation starts
    EXPECT_EQ(p.card_anim, 1);
    // The wall is remembered with the animation; the next use finds card_anim set and goes through
    // to the switch itself.
    EXPECT_EQ(p.card_wall, switch_wall);
    EXPECT_FALSE(door_moving());
    EXPECT_TRUE(sector_use_switch(0, switch_wall, 0));      // the card is in
    EXPECT_EQ(walls[switch_wall].tile, 131);
    EXPECT_TRUE(door_moving());
}

TEST_F(SwitchTest, TheEndOfLevelSwitchChoosesTheNextLevel)
{
    walls[switch_wall].lotag = -1;
    struct Case {
        int32_t volume, level, secret, next;
    } cases[] = {{0, 5, 0, 0}, {0, 2, 0, 3}, {1, 5, 0, 6}, {1, 10, 0, 0}, {2, 3, 8, 8}};
    for (const Case &c : cases) {
        current_volume = c.volume;
        current_level = c.level;
        secret_return_level = int16_t(c.secret);
        players[0].game_mode = MODE_IN_GAME;
        EXPECT_TRUE(sector_use_switch(0, switch_wall, 0));
        EXPECT_EQ(players[0].game_mode, MODE_LEVEL_FINISHED);
        EXPECT_EQ(current_level, c.next) << c.volume << " " << c.level;
        EXPECT_EQ(pending_level, c.next);
        EXPECT_EQ(secret_return_level, 0);
        walls[switch_wall].tile = 132;
    }
}

TEST_F(SwitchTest, MarkersMasterSwitchesForceFieldsAndLights)
{
    int16_t marker = add_sprite(a, 300, 300, 0, 9, 11);
    sprites[marker].lotag = 5;
    sprites[marker].hitag = 1680;                   // an enemy
    int16_t master = add_sprite(a, 400, 400, 0, 8, 6);
    sprites[master].lotag = 5;
    monsters_off = 1;
    sector_trigger_respawns(5);
    // With monsters off, an enemy marker is passed over and its strength stays 0.
    EXPECT_EQ(sprites[marker].strength, 0);
    monsters_off = 0;
    sector_trigger_respawns(5);
    EXPECT_EQ(sprites[marker].strength, 54);
    bool spawned = false;
    // The spawned sprite is looked for in the marker's own sector, 8192 above it, as z grows
    // downward.
    for (int16_t i = sector_links.head[a]; i >= 0; i = sector_links.next[i])
        spawned |= sprites[i].tile == 1630 && sprites[i].z == sprites[marker].z - 8192;
    EXPECT_TRUE(spawned);
    sector_arm_master_switches(5);
    EXPECT_EQ(sprites[master].vel_y, 1);

    int16_t field = int16_t(sectors[a].first_wall + 1);
    walls[field].over_tile = 230;
    walls[field].lotag = 5;
    int16_t other_field = int16_t(sectors[a].first_wall + 2);
    walls[other_field].over_tile = 664;
    animated_walls.count = 2;
    animated_walls.entry[0] = {field, 0, 3};
    animated_walls.entry[1] = {other_field, 0, 3};
    // Without a sprite the tag selects the walls: field carries 5 and is switched on, while
    // other_field carries 0 and stays off.
    sector_toggle_force_fields(-1, 5);
    EXPECT_EQ(walls[field].flags, 85);
    EXPECT_EQ(walls[other_field].flags, 0);
    EXPECT_EQ(animated_walls.entry[0].word, 0);
    int16_t shuttle = add_sprite(a, 500, 500, 0, 1, 3);
    sprites[shuttle].lotag = 30;
    // Tag -1 matches neither wall, yet the shuttle flips both: field goes from 85 to 0 and
    // other_field from 0 to 85.
    sector_toggle_force_fields(shuttle, -1);
    EXPECT_EQ(walls[field].flags, 0);
    EXPECT_EQ(walls[field].lotag, 0);               // a shuttle switches it off for good
    EXPECT_EQ(walls[other_field].flags, 85);

    light_cyclers.count = 1;
    // The entry's 5 is the tag it answers to, and its 12 is the shade that the floor and walls
    // take when it turns on.
    light_cyclers.entry[0] = LightCycler{a, 0, 0, 12, 5, 0};
    sector_activate_by_tag(5, -1);
    EXPECT_EQ(light_cyclers.entry[0].on, 1);
    EXPECT_EQ(sectors[a].floor_shade, 12);
    EXPECT_EQ(walls[sectors[a].first_wall].shade, 12);
}

TEST_F(SwitchTest, ASectorsActivatorsStandInForIt)
{
    // the door's activator fires tag 7, which also works the other door
    int16_t second = room(2304, 2560, 0, 0);
    build();
    sectors[door].lotag = 20;
    sectors[second].lotag = 20;
    add_activator(door, 7);
    add_activator(second, 7);
    // The door's activator is fired rather than the door worked directly, which is why the second
    // door, linked only by tag 7, moves too.
    sector_actuate_or_activate(door, -1);
    EXPECT_TRUE(door_moving());
    EXPECT_GE(sector_find_moving_value(&sectors[second].ceiling_z), 0);
    // without an activator the sector itself works
    sectors[b].lotag = 20;
    // Bringing the ceiling down to the floor makes room b a closed door, so working it has
    // somewhere to open to.
    sectors[b].ceiling_z = sectors[b].floor_z;
    sector_actuate_or_activate(b, -1);
    EXPECT_GE(sector_find_moving_value(&sectors[b].ceiling_z), 0);
}

}  // namespace
