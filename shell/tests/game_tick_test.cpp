/*
 * Checks what one simulation tick does and in which order, and when the runner of queued ticks
 * stops. The fixture logs each traced step with its argument; steps named in held_steps are logged
 * but not run, so most tests look at call order and counters alone, while one builds a room and
 * lets the movers work on real sprites. Ticks take their input from tick_input_queue, and raising
 * input_queue_end is what makes a tick available to the runner. The last test uses the state hash
 * to show that equal states lead to equal results.
 */
#include "shell_fixture.h"
#include "engine/tests/fixture.h"
#include "script/script.h"
#include <cstdio>
#include <filesystem>

namespace {

// Serves both as the list of steps to hold and as the expected order, so the entries must stand in
// the order in which the tick calls them.
const std::vector<std::string> movers = {
    "actor_tick_sleepers", "actor_tick_projectiles", "actor_tick_transporters",
    "actor_tick_player_bodies", "actor_tick_fallers", "actor_tick_misc",
    "actor_tick_active", "sector_tick_effectors", "actor_tick_props",
    "sector_run_moving_values", "actor_tick_sound_emitters",
};
// These run only on a tick that brings tick_counter to an even value, after all the movers and the
// prediction check.
const std::vector<std::string> even_tick_steps = {
    "sector_tick_wall_effects", "sector_tick_shade_cycles", "sound_update_positions",
};

std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> out;
    for (const auto &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

class GameTickTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // -1 marks a player without a body.
        for (int p = 0; p < MAX_PLAYERS; p++)
            players[p].sprite = -1;
        // the driver's order is under test here, not the movers
        held_steps = {"actor_tick_player_dummies", "player_handle_action_bits", "player_process_tick",
                      "sector_check_player", "net_check_prediction"};
        held_steps.insert(movers.begin(), movers.end());
        held_steps.insert(even_tick_steps.begin(), even_tick_steps.end());
    }
    // Only the end index moves. The slots keep the input they already hold, so a test that needs
    // certain input writes it to tick_input_queue itself.
    void queue_ticks(int player, int count)
    {
        input_queue_end[player] += count;
    }
};

TEST_F(GameTickTest, RunsEveryStepInItsFixedOrder)
{
    set_chain(2, 1);
    tick_counter = 1;                   // this tick is even
    queue_ticks(0, 1);
    queue_ticks(1, 1);
    ASSERT_EQ(game_tick(), 0);

    // Each player goes through all three of its steps before the next player starts, and the
    // movers wait until both are done.
    std::vector<std::string> expected = concat({
        {"actor_tick_player_dummies"},
        {"player_handle_action_bits", "player_process_tick", "sector_check_player"},
        {"player_handle_action_bits", "player_process_tick", "sector_check_player"},
        movers,
        {"net_check_prediction"},
        even_tick_steps,
    });
    EXPECT_EQ(traced_steps(), expected);
    // Entries 1 and 4 are the first steps of the two players; the argument is the player's number.
    EXPECT_EQ(trace_log[1].arg, 0);
    EXPECT_EQ(trace_log[4].arg, 1);
    EXPECT_EQ(ticks_executed, 1);
    EXPECT_EQ(tick_clock, 4);
    EXPECT_EQ(tick_counter, 2);
}

TEST_F(GameTickTest, MoversTakeTheirTurnsInOrderByWhatTheyDo)
{
    // One room and one thing for each of several movers, each leaving a mark
    // only its own mover makes. Before every mover runs, the marks already
    // made must be those of the movers before it, so a mover run out of turn,
    // twice or not at all shows in the world and not only in the names.
    WorldBuilder world;
    world.add({box(0, 0, 8192, 8192)}, 0, -32768);
    world.build();
    // the other tests of the driver run on an empty world
    struct Emptied {
        // A destructor does this because a failed ASSERT returns from the test early. The moving
        // value works on sectors[0], so it is dropped before the world is replaced.
        ~Emptied()
        {
            moving_values.moving_count = 0;
            interp_clear();
            WorldBuilder{}.build();
        }
    } emptied;
    // The records are global and the marks below read them, so leftovers of an earlier test could
    // pass for a mark.
    for (auto &a : actors)
        a = ActorExtraRecord{};
    moving_values.moving_count = 0;
    auto add = [](int16_t status, int16_t tile, int32_t x) {
        int16_t i = eng_alloc_sprite(0, status);
        sprites[i] = SpriteRecord{};
        sprites[i].x = x;
        sprites[i].y = 3000;
        sprites[i].z = -4096;
        sprites[i].tile = tile;
        sprites[i].size_x = sprites[i].size_y = 32;
        sprites[i].sector = 0;
        sprites[i].status = status;
        sprites[i].parent_sprite = i;
        // No sprite here stands at x = -1, so prev_x equals a sprite's x only after its mover has
        // stored it.
        actors[i].prev_x = -1;
        return i;
    };
    const int16_t shot = add(STAT_PROJECTILE, 1646, 1000);           // stores where it was
    const int16_t faller = add(STAT_FALLER, 3000, 2000);             // counts its fuse down
    actors[faller].t[0] = 1;
    sprites[faller].lotag = 20;
    const int16_t effect = add(STAT_EFFECT, 3000, 3000);             // spent: freed
    sprites[effect].size_x = 0;
    const int16_t active = add(STAT_ACTIVE, 3000, 4000);             // spent: freed
    sprites[active].size_x = 0;
    const int16_t prop = add(STAT_STANDABLE, 3000, 5000);            // stores where it was
    const int16_t emitter = add(STAT_EMITTER, 5, 6000);              // takes up the sound switch
    sprites[emitter].lotag = -1;
    // One off the current switch, so the mark is missing until the emitter has had its turn.
    actors[emitter].t[1] = int16_t(config.sound_toggle + 1);
    sectors[0].ceiling_z = -32768;
    ASSERT_GE(sector_start_moving_value(0, &sectors[0].ceiling_z, -30000, 16), 0);

    // The marks must stand in the order of the movers list, because the check below takes them one
    // after another. Movers without a mark here are only checked for leaving the marks of others
    // alone until their turn.
    const std::vector<std::pair<std::string, std::function<bool()>>> marks = {
        {"actor_tick_projectiles", [&] { return actors[shot].prev_x == 1000; }},
        {"actor_tick_fallers", [&] { return sprites[faller].lotag != 20; }},
        {"actor_tick_misc", [&] { return sprites[effect].status == ENG_FREE_LIST; }},
        {"actor_tick_active", [&] { return sprites[active].status == ENG_FREE_LIST; }},
        {"actor_tick_props", [&] { return actors[prop].prev_x == 5000; }},
        {"sector_run_moving_values", [&] { return sectors[0].ceiling_z != -32768; }},
        {"actor_tick_sound_emitters", [&] { return actors[emitter].t[1] == config.sound_toggle; }},
    };
    auto made = [&] {
        std::string out;
        for (const auto &m : marks)
            if (m.second())
                out += m.first + " ";
        return out;
    };
    std::vector<std::pair<std::string, std::string>> seen;
    // Called as a step is entered, before its work, so each entry shows the world as that step
    // found it.
    trace_extra = [&](const char *step, int) { seen.push_back({step, made()}); };
    // Replaces the list made in SetUp, so the movers now really run.
    held_steps = {"player_handle_action_bits", "player_process_tick", "sector_check_player",
                  "net_check_prediction"};
    queue_ticks(0, 1);
    ASSERT_EQ(game_tick(), 0);

    // The marks expected so far, growing as the movers pass. When actor_tick_fallers is reached it
    // holds only the projectile mark; the faller mark is added afterwards and expected from the
    // next mover on.
    std::string before;
    size_t next = 0;
    for (const std::string &mover : movers) {
        auto at = std::find_if(seen.begin(), seen.end(), [&](const auto &e) { return e.first == mover; });
        ASSERT_NE(at, seen.end()) << mover;
        EXPECT_EQ(at->second, before) << "marks made before " << mover;
        if (next < marks.size() && marks[next].first == mover)
            before += marks[next++].first + " ";
    }
    EXPECT_EQ(made(), before) << "every mover made its mark once the tick is over";
    // One run takes 3 off the 20; a second run in the same tick would leave less than 17.
    EXPECT_EQ(sprites[faller].lotag, 17) << "the faller's fuse ran down once";
    // The step of 64 is four times the speed of 16 given when the value was started.
    EXPECT_EQ(sectors[0].ceiling_z, -32768 + 64) << "the moving value took one step";
}

TEST_F(GameTickTest, OddTicksSkipTheEverySecondTickSteps)
{
    queue_ticks(0, 1);
    game_tick();                        // tick_counter becomes 1
    std::vector<std::string> steps = traced_steps();
    // On an even tick three more steps would follow this one.
    EXPECT_EQ(steps.back(), "net_check_prediction");
}

TEST_F(GameTickTest, PausedTicksRunOnlyTheActionKeysAndTheRegularSteps)
{
    paused = 1;
    tick_counter = 1;
    uint32_t seed = random_seed;
    queue_ticks(0, 1);
    game_tick();
    std::vector<std::string> expected = concat({
        {"player_handle_action_bits", "net_check_prediction"},
        even_tick_steps,
    });
    EXPECT_EQ(traced_steps(), expected);
    // A paused tick draws no random number, yet it still counts in ticks_executed, so its input is
    // used up.
    EXPECT_EQ(random_seed, seed);
    EXPECT_EQ(ticks_executed, 1);
}

TEST_F(GameTickTest, UnpausedTickDrawsOneRandomNumber)
{
    random_seed = 12345;
    queue_ticks(0, 1);
    game_tick();
    // The product is unsigned and wraps at 32 bits: the new seed is 1229729862, and its upper
    // half, 18764, becomes tick_random.
    EXPECT_EQ(random_seed, 12345u * 27584621u + 1u);
    EXPECT_EQ(tick_random, int16_t((12345u * 27584621u + 1u) >> 16));
}

// Every eighth tick of a game on several machines records a byte of the
// seed and the players' places; far-flung places must add up as wrapping
// 32-bit sums do, without overflowing.
TEST_F(GameTickTest, SyncByteWrapsFarFlungPlaces)
{
    set_chain(2, 2);
    random_seed = 0x1234567F;
    players[0].x = INT32_MAX;
    players[0].y = INT32_MAX;
    players[0].z = INT32_MAX;
    players[0].horizon = 100;
    players[0].angle = 2047;
    players[1].x = INT32_MIN;
    players[1].y = -5;
    ticks_executed = 6;                 // the eighth tick runs next
    sync_head[0] = 0;
    queue_ticks(0, 8);
    queue_ticks(1, 8);
    game_tick();
    // Worked out by low bytes: the first player adds 0x60, the second 0xFB, and the seed gives
    // 0x7F, taken before this tick draws its random number. 127 + 96 + 251 = 474, which leaves 218
    // in a byte.
    uint32_t first = 3u * uint32_t(INT32_MAX) + 100u + 2047u;
    uint32_t second = uint32_t(INT32_MIN) - 5u;
    uint8_t expected = uint8_t(0x7F + uint8_t(first) + uint8_t(second));
    EXPECT_EQ(sync_head[0], 1);
    EXPECT_EQ(sync_bytes[0][0], expected);
    set_chain(1, 1);
}

TEST_F(GameTickTest, CopiesTheInputsOfTheTickFromTheQueue)
{
    set_chain(2, 1);
    // The first index is the slot of the tick, the second the player.
    tick_input_queue[0][0].turn = 5;
    tick_input_queue[0][1].turn = -7;
    tick_input_queue[1][0].turn = 9;
    queue_ticks(0, 2);
    queue_ticks(1, 2);
    game_tick();
    EXPECT_EQ(tick_inputs[0].turn, 5);
    EXPECT_EQ(tick_inputs[1].turn, -7);
    game_tick();
    EXPECT_EQ(tick_inputs[0].turn, 9);
}

TEST_F(GameTickTest, ASaveRequestIsCarriedOutAtTheNextTick)
{
    // Bit 18 asks for a save rather than a load, and the slot number starts at bit 19, here 3.
    tick_input_queue[0][0].bits = INPUT_SAVE_REQUEST | (1u << 18) | (3u << 19);
    queue_ticks(0, 2);
    // This tick only copies the request into tick_inputs. The next one finds it there and carries
    // it out, which is why two ticks are queued.
    game_tick();
    EXPECT_EQ(save_request_state, 0);
    EXPECT_STREQ(quote_table[122], "");
    EXPECT_EQ(tick_inputs[0].bits & INPUT_SAVE_REQUEST, INPUT_SAVE_REQUEST);
    game_tick();
    EXPECT_EQ(save_request_slot, 3);
    EXPECT_EQ(save_request_is_save, 1);
    EXPECT_EQ(save_request_player, 0);
    EXPECT_STREQ(quote_table[122], "MULTIPLAYER GAME SAVED");
    quote_table[122][0] = '\0';
    std::remove("game3.sav");
}

TEST_F(GameTickTest, AFailedSaveRequestSaysTheGameWasNotSaved)
{
    // The save goes to this temporary name first. A directory in its place makes the write fail,
    // and no game4.sav may be left behind.
    std::filesystem::create_directory("game4.sav.tmp");    // the save cannot be written
    // Put straight into tick_inputs, as if an earlier tick had copied it, so a single call reaches
    // the request.
    tick_inputs[0].bits = INPUT_SAVE_REQUEST | (1u << 18) | (4u << 19);
    game_tick();
    EXPECT_EQ(save_request_state, 0);
    EXPECT_STREQ(quote_table[122], "GAME NOT SAVED");
    EXPECT_FALSE(std::filesystem::exists("game4.sav"));
    quote_table[122][0] = '\0';
    std::filesystem::remove("game4.sav.tmp");
}

TEST_F(GameTickTest, AFailedLoadRequestLetsTheTickRun)
{
    tick_inputs[0].bits = INPUT_SAVE_REQUEST | (2u << 19);
    // Bit 18 is clear, so this asks to load slot 2.
    queue_ticks(0, 1);
    EXPECT_EQ(game_tick(), 0);          // no saved game 2 here
    EXPECT_EQ(ticks_executed, 1);
    EXPECT_EQ(save_request_is_save, 0);
}

TEST_F(GameTickTest, RunnerStopsWhenAnyPlayerOfTheChainLacksInput)
{
    set_chain(2, 1);
    queue_ticks(0, 3);
    queue_ticks(1, 2);
    // Player 1 has input for two ticks only, so the third tick of player 0 has to wait, however
    // often the runner is called.
    EXPECT_EQ(game_run_queued_ticks(), 0);
    EXPECT_EQ(ticks_executed, 2);
    EXPECT_EQ(game_run_queued_ticks(), 0);
    EXPECT_EQ(ticks_executed, 2);
    queue_ticks(1, 5);
    game_run_queued_ticks();
    // Player 1 now has seven ticks queued, but player 0 still has three, and the shorter queue
    // decides.
    EXPECT_EQ(ticks_executed, 3);
    EXPECT_LE(ticks_executed, input_queue_end[0]);
}

TEST_F(GameTickTest, RunnerHasNoCapOnTheBacklog)
{
    queue_ticks(0, 150);
    game_run_queued_ticks();
    EXPECT_EQ(ticks_executed, 150);
}

TEST_F(GameTickTest, AQuittingPlayerLeavesTheChainAndItsBody)
{
    set_chain(3, 1);
    display_player = 1;
    eng_init_sprite_lists();
    int16_t body = eng_alloc_sprite(0, STAT_PLAYER);
    ASSERT_GE(body, 0);
    players[1].sprite = body;
    tick_input_queue[0][1].bits = INPUT_QUIT;
    for (int p = 0; p < 3; p++)
        queue_ticks(p, 1);
    game_tick();
    // The chain 0, 1, 2 becomes 0, 2. The view was on the quitter and moves to the next player in
    // the chain, and the quitter's body goes back to the free list.
    EXPECT_EQ(player_chain_head, 0);
    EXPECT_EQ(player_chain_next[0], 2);
    EXPECT_EQ(display_player, 2);
    EXPECT_EQ(players_in_game, 2);
    EXPECT_EQ(connection_count, 1);
    EXPECT_EQ(players[1].sprite, -1);
    EXPECT_EQ(sprites[body].status, ENG_FREE_LIST);
    // the quitter no longer runs
    for (const TraceEntry &e : trace_log)
        if (e.step == "player_process_tick") {
            // The quit is handled before the players' steps, so the quitter must not run even in
            // the tick that carries the quit bit.
            EXPECT_NE(e.arg, 1);
        }
}

TEST_F(GameTickTest, CountersRunDownAndMessagesGlideToTheirPlace)
{
    earthquake_ticks = 2;
    message_ticks[0] = 1;
    message_ticks[1] = 3;
    border_redraw_pending = 0;
    config.screen_size = 8;
    message_y = 100;
    message_target_y = 110;
    new_game_redraw_ticks = 1;
    status_bar_redraw = 0;
    queue_ticks(0, 1);
    game_tick();
    EXPECT_EQ(earthquake_ticks, 1);
    EXPECT_EQ(message_ticks[0], 0);
    EXPECT_EQ(message_ticks[1], 2);
    EXPECT_EQ(border_redraw_pending, 1);
    // With 10 to go the message moves by 1. Below, with 99 to go, it lands on its target at once.
    EXPECT_EQ(message_y, 101);
    EXPECT_EQ(status_bar_redraw, 1);
    message_target_y = 200;
    queue_ticks(0, 1);
    game_tick();
    EXPECT_EQ(message_y, 200);
    message_ticks[1] = 0;
}

} // namespace

namespace {

TEST_F(ShellTest, StateHashFollowsTheSimulationNotTheClocks)
{
    random_seed = 99;
    sprites[7].status = 1;              // an actor in use; free slots do not count
    sprites[7].sector = 0;
    // Slot 8 is free, so the change made to actors[8] at the end must not alter the hash, while
    // the same change to actors[7] must.
    sprites[8].status = sprites[8].sector = ENG_FREE_LIST;
    uint64_t start = game_state_hash();
    EXPECT_EQ(game_state_hash(), start);
    game_clock.store(500);
    sample_clock = 496;
    EXPECT_EQ(game_state_hash(), start);

    // The end of the input queue is part of the hashed state, unlike the two clocks above.
    input_queue_end[0] = 1;
    uint64_t queued = game_state_hash();
    EXPECT_NE(queued, start);
    game_tick();
    uint64_t after = game_state_hash();
    EXPECT_NE(after, queued);

    // the same tick from the same state gives the same hash
    random_seed = 99;
    // Puts back by hand what the first tick changed. input_queue_end stays at 1, so the second run
    // finds the same queue.
    ticks_executed = 0;
    tick_clock = 0;
    tick_counter = 0;
    tick_random = 0;
    std::memset(tick_inputs, 0, sizeof(tick_inputs));
    game_tick();
    EXPECT_EQ(game_state_hash(), after);

    sprites[5].x ^= 1;
    EXPECT_NE(game_state_hash(), after);
    // A second XOR with 1 restores the old value, so the next check starts from the unchanged
    // state.
    sprites[5].x ^= 1;
    actors[7].t[2] = 1;
    EXPECT_NE(game_state_hash(), after);
    actors[7].t[2] = 0;
    actors[8].t[2] = 1;
    EXPECT_EQ(game_state_hash(), after);
    actors[8].t[2] = 0;
}

} // namespace
