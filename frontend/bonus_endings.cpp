// The endings of the four volumes: films, pictures, texts and sounds shown
// when a game on one machine finishes its episode.  The parental lock ("Out")
// leaves out the films and the sounds that go with them.
#include "frontend/bonus_local.h"

namespace {

// an overlay picture drawn while start < phase <= end
struct BonusOverlay {
    int16_t start, end, tile;
};
constexpr BonusOverlay short_cycle[] = {{0, 30, 3261}, {30, 60, 3262}, {60, 90, 3261}, {90, 120, 0}};
constexpr BonusOverlay long_cycle[] = {{0, 120, 3263},   {220, 260, 3264}, {260, 290, 3265},
                                       {290, 320, 3266}, {320, 350, 3267}, {350, 380, 3268}};

// draws the entries that match; true when entry `watch` was drawn
template <size_t N>
bool draw_cycle(const BonusOverlay (&table)[N], int32_t phase, int32_t x, int32_t y, size_t watch)
{
    bool seen = false;
    for (size_t i = 0; i < N; i++) {
        const BonusOverlay &e = table[i];
        if (e.tile && e.start < phase && phase <= e.end) {
            bonus_picture(e.tile, x, y, BONUS_PERMANENT);
            seen |= i == watch;
        }
    }
    return seen;
}

void ending_volume0()
{
    if (!config.out) {
        bonus_fill();
        bonus_picture(3260, 0, 50, BONUS_PERMANENT);
        bonus_flip();
        players[my_player].palette = PLAYER_PALETTE_ENDING;
        bonus_fade_in(1, 0);
        stub_noop();                    // a call of an absent back-end
        bonus_set_clock(0);
        int32_t stage = 0;
        for (;;) {
            bonus_fill();
            bonus_picture(3260, 0, 50, BONUS_PERMANENT);
            int32_t c = bonus_clock();
            if (c > 390 && c < 780 && draw_cycle(long_cycle, c % 390, 86, 59, 2) && stage == 1) {
                bonus_play(109);
                bonus_play(69);
                stage = 2;
            }
            if (c < 450 || c >= 750) {
                if (c >= 750) {
                    bonus_picture(3268, 86, 59, BONUS_PERMANENT);
                    if (stage == 2) {
                        bonus_play(56);
                        stage = 3;
                    }
                }
                if (draw_cycle(short_cycle, c % 120, 176, 59, 1) && stage == 0) {
                    bonus_play(230);
                    stage = 1;
                }
            }
            net_poll_packets();
            bonus_flip();
            if (frontend_key_pressed())
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    bonus_fade_out(1);
    stub_noop();                        // a call of an absent back-end
    bonus_base_palette();
    bonus_picture(3292, 0, 0, BONUS_PLAIN);
    bonus_flip();
    bonus_fade_in(1, 1);
    bonus_wait_for_key();
    bonus_fade_out(1);
    bonus_stop_music();
    bonus_stop_all();
}

void ending_volume1()
{
    bonus_stop_music();
    bonus_fill();
    bonus_flip();
    if (!config.out) {
        bonus_film("cineov2.anm", 1);
        stub_noop();                    // a call of an absent back-end
        bonus_fill();
        bonus_flip();
    }
    bonus_play(14);
    bonus_fade_out(1);
    bonus_whole_window();
    stub_noop();                        // a call of an absent back-end
    bonus_base_palette();
    bonus_picture(3293, 0, 0, BONUS_PLAIN);
    bonus_flip();
    bonus_fade_in(1, 1);
    bonus_wait_for_key();
    bonus_fade_out(1);
}

// Polls the network until the clock reaches the time; the key-press test of
// a wait with a time of its own reports none, so it runs its full time.
void poll_until(int32_t until)
{
    while (bonus_clock() < until) {
        net_poll_packets();
        if (stub_zero())                // the key-press test
            break;
        shell_trace("bonus_poll", until);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void ending_volume2()
{
    bonus_stop_music();
    bonus_fill();
    bonus_flip();
    if (!config.out) {
        bonus_fade_in(1, 0);
        bonus_film("cineov3.anm", 2);
        stub_noop();                    // a call of an absent back-end
        sample_clock = bonus_clock() + 200;
        poll_until(sample_clock);
        bonus_fill();
        bonus_flip();
        bonus_stop_all();
    }
    bonus_film("TESLOGO.ANM", 3);
    bool skipped = false;
    if (!config.out && !stub_zero()) {  // the key-press test
        for (int16_t sound = 289; sound <= 293; sound++) {
            bonus_play(sound);
            while (sound_lock_byte(sound) >= SOUND_LOCK_KEEP)
                net_poll_packets();
            if (sound < 293 && stub_zero()) {   // the key-press test
                skipped = true;
                break;
            }
        }
    }
    if (!skipped) {
        stub_noop();                    // a call of an absent back-end
        bonus_set_clock(0);
        poll_until(120);
    }
    bonus_stop_all();
    stub_noop();                        // a call of an absent back-end
    bonus_fill();
}

void ending_volume3()
{
    bonus_whole_window();
    bonus_stop_music();
    bonus_fill();
    bonus_flip();
    if (!config.out) {
        stub_noop();                    // a call of an absent back-end
        bonus_film("vol4e1.anm", 8);
        bonus_fill();
        bonus_flip();
        bonus_film("vol4e2.anm", 10);
        bonus_fill();
        bonus_flip();
        bonus_film("vol4e3.anm", 11);
        bonus_fill();
        bonus_flip();
    }
    bonus_stop_all();
    bonus_play(288);
    stub_noop();                        // a call of an absent back-end
    bonus_base_palette();
    bonus_fade(63);
    bonus_fill();
    bonus_text_menu(160, 60, "THANKS TO ALL OUR");
    bonus_text_menu(160, 76, "FANS FOR GIVING");
    bonus_text_menu(160, 92, "US BIG HEADS.");
    bonus_text_menu(160, 118, "LOOK FOR A VASK HORLE 3D");
    bonus_text_menu(160, 134, "SEQUEL SOON.");
    bonus_flip();
    bonus_fade_in(3, 3);
    stub_noop();                        // a call of an absent back-end
    bonus_wait_for_key();
    bonus_fade_out(3);
    bonus_fill();
    bonus_flip();
    bonus_film("VASKTEAM.ANM", 4);
    stub_noop();                        // a call of an absent back-end
    bonus_wait_for_key();
    bonus_fill();
    bonus_flip();
    bonus_fade(63);
    bonus_stop_all();
    stub_noop();                        // a call of an absent back-end
}

}  // namespace

void bonus_ending(int32_t volume)
{
    switch (volume) {
    case 0: ending_volume0(); break;
    case 1: ending_volume1(); break;
    case 2: ending_volume2(); break;
    case 3: ending_volume3(); break;
    default: break;
    }
}
