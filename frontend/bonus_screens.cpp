// Between levels and at the end of a game: the episode's ending when one was
// finished, then the multiplayer totals or the finished level's statistics.
#include "frontend/bonus_local.h"
#include "script/script.h"
#include <cstdio>
#include <cstdlib>

// Presents what follows a finished level, with game_bonus_screens as the entry point. It blacks
// out the palette, clears what the last screen left behind, then runs an ending, the multiplayer
// totals and the statistics in that order, each under its own conditions. The statistics run as a
// loop steered by the game clock: clock marks decide which sections show, and key presses act by
// moving the clock forward. A stage number shared by the loop and its sections makes each sound
// play once although everything is redrawn in every pass. The formatting functions write only into
// the caller's buffer.
void bonus_format_time(int32_t ticks, char *out, int32_t size)
{
    // There are 26 ticks to a second and 1560 to a minute, so 2000 ticks give 1 minute and 76 % 60
    // = 16 seconds, "01:16". Minutes wrap as well: a full hour reads "00:00" again.
    std::snprintf(out, size_t(size), "%02ld:%02ld", long((ticks / 1560) % 60), long((ticks / 26) % 60));
}

void bonus_format_enemies_left(int32_t killed, int32_t total, int32_t difficulty, char *out,
                               int32_t size)
{
    // Above difficulty 3 no count is given. Below that the count stops at zero, so 12 killed out
    // of 10 shows 0 and not -2.
    if (difficulty > 3)
        std::snprintf(out, size_t(size), "N/A");
    else
        std::snprintf(out, size_t(size), "%-3ld", long(total - killed < 0 ? 0 : total - killed));
}

// more secrets found than the level counts shows as a negative count
void bonus_format_secrets_missed(int32_t found, int32_t total, char *out, int32_t size)
{
    std::snprintf(out, size_t(size), "%-3ld", long(total - found));
}

namespace {

// The finished level's entry in the level tables; -1 while no level has
// been entered (the index would then point before the volume's levels).
int32_t finished_level_index()
{
    // The mark counts levels from 1 and the tables from 0. With mark 0 in volume 1 the sum would
    // name the last entry of volume 0, which is a valid index, so the mark is tested as well as
    // the range.
    int32_t index = current_volume * SCRIPT_LEVELS_PER_VOLUME + level_entered_mark - 1;
    return level_entered_mark < 1 || index < 0 || index >= SCRIPT_LEVELS ? -1 : index;
}

const char *finished_level_name()
{
    int32_t index = finished_level_index();
    return index < 0 ? "" : level_names[index];
}

void multiplayer_totals()
{
    // The count indexes the names, the players and both sides of the frag table, so it is held to
    // MAX_PLAYERS.
    int32_t n = banner_players > MAX_PLAYERS ? MAX_PLAYERS : banner_players;
    if (config.music_toggle && music_device != 13)
        bonus_play(249);
    bonus_picture(2456, 0, 0, BONUS_PLAIN, 16);
    bonus_picture(2499, 160, 34, BONUS_CENTRED);
    bonus_picture(2503, 260, 36, BONUS_CENTRED);
    bonus_text_big(160, 60, "MULTIPLAYER TOTALS", 0);
    bonus_text_big(160, 68, finished_level_name(), 0);
    bonus_text_big(160, 165, "PRESS ANY KEY TO CONTINUE", 0);
    bonus_text_small(23, 80, "   NAME                                           KILLS", 8);
    char text[32];
    // Columns start at 92 and stand 23 apart, in the heading, the rows and the deaths line alike;
    // the third player's column is at 138. Change all of them together.
    for (int32_t c = 0; c < n; c++) {
        std::snprintf(text, sizeof text, "%-4ld", long(c + 1));
        bonus_text_small(92 + 23 * c, 80, text, 3);
    }
    // Each row is a killer and each column a victim. The cell where both are the same player shows
    // suicides, which count against the row's total: kills of 5 and 3 with 2 suicides give 6.
    for (int32_t r = 0; r < n; r++) {
        int32_t y = 90 + 7 * r;
        std::snprintf(text, sizeof text, "%ld", long(r + 1));
        bonus_text_small(30, y, text, 0);
        bonus_text_small(38, y, player_names[r], players[r].colour);
        int32_t total = 0;
        for (int32_t c = 0; c < n; c++) {
            if (c == r) {
                std::snprintf(text, sizeof text, "%-4ld", long(players[r].suicides));
                bonus_text_small(92 + 23 * c, y, text, 2);
                total -= players[r].suicides;
            } else {
                std::snprintf(text, sizeof text, "%-4ld", long(frag_table[r][c]));
                bonus_text_small(92 + 23 * c, y, text, 0);
                total += frag_table[r][c];
            }
            // Only the machine whose player heads the chain builds these lines, so a net game
            // gives one set of them and not one for each machine.
            if (my_player == player_chain_head) {
                char line[64];
                std::snprintf(line, sizeof line, "stats %ld killed %ld %ld\n", long(r + 1),
                              long(c + 1), long(frag_table[r][c]));
                stub_noop(line);        // the statistics log of an absent back-end
            }
        }
        std::snprintf(text, sizeof text, "%-4ld", long(total));
        bonus_text_small(285, y, text, 2);
    }
    bonus_text_small(45, 152, "DEATHS", 8);
    for (int32_t c = 0; c < n; c++) {
        // A player's deaths are the suicides plus the kills down that player's column, whereas the
        // row totals add across.
        int32_t deaths = players[c].suicides;
        for (int32_t r = 0; r < n; r++)
            deaths += frag_table[r][c];
        std::snprintf(text, sizeof text, "%-4ld", long(deaths));
        bonus_text_small(92 + 23 * c, 152, text, 2);
    }
    bonus_flip();
    // The page was drawn and flipped while the palette was black. Steps of 7 from 63 land exactly
    // on 0, so the fade ends at full brightness.
    bonus_fade_in(7, 0);
    stub_noop();                        // a call of an absent back-end
    bonus_wait_for_key();
}

void statistics_frame()
{
    bonus_text_menu(160, 14, finished_level_name());
    bonus_text_menu(160, 30, "COMPLETED");
    bonus_text_big(160, 192, "PRESS ANY KEY TO CONTINUE", 16);
}

// The times, the enemies and the secrets, each section by itself: labels
// once the clock passes the first mark, values once it passes the second.
// A stage step and its sound happen only from the step's first stage.
void statistics_sections(int32_t *stage)
{
    // Every section whose mark has passed is drawn again in each call, because the loop repaints
    // the background first. The blocks must stay in the order of their stages: when the clock
    // jumps ahead, one call then walks the stage from 0 to 6.
    const PlayerState &p = players[my_player];
    int32_t level = finished_level_index();
    char text[32];
    auto step = [stage](int32_t from, int16_t sound) {
        if (*stage != from)
            return;
        *stage = from + 1;
        if (sound >= 0)
            bonus_play(sound);
    };
    if (bonus_clock() > 180) {
        bonus_text_big(10, 68, "Your Time:", 0);
        bonus_text_big(10, 78, "Par time:", 0);
        bonus_text_big(10, 87, "Tessaris' Time:", 0);
        step(0, -1);
    }
    if (bonus_clock() > 240) {
        step(1, 14);
        bonus_format_time(p.level_ticks, text, sizeof text);
        bonus_text_big(151, 69, text, 0);
        // Without a valid level both table times are shown as zero, "00:00", and the tables are
        // not read.
        bonus_format_time(level >= 0 ? level_par_times[level] : 0, text, sizeof text);
        bonus_text_big(151, 78, text, 0);
        bonus_format_time(level >= 0 ? level_designer_times[level] : 0, text, sizeof text);
        bonus_text_big(151, 87, text, 0);
    }
    if (bonus_clock() > 360) {
        bonus_text_big(10, 103, "Enemies Killed:", 0);
        bonus_text_big(10, 112, "Enemies Left:", 0);
        step(2, 244);
    }
    if (bonus_clock() > 420) {
        step(3, 14);
        std::snprintf(text, sizeof text, "%-3ld", long(p.enemies_killed));
        bonus_text_big(150, 102, text, 0);
        bonus_format_enemies_left(p.enemies_killed, p.enemies_total, current_difficulty, text,
                                  sizeof text);
        bonus_text_big(150, 112, text, 0);
    }
    if (bonus_clock() > 540) {
        bonus_text_big(10, 129, "Secrets Found:", 0);
        bonus_text_big(10, 139, "Secrets Missed:", 0);
        step(4, -1);
    }
    if (bonus_clock() > 600) {
        step(5, 14);
        std::snprintf(text, sizeof text, "%-3ld", long(p.secrets_found));
        bonus_text_big(150, 129, text, 0);
        bonus_format_secrets_missed(p.secrets_found, p.secrets_total, text, sizeof text);
        bonus_text_big(150, 139, text, 0);
    }
}

// A clock value far above the range of the idle screen, which is wound back after 10240. The clock
// alone can therefore tell the loop which part it is in.
constexpr int32_t CLOSING_START = 1000000000;

void statistics()
{
    // The pictures form a run from the base: the background, two idle poses at +1 and +2, and two
    // closing poses at +3 and +4.
    int16_t base = current_volume == 1 ? 3245 : 3240;
    bonus_picture(base, 0, 0, BONUS_PERMANENT);
    statistics_frame();
    if (config.music_toggle && music_device != 13)
        bonus_play(249);
    bonus_flip();
    stub_noop();                        // a call of an absent back-end
    bonus_fade_in(1, 0);
    int32_t stage = 0;
    // Set after the fade, so the marks of the sections count from the fully lit picture.
    bonus_set_clock(0);
    for (;;) {
        if (!(players[my_player].game_mode & MODE_LEVEL_FINISHED))
            return;
        bonus_picture(base, 0, 0, BONUS_PERMANENT);
        int32_t t = bonus_clock();
        if (t > CLOSING_START && t < CLOSING_START + 320) {
            // A phase lasts 16 clock units. CLOSING_START itself falls in phase 10, so phase 0
            // begins 80 units later and the remaining 240 units hold one whole cycle of 15 phases.
            int32_t phase = (t >> 4) % 15;
            if (phase == 0 || phase == 1 || phase == 4 || phase == 5)
                bonus_picture(int16_t(base + 3), 199, 31, BONUS_PERMANENT);
            else if (phase == 2 || phase == 3)
                bonus_picture(int16_t(base + 4), 199, 31, BONUS_PERMANENT);
            // Phase 0 spans several passes; moving the stage on to 7 keeps the sounds from
            // starting again in each of them.
            if (phase == 0 && stage == 6) {
                stage = 7;
                bonus_play(169);
                static const int16_t last_word[4] = {195, 196, 197, 199};
                bonus_play(last_word[std::rand() & 3]);
            }
        } else if (t > 10360) {
            // The idle part is wound back before it gets this far, so this is normally reached
            // from a clock value outside the closing range.
            return;
        } else {
            // A pose lasts 32 clock units and the cycle 128: nothing, +1, +2, +1. At t = 100 the
            // step is 3, which draws +1.
            int32_t idle = (t >> 5) & 3;
            if (idle == 1 || idle == 3)
                bonus_picture(int16_t(base + 1), 199, 31, BONUS_PERMANENT);
            else if (idle == 2)
                bonus_picture(int16_t(base + 2), 199, 31, BONUS_PERMANENT);
        }
        statistics_frame();
        statistics_sections(&stage);
        t = bonus_clock();
        // The upper bound keeps the closing values from being wound back. 1024 is past the last
        // section's mark and past 780, so all sections stay on screen and the next key press still
        // leads to the closing.
        if (t > 10240 && t < 20480)
            bonus_set_clock(1024);      // the idle picture goes on without ending the screen
        // A press within the first 120 units has no effect, so a key still being hit from play
        // does not skip the statistics.
        if (frontend_key_pressed() && bonus_clock() > 120) {
            bonus_screenshot_key();
            t = bonus_clock();
            // The first press only brings out all sections: at t = 300 the clock goes to 780. A
            // later press, say at t = 800, moves it to the closing value.
            if (t < 780) {
                stub_noop();            // a call of an absent back-end
                bonus_set_clock(780);   // every section shows in the next pass
            } else if (t < CLOSING_START) {
                bonus_set_clock(CLOSING_START);
            }
        }
        bonus_flip();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace

// A nonzero flag leaves out the ending and the statistics, so at most the multiplayer totals are
// shown.
void game_bonus_screens(int8_t flag)
{
    bonus_fade_out(7);
    bonus_whole_window();
    bonus_fill();
    bonus_flip();
    scene_engine.clear_permanent_tiles();
    bonus_stop_all();
    stub_noop();                        // a call of an absent back-end

    // The ending needs a single machine, a finished episode and no secret level to return from.
    if (flag == 0 && connection_count < 2 && episode_ended && secret_return_level == 0)
        bonus_ending(current_volume);

    // An ending may have left its own palette, clock value and sounds behind, so they are reset
    // here before the next screen.
    bonus_base_palette();
    stub_noop();                        // a call of an absent back-end
    bonus_set_clock(0);
    bonus_stop_music();
    bonus_stop_all();

    if (banner_players > 1 && game_type != 1) {
        multiplayer_totals();
        bonus_screenshot_key();
        // The totals go by banner_players and this test by players_in_game. When the totals were
        // shown but no more than one player is left, the statistics still follow.
        if (flag || players_in_game > 1)
            return;
        // The totals are still lit at this point, and statistics() draws its first page expecting
        // a black palette to fade in from.
        bonus_fade_out(7);
    }
    // Repeated for the games that skipped the totals.
    if (flag || players_in_game > 1)
        return;
    statistics();
}
