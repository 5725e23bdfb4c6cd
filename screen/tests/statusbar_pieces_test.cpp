// The status bar through a recording renderer: numbers and their places, the
// pieces shown for a table of player states, and which pieces are repaired
// when a value changes.
#include "view_fixture.h"

#include "player/player.h"

#include <map>

// Draws the status bar, item row and their numbers through a renderer that only records, then
// compares the recorded tiles, places and clip boxes with worked values. SetUp makes one player on
// a 320 by 200 screen with the full bar due for a redraw; a test changes the player's fields,
// calls draw() and reads that frame back. The bar's cache lives on from one draw() to the next, so
// in a test of repairs the order of draws matters: a later draw records only what differs from the
// one before it.
extern int32_t menu_number;

namespace {

// Places are whole pixels, the 16 fraction bits dropped. The defaulted comparison lets whole lists
// be compared, which also checks the order of drawing.
struct Piece {
    int32_t x, y, tile, shade, pal, flags;
    bool operator==(const Piece &) const = default;
};

// Stands apart from ViewTest because the bar needs no room or player body, only player fields, the
// screen size and the recorder.
struct BarTest : ::testing::Test {
    void SetUp() override
    {
        scene_calls.clear();
        scene_engine = scene_engine_recorder;
        eng_screen_width = 320;
        eng_screen_height = 200;
        eng_window_x1 = eng_window_y1 = 0;
        eng_window_x2 = 319;
        eng_window_y2 = 165;
        // The centred numbers are placed by the width of their digit pictures, so the tests give
        // each one a known width of 8.
        for (int t = 2472; t <= 2481; t++)
            tile_size_x[t] = 8;
        config.screen_size = 8;
        game_type = 0;
        players_in_game = 1;
        // The chain holds player 0 alone; -1 ends it.
        player_chain_head = 0;
        player_chain_next[0] = -1;
        my_player = display_player = 0;
        players[0] = PlayerState{};
        PlayerState &p = players[0];
        p.sprite = 0;
        sprites[0].pal = 0;
        p.last_health = 100;
        p.armour = 50;
        p.weapon = 1;
        p.has_weapon[1] = 1;
        p.ammo[1] = 48;
        // With -1 the holoduke item reads OFF and with a sprite number ON, so the plain player
        // starts with it off.
        p.holo_sprite = -1;
        for (int w = 0; w < 12; w++)
            max_ammo_table[w] = 50;
        // Slot 1 gets a three-digit maximum and the others two digits, so both lengths show up in
        // the lines.
        max_ammo_table[1] = 200;
        // Without an empty cache and the redraw flag, values left by an earlier test could make
        // the first draw skip pieces.
        status_bar_cache = StatusBarCache{};
        status_bar_redraw = 1;
    }
    void TearDown() override { scene_engine = scene_engine_real; }

    static std::vector<Piece> pieces()
    {
        // Arguments 2 and 3, the zoom and the angle, are left out; a test that needs them or the
        // clip box reads the calls themselves. The list is in drawing order and includes the
        // background.
        std::vector<Piece> out;
        for (const SceneCall &c : scene_calls_of("draw_screen_tile"))
            out.push_back({c.args[0] >> 16, c.args[1] >> 16, c.args[4], c.args[5], c.args[6],
                           c.args[7]});
        return out;
    }
    static bool drew(int32_t tile)
    {
        for (const Piece &p : pieces())
            if (p.tile == tile)
                return true;
        return false;
    }
    // the digits and signs of row y between x1 and x2, left to right
    static std::string text_at(int32_t y, int32_t x1, int32_t x2)
    {
        // Keyed by x, so the text comes out left to right whatever the order of drawing. Two
        // characters at the same x count once, the later one winning.
        std::map<int32_t, char> by_x;
        for (const Piece &p : pieces()) {
            if (p.y != y || p.x < x1 || p.x > x2)
                continue;
            // Four ranges of pictures are turned back into characters: small digits from 3010 with
            // the colon and slash after them, big digits from 2472, and the small font, where the
            // tile is the character code plus 3039. Tile 3076 thus reads as 37, the percent sign.
            // Other pictures are passed over.
            if (p.tile >= 3010 && p.tile <= 3019)
                by_x[p.x] = char('0' + p.tile - 3010);
            else if (p.tile == 3020)
                by_x[p.x] = ':';
            else if (p.tile == 3021)
                by_x[p.x] = '/';
            else if (p.tile >= 2472 && p.tile <= 2481)
                by_x[p.x] = char('0' + p.tile - 2472);
            else if (p.tile >= 3072 && p.tile <= 3165)
                by_x[p.x] = char(p.tile - 3039);
        }
        std::string s;
        for (auto &[x, c] : by_x)
            s += c;
        return s;
    }
    // the background repairs as (x1, y1, x2, y2) in pixels
    static std::vector<std::vector<int32_t>> repairs()
    {
        // A repair draws the background picture 2462 again, clipped to the piece that changed, so
        // the clip box in arguments 8 to 11 tells what was repaired.
        std::vector<std::vector<int32_t>> out;
        for (const SceneCall &c : scene_calls_of("draw_screen_tile"))
            if (c.args[4] == 2462)
                out.push_back({c.args[8], c.args[9], c.args[10], c.args[11]});
        return out;
    }
    void draw()
    {
        // Emptied first, so the record holds this frame alone and an empty one means that nothing
        // was drawn.
        scene_calls.clear();
        hud_draw_status_bar(0);
    }
    void set_players(int n)
    {
        // Links players 0 to n-1 in order and gives player i the sprite i with palette i + 9, so a
        // palette in the record tells whose it is: player 5 has 14.
        players_in_game = n;
        for (int i = 0; i < n; i++) {
            player_chain_next[i] = int16_t(i + 1 < n ? i + 1 : -1);
            // Player 0 keeps the values from SetUp.
            if (i)
                players[i] = PlayerState{};
            players[i].sprite = int16_t(i);
            sprites[i].pal = uint8_t(i + 9);
        }
    }
};

TEST_F(BarTest, NumbersTakeTheirPlaces)
{
    hud_draw_number_centred(32, 183, 100, -16, 154);   // 3 digits of 8 + 1 each: 27 wide
    // Half of 27 rounds down to 13, so the first digit starts at 32 - 13 = 19 and the next ones
    // follow 9 apart.
    EXPECT_EQ(pieces(), (std::vector<Piece>{{19, 183, 2473, -16, 0, 154},
                                            {28, 183, 2472, -16, 0, 154},
                                            {37, 183, 2472, -16, 0, 154}}));
    // The number has three fixed places at x - 4, x and x + 4 and is aligned to the right: 42 at x
    // = 100 uses 100 and 104. Values are held to 0..999, so 5000 shows 999 and -3 shows 0.
    struct Case {
        int32_t value;
        std::vector<int32_t> xs;
        std::string text;
    } cases[] = {
        {7, {104}, "7"}, {42, {100, 104}, "42"}, {100, {96, 100, 104}, "100"},
        {200, {96, 100, 104}, "200"},   // beyond a signed byte, not wrapped
        {5000, {96, 100, 104}, "999"}, {-3, {104}, "0"},
    };
    for (const Case &c : cases) {
        scene_calls.clear();
        hud_draw_number3(100, 194, c.value, 0, 138);
        std::vector<int32_t> xs;
        for (const Piece &p : pieces())
            xs.push_back(p.x);
        // The digits may be drawn in any order; only their places count here.
        std::sort(xs.begin(), xs.end());
        EXPECT_EQ(xs, c.xs) << c.value;
        EXPECT_EQ(text_at(194, 0, 320), c.text) << c.value;
    }
    // no minus picture among the big digits
    scene_calls.clear();
    // The big digits therefore show a negative value as 0.
    hud_draw_number_centred(32, 183, -25, 0, 26);
    EXPECT_EQ(text_at(183, 0, 320), "0");
}

TEST_F(BarTest, AmmunitionLinesPlaceEveryDigit)
{
    // The wide form has three places for each number, with the ammunition aligned to the right at
    // 0, 4 and 8. A two-digit maximum takes 17 and 21, but a single digit goes to 25. The narrow
    // form holds both numbers to 99, which turns 120/200 into 99/99, and puts a single-digit
    // maximum at 13.
    struct Case {
        bool three;
        int32_t ammo, maximum;
        std::vector<int32_t> xs;   // relative to the line's x, label first
        std::string text;
    } cases[] = {
        {true, 48, 200, {-7, -4, 4, 8, 13, 17, 21, 25}, "3:48/200"},
        {true, 5, 50, {-7, -4, 8, 13, 17, 21}, "3:5/50"},
        {true, 150, 7, {-7, -4, 0, 4, 8, 13, 25}, "3:150/7"},
        {false, 120, 200, {-7, -3, 0, 4, 9, 13, 17}, "3:99/99"},
        {false, 3, 8, {-7, -3, 4, 9, 13}, "3:3/8"},
    };
    for (const Case &c : cases) {
        scene_calls.clear();
        if (c.three)
            hud_draw_ammo_pair3(3013, 100, 182, c.ammo, c.maximum, 12);
        else
            hud_draw_ammo_pair(3013, 100, 182, c.ammo, c.maximum, 12);
        std::vector<int32_t> xs;
        for (const Piece &p : pieces())
            xs.push_back(p.x - 100);
        std::sort(xs.begin(), xs.end());
        EXPECT_EQ(xs, c.xs) << c.text;
        EXPECT_EQ(text_at(182, 0, 320), c.text);
        // The label is drawn first, 7 pixels left of the line's x, in palette 7 and ten shades
        // below the figures: 12 gives 2.
        Piece label = pieces()[0];
        EXPECT_EQ(label, (Piece{93, 182, 3013, 2, 7, 138}));
        for (const Piece &p : pieces())
            if (p.tile != 3013) {
                // The figures keep the shade passed in and use palette 0.
                EXPECT_EQ(std::vector<int32_t>({p.shade, p.pal, p.flags}),
                          std::vector<int32_t>({12, 0, 138}));
            }
    }
}

TEST_F(BarTest, TheWholeBarShowsThePlayersValues)
{
    PlayerState &p = players[0];
    // Two of the three card bits are set, so two card pictures are expected below.
    p.key_cards = 4 | 1;
    draw();
    // Drawing the full bar clears the flag, which lets the next draw fall back to repairs.
    EXPECT_EQ(status_bar_redraw, 0);
    auto all = repairs();
    ASSERT_EQ(all.size(), 1u);   // the background once, over the whole screen
    EXPECT_EQ(all[0], (std::vector<int32_t>{0, 0, 319, 199}));
    EXPECT_EQ(text_at(183, 10, 45), "100");
    EXPECT_EQ(text_at(183, 52, 75), "50");
    EXPECT_EQ(text_at(183, 190, 219), "48");
    // A line is labelled one above its weapon slot: slot 1 reads 2 and slot 2 reads 3. The last
    // line reads 0.
    EXPECT_EQ(text_at(182, 80, 125), "2:48/200");
    EXPECT_EQ(text_at(188, 80, 125), "3:0/50");
    EXPECT_EQ(text_at(194, 155, 200), "0:0/50");
    std::vector<Piece> cards;
    for (const Piece &q : pieces())
        if (q.tile == 2471)
            cards.push_back(q);
    EXPECT_EQ(cards, (std::vector<Piece>{{275, 182, 2471, 0, 23, 154},
                                         {281, 189, 2471, 0, 0, 154}}));
    // Picture 2458 belongs to frag games; a single player sees the cards in its place.
    EXPECT_FALSE(drew(2458));
    // nothing changed: nothing drawn
    draw();
    // The first draw filled the cache, and no value differs from it now.
    EXPECT_TRUE(pieces().empty());
}

TEST_F(BarTest, LineShadesTellOwnedAndCurrentWeapons)
{
    // The line shade is 12 for an owned weapon, 21 for one not owned and about 20 lower for the
    // one in hand. Slot 2 has no ammunition and still counts as owned, unlike slot 5.
    PlayerState &p = players[0];
    p.weapon = 4;
    p.has_weapon[4] = 1;
    p.has_weapon[5] = 1;   // but no ammunition: shown as not owned
    p.has_weapon[2] = 1;
    // Bit 11 marks slot 11 as the variant in use, so the line labelled 7 shows that slot's
    // ammunition and ownership instead of slot 6's.
    p.weapon_variant_bits = 0x800;
    p.has_weapon[11] = 1;
    p.ammo[11] = 9;
    draw();
    std::map<int32_t, int32_t> label_shade;
    // Palette 7 picks out the labels, and adding 10 undoes their offset, leaving the shade of the
    // line.
    for (const Piece &q : pieces())
        if (q.pal == 7)
            label_shade[q.tile] = q.shade + 10;
    EXPECT_EQ(label_shade, (std::map<int32_t, int32_t>{{3012, 12},
                                                      {3013, 12},
                                                      {3014, 21},
                                                      {3015, 12 - 19},
                                                      {3016, 21},
                                                      {3017, 12},   // the variant's line
                                                      {3018, 21},
                                                      {3019, 21},
                                                      {3010, 21}}));
    EXPECT_EQ(text_at(194, 128, 155), "7:9/50");
    p.weapon = 1;
    // The redraw puts the labels on record whether or not the cache would have asked for them.
    status_bar_redraw = 1;
    draw();
    for (const Piece &q : pieces())
        if (q.tile == 3012 && q.pal == 7) {
            // In hand, slot 1 is lowered by 20 where slot 4 was lowered by 19.
            EXPECT_EQ(q.shade + 10, 12 - 20);
        }
}

TEST_F(BarTest, ItemAmountsAndStates)
{
    // Each amount is a percentage of that item's own full load, so the divisors differ: 400 / 4,
    // 2400 / 24, 1600 / 16 and 1200 / 12 all give 100, while 1600 of scuba air gives 1600 / 64 =
    // 25. A remainder counts up: a jetpack amount of 1 shows 1, not 0.
    struct Case {
        uint8_t item;
        void (*set)(PlayerState &);
        std::string amount;
        const char *state;   // small-font text on row 180
    } cases[] = {
        {1, [](PlayerState &p) { p.medkit_amount = 100; }, "100", ""},
        {2, [](PlayerState &p) { p.steroids_amount = 400; }, "100", ""},
        {3, [](PlayerState &p) { p.holo_amount = 2400; p.holo_sprite = 5; }, "100", "ON"},
        {3, [](PlayerState &p) { p.holo_amount = 24; p.holo_sprite = -1; }, "1", "OFF"},
        {4, [](PlayerState &p) { p.jetpack_amount = 1600; p.jetpack_on = 1; }, "100", "ON"},
        {4, [](PlayerState &p) { p.jetpack_amount = 1; }, "1", "OFF"},
        {5, [](PlayerState &p) { p.night_vision_amount = 1200; }, "100", "OFF"},
        {6, [](PlayerState &p) { p.scuba_amount = 1600; }, "25", "AUTO"},
        {7, [](PlayerState &p) { p.boots_left = 200; }, "100", "AUTO"},
    };
    // Indexed by item number; entry 0 only fills the place of no item.
    static const int32_t pictures[8] = {0, 2460, 2469, 2470, 2467, 2461, 2468, 2463};
    for (const Case &c : cases) {
        // A fresh player, cache and redraw flag for each case, so amounts and switches of the case
        // before cannot show.
        SetUp();
        players[0].selected_item = c.item;
        c.set(players[0]);
        draw();
        EXPECT_EQ(text_at(194, 240, 270), c.amount) << int(c.item);
        EXPECT_EQ(text_at(180, 240, 280), c.state) << int(c.item);
        EXPECT_TRUE(drew(pictures[c.item]));
        EXPECT_EQ(text_at(190, 260, 270), "%");
        // the compact bar shows the same
        config.screen_size = 4;
        // No redraw flag is needed, since the compact bar does not go by the cache.
        draw();
        EXPECT_EQ(text_at(194, 80, 110), c.amount) << int(c.item);
        EXPECT_EQ(text_at(180, 85, 115), c.state) << int(c.item);
    }
}

TEST_F(BarTest, ChangedValuesRepairOnlyTheirPieces)
{
    // The first draw fills the cache; from there on each draw is checked against the state left by
    // the one before, so these steps cannot be reordered.
    PlayerState &p = players[0];
    p.has_weapon[7] = 1;
    draw();
    p.ammo[7] = 12;   // a pickup for slot 7
    draw();
    // The first box is the figure in the line of slot 7. The second is the current ammunition,
    // which is repaired too although slot 1 is in hand, so 48 is drawn again.
    EXPECT_EQ(repairs(), (std::vector<std::vector<int32_t>>{{166, 178, 173, 183},
                                                            {196, 183, 218, 192}}));
    EXPECT_EQ(text_at(182, 150, 190), "8:12/50");
    EXPECT_EQ(text_at(182, 80, 125), "");   // other lines stay as drawn
    EXPECT_EQ(text_at(183, 196, 219), "48");

    p.weapon = 7;   // every ammunition line and the current ammunition
    draw();
    // The line shades depend on the weapon in hand, so all nine lines are repaired, and the
    // current ammunition makes ten.
    EXPECT_EQ(repairs().size(), 10u);
    EXPECT_EQ(text_at(183, 196, 219), "12");
    EXPECT_EQ(text_at(183, 20, 75), "");

    p.last_health = 7;
    draw();
    // The box is as wide as three digits, so the old 100 is wiped where only a 7 is drawn.
    EXPECT_EQ(repairs(), (std::vector<std::vector<int32_t>>{{20, 183, 42, 192}}));
    EXPECT_EQ(text_at(183, 20, 43), "7");

    p.selected_item = 4;
    p.jetpack_amount = 16;
    draw();
    // A new item repairs the whole item box, with its picture, amount and state.
    EXPECT_EQ(repairs(), (std::vector<std::vector<int32_t>>{{231, 179, 264, 196}}));
    EXPECT_TRUE(drew(2467));
    p.jetpack_amount = 32;   // only the amount
    draw();
    // Going from 16 to 32 turns 1 into 2 percent, and only the digits' small box is repaired.
    EXPECT_EQ(repairs(), (std::vector<std::vector<int32_t>>{{250, 190, 260, 194}}));
    EXPECT_FALSE(drew(2467));
    EXPECT_EQ(text_at(194, 240, 270), "2");
    p.selected_item = 0;   // cleared, nothing drawn over it
    draw();
    EXPECT_EQ(repairs().size(), 1u);
    // The one piece is the background repair itself.
    EXPECT_EQ(pieces().size(), 1u);
}

TEST_F(BarTest, RepairsScaleToTheScreen)
{
    // Drawn at 320 by 200 first so that the cache is filled; the second draw then repairs the
    // armour alone although the screen has grown.
    draw();
    eng_screen_width = 640;
    eng_screen_height = 400;
    players[0].armour = 1;
    draw();
    // At twice the size a number's box of 23 by 10 pixels becomes 46 by 20. The clip ends are
    // inclusive, hence 104 to 149 and 366 to 385.
    EXPECT_EQ(repairs(), (std::vector<std::vector<int32_t>>{{104, 366, 149, 385}}));
}

TEST_F(BarTest, ScreenSizeChoosesTheBar)
{
    PlayerState &p = players[0];
    p.medkit_amount = 10;
    p.selected_item = 1;
    // Below size 4 there is no bar, only the item row while its ticks last.
    for (int32_t size : {0, 3}) {
        config.screen_size = size;
        p.item_bar_ticks = 0;
        draw();
        EXPECT_TRUE(pieces().empty());
        p.item_bar_ticks = 5;   // the item row still shows
        draw();
        EXPECT_EQ(pieces().size(), 2u);
        EXPECT_EQ(pieces()[0], (Piece{149, 172, 2460, 0, 0, 18}));
        // The arrow under the selected item, recorded right after its picture.
        EXPECT_EQ(pieces()[1], (Piece{169, 191, 20, -32, 0, 18}));
    }
    // The flag stays set as long as the full bar is not drawn, so it is drawn whole when it comes
    // back.
    EXPECT_EQ(status_bar_redraw, 1);

    p.item_bar_ticks = 0;
    config.screen_size = 4;
    for (int frame = 0; frame < 2; frame++) {   // drawn every frame
        draw();
        std::vector<Piece> icons;
        for (const Piece &q : pieces())
            if (q.tile == 30 || q.tile == 31 || q.tile == 33 || q.tile == 2460)
                icons.push_back(q);
        // These are in drawing order, not left to right: the item's frame at 69 comes before the
        // ammunition's at 37.
        EXPECT_EQ(icons, (std::vector<Piece>{{5, 172, 30, 0, 21, 26},
                                             {69, 170, 33, 0, 21, 26},
                                             {37, 172, 31, 0, 21, 26},
                                             {73, 179, 2460, 0, 0, 26}}));
        EXPECT_EQ(text_at(183, 0, 30), "100");
        EXPECT_EQ(text_at(183, 40, 65), "48");
        EXPECT_EQ(text_at(194, 80, 110), "10");
        // The compact bar lies over the view, so it has no background to repair.
        EXPECT_TRUE(repairs().empty());
    }
    // a menu of the save and load screens hides the bar
    p.game_mode = MODE_MENU;
    menu_number = 402;
    draw();
    EXPECT_TRUE(pieces().empty());
    // SetUp does not reset this number, so it is put back here for the tests that follow.
    menu_number = 0;
}

TEST_F(BarTest, TheItemRowListsOwnedItemsWithTheSelectionArrow)
{
    PlayerState &p = players[0];
    p.item_bar_ticks = 1;
    p.steroids_amount = 1;
    p.holo_amount = 1;
    p.boots_left = 1;
    p.selected_item = 3;
    config.screen_size = 8;
    hud_draw_item_row(p);
    // The places fit slots 22 wide centred on 160: three take 66, so they start at 127, 149 and
    // 171. The pictures sit 1, 2 and 0 pixels into their slots, and the arrow 20 into the selected
    // one, 149 + 20 = 169.
    EXPECT_EQ(pieces(), (std::vector<Piece>{{128, 154, 2469, 0, 0, 18},
                                            {151, 154, 2470, 0, 0, 18},
                                            {169, 173, 20, -32, 0, 18},
                                            {171, 153, 2463, 0, 0, 18}}));
    auto calls = scene_calls_of("draw_screen_tile");
    EXPECT_EQ(calls[2].args[3], 1024);
    // The row is clipped to the view window, so it cannot spill onto the bar below row 165.
    EXPECT_EQ(std::vector<int32_t>(calls[0].args.end() - 4, calls[0].args.end()),
              (std::vector<int32_t>{0, 0, 319, 165}));
    // compact bar: moved right, less so with several players
    config.screen_size = 4;
    scene_calls.clear();
    hud_draw_item_row(p);
    // The same row starts 65 further right for one player and 56 for two.
    EXPECT_EQ(pieces()[0].x, 128 + 65);
    players_in_game = 2;
    scene_calls.clear();
    hud_draw_item_row(p);
    EXPECT_EQ(pieces()[0].x, 128 + 56);
}

TEST_F(BarTest, HealthShowsOneForAShrunkPlayer)
{
    PlayerState &p = players[0];
    // With sprite palette 1 the number does not go below 1, so a player with 0 health still reads
    // 1. With other palettes the floor is 0, as for -20.
    struct Case {
        uint8_t pal;
        int16_t health;
        std::string shown;
    } cases[] = {{1, 0, "1"}, {1, 1, "1"}, {1, 2, "2"}, {0, 0, "0"}, {0, -20, "0"}};
    for (const Case &c : cases) {
        sprites[0].pal = c.pal;
        p.last_health = c.health;
        // A full redraw records the digits in each case, even where the cached value would call
        // for no repair.
        status_bar_redraw = 1;
        draw();
        EXPECT_EQ(text_at(183, 20, 43), c.shown) << int(c.pal) << " " << c.health;
    }
}

TEST_F(BarTest, FragGamesShowFragsAndTheFragBarCooperativeGamesKeys)
{
    // Several players with game type 0 make a frag game. The keys are set as well, to show that
    // the cards stay hidden there.
    set_players(6);
    std::strcpy(player_names[0], "ann");
    std::strcpy(player_names[5], "bo");
    players[0].frags = 5;
    players[0].suicides = 2;
    players[5].frags = 1;
    players[5].suicides = 3;
    players[0].key_cards = 7;
    draw();
    EXPECT_TRUE(drew(2458));
    EXPECT_FALSE(drew(2471));
    // The score is frags less suicides: 5 - 2 = 3.
    EXPECT_EQ(text_at(183, 276, 299), "3");
    std::vector<Piece> rows;
    for (const Piece &q : pieces())
        if (q.tile == 2465)
            rows.push_back(q);
    // A row holds four players. Player 5 falls in the second row and second column, which puts the
    // name 73 to the right and 8 down.
    ASSERT_EQ(rows.size(), 2u);   // highest player 5: two rows
    auto calls = scene_calls_of("draw_screen_tile");
    for (const SceneCall &c : calls)
        if (c.args[4] == 2465) {
            EXPECT_EQ(c.args[2], 65600);
            EXPECT_EQ(c.args[7], 218);
        }
    EXPECT_EQ(calls[1].args[0], 319);   // a second row just off the left edge
    EXPECT_EQ(calls[1].args[1], 8 << 16);
    // The names were given in small letters; the bar shows capitals.
    EXPECT_EQ(text_at(2, 21, 40), "ANN");
    EXPECT_EQ(text_at(2, 67, 72), "3");
    EXPECT_EQ(text_at(10, 73 + 21, 73 + 40), "BO");
    for (const Piece &q : pieces())
        if (q.y == 10 && q.x >= 73 + 67) {
            // The score is drawn in the player's own palette, 5 + 9 = 14.
            EXPECT_EQ(std::vector<int32_t>({q.pal, q.flags}), std::vector<int32_t>({14, 154}));
        }
    // One frag less three suicides; the small font does have a minus sign, unlike the big digits.
    EXPECT_EQ(text_at(10, 73 + 67, 73 + 80), "-2");
    // frags unchanged: no frag bar; another player's frags: the bar again
    draw();
    EXPECT_FALSE(drew(2465));
    // Another player's frags bring back the frag bar but leave this player's own frag box alone.
    players[5].frags = 4;
    draw();
    EXPECT_TRUE(drew(2465));
    EXPECT_FALSE(drew(2458));

    // Game type 1 is cooperative: the frag displays go and the cards return.
    game_type = 1;
    status_bar_redraw = 1;
    draw();
    EXPECT_FALSE(drew(2465));
    EXPECT_FALSE(drew(2458));
    auto shown = pieces();
    auto is_card = [](const Piece &q) { return q.tile == 2471; };
    // The value 7 has three bits set, one for each card.
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(), is_card), 3);
}

}  // namespace
