// The one-line text entry of the menus and the chat, and the chat line's
// recipient choice and sending.
#include "screen/screen.h"

#include "engine/engine.h"
#include "level/level.h"
#include "shell/shell.h"

#include <cctype>
#include <cstdio>
#include <cstring>

// Takes typed characters into a caller's buffer and draws the line with a moving cursor, then
// carries a chat line from typing to sending. hud_text_entry keeps its place between calls in this
// one shared length. hud_chat_compose follows two bits of game_mode through typing, choosing a
// recipient and sending; the first two end with a return, so what follows them happens in a later
// call.
int16_t text_entry_length;
// Room for 30 characters, the limit hud_chat_compose passes, and the closing zero.
char chat_text[31];
char chat_message[96];
// -1 while nobody is chosen, a player index for one player, players_in_game or more for everyone.
int32_t chat_recipient = -1;

// Returns 1 on Enter, -1 on Escape and 0 while editing goes on. max leaves out the closing zero,
// so text needs max + 1 bytes. Mode 999 edits without drawing, 998 shows stars, and any other
// passes its low byte to the text drawing. A length below the text's own is kept, so an editor
// opened on filled text must set text_entry_length first, or typing starts inside it.
int16_t hud_text_entry(int16_t x, int16_t y, char *text, int16_t max, int16_t mode)
{
    // the length is shared by every editor: never past the caller's text
    int32_t len = int32_t(std::strlen(text));
    if (text_entry_length > len)
        text_entry_length = int16_t(len);
    if (text_entry_length > max)
        text_entry_length = max;
    if (text_entry_length < 0)
        text_entry_length = 0;

    while (kb_typed_chars_waiting()) {
        int32_t c = kb_get_typed_char();
        if (c == 0) {                   // an extended key follows
            if (kb_get_typed_char() == KB_KP_ENTER)
                return 1;
            continue;
        }
        if (c == 8) {
            if (text_entry_length > 0) {
                text_entry_length--;
                text[text_entry_length] = '\0';
            }
        } else if (c == 13) {
            kb_clear_key(KB_RETURN);
            kb_clear_key(KB_KP_ENTER);
            return 1;
        } else if (c == 27) {
            kb_clear_key(KB_ESCAPE);
            return -1;
        } else if (c >= 32 && c <= 126 && text_entry_length < max) {
            text[text_entry_length] = char(std::toupper(c));
            text[text_entry_length + 1] = '\0';
            text_entry_length++;
        }
    }
    if (mode == 999)
        return 0;

    int32_t end;
    if (mode == 998) {
        char stars[256];
        int32_t n = text_entry_length < 255 ? text_entry_length : 255;
        std::memset(stars, '*', size_t(n));
        stars[n] = '\0';
        end = hud_text_big(x, y, stars, int8_t(mode & 0xFF), 26);
    } else {
        end = hud_text_big(x, y, text, int8_t(mode & 0xFF), 26);
    }
    int32_t clock = game_clock.load(std::memory_order_relaxed);
    // The cursor stands 8 past the text: its seven pictures, 2813 to 2819, change every 8 clock
    // units, and the shade swings between -4 and 12 once in 128 units (2048 / 16).
    scene_engine.draw_screen_tile((end + 8) << 16, (y + 4) << 16, 32768, 0,
                                  2813 + (clock >> 3) % 7, 4 - (eng_sin(clock << 4) >> 11), 0, 10,
                                  0, 0, eng_screen_width - 1, eng_screen_height - 1);
    return 0;
}

static void chat_send_to_others(const uint8_t *packet, int32_t length)
{
    for (int16_t p = player_chain_head; p >= 0; p = player_chain_next[p])
        if (p != my_player)
            net_send_packet(p, packet, length);
}

static void chat_recipient_screen(int32_t y)
{
    hud_text_big(160, 50, "SEND MESSAGE TO...", 0, 26);
    int32_t row = 58;
    char line[80];
    for (int16_t p = player_chain_head; p >= 0; p = player_chain_next[p], row += 7) {
        int32_t x;
        if (p == my_player) {
            std::snprintf(line, sizeof line, "A/ENTER - ALL");
            x = 120;
        } else {
            std::snprintf(line, sizeof line, "      %d - %s", p + 1, player_names[p]);
            x = 114;
        }
        hud_text_small_inplace(x + 1, row + 1, line, 26, 0, 26);
        hud_text_small_inplace(x, row, line, 0, 0, 26);
    }
    std::snprintf(line, sizeof line, "    ESC - Abort");
    hud_text_small_inplace(117, row + 1, line, 26, 0, 26);
    hud_text_small_inplace(116, row, line, 0, 0, 26);
    hud_text_big(160, y, chat_text, 0, 26);

    // One key is taken per call. With 4 players, '1' to '4' give 0 to 3 and '5' gives 4, which
    // counts as everyone.
    if (kb_typed_chars_waiting()) {
        PlayerState &me = players[my_player];
        int32_t c = kb_get_typed_char();
        if (c == 'A' || c == 'a' || c == 13) {
            chat_recipient = players_in_game;
        } else if (c >= '1' && c <= '1' + players_in_game) {
            chat_recipient = c - '1';   // the last of these means everyone
        } else {
            chat_recipient = players_in_game;
            if (c == 27) {
                me.game_mode &= uint8_t(~(MODE_TYPING_CHAT | MODE_CHOOSING_RECIPIENT));
                // Back to undecided, or the next chat line would skip this screen.
                chat_recipient = -1;
            } else {
                chat_text[0] = '\0';
            }
        }
        for (int32_t k = KB_1; k <= KB_8; k++)
            kb_clear_key(k);
        kb_clear_key(KB_A);
        kb_clear_key(KB_ESCAPE);
        kb_clear_key(KB_RETURN);
    }
}

void hud_chat_compose()
{
    PlayerState &me = players[my_player];
    int32_t y = config.screen_size > 0 ? 155 : 192;
    if (!(me.game_mode & MODE_CHOOSING_RECIPIENT)) {
        int16_t r = hud_text_entry(160, int16_t(y), chat_text, 30, 1);
        if (r == 1) {
            kb_clear_key(KB_RETURN);
            me.game_mode |= MODE_CHOOSING_RECIPIENT;
        } else if (r == -1) {
            me.game_mode &= uint8_t(~(MODE_TYPING_CHAT | MODE_CHOOSING_RECIPIENT));
        } else {
            border_redraw_pending = 1;  // the line is drawn over the border
        }
        return;
    }
    if (chat_recipient == -1 && players_in_game >= 3 && packet_interval != 4) {
        chat_recipient_screen(y);
        return;                         // the choice is acted on in the next frame
    }

    // 2 is not a player index here but passes the >= players_in_game test below, so the line takes
    // the everyone route and is also shown to its sender.
    if (players_in_game < 3)
        chat_recipient = 2;             // the other player of two
    // At most 31 + 2 + 30 characters and a zero, 64 bytes of the 96.
    std::snprintf(chat_message, sizeof chat_message, "%.31s: %s", player_names[my_player],
                  chat_text);
    // One byte goes ahead of the text; the closing zero is not sent, so the packet length alone
    // marks the end.
    uint8_t packet[sizeof chat_message + 1];
    int32_t length = int32_t(std::strlen(chat_message));
    packet[0] = 4;
    std::memcpy(packet + 1, chat_message, size_t(length));
    if (chat_recipient >= players_in_game || packet_interval == 4) {
        chat_send_to_others(packet, length + 1);
        hud_push_message(chat_message);
        message_y += 8;
        message_target_y = message_y;
    } else if (chat_recipient >= 0) {
        net_send_packet(int16_t(chat_recipient), packet, length + 1);
    }
    chat_recipient = -1;
    me.game_mode &= uint8_t(~(MODE_TYPING_CHAT | MODE_CHOOSING_RECIPIENT));
}
