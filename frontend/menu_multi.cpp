// The multiplayer screens: the master's game set-up, the others' waiting
// screen and the user-map list.  The start goes to the other players as a
// packet and every player begins the same game.
#include "frontend/frontend.h"
#include "frontend/menu_local.h"

#include "engine/engine.h"
#include "level/level.h"
#include "screen/screen.h"
#include "script/script.h"
#include "shell/shell.h"

#include <cstdio>
#include <cstring>

// Lets the master choose a multiplayer game and starts it on every machine. The choices live in
// the shared pending_ variables: the set-up screen changes and shows them, and a start packs them
// into a packet of fixed layout. The packet goes to the other players before this machine begins
// the level itself, so the pending values must be final before it is filled. The user-map list
// takes the same path but appends the map's name. A screen that started a level returns false at
// once and draws nothing more.
void menu_fill_start_packet(uint8_t packet[START_PACKET_BYTES], uint8_t kind)
{
    packet[0] = kind;
    packet[1] = uint8_t(pending_level);
    packet[2] = uint8_t(pending_volume);
    // An index of 2 is sent as skill 3. The local start adds the same 1, and the two must stay
    // alike or the machines would play at different skills.
    packet[3] = uint8_t(pending_difficulty + 1);   // the set-up's skill is an index
    packet[4] = uint8_t(pending_monsters_off);
    packet[5] = uint8_t(pending_respawn_monsters);
    packet[6] = uint8_t(pending_respawn_items);
    packet[7] = uint8_t(pending_respawn_inventory);
    packet[8] = uint8_t(pending_game_type);
    packet[9] = uint8_t(pending_markers);
    packet[10] = uint8_t(pending_friendly_fire);
}

static void send_to_others(const uint8_t *packet, int32_t length)
{
    // The chain ends at a negative index.
    for (int16_t p = player_chain_head; p >= 0; p = player_chain_next[p])
        if (p != my_player)
            net_send_packet(p, packet, length);
}

static void start_level(int32_t volume, int32_t level, int32_t skill)
{
    // The trace hook comes first and a zero from it skips the real call, so a start can be
    // followed without loading anything. Volume 2, level 3 is traced as 203.
    if (shell_trace("level_begin_game", volume * 100 + level))
        level_begin_game(int8_t(volume), int8_t(level), int8_t(skill));
    if (shell_trace("level_load_and_start", 4))
        level_load_and_start(4);
}

static void start_game()
{
    // The respawn rules are not chosen on the screen but follow from the skill and the game type:
    // monsters return only at the highest skill, items only in game type 0. They are set before
    // the packet is filled because it carries them.
    pending_respawn_monsters = pending_difficulty == 3 ? 1 : 0;
    pending_respawn_items = pending_game_type == 0 ? 1 : 0;
    pending_respawn_inventory = 1;
    uint8_t packet[START_PACKET_BYTES];
    menu_fill_start_packet(packet, 5);
    // Weapons and items are reset for every player in the chain, this one included; only the
    // sending leaves the local player out.
    for (int16_t p = player_chain_head; p >= 0; p = player_chain_next[p]) {
        player_reset_weapon_state(p);
        player_reset_item_amounts(p);
        if (p != my_player)
            net_send_packet(p, packet, START_PACKET_BYTES);
    }
    start_level(pending_volume, pending_level, pending_difficulty + 1);
}

static bool level_past_end(int32_t volume, int32_t level)
{
    // Levels count from 0, so the first episode ends at 6 and the others at 10. Place 7 of the
    // first episode is where user maps go, and this limit keeps the level row from stepping onto
    // it.
    return (volume == 0 && level > 6) || level > 10;   // the first episode has seven
}

bool menu_game_setup()
{
    if (!menu_in_game())
        hud_draw_frag_bar();
    menu_draw_tile(160, 26, TILE_MENU_TITLE_BAR, 16, 0, 10);
    menu_draw_text(160, 31, 0, 0, player_names[my_player]);
    // The choice is carried out before the texts are drawn, so a changed setting shows in the same
    // frame. Results of -2 and below mean the cursor is only moving and fall through to the
    // default.
    int16_t r = menu_cursor_input(40, 49, 16, 8);
    bool user_map = user_map_name[0] != '\0';
    switch (r) {
    case -1:
        pending_demo_state = 0;
        menu_set(menu_in_game() ? 50 : 0);
        break;
    case 0:
        pending_game_type = (pending_game_type + 1) % 3;
        break;
    case 1:
        pending_volume = pending_volume + 1 > 3 ? 0 : pending_volume + 1;
        // Episodes differ in length, so a level kept from the last one may not exist here: level 8
        // of episode index 3 becomes level 0 on the step to index 0.
        if (level_past_end(pending_volume, pending_level))
            pending_level = 0;
        break;
    case 2:
        pending_level++;
        if (level_past_end(pending_volume, pending_level))
            pending_level = 0;
        break;
    case 3:
        // the four skills, then none, then the first skill again
        if (pending_monsters_off && pending_difficulty > 0)
            pending_monsters_off = 0;
        // "None" is stored as skill 0 with the monsters-off flag set. From skill 3 a press gives 0
        // with the flag; the next press clears the flag and stays at 0. A flag found with a higher
        // skill was cleared above, so that press steps the skill as usual.
        if (!pending_monsters_off) {
            pending_difficulty++;
            if (pending_difficulty > 3) {
                pending_difficulty = 0;
                pending_monsters_off = 1;
            }
        } else {
            pending_monsters_off = 0;
        }
        break;
    case 4:
        // Markers belong to game type 0 and friendly fire to type 1. In other types the row is
        // drawn in palette 1 and a press changes nothing.
        if (pending_game_type == 0)
            pending_markers = 1 - pending_markers;
        break;
    case 5:
        if (pending_game_type == 1)
            pending_friendly_fire = 1 - pending_friendly_fire;
        break;
    case 6:
        if (!user_map)
            break;
        // User maps are played as level 7 of the first volume. This has to be set before
        // start_game, which copies the pending values into the packet.
        pending_level = current_level = 7;
        pending_volume = current_volume = 0;
        start_game();
        return false;
    case 7:
        start_game();
        return false;
    default: break;
    }

    static const char *const types[3] = {"ZOVAVUVUV (SPAWN)", "COOPERATIVE PLAY",
                                         "ZOVAVUVUV (NO SPAWN)"};
    int32_t type = pending_game_type;
    // Out-of-range values are replaced or left blank for drawing only; the pending values
    // themselves are not changed here.
    int32_t volume = pending_volume >= 0 && pending_volume < SCRIPT_VOLUMES ? pending_volume : 0;
    int32_t level = volume * SCRIPT_LEVELS_PER_VOLUME + pending_level;
    hud_text_big(150, 41, type >= 0 && type < 3 ? types[type] : "", 0, 26);
    hud_text_big(150, 57, volume_names[volume], 0, 26);
    hud_text_big(150, 73, level >= 0 && level < SCRIPT_LEVELS ? level_names[level] : "", 0, 26);
    // The same pair of values that the monsters row uses for its fifth choice.
    bool none = pending_monsters_off && pending_difficulty <= 0;
    int32_t skill = pending_difficulty >= 0 && pending_difficulty < SCRIPT_SKILLS
                        ? pending_difficulty : 0;
    hud_text_big(150, 89, none ? "NONE" : skill_names[skill], 0, 26);
    if (type == 0)
        hud_text_big(150, 105, pending_markers ? "ON" : "OFF", 0, 26);
    if (type == 1)
        hud_text_big(150, 121, pending_friendly_fire ? "ON" : "OFF", 0, 26);

    char text[32];
    menu_draw_text(36, 48, 0, 0, "GAME TYPE");
    // Episodes and levels are kept from 0 and shown from 1.
    std::snprintf(text, sizeof text, "EPISODE %d", pending_volume + 1);
    menu_draw_text(36, 64, 0, 0, text);
    std::snprintf(text, sizeof text, "LEVEL %d", pending_level + 1);
    menu_draw_text(36, 80, 0, 0, text);
    menu_draw_text(36, 96, 0, 0, "MONSTERS");
    // These palette tests mirror the conditions in the switch above; change both together so that
    // a row looks available only when it acts.
    menu_draw_text(36, 112, 0, type == 0 ? 0 : 1, "MARKERS");
    menu_draw_text(36, 128, 0, type == 1 ? 0 : 1, "FR. FIRE");
    menu_draw_text(36, 144, 0, user_map ? 0 : 1, "USER MAP");
    if (user_map)
        hud_text_big(150, 137, user_map_name, 0, 26);
    menu_draw_text(36, 160, 0, 0, "START GAME");
    return true;
}

void menu_waiting_for_master()
{
    // This screen changes no setting and starts nothing; Escape is its one way out here.
    hud_draw_frag_bar();
    menu_draw_tile(160, 29, TILE_MENU_TITLE_BAR, 16, 0, 10);
    menu_draw_text(160, 34, 0, 0, player_names[my_player]);
    hud_text_big(160, 50, "Waiting for master", 0, 26);
    hud_text_big(160, 59, "to select level", 0, 26);
    if (kb_test_key_once(KB_ESCAPE)) {
        kb_clear_key(KB_ESCAPE);
        menu_play_sound(MENU_SOUND_BACK);
        menu_set(0);
    }
}

bool menu_user_map_list()
{
    // The directory is read only on screen 602 and only while the list is empty, so coming back
    // reuses the names already found. If none turn up, the menu returns to the set-up screen.
    if (menu_number == 602 && user_map_count == 0) {
        menu_list_user_maps();
        menu_sort_file_list();
        if (user_map_count == 0)
            menu_set(600);
    }
    hud_draw_frag_bar();
    menu_draw_title("USER MAPS");
    // Fifteen names fill a column, 8 units apart, and columns are 54 wide: entry 17 goes to x 69,
    // y 48.
    for (int32_t i = 0; i < user_map_count; i++)
        hud_text_small(54 * (i / 15) + 15, 8 * (i % 15) + 32, UserMapList[i],
                       i == user_map_highlight ? 0 : 16, 26);
    user_map_highlight = menu_cursor_row;

    // columns of fifteen
    if (menu_any_once({KB_LEFT, KB_KP_4})) {
        menu_clear_keys({KB_LEFT, KB_KP_4});
        // A move out of the list is taken back and makes no sound: from row 5, Left gives -10 and
        // returns to 5.
        menu_cursor_row = int16_t(menu_cursor_row - 15);
        if (menu_cursor_row < 0)
            menu_cursor_row = int16_t(menu_cursor_row + 15);
        else
            menu_play_sound(MENU_SOUND_MOVE);
    }
    if (menu_any_once({KB_RIGHT, KB_KP_6})) {
        menu_clear_keys({KB_RIGHT, KB_KP_6});
        // The same at the other end: with 30 maps, Right from row 20 gives 35 and returns to 20,
        // even when a shorter last column lies beyond.
        menu_cursor_row = int16_t(menu_cursor_row + 15);
        if (menu_cursor_row >= user_map_count)
            menu_cursor_row = int16_t(menu_cursor_row - 15);
        else
            menu_play_sound(MENU_SOUND_MOVE);
    }
    // Left and Right change columns here, so the cursor input must not report them as a chosen
    // row.
    menu_slider_mode = 0;
    int16_t r = menu_cursor_input(0, 0, 0, user_map_count);
    if (r == -1) {
        menu_set(600);
        return true;
    }
    // Anything other than a valid row means the cursor only moved, and the list stays open.
    if (r < 0 || r >= user_map_count)
        return true;

    pending_level = 7;                  // the user map's place
    pending_volume = 0;
    pending_respawn_monsters = current_difficulty == 3 ? 1 : 0;
    pending_respawn_items = pending_game_type == 0 ? 1 : 0;
    pending_respawn_inventory = 1;
    // the options of a start, friendly fire included, then the name
    uint8_t packet[START_PACKET_BYTES + USER_MAP_NAME];
    // Filled only after the values above are set. Kind 8, unlike the plain start's 5, is followed
    // by a map name.
    menu_fill_start_packet(packet, 8);
    // List names have 16 characters at most, so they fit in the space behind the options. The name
    // travels without its ending zero, and the packet's length gives its size: 7 characters make
    // 18 bytes.
    int32_t n = int32_t(std::strlen(UserMapList[r]));
    std::memcpy(packet + START_PACKET_BYTES, UserMapList[r], size_t(n));
    // Keeping the name also makes the USER MAP row of the set-up screen available afterwards.
    std::snprintf(user_map_name, sizeof user_map_name, "%.16s", UserMapList[r]);
    send_to_others(packet, START_PACKET_BYTES + n);
    // Volume, level and skill must equal those in the packet just sent.
    start_level(0, 7, pending_difficulty + 1);
    return false;
}
