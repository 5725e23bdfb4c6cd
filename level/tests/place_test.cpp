// Player placement: bodies, start spots, colours and what co-op carries.
#include "level/tests/level_fixture.h"

namespace {

// Places players in a one-room map and checks their bodies, start spots, colours and carried
// items. Start sprites have tile 1405, and the placing code adds one more at the map's own start
// point. A test first sets up the builder and the player count, then enter copies the map into the
// engine, scans it and places the players. The tests pass flag 4 for a fresh start and 8 for going
// on to the next level.
class PlaceTest : public LevelTest {
protected:
    MapBuilder m;
    // Initialised after m, which is declared above it, because box works on m. The room is
    // therefore sector 0.
    int16_t room = m.box(0, 0, 4096, 4096);

    void enter(uint8_t flags)
    {
        // The three steps depend on their order: scanning reads the installed sprites, and placing
        // needs the start point that install gives to player 0.
        m.install();
        level_scan_map_tables(flags);
        level_place_players(flags);
    }
};

TEST_F(PlaceTest, SinglePlayerStandsAtTheMapStartPoint)
{
    m.start_x = 700;
    m.start_y = 800;
    m.start_z = -256;
    m.start_angle = 1024;
    int16_t start = m.sprite(room, 2000, 2000, 0, 1405);
    enter(4);

    // the map's own start sprite is not used in single player
    EXPECT_EQ(sprites[start].status, STAT_EFFECT);
    EXPECT_EQ(sprites[start].size_x, 0);
    // One spot although the map has a start sprite too: in single player just the created one
    // counts.
    ASSERT_EQ(start_spots.count, 1);
    int16_t body = players[0].sprite;
    ASSERT_EQ(status_list(STAT_PLAYER), std::vector<int16_t>{body});
    EXPECT_EQ(sprites[body].tile, 1405);
    EXPECT_EQ(sprites[body].x, 700);
    EXPECT_EQ(sprites[body].y, 800);
    EXPECT_EQ(sprites[body].angle, 1024);
    // A body is its own parent, and below its own hit_owner as well.
    EXPECT_EQ(sprites[body].parent_sprite, body);
    EXPECT_EQ(sprites[body].size_x, 42);
    EXPECT_EQ(sprites[body].size_y, 36);
    EXPECT_EQ(sprites[body].cstat, 257);
    EXPECT_EQ(sprites[body].radius, 64);
    EXPECT_EQ(sprites[body].strength, 100);
    EXPECT_EQ(sprites[body].vel_y, 0);
    EXPECT_EQ(actors[body].hit_owner, body);
    EXPECT_EQ(actors[body].prev_x, 700);
    EXPECT_EQ(players[0].x, 700);
    // Previous and current position agree, so the player doesn't appear to have moved on arrival.
    EXPECT_EQ(players[0].prev_x, 700);
    EXPECT_EQ(players[0].bob_x, 700);
    EXPECT_EQ(players[0].y, 800);
    EXPECT_EQ(players[0].z, -256);
    EXPECT_EQ(players[0].angle, 1024);
    EXPECT_EQ(players[0].prev_angle, 1024);
    EXPECT_EQ(players[0].sector, room);
    EXPECT_EQ(players[0].last_hurt_by, 0);
    EXPECT_EQ(players[0].last_health, 100);
    EXPECT_EQ(start_spots.spot[0].x, 700);
    EXPECT_EQ(start_spots.spot[0].sector, room);
}

TEST_F(PlaceTest, TheCreatedStartSpriteComesFirstAndSparesAreFreed)
{
    // multiplayer, game type 0: start sprites of lotag 0 serve it
    set_players(2, 0);
    int16_t a = m.sprite(room, 1000, 1000, 0, 1405);
    int16_t b = m.sprite(room, 2000, 1000, 0, 1405);
    m.spr(b).pal = 4;
    int16_t c = m.sprite(room, 3000, 1000, 0, 1405);
    int16_t other_type = m.sprite(room, 3000, 3000, 0, 1405);
    m.spr(other_type).lotag = 1;
    enter(4);

    // The created sprite plus the three of lotag 0. The one of lotag 1 belongs to another game
    // type and isn't counted.
    ASSERT_EQ(start_spots.count, 4);
    // list order: the created sprite, then the map's in reverse slot order
    EXPECT_EQ(start_spots.spot[0].x, m.start_x);
    EXPECT_EQ(start_spots.spot[1].x, 3000);
    EXPECT_EQ(start_spots.spot[2].x, 2000);
    EXPECT_EQ(start_spots.spot[3].x, 1000);
    EXPECT_EQ(sprites[players[0].sprite].x, m.start_x);
    // Player 1 takes the second spot, and the map's start sprite there becomes the body itself.
    // The two spots left over lose their sprites, as checked below.
    EXPECT_EQ(players[1].sprite, c);
    EXPECT_EQ(sprites[c].vel_y, 1);
    EXPECT_EQ(sprites[b].status, ENG_FREE_LIST);
    EXPECT_EQ(sprites[a].status, ENG_FREE_LIST);
    EXPECT_EQ(sprites[other_type].status, STAT_EFFECT);
    EXPECT_EQ(players[0].colour, 9);
    EXPECT_EQ(players[1].colour, 10);
    EXPECT_EQ(sprites[c].pal, 10);
}

TEST_F(PlaceTest, StartsWithoutAPaletteTakeColoursInTurnAndKeepTheirOwnOtherwise)
{
    set_players(4, 0);
    m.sprite(room, 1000, 1000, 0, 1405);
    m.spr(m.sprite(room, 2000, 1000, 0, 1405)).pal = 21;
    m.sprite(room, 3000, 1000, 0, 1405);
    enter(4);
    ASSERT_EQ(start_spots.count, 4);
    EXPECT_EQ(players[0].colour, 9);
    EXPECT_EQ(players[1].colour, 10);
    // The spots come in the order created, third, second, first, so player 2 gets the sprite with
    // palette 21. That doesn't use up a turn: player 3 gets 11, not 12.
    EXPECT_EQ(players[2].colour, 21);
    EXPECT_EQ(players[3].colour, 11);
}

TEST_F(PlaceTest, NextLevelKeepsTheHealthOfTheLastLevel)
{
    players[0].last_health = 37;
    enter(8);
    EXPECT_EQ(sprites[players[0].sprite].strength, 37);

    // Set again so that both entries begin with the same 37 and differ in the flag alone.
    players[0].last_health = 37;
    enter(4);
    EXPECT_EQ(sprites[players[0].sprite].strength, 100);
}

TEST_F(PlaceTest, CoOpCarriesInventoryAfterTheFirstLevel)
{
    set_players(4, 1);
    // Anything but -1 tells the placing code that this isn't the first level of the game.
    level_entered_mark = 2;
    for (int p = 0; p < 4; p++) {
        // The values differ from player to player, so items handed to the wrong player would be
        // noticed.
        players[p].armour = int16_t(10 + p);
        players[p].weapon = int16_t(p);
        players[p].has_weapon[7] = 1;
        players[p].ammo[7] = int16_t(20 + p);
        players[p].jetpack_amount = int16_t(300 + p);
        players[p].game_mouse_aiming = 1;
    }
    // Three sprites and the created one make four spots for four players. Game type 1 needs lotag
    // 1, or they would be passed over.
    for (int k = 0; k < 3; k++)
        m.spr(m.sprite(room, 1000 + 500 * k, 1000, 0, 1405)).lotag = 1;
    enter(8);
    for (int p = 0; p < 4; p++) {
        EXPECT_EQ(players[p].armour, 10 + p) << p;
        EXPECT_EQ(players[p].weapon, p) << p;
        EXPECT_EQ(players[p].has_weapon[7], 1) << p;
        EXPECT_EQ(players[p].ammo[7], 20 + p) << p;
        EXPECT_EQ(players[p].jetpack_amount, 300 + p) << p;
        EXPECT_EQ(players[p].game_mouse_aiming, 1) << p;
    }

    // the first level of a game carries nothing but the aiming choice
    level_entered_mark = -1;
    players[1].armour = 55;
    enter(4);
    EXPECT_NE(players[1].armour, 55);
    EXPECT_EQ(players[1].game_mouse_aiming, 1);
}

TEST_F(PlaceTest, AStartPointOutsideTheMapIsLookedUpOrRefused)
{
    // With no sector given, the point (100, 100) must be looked up, and it lies inside the room.
    m.start_sector = -1;
    m.start_x = 100;
    m.start_y = 100;
    enter(4);
    EXPECT_EQ(sprites[players[0].sprite].sector, room);

    m.start_x = 99999;
    // The steps of enter are done by hand, so that only the placing runs inside the death test.
    m.install();
    level_scan_map_tables(4);
    players[0].sector = -1;
    EXPECT_LEAVES(level_place_players(4), 1, "start point lies outside every sector");
}

TEST_F(PlaceTest, TransportElevatorsOfAPairStartLevelWithTheLitOne)
{
    int16_t upper = m.box(5000, 0, 6000, 1000, -8192, -40000);
    int16_t lower = m.box(7000, 0, 8000, 1000, 8192, -8192);
    m.install();
    // The effectors are made after install because the builder puts its sprites into list 0. Equal
    // lotag 17 and hitag 4 make the two a pair.
    int16_t a = eng_alloc_sprite(upper, STAT_EFFECTOR);
    sprites[a].lotag = 17;
    sprites[a].hitag = 4;
    // The sprite with shade 20 marks the sector whose heights the other takes over: the lower
    // floor goes from 8192 to -8192 and its ceiling from -8192 to -40000.
    sprites[a].shade = 20;
    int16_t b = eng_alloc_sprite(lower, STAT_EFFECTOR);
    sprites[b].lotag = 17;
    sprites[b].hitag = 4;
    sprites[b].shade = 0;
    level_link_transport_pairs();
    EXPECT_EQ(sectors[lower].floor_z, -8192);
    EXPECT_EQ(sectors[lower].ceiling_z, -40000);
}

} // namespace
