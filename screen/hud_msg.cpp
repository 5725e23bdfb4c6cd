// User messages (four lines, newest at the bottom) and the script's quotes,
// one per player at the top of the screen; both fade over their last ticks.
#include "screen/screen.h"

#include "engine/engine.h"
#include "level/level.h"
#include "player/player.h"
#include "script/script.h"
#include "shell/shell.h"

#include <cstring>

// Keeps recent messages in parallel text and tick arrays, slot 0 being the newest, and draws them
// centred and stacked upwards from message_y. A quote lives in the player's own state instead, as
// an index into quote_table with its own ticks. Pushing a message or showing a quote only stores
// it and requests redraws; hud_draw_messages reads both later and does not count the ticks down.
char message_lines[MESSAGE_LINES][MESSAGE_LENGTH];
int16_t message_ticks[MESSAGE_LINES];
int32_t message_y;
int32_t message_target_y;

namespace {

constexpr int16_t MESSAGE_TICKS = 180;
constexpr int16_t QUOTE_TICKS = 100;

bool quote_has_priority(int16_t q) { return q == 115 || q == 116; }

// last ticks fade through the two translucency tables
int32_t fade_flags(int32_t ticks)
{
    if (ticks > 4)
        return 26;
    return ticks >= 3 ? 27 : 59;
}

int32_t frag_rows_height()
{
    if (game_type == 1 || config.screen_size <= 0 || players_in_game <= 1)
        return 0;
    int32_t m = 0;
    // The highest player number in the chain sets the height, not the number of players: players 0
    // and 5 alone give 16.
    for (int16_t i = player_chain_head; i >= 0 && i < MAX_PLAYERS; i = player_chain_next[i])
        m = i > m ? i : m;
    if (m < 4)
        return 8;
    if (m <= 8)
        return 16;
    return m <= 12 ? 24 : 32;
}

}  // namespace

void hud_push_message(const char *text)
{
    // Copies from the oldest slot down, so each line is moved before it is overwritten.
    for (int i = MESSAGE_LINES - 1; i > 0; i--) {
        std::memcpy(message_lines[i], message_lines[i - 1], MESSAGE_LENGTH);
        message_ticks[i] = message_ticks[i - 1];
    }
    // a text longer than a line keeps its start
    std::strncpy(message_lines[0], text ? text : "", MESSAGE_LENGTH - 1);
    message_lines[0][MESSAGE_LENGTH - 1] = 0;
    message_ticks[0] = MESSAGE_TICKS;
    border_redraw_pending = 1;
}

void player_show_quote(int16_t quote, PlayerState *player)
{
    if (config.messages != 1 || !player || quote < 0 || quote >= SCRIPT_QUOTES)
        return;
    // A running priority quote gives way only to another priority quote.
    if (player->quote_ticks > 0 && !quote_has_priority(quote) && quote_has_priority(player->quote))
        return;
    player->quote_ticks = QUOTE_TICKS;
    // A repeated quote restarts its ticks but asks for no redraw, except quote 26.
    if (quote != player->quote || quote == 26) {
        player->quote = quote;
        border_redraw_pending = 1;
        status_bar_redraw = 1;
    }
}

void hud_draw_messages()
{
    int32_t limit = config.screen_size > 0 ? 155 : 192;
    if (message_y > limit)
        message_y = limit;
    message_target_y = players[my_player].game_mode & MODE_TYPING_CHAT ? limit - 8 : limit;

    int32_t y = message_y;
    int32_t shown = 0;
    for (; shown < MESSAGE_LINES && message_ticks[shown] > 0; shown++, y -= 8)
        hud_text_big(160, y, message_lines[shown], 0, fade_flags(message_ticks[shown]));

    if (display_player < 0 || display_player >= MAX_PLAYERS)
        return;
    const PlayerState &p = players[display_player];
    if (p.quote_ticks <= 1 || p.quote < 0 || p.quote >= SCRIPT_QUOTES)
        return;
    // Priority quotes sit above the message stack: message_y 192 with two lines shown gives 192 -
    // 16 - 4 = 172.
    int32_t quote_y = quote_has_priority(p.quote) ? message_y - 8 * shown - 4 : frag_rows_height();
    hud_text_big(160, quote_y, quote_table[p.quote], 0, fade_flags(p.quote_ticks));
}
