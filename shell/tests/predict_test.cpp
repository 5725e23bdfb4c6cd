// Local prediction against the real player routine on a flat floor: it agrees
// tick by tick on the common path and is rebuilt when the player is moved
// behind its back.
#include "player/tests/player_fixture.h"

namespace {

struct PredictTest : PlayerWorld {
    void SetUp() override
    {
        PlayerWorld::SetUp();
        build_box_room();
        std::memset(tick_input_queue, 0, sizeof tick_input_queue);
        std::memset(input_queue_end, 0, sizeof input_queue_end);
        ticks_executed = 0;
        predict_position = 0;
        predict_rebuilds = 0;
        connection_count = 2;
        level_reset_local_prediction();
    }
    void TearDown() override { connection_count = 1; }

    // one tick queued, predicted ahead, then run for real and checked
    void queue_and_run(const PlayerInput &in)
    {
        tick_input_queue[input_queue_end[0] & 255][0] = in;
        input_queue_end[0]++;
        while (predict_position < input_queue_end[0])
            net_predict_step();
        tick_inputs[0] = tick_input_queue[ticks_executed & 255][0];
        player_process_tick(0);
        ticks_executed++;
        net_check_prediction();
    }
};

PlayerInput walk_input(int t)
{
    PlayerInput in{};
    in.move_x = int16_t(t < 30 ? 1500 : -700);
    in.move_y = int16_t(t % 7 < 3 ? 400 : -900);
    in.turn = int8_t(t % 11 < 4 ? 9 : t % 11 < 6 ? -13 : 0);
    in.bits = (t % 17 == 3 || t % 17 == 4) ? uint32_t(INPUT_JUMP) : 0u;
    return in;
}

TEST_F(PredictTest, AgreesWithTheRealMovementOnFlatGround)
{
    int32_t start_x = players[0].x;
    for (int t = 0; t < 50; t++)
        queue_and_run(walk_input(t));
    EXPECT_EQ(predict_rebuilds, 0);
    EXPECT_NE(players[0].x, start_x);             // it did move
    EXPECT_EQ(predict_x, players[0].x);
    EXPECT_EQ(predict_z, players[0].z);
    EXPECT_EQ(predict_angle, players[0].angle);
    EXPECT_EQ(predict_position, input_queue_end[0]);
}

TEST_F(PredictTest, RebuiltFromThePlayerAfterADifference)
{
    for (int t = 0; t < 5; t++)
        queue_and_run(walk_input(t));
    // three ticks queued ahead of the real ones
    for (int t = 5; t < 8; t++) {
        tick_input_queue[input_queue_end[0] & 255][0] = walk_input(t);
        input_queue_end[0]++;
    }
    while (predict_position < input_queue_end[0])
        net_predict_step();
    int32_t before[3] = {predict_history_x[5], predict_history_x[6], predict_history_x[7]};
    players[0].x += 300;                // moved by something the prediction cannot know
    net_check_prediction();
    EXPECT_EQ(predict_rebuilds, 1);
    EXPECT_EQ(predict_position, input_queue_end[0]);
    // run forward again from the moved player: every predicted tick 300 further along
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(predict_history_x[5 + i], before[i] + 300) << i;
}

TEST_F(PredictTest, OneConnectionNeverPredictsAndTheBodyKeepsItsBits)
{
    connection_count = 1;
    players[0].x += 300;
    ticks_executed = 1;
    net_check_prediction();
    EXPECT_EQ(predict_rebuilds, 0);
    uint16_t bits = sprites[players[0].sprite].cstat;
    net_predict_step();
    EXPECT_EQ(sprites[players[0].sprite].cstat, bits);
    EXPECT_EQ(predict_position, 1);
}

} // namespace
