// The end-of-level and end-of-episode screens against a clock the test
// drives: which ending each finished game gets, the first volume's staged
// sounds, the statistics' timeline and texts, and the multiplayer totals.
#include <gtest/gtest.h>
#include <SDL.h>
#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "frontend/frontend.h"
#include "level/level.h"
#include "screen/screen.h"
#include "script/script.h"
#include "shell/shell.h"

namespace {

// One entry of the log that the tests read back once the screens have run. Entries stand in the
// order they happened, so their order is evidence as much as their times.
struct Event {
    std::string step;                   // a traced step, a text, or "picture"
    int32_t arg;                        // its argument, the text's y, or the picture
    // The time at the moment of recording. For a pass this is the time before its own step is
    // added.
    int32_t clock;
};

std::vector<Event> events;
int32_t clock_step;                     // what each flip or pass of a wait adds to the clock
// Held apart from the engine's key hook so that a test can swap the rule by itself; reset installs
// a hook that only forwards to it.
std::function<int32_t()> key_source;
std::function<void()> on_flip;

// The steps that make time go by. Nothing else in the trace moves the clock, so everything logged
// between two of them carries the same time, unless the screen sets the clock itself.
const std::set<std::string> passes = {"eng_page_flip", "bonus_wait", "bonus_poll"};
// Steps that bonus_trace answers with false. None of them is also a pass, so a sound or a film is
// logged without costing any clock time.
const std::set<std::string> held = {"sound_play", "anim_play_file", "music_stop_midi"};

// The order matters: the event is logged first, then the clock moves, then on_flip runs. With a
// step of 10, a flip logged at 140 lets on_flip and the next key test see 150. Changing this order
// would shift every time the tests expect.
bool bonus_trace(const char *step, int arg)
{
    std::string s(step);
    events.push_back({s, arg, game_clock.load()});
    if (passes.count(s)) {
        game_clock.fetch_add(clock_step);
        if (s == "eng_page_flip" && on_flip)
            on_flip();
    }
    return held.count(s) == 0;
}

// Stands in for the engine's tile drawing, so a tile sent through it is logged and not drawn. The
// signature has to match the scene_engine entry it replaces.
void record_picture(int32_t x, int32_t y, int32_t zoom, int32_t angle, int32_t tile, int32_t shade,
                    int32_t pal, int32_t flags, int32_t cx1, int32_t cy1, int32_t cx2, int32_t cy2)
{
    // Tiles 2789 to 2916 and 3039 to 3166 are letters. They are left out because the tests check
    // texts by their string, and single letters would swamp the list of pictures.
    bool glyph = (tile >= 2789 && tile < 2789 + 128) || (tile >= 3039 && tile < 3039 + 128);
    if (!glyph)
        events.push_back({"picture", tile, game_clock.load()});
}

// Puts the globals that the screens read into a known state and reads the log afterwards. A test
// changes what it needs after reset, calls game_bonus_screens, and then asks the helpers below.
// The log is emptied only by reset, so a second run within one test needs another reset first.
class BonusScreens : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps gtest from running the test body, so no screen runs
        // without a video mode.
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_EQ(sdl_enter_graphics_mode(0, 320, 200), 0);
        reset();
    }
    // a finished first level of a one-machine game; every key test answers a key
    void reset()
    {
        events.clear();
        clock_step = 10;
        key_source = [] { return 1; };
        on_flip = nullptr;
        shell_trace_hook = bonus_trace;
        frontend_key_pressed = [] { return key_source(); };
        // The whole table is restored before the one entry is replaced, so nothing an earlier test
        // put there survives.
        scene_engine = scene_engine_real;
        scene_engine.draw_screen_tile = record_picture;
        game_clock.store(0);

        my_player = 0;
        player_chain_head = 0;
        connection_count = 1;
        players_in_game = 1;
        banner_players = 1;
        game_type = 0;
        episode_ended = 0;
        secret_return_level = 0;
        current_volume = 0;
        current_difficulty = 2;
        level_entered_mark = 1;
        config.out = 0;
        // The timeline tests expect sound 249 at clock 0, which is the music cue, so the toggle
        // belongs to their starting state.
        config.music_toggle = 1;
        music_device = 0;
        // Clears every player before the first one gets its mode; the other way round the mode
        // would be lost.
        for (PlayerState &p : players)
            p = PlayerState{};
        players[0].game_mode = MODE_LEVEL_FINISHED;
        std::memset(frag_table, 0, sizeof frag_table);
        std::strcpy(level_names[0], "FIRST LEVEL");
        // Times count 26 ticks to the second and 1560 to the minute. This is 3900 ticks, shown as
        // 02:30, and the designer's 1820 ticks below come out as 01:10.
        level_par_times[0] = 1560 * 2 + 26 * 30;
        level_designer_times[0] = 1560 + 26 * 10;
    }
    void TearDown() override
    {
        // The hooks have to come off here because on_flip may still refer to local variables of
        // the test that has just ended. The next reset replaces on_flip and key_source before the
        // hooks are set again.
        shell_trace_hook = nullptr;
        frontend_key_pressed = kb_test_any_key;
        scene_engine = scene_engine_real;
        sdl_close_video();
        SDL_Quit();
    }

    std::vector<int32_t> args_of(const std::string &step) const
    {
        std::vector<int32_t> out;
        for (const Event &e : events)
            if (e.step == step)
                out.push_back(e.arg);
        return out;
    }
    std::vector<std::pair<int32_t, int32_t>> sounds() const   // (clock, sound)
    {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (const Event &e : events)
            if (e.step == "sound_play")
                out.push_back({e.clock, e.arg});
        return out;
    }
    // Compares whole strings, so padding counts: a count of seven is found as "7  " and not as
    // "7".
    bool shown(const std::string &text) const
    {
        return std::any_of(events.begin(), events.end(), [&](const Event &e) { return e.step == text; });
    }
    // the texts of one line, in the order they were drawn
    std::vector<std::string> line(int32_t y) const
    {
        std::vector<std::string> out;
        // A text carries its y in arg, but pictures, sounds and passes use arg for other things
        // and could match y by chance, so they are dropped.
        for (const Event &e : events)
            if (e.arg == y && e.step != "picture" && e.step != "sound_play" && !passes.count(e.step))
                out.push_back(e.step);
        return out;
    }
};

TEST(BonusTexts, TimesCountsAndTheirLimits)
{
    // Sixteen bytes are ample for the longest result here, "01:05" with its closing zero.
    char text[16];
    const struct { int32_t ticks; const char *shown; } times[] = {
        {1560 * 61 + 26 * 5, "01:05"},  // minutes wrap at 60
        {1560 * 12 + 26 * 59 + 25, "12:59"},
        {1559, "00:59"},
        {0, "00:00"},
    };
    // Ticks short of a full second are dropped, not rounded: 1559 is 59 seconds of 26 ticks with
    // 25 left over, and still reads 00:59.
    for (const auto &t : times) {
        bonus_format_time(t.ticks, text, sizeof text);
        EXPECT_STREQ(text, t.shown) << t.ticks;
    }
    const struct { int32_t killed, total, difficulty; const char *shown; } left[] = {
        {7, 19, 3, "12 "}, {7, 19, 4, "N/A"}, {21, 19, 2, "0  "}, {19, 19, 0, "0  "},
    };
    // The count is total less killed, padded to three characters: 19 - 7 gives "12 ". More kills
    // than enemies, 21 of 19, stops at 0, and difficulty 4 gives N/A whatever the counts.
    for (const auto &l : left) {
        bonus_format_enemies_left(l.killed, l.total, l.difficulty, text, sizeof text);
        EXPECT_STREQ(text, l.shown) << l.killed << " of " << l.total;
    }
    bonus_format_secrets_missed(3, 5, text, sizeof text);
    EXPECT_STREQ(text, "2  ");
    // Unlike the enemies left, this count is not held at zero, so 3 - 5 shows as -2.
    bonus_format_secrets_missed(5, 3, text, sizeof text);   // more found than counted
    EXPECT_STREQ(text, "-2 ");
}

// The cases fill this struct by position, so adding or moving a field means changing every row of
// the table.
struct EndingCase {
    const char *what;
    int8_t flag;
    int16_t connections;
    uint8_t ended;
    int16_t secret_return;
    int32_t volume;
    int32_t out;
    uint8_t banner, type;
    int32_t in_game;
    std::vector<int32_t> films;         // film types in order
    std::vector<int32_t> pictures;      // the main pictures in the order first shown
};

// Each case sets only the values that choose the ending, and the key rule from reset closes the
// screens without further help. Volumes count from 0, so "volume 4 ends" has volume 3. The lock
// cases differ from their partners only in config.out.
TEST_F(BonusScreens, WhichEndingEachGameGets)
{
    const EndingCase cases[] = {
        {"volume 1 ends", 0, 1, 1, 0, 0, 0, 1, 0, 1, {}, {3260, 3292, 3240}},
        {"volume 1 ends, lock on", 0, 1, 1, 0, 0, 1, 1, 0, 1, {}, {3292, 3240}},
        {"volume 2 ends", 0, 1, 1, 0, 1, 0, 1, 0, 1, {1}, {3293, 3245}},
        {"volume 2 ends, lock on", 0, 1, 1, 0, 1, 1, 1, 0, 1, {}, {3293, 3245}},
        {"volume 3 ends", 0, 1, 1, 0, 2, 0, 1, 0, 1, {2, 3}, {3240}},
        {"volume 3 ends, lock on", 0, 1, 1, 0, 2, 1, 1, 0, 1, {3}, {3240}},
        {"volume 4 ends", 0, 1, 1, 0, 3, 0, 1, 0, 1, {8, 10, 11, 4}, {3240}},
        {"volume 4 ends, lock on", 0, 1, 1, 0, 3, 1, 1, 0, 1, {4}, {3240}},
        {"no volume 5", 0, 1, 1, 0, 4, 0, 1, 0, 1, {}, {3240}},
        {"a level ends", 0, 1, 0, 0, 1, 0, 1, 0, 1, {}, {3245}},
        {"a secret level ends the episode", 0, 1, 1, 3, 0, 0, 1, 0, 1, {}, {3240}},
        {"two machines", 0, 2, 1, 0, 0, 0, 1, 0, 1, {}, {3240}},
        {"leaving a one-player game", 1, 1, 1, 0, 0, 0, 1, 0, 1, {}, {}},
        {"totals, then the statistics", 0, 1, 0, 0, 0, 0, 3, 0, 1, {}, {2456, 3240}},
        {"co-operative: no totals", 0, 1, 0, 0, 0, 0, 3, 1, 1, {}, {3240}},
        {"totals only with players in the game", 0, 2, 0, 0, 0, 0, 3, 0, 2, {}, {2456}},
        {"leaving a co-operative game", 1, 1, 0, 0, 0, 0, 3, 1, 1, {}, {}},
        {"totals on leaving, not co-operative", 1, 1, 0, 0, 0, 0, 3, 0, 1, {}, {2456}},
    };
    // Only these tiles tell one screen from another. Other pictures are ignored, so an animation
    // frame does not upset the comparison.
    const std::set<int32_t> main = {3260, 3292, 3293, 3240, 3245, 2456};
    for (const EndingCase &c : cases) {
        reset();
        connection_count = c.connections;
        episode_ended = c.ended;
        secret_return_level = c.secret_return;
        current_volume = c.volume;
        config.out = c.out;
        banner_players = c.banner;
        game_type = c.type;
        players_in_game = c.in_game;
        game_bonus_screens(c.flag);
        EXPECT_EQ(args_of("anim_play_file"), c.films) << c.what;
        std::vector<int32_t> pictures;
        // A screen draws its picture again on each pass, so only the first appearance counts, and
        // the list gives the order of the screens.
        for (int32_t t : args_of("picture"))
            if (main.count(t) && std::find(pictures.begin(), pictures.end(), t) == pictures.end())
                pictures.push_back(t);
        EXPECT_EQ(pictures, c.pictures) << c.what;
        // Checked for every case, including those that show no screen at all.
        EXPECT_EQ(players[0].palette, PLAYER_PALETTE_BASE) << c.what;
        // the fourth volume thanks the players whatever the lock says
        bool thanks = c.ended && c.volume == 3 && !c.flag;
        EXPECT_EQ(shown("LOOK FOR A VASK HORLE 3D"), thanks) << c.what;
        std::vector<int32_t> played = args_of("sound_play");
        EXPECT_EQ(std::count(played.begin(), played.end(), 288), thanks ? 1 : 0) << c.what;
    }
}

// Steps the clock by one so that each sound is caught at its exact time. The key is held back
// until 800, after the last expected sound at 750, so that it cannot cut the sequence short.
TEST_F(BonusScreens, TheFirstVolumesEndingStagesItsSounds)
{
    episode_ended = 1;
    players[0].game_mode = 0;           // the statistics end at once
    clock_step = 1;
    key_source = [] { return int32_t(game_clock.load() >= 800); };
    game_bonus_screens(0);
    std::vector<std::pair<int32_t, int32_t>> want = {{31, 230}, {651, 109}, {651, 69}, {750, 56}};
    std::vector<std::pair<int32_t, int32_t>> got;
    for (auto s : sounds())
        if (s.second != 249)            // the statistics' music cue
            got.push_back(s);
    EXPECT_EQ(got, want);
    // from 750 on the last picture of the long cycle stays, and the short cycle goes on
    std::multiset<int32_t> late;
    // With a step of 1, the events at 781 are the pictures drawn between two neighbouring passes,
    // which is why each count is exactly one or none.
    for (const Event &e : events)
        if (e.step == "picture" && e.clock == 781)
            late.insert(e.arg);
    EXPECT_EQ(late.count(3268), 1u);
    EXPECT_EQ(late.count(3261), 1u);
    EXPECT_EQ(late.count(3265), 0u);
}

// Keeps the key rule from reset, which answers a key every time, so the first half also shows that
// a key does not skip any of the five sounds.
TEST_F(BonusScreens, TheVolumeThreeEndingWaitsAndCallsItsSounds)
{
    episode_ended = 1;
    current_volume = 2;
    players[0].game_mode = 0;
    clock_step = 1;
    game_bonus_screens(0);
    std::vector<int32_t> played;
    for (auto s : sounds())
        if (s.second >= 289 && s.second <= 293)
            played.push_back(s.second);
    EXPECT_EQ(played, (std::vector<int32_t>{289, 290, 291, 292, 293}));

    reset();
    episode_ended = 1;
    current_volume = 2;
    config.out = 1;
    players[0].game_mode = 0;
    clock_step = 1;
    game_bonus_screens(0);
    EXPECT_EQ(args_of("anim_play_file"), std::vector<int32_t>{3});
    std::vector<int32_t> polls = args_of("bonus_poll");
    // Each poll adds one unit and the film adds none, so a wait of 120 units takes exactly 120
    // polls, even with a key answering all along.
    EXPECT_EQ(polls.size(), 120u);      // 120 clock units from 0
    for (auto s : sounds())
        EXPECT_TRUE(s.second < 289 || s.second > 293) << s.second;
}

// The values are chosen so that every number on the screen differs: 1742 ticks read 01:07, 19 - 7
// leaves 12 enemies and 4 - 1 leaves 3 secrets. The key times must be multiples of the step of 10,
// or the equality tests would never hit them.
TEST_F(BonusScreens, StatisticsRevealEachSectionOnTime)
{
    players[0].level_ticks = 1560 + 26 * 7;
    players[0].enemies_killed = 7;
    players[0].enemies_total = 19;
    players[0].secrets_found = 1;
    players[0].secrets_total = 4;
    // a key at 100 does nothing; one at 1000 starts the closing animation
    key_source = [] {
        int32_t t = game_clock.load();
        return int32_t(t == 100 || t == 1000);
    };
    game_bonus_screens(0);
    std::vector<std::pair<int32_t, int32_t>> got = sounds();
    ASSERT_GE(got.size(), 7u);
    std::vector<std::pair<int32_t, int32_t>> want = {{0, 249}, {250, 14}, {370, 244}, {430, 14}, {610, 14}};
    EXPECT_EQ(std::vector(got.begin(), got.begin() + 5), want);
    EXPECT_EQ(got[5].second, 169);
    // The screen itself moves the clock past 1000000000 when the closing starts, so these times
    // cannot be compared with the earlier ones.
    EXPECT_GT(got[5].first, 1000000000);
    EXPECT_TRUE(got[6].second == 195 || got[6].second == 196 || got[6].second == 197 ||
                got[6].second == 199) << got[6].second;
    // The closing's two sounds fall in the same pass, and the second may be any one of four.
    EXPECT_EQ(got[6].first, got[5].first);
    EXPECT_EQ(got.size(), 7u);
    EXPECT_GE(game_clock.load(), 1000000320);   // the screen ended once the closing was over
    // The closing lasts 320 units. Ending less than two steps later leaves room for the pass that
    // notices it.
    EXPECT_LT(game_clock.load(), 1000000320 + 2 * clock_step);

    EXPECT_TRUE(shown("Your Time:"));
    EXPECT_TRUE(shown("01:07"));
    EXPECT_TRUE(shown("02:30"));        // par
    EXPECT_TRUE(shown("01:10"));        // the designer's
    EXPECT_TRUE(shown("7  "));
    EXPECT_TRUE(shown("12 "));
    EXPECT_TRUE(shown("1  "));
    EXPECT_TRUE(shown("3  "));
    EXPECT_TRUE(shown("FIRST LEVEL"));
    EXPECT_TRUE(shown("COMPLETED"));
    // idle and closing pictures
    std::vector<int32_t> pictures = args_of("picture");
    for (int32_t t : {3241, 3242, 3243, 3244})
        EXPECT_NE(std::find(pictures.begin(), pictures.end(), t), pictures.end()) << t;
}

// The key at 150 moves the clock on, so the sounds due at 250, 370, 430 and 610 all come at 790,
// still in their usual order. No later key is answered, so on_flip has to end the screen by
// clearing the mode.
TEST_F(BonusScreens, AKeyShowsEverySectionInTheNextPass)
{
    key_source = [] { return int32_t(game_clock.load() == 150); };
    int32_t passes_seen = 0;
    on_flip = [&] {
        if (++passes_seen == 40)
            players[0].game_mode = 0;   // the test ends the screen
    };
    game_bonus_screens(0);
    std::vector<std::pair<int32_t, int32_t>> got = sounds();
    std::vector<std::pair<int32_t, int32_t>> want = {{0, 249}, {790, 14}, {790, 244}, {790, 14}, {790, 14}};
    EXPECT_EQ(got, want);
    EXPECT_TRUE(shown("Secrets Missed:"));
}

// Without a key the screen would run for good. The test notices each time the clock goes backwards
// and stops at the second, which proves that the cycle repeats.
TEST_F(BonusScreens, WithoutAKeyTheIdlePictureCyclesOn)
{
    key_source = [] { return 0; };
    clock_step = 100;
    int32_t resets = 0, last = 0;
    on_flip = [&] {
        int32_t now = game_clock.load();
        resets += now < last;
        last = now;
        if (resets == 2)
            players[0].game_mode = 0;
    };
    game_bonus_screens(0);
    EXPECT_EQ(resets, 2);
    // every pass after the first reset starts from 1024 again
    std::vector<int32_t> clocks;
    for (const Event &e : events)
        if (e.step == "eng_page_flip")
            clocks.push_back(e.clock);
    EXPECT_NE(std::find(clocks.begin(), clocks.end(), 1024), clocks.end());
    // In steps of 100, a run from 0 can reach 10300 and one from 1024 can reach 10324 within this
    // limit; one more step would break it.
    EXPECT_LE(*std::max_element(clocks.begin(), clocks.end()), 10360);
}

// The first index of frag_table is the killer and the second the victim. A player's own column
// shows suicides, which are taken off the kills: ANNA has 3 + 2 - 1 = 4. Deaths add up a column
// with the suicides in it: 1 + 5 + 1 = 7 for ANNA and 2 + 0 + 2 = 4 for CY.
TEST_F(BonusScreens, TotalsCountSuicidesAgainstThePlayer)
{
    banner_players = 3;
    players_in_game = 3;
    std::strcpy(player_names[0], "ANNA");
    std::strcpy(player_names[1], "BO");
    std::strcpy(player_names[2], "CY");
    frag_table[0][1] = 3;
    frag_table[0][2] = 2;
    frag_table[1][0] = 5;
    frag_table[2][0] = 1;
    frag_table[2][1] = 4;
    players[0].suicides = 1;
    players[2].suicides = 2;
    level_entered_mark = -1;            // no level entered yet: no name to show
    game_bonus_screens(0);
    // The level's line is still drawn when there is no name, as an empty text, so one entry is
    // expected and not none.
    EXPECT_EQ(line(68), std::vector<std::string>{""});
    EXPECT_EQ(line(80), (std::vector<std::string>{
                            "   NAME                                           KILLS", "1   ", "2   ", "3   "}));
    EXPECT_EQ(line(90), (std::vector<std::string>{"1", "ANNA", "1   ", "3   ", "2   ", "4   "}));
    EXPECT_EQ(line(97), (std::vector<std::string>{"2", "BO", "5   ", "0   ", "0   ", "5   "}));
    EXPECT_EQ(line(104), (std::vector<std::string>{"3", "CY", "1   ", "4   ", "2   ", "3   "}));
    EXPECT_EQ(line(152), (std::vector<std::string>{"DEATHS", "7   ", "7   ", "4   "}));
    EXPECT_TRUE(shown("MULTIPLAYER TOTALS"));
    // An exact list, so each picture is drawn once, and with three players in the game no
    // statistics follow.
    EXPECT_EQ(args_of("picture"), (std::vector<int32_t>{2456, 2499, 2503}));
}

}  // namespace
