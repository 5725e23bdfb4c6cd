// Cheat words: the prefix keys through the key table, the letters through the
// typed-character queue, one character a frame as the frame loop reads them.
#include "shell_fixture.h"
#include "script/script.h"
#include <SDL.h>

namespace {

// Puts one player into a running game where cheats are allowed, then feeds the cheat code as the
// frame loop would: press() holds a key down for one frame, and type() queues a character and runs
// one frame for it. A word therefore needs open_entry() first and then one cheat_check_typed()
// call per letter. The tests read the effects from the game's globals, the message through shown()
// and the sector calls from trace_log. Those globals carry over between the cases of a loop, so a
// case either resets what it checks or counts on what the one before it left.
class CheatsTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        for (auto &k : KeyboardState)
            k.store(0);
        key_latch.store(0);
        kb_clear_typed_chars();
        config.messages = 1;
        current_difficulty = 2;
        demo_state = 0;
        cheat_invulnerable = cheat_pass_walls = cheat_show_map = cheat_money_shower = 0;
        monster_cheat_state = 0;
        position_readout_on = 0;
        max_player_health = 100;
        PlayerState &p = players[0];
        p.game_mode = MODE_IN_GAME;
        p.sprite = 3;
        // Colour 9 and the health of 40 below are starting values the invulnerability word has to
        // act on: it must bring the sprite's palette to 9 and its health to the 100 of
        // max_player_health, so neither check can pass by already being right.
        p.colour = 9;
        sprites[3] = SpriteRecord{};
        sprites[3].strength = 40;
        held_steps = {"sector_actuate", "sector_toggle_force_fields"};
    }
    void press(int32_t scan)
    {
        // The key is up again after the single check, so the second prefix key is seen with the
        // first one already released.
        KeyboardState[scan].store(1);
        key_latch.store(0);
        cheat_check_typed();
        KeyboardState[scan].store(0);
    }
    void open_entry()
    {
        press(KB_CHEAT_FIRST);
        press(KB_CHEAT_SECOND);
    }
    // the letters through the window's key events, one frame each
    void type(const char *text)
    {
        for (const char *c = text; *c; c++) {
            // Capitals are passed on as they are; lowering them is left to the code under test.
            kb_on_key_down(*c, *c);
            cheat_check_typed();
        }
    }
    int shown()
    {
        // A quote counts as shown only while its ticks run; otherwise the answer is -1. Reading
        // clears both fields, so the next call reports only a quote set since, even if two words
        // in a row give the same number.
        int q = players[0].quote_ticks > 0 ? players[0].quote : -1;
        players[0].quote_ticks = 0;
        players[0].quote = -1;
        return q;
    }
};

TEST_F(CheatsTest, ThePrefixOpensTheEntryOnlyWhereCheatsAreAllowed)
{
    open_entry();
    EXPECT_EQ(players[0].cheat_entry, 1);

    // Each row changes one condition from the allowed state of skill 2, one connection and no
    // demo. Only the top skill answers with a quote; the other refusals are silent, and so is a
    // successful opening.
    struct Case {
        const char *what;
        int32_t difficulty, connections, demo;
        int16_t entry;
        int quote;
    } cases[] = {
        {"top skill", 4, 1, 0, 0, 22},
        {"two machines", 2, 2, 0, 0, -1},
        {"recording", 2, 1, 1, 0, -1},
        {"playing back", 2, 1, 2, 0, -1},
        {"skill below the top", 3, 1, 0, 1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        players[0].cheat_entry = 0;
        current_difficulty = c.difficulty;
        connection_count = int16_t(c.connections);
        demo_state = c.demo;
        // Drops a quote left by the previous row, so that the later call sees only what this row's
        // prefix produced.
        shown();
        open_entry();
        EXPECT_EQ(players[0].cheat_entry, c.entry);
        EXPECT_EQ(shown(), c.quote);
    }
    // the second key alone, or a menu open, does nothing
    connection_count = 1;
    demo_state = 0;
    // Everything is back in the allowed state, so only the missing first key, and further down the
    // menu bit, can keep the entry shut.
    current_difficulty = 2;
    players[0].cheat_entry = 0;
    press(KB_CHEAT_SECOND);
    EXPECT_EQ(players[0].cheat_entry, 0);
    players[0].game_mode |= MODE_MENU;
    open_entry();
    EXPECT_EQ(players[0].cheat_entry, 0);
}

TEST_F(CheatsTest, WordsMatchByPositionAndTheFirstCompleteOneActs)
{
    struct Case {
        const char *typed;
        bool acts;                      // the readout turned on
        int16_t entry_after;
    } cases[] = {
        {"taplin", true, 0},
        {"TaPLiN", true, 0},            // typed letters are lowered
        {"tap", false, 1},              // still a word's start: waiting
        {"tapxin", false, 0},           // ends at the x
        {"tap-", false, 0},             // not a letter or digit
        {"zzz", false, 0},              // starts no word
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        position_readout_on = 0;
        // Needed after "tap", which leaves the entry open: without the reset the next row would go
        // on from its three letters.
        players[0].cheat_entry = 0;
        open_entry();
        type(c.typed);
        EXPECT_EQ(position_readout_on, c.acts ? 1 : 0);
        EXPECT_EQ(players[0].cheat_entry, c.entry_after);
        // with the entry over the rest of the word does nothing
        if (c.entry_after == 0) {
            // Skipped for "tap", where the entry is still open and further letters would count
            // towards a word.
            type("taplin");
            EXPECT_EQ(position_readout_on, c.acts ? 1 : 0);
        }
    }
    // what was typed before the prefix belongs to no word
    players[0].cheat_entry = 0;
    position_readout_on = 0;
    // The q is queued without a frame of its own, so it is still waiting when the prefix arrives.
    // If it got into the entry it would start "quandrel", and the t after it would then match
    // nothing and close the entry before "taplin" was read.
    kb_on_key_down('q', 'q');
    open_entry();
    type("taplin");
    EXPECT_EQ(position_readout_on, 1);
}

TEST_F(CheatsTest, WarpAndSkillDigitsAreCheckedAgainstTheTables)
{
    // The tables are indexed by episode * 11 + level, both from zero, while the typed digits count
    // from one: "merlow207" is episode 2, level 07, so volume 1, level 6, slot 17. Slot 22 is
    // emptied below so that "merlow301" finds no map.
    std::snprintf(level_file_names[1 * 11 + 6], 128, "E2L7.MAP");
    std::snprintf(level_file_names[0 * 11 + 2], 128, "E1L3.MAP");
    level_file_names[2 * 11 + 0][0] = '\0';
    struct Case {
        const char *typed;
        bool restarts;
        int32_t volume, level, difficulty;
    } cases[] = {
        {"merlow207", true, 1, 6, 1},
        {"merlow103", true, 0, 2, 1},
        {"merlow107", false, 0, 0, 1},   // the first episode has six levels
        {"merlow301", false, 0, 0, 1},   // no map in the tables
        {"merlow500", false, 0, 0, 1},
        {"merlow200", false, 0, 0, 1},
        {"trenk3", true, 0, 0, 2},
        {"trenk1", true, 0, 0, 0},
        {"trenk5", true, 0, 0, 4},
        {"trenk0", false, 0, 0, 1},     // no sixth skill, no skill below the first
        {"trenk6", false, 0, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // The start values are also what a refused word must leave behind: volume 0, level 0,
        // skill 1. An accepted word has to move the current and the pending value together, since
        // a restart with the two apart would be ambiguous.
        current_volume = pending_volume = 0;
        current_level = pending_level = 0;
        current_difficulty = pending_difficulty = 1;
        players[0].game_mode = MODE_IN_GAME;
        players[0].cheat_entry = 0;
        open_entry();
        type(c.typed);
        EXPECT_EQ(players[0].cheat_entry, 0);
        EXPECT_EQ(bool(players[0].game_mode & MODE_RESTART_LEVEL), c.restarts);
        EXPECT_EQ(current_volume, c.volume);
        EXPECT_EQ(pending_volume, current_volume);
        EXPECT_EQ(current_level, c.level);
        EXPECT_EQ(pending_level, current_level);
        EXPECT_EQ(current_difficulty, c.difficulty);
        EXPECT_EQ(pending_difficulty, current_difficulty);
    }

    // the head of a game on several machines sends the start packet to every
    // player of the chain, itself included, instead of restarting alone
    static std::vector<std::pair<int16_t, std::vector<uint8_t>>> sent;
    // The list is static because the hook below captures nothing, so it outlives the test and has
    // to be emptied before a repeated run.
    sent.clear();
    net_send_hook = [](int16_t player, const uint8_t *data, int32_t length) {
        sent.push_back({player, std::vector<uint8_t>(data, data + length)});
    };
    players[0].game_mode = MODE_IN_GAME;
    players[0].cheat_entry = 0;
    current_difficulty = pending_difficulty = 1;
    open_entry();
    // The second machine joins only after the entry is open, because the prefix is refused with
    // two connections, as the first test shows.
    connection_count = 2;
    player_chain_head = 0;
    player_chain_next[0] = 1;
    player_chain_next[1] = -1;
    type("merlow103");
    // The globals go back before the checks, since a failing ASSERT leaves the test at once and
    // would otherwise pass the hook on to later tests.
    net_send_hook = nullptr;
    connection_count = 1;
    player_chain_next[0] = -1;
    EXPECT_FALSE(players[0].game_mode & MODE_RESTART_LEVEL);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].first, 0);
    EXPECT_EQ(sent[1].first, 1);
    ASSERT_EQ(sent[1].second.size(), size_t(START_PACKET_BYTES));
    EXPECT_EQ(sent[1].second[0], 5);
    EXPECT_EQ(sent[1].second[1], 2);    // level 3 of
    EXPECT_EQ(sent[1].second[2], 0);    // the first episode
}

TEST_F(CheatsTest, EffectsGiveAndToggleWhatTheirWordsName)
{
    // Every weapon gets a different limit, so ammunition filled from the wrong slot shows: weapon
    // 3 must go from 7 to 23. Weapon 11 is the exception and gets 50, not the 31 of its slot.
    for (int w = 0; w < 12; w++)
        max_ammo_table[w] = 20 + w;
    PlayerState &p = players[0];
    p.ammo[3] = 7;
    open_entry();
    type("gralp");
    EXPECT_EQ(shown(), 5);
    for (int w = 1; w <= 11; w++) {
        EXPECT_EQ(p.has_weapon[w], 1) << w;
        EXPECT_EQ(p.ammo[w], w == 11 ? 50 : 20 + w) << w;
    }
    EXPECT_EQ(p.steroids_amount, 400);
    EXPECT_EQ(p.night_vision_amount, 1200);
    EXPECT_EQ(p.boots_left, 200);
    EXPECT_EQ(p.armour, 100);
    EXPECT_EQ(p.scuba_amount, 6400);
    EXPECT_EQ(p.holo_amount, 2400);
    EXPECT_EQ(p.jetpack_amount, 1600);
    EXPECT_EQ(p.medkit_amount, 100);
    EXPECT_EQ(p.key_cards, 7);
    EXPECT_EQ(p.selected_item, 1);
    // "gralp" has just given all the cards; they are taken away so that "lorn" can be seen to give
    // them again.
    p.key_cards = 0;

    // The order of the rows matters: "tusk" finds the invulnerability that "plumvatch" turned on,
    // and the second "waft" and "glimrax" undo the first. "flisk" must leave 399, which differs
    // from the 400 "gralp" gave. For rows whose condition is simply true, only the quote is
    // checked.
    struct Case {
        const char *typed;
        int quote;
        std::function<bool()> done;
    } cases[] = {
        {"plumvatch", 17, [] { return cheat_invulnerable == 1 && sprites[3].strength == 100 &&
                                      sprites[3].cstat == 257 && sprites[3].pal == 9 && actors[3].hit_damage == 0; }},
        {"tusk", 18, [] { return cheat_invulnerable == 0 && players[0].last_health == 100 &&
                                 actors[3].hit_damage == 0; }},
        {"waft", 113, [] { return cheat_pass_walls == 1; }},
        {"waft", 112, [] { return cheat_pass_walls == 0; }},
        {"glimrax", 111, [] { return seen_sectors[0] == 255 && seen_walls[1023] == 255 && cheat_show_map == 1; }},
        {"glimrax", 1, [] { return seen_sectors[127] == 0 && seen_walls[0] == 0 && cheat_show_map == 0; }},
        {"hask", 22, [] { return players[0].third_person == 1 && chase_distance == 0; }},
        {"flisk", 37, [] { return players[0].steroids_amount == 399; }},
        {"lorn", 121, [] { return players[0].key_cards == 7; }},
        {"drovelt", -1, [] { return cheat_money_shower == 1; }},
        {"wuzz", -1, [] { return fps_readout_on == 1; }},
        {"snoop", -1, [] { return cache_readout_on == 1; }},
        {"brun", 21, [] { return true; }},
        {"fenn", 99, [] { return true; }},
        {"yorp", 105, [] { return true; }},
        {"brisp", 79, [] { return true; }},
    };
    actors[3].t[2] = 9;
    // These start away from what the words must set, so a word that does nothing fails its row.
    chase_distance = 500;
    fps_readout_on = 0;
    cache_readout_on = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // Set again for every row, because "plumvatch" and "tusk" must each clear it themselves.
        actors[3].hit_damage = 30;
        open_entry();
        type(c.typed);
        EXPECT_EQ(shown(), c.quote);
        EXPECT_TRUE(c.done());
        EXPECT_EQ(players[0].cheat_entry, 0);
    }
    EXPECT_EQ(actors[3].t[2], 0);       // the body's work words go with invulnerability

    std::vector<int> states;
    for (int i = 0; i < 4; i++) {
        open_entry();
        type("quandrel");
        states.push_back(monster_cheat_state);
    }
    // The state wraps from 3 to 1, so the word never brings back the 0 it started from.
    EXPECT_EQ(states, (std::vector<int>{1, 2, 3, 1}));
}

TEST_F(CheatsTest, OpeningEverythingUnlocksAndOperatesTheSectorsFromTheLast)
{
    num_sectors = 6;
    // Sectors 5, 4 and 2 are to be operated: 23 is above 2 as it stands, and 20 and 2 carry the
    // lock bit 0x4000. Sector 1 is too low, and -1 and 32767 must be passed over although both
    // have that bit set too.
    const int16_t lotags[] = {-1, 1, 20 | 0x4000, 32767, 23, 2 | 0x4000};
    for (int s = 0; s < 6; s++)
        sectors[s].lotag = lotags[s];
    open_entry();
    type("zefort");
    EXPECT_EQ(shown(), 100);
    std::vector<TraceEntry> calls;
    for (const TraceEntry &e : trace_log)
        if (e.step == "sector_actuate" || e.step == "sector_toggle_force_fields")
            calls.push_back(e);
    // a locked type 0-2 counts as above 2 only by its lock bit
    EXPECT_EQ(calls, (std::vector<TraceEntry>{{"sector_actuate", 5}, {"sector_actuate", 4},
                                             {"sector_actuate", 2}, {"sector_toggle_force_fields", 3}}));
    // Locked sectors lose just the lock bit and keep their type, while the -1 of sector 0 must
    // stay whole.
    EXPECT_EQ(sectors[2].lotag, 20);
    EXPECT_EQ(sectors[5].lotag, 2);
    EXPECT_EQ(sectors[0].lotag, -1);
}

} // namespace
