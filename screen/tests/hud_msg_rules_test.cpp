// User messages and quotes: the four-line list, fading, positions, the quote
// priority and redraw rules, through a recording renderer.
#include "view_fixture.h"

#include "player/player.h"

namespace {

// Drives the message list and the player quote through their public calls and checks the stored
// state and the lines that get drawn. SetUp leaves one player, an empty list, messages switched on
// and letters 6 units wide, so a test changes just what it is about. Tests push messages or show
// quotes, set the tick counters by hand where time should pass, call hud_draw_messages and read
// the result through lines(). The lists, settings and flags are globals, which is why SetUp resets
// them for each test.
struct MessageTest : ::testing::Test {
    void SetUp() override
    {
        scene_calls.clear();
        scene_engine = scene_engine_recorder;
        eng_screen_width = 320;
        eng_screen_height = 200;
        for (int c = 33; c <= 126; c++)
            tile_size_x[c + 2789] = 6;
        std::memset(message_lines, 0, sizeof message_lines);
        std::memset(message_ticks, 0, sizeof message_ticks);
        message_y = message_target_y = 155;
        config.messages = 1;
        config.screen_size = 8;
        game_type = 0;
        players_in_game = 1;
        player_chain_head = 0;
        player_chain_next[0] = -1;
        my_player = display_player = 0;
        players[0] = PlayerState{};
        border_redraw_pending = status_bar_redraw = 0;
        std::strcpy(quote_table[7], "SEVEN");
        std::strcpy(quote_table[26], "TWENTY SIX");
        std::strcpy(quote_table[115], "PRIORITY");
    }
    void TearDown() override { scene_engine = scene_engine_real; }

    // (y, flags, first tile) of each line drawn
    static std::vector<std::vector<int32_t>> lines()
    {
        std::vector<std::vector<int32_t>> out;
        // The renderer records one call per letter, so neighbouring calls with the same y are
        // folded into one entry: the five pictures of SEVEN become one line with the tile of S.
        // The start value matches no drawn y, so the first picture opens an entry.
        int32_t last_y = INT32_MIN;
        for (const SceneCall &c : scene_calls_of("draw_screen_tile")) {
            if (c.args[1] != last_y)
                out.push_back({c.args[1] >> 16, c.args[7], c.args[4]});
            last_y = c.args[1];
        }
        return out;
    }
    // Links players 0 to n - 1 in order and ends the chain with -1: for 3 players the links are 1,
    // 2, -1. The head stays at player 0 from SetUp.
    void set_players(int n)
    {
        players_in_game = n;
        for (int i = 0; i < n; i++)
            player_chain_next[i] = int16_t(i + 1 < n ? i + 1 : -1);
    }
};

using Lines = std::vector<std::vector<int32_t>>;

TEST_F(MessageTest, AFifthMessagePushesTheOldestOut)
{
    for (const char *t : {"A", "B", "C", "D"})
        hud_push_message(t);
    // The newest message is in slot 0, so after four pushes slot 3 holds A and slot 2 holds B. The
    // next push drops A with its 9 ticks and moves B with its 10 into slot 3.
    message_ticks[3] = 9;
    message_ticks[2] = 10;
    hud_push_message("E");
    EXPECT_STREQ(message_lines[0], "E");
    EXPECT_STREQ(message_lines[1], "D");
    EXPECT_STREQ(message_lines[3], "B");
    EXPECT_EQ(message_ticks[0], 180);
    EXPECT_EQ(message_ticks[3], 10);   // the ticks move with their line
    EXPECT_EQ(border_redraw_pending, 1);
}

TEST_F(MessageTest, ALongMessageIsCutToTheLine)
{
    std::string text(300, 'X');
    hud_push_message(text.c_str());
    // The last byte of the line is kept for the terminator. A null text then pushes an empty line
    // instead of being read.
    EXPECT_EQ(std::strlen(message_lines[0]), size_t(MESSAGE_LENGTH - 1));
    hud_push_message(nullptr);
    EXPECT_STREQ(message_lines[0], "");
}

TEST_F(MessageTest, OlderLinesStandHigherAndFadeByTheirTicks)
{
    for (const char *t : {"A", "B", "C"})
        hud_push_message(t);
    struct Case {
        int16_t ticks[3];
        Lines drawn;
    } cases[] = {
        {{180, 5, 4}, {{155, 26, 'C' + 2789}, {147, 26, 'B' + 2789}, {139, 27, 'A' + 2789}}},
        {{3, 2, 1}, {{155, 27, 'C' + 2789}, {147, 59, 'B' + 2789}, {139, 59, 'A' + 2789}}},
        {{9, 0, 9}, {{155, 26, 'C' + 2789}}},   // the list ends at the first empty line
        {{0, 9, 9}, {}},
    };
    // Lines stand 8 units apart, newest lowest. In these rows 5 ticks or more give flags 26, 4 and
    // 3 give 27, and 2 and 1 give 59. A line with 0 ticks ends the list even if older ones still
    // have time, as the third row shows.
    for (const Case &c : cases) {
        scene_calls.clear();
        std::copy(c.ticks, c.ticks + 3, message_ticks);
        hud_draw_messages();
        EXPECT_EQ(lines(), c.drawn) << c.ticks[0] << " " << c.ticks[1] << " " << c.ticks[2];
    }
    // centred: one 6-unit letter at x 157
    scene_calls.clear();
    message_ticks[0] = 9;
    hud_draw_messages();
    ASSERT_FALSE(scene_calls.empty());
    EXPECT_EQ(scene_calls_of("draw_screen_tile")[0].args[0] >> 16, 160 - 3);
}

TEST_F(MessageTest, AMessageShowsForItsTicksAndFadesAtTheEnd)
{
    hud_push_message("A");
    std::vector<int32_t> flags;
    // The test counts the ticks down itself after each draw. The frames see 180 down to 5 (176
    // frames of flags 26), then 4, 3, 2, 1, and two frames at 0 where nothing is drawn: 182 in
    // all.
    for (int t = 0; t < 182; t++) {
        scene_calls.clear();
        hud_draw_messages();
        auto drawn = lines();
        flags.push_back(drawn.empty() ? 0 : drawn[0][1]);
        if (message_ticks[0] > 0)
            message_ticks[0]--;
    }
    EXPECT_EQ(std::count(flags.begin(), flags.end(), 26), 176);
    EXPECT_EQ(std::vector<int32_t>(flags.begin() + 176, flags.end()),
              (std::vector<int32_t>{27, 27, 59, 59, 0, 0}));
}

TEST_F(MessageTest, TheListSitsAboveTheBarAndMakesRoomForAChatLine)
{
    struct Case {
        int32_t screen_size, y_before;
        uint8_t mode;
        int32_t y_after, target;
    } cases[] = {
        {8, 200, 0, 155, 155},
        {0, 200, 0, 192, 192},
        {0, 150, 0, 150, 192},
        {8, 155, MODE_TYPING_CHAT, 155, 147},
    };
    // A list that stands too low is pulled up at once, 200 to 155 or 192, while one that stands
    // higher than its target, 150 against 192, is left where it is. Typing a chat line lifts only
    // the target by 8, from 155 to 147; message_y does not jump with it in the draw.
    for (const Case &c : cases) {
        config.screen_size = c.screen_size;
        message_y = c.y_before;
        players[0].game_mode = c.mode;
        hud_draw_messages();
        EXPECT_EQ(message_y, c.y_after);
        EXPECT_EQ(message_target_y, c.target);
    }
}

TEST_F(MessageTest, PriorityQuotesStayUntilTheirTimeRunsOut)
{
    PlayerState &p = players[0];
    player_show_quote(7, &p);
    EXPECT_EQ(p.quote, 7);
    EXPECT_EQ(p.quote_ticks, 100);
    player_show_quote(115, &p);   // replaces a running quote
    EXPECT_EQ(p.quote, 115);
    p.quote_ticks = 40;
    // Quote 115 still has 40 ticks, so an ordinary quote must change neither its number nor its
    // time. Once the ticks are 0 the same call gets through, although quote still holds a priority
    // number.
    player_show_quote(7, &p);
    EXPECT_EQ(p.quote, 115);
    EXPECT_EQ(p.quote_ticks, 40);
    player_show_quote(116, &p);   // one priority quote replaces the other
    EXPECT_EQ(p.quote, 116);
    p.quote_ticks = 0;
    player_show_quote(7, &p);
    EXPECT_EQ(p.quote, 7);
}

TEST_F(MessageTest, TheSameQuoteRestartsItsTimeAndOnlyQuote26RedrawsAgain)
{
    PlayerState &p = players[0];
    player_show_quote(7, &p);
    // The sum of 2 stands for both redraw flags being set. Repeating quote 7 renews its 100 ticks
    // but asks for no redraw; a repeat of 26 does.
    EXPECT_EQ(border_redraw_pending + status_bar_redraw, 2);
    border_redraw_pending = status_bar_redraw = 0;
    p.quote_ticks = 12;
    player_show_quote(7, &p);
    EXPECT_EQ(p.quote_ticks, 100);
    EXPECT_EQ(border_redraw_pending + status_bar_redraw, 0);
    player_show_quote(26, &p);
    border_redraw_pending = status_bar_redraw = 0;
    player_show_quote(26, &p);
    EXPECT_EQ(border_redraw_pending + status_bar_redraw, 2);
}

TEST_F(MessageTest, QuotesNeedMessagesOnAndANumberInTheTable)
{
    PlayerState &p = players[0];
    for (int32_t setting : {0, 2}) {
        config.messages = setting;
        player_show_quote(7, &p);
        EXPECT_EQ(p.quote_ticks, 0);
    }
    config.messages = 1;
    // A refused number must leave the player as it was, so both the quote and its ticks are still
    // 0 from SetUp.
    for (int16_t bad : {int16_t(-1), int16_t(192), int16_t(30000)}) {
        player_show_quote(bad, &p);
        EXPECT_EQ(p.quote_ticks, 0) << bad;
        EXPECT_EQ(p.quote, 0);
    }
    player_show_quote(7, nullptr);
    // messages still show with quotes off
    config.messages = 0;
    hud_push_message("A");
    hud_draw_messages();
    EXPECT_EQ(lines().size(), 1u);
}

TEST_F(MessageTest, TheQuoteStandsBelowTheFragRowsOrAboveTheMessages)
{
    struct Case {
        int32_t players, game_type, screen_size;
        int16_t quote;
        int32_t y;
    } cases[] = {
        {1, 0, 8, 7, 0},   {2, 0, 8, 7, 8},  {5, 0, 8, 7, 16}, {10, 2, 8, 7, 24},
        {14, 0, 8, 7, 32}, {4, 1, 8, 7, 0},  {4, 0, 0, 7, 0},
        {1, 0, 8, 115, 155 - 8 * 2 - 4},
    };
    // The frag rows take 8 units for each started group of four players: 5 players need two rows,
    // so the quote stands at 16, and 14 need four, so 32. Game type 1 and screen size 0 leave it
    // at 0. Priority quote 115 goes over the two live messages instead: 155 - 16 - 4 = 135.
    for (const Case &c : cases) {
        scene_calls.clear();
        set_players(c.players);
        game_type = c.game_type;
        config.screen_size = c.screen_size;
        message_y = 155;
        std::memset(message_ticks, 0, sizeof message_ticks);
        message_ticks[0] = message_ticks[1] = 50;
        std::strcpy(message_lines[0], "M");
        std::strcpy(message_lines[1], "N");
        players[0].quote = c.quote;
        players[0].quote_ticks = 50;
        hud_draw_messages();
        auto drawn = lines();
        // Two messages come first and the quote last, so entry 2 is the quote.
        ASSERT_EQ(drawn.size(), 3u);
        EXPECT_EQ(drawn[2][0], c.y) << c.players << " " << c.quote;
        EXPECT_EQ(drawn[2][2], int32_t(quote_table[c.quote][0]) + 2789);
    }
}

TEST_F(MessageTest, TheQuoteFadesAndGoesAtOneTick)
{
    players[0].quote = 7;
    struct Case {
        int16_t ticks;
        int32_t flags;   // 0 not drawn
    } cases[] = {{100, 26}, {5, 26}, {4, 27}, {3, 27}, {2, 59}, {1, 0}, {0, 0}};
    // The steps match those of the messages except at the end: a quote with 1 tick left is already
    // gone, where a message would still show with flags 59.
    for (const Case &c : cases) {
        scene_calls.clear();
        players[0].quote_ticks = c.ticks;
        hud_draw_messages();
        auto drawn = lines();
        EXPECT_EQ(drawn.empty() ? 0 : drawn[0][1], c.flags) << c.ticks;
    }
    // the viewed player's quote, not the local one's
    players[1] = PlayerState{};
    display_player = 1;
    scene_calls.clear();
    players[0].quote_ticks = 50;
    hud_draw_messages();
    EXPECT_TRUE(lines().empty());
    display_player = 0;
}

}  // namespace
