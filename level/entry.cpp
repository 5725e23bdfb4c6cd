// New game and level entry: the single road from the menus, the warp, a
// finished level, a restart or a demo into play.
#include "level/level.h"
#include "actors/actors.h"
#include "frontend/frontend.h"
#include "screen/screen.h"
#include "script/script.h"
#include "shell/shell.h"
#include "sound/sound.h"
#include <cstdio>
#include <cstring>

// Set to the level number plus one once a level is loaded, and back to -1 by a new game;
// level_begin_game shows the bonus screens only when it is 0 or more.
int16_t level_entered_mark = -1;   // no level entered yet
int32_t new_game_redraw_ticks;
int16_t secret_exit_level;
int16_t secret_return_level;
int16_t last_save_slot = -1;
int8_t music_song_index;
int16_t frag_table[16][16];

static int32_t level_table_entry() { return current_volume * SCRIPT_LEVELS_PER_VOLUME + current_level; }

// Guards every lookup in the level tables here, since volume and level together can point past the
// levels the script defines.
static bool level_in_tables(int32_t entry) { return entry >= 0 && entry < SCRIPT_LEVELS; }

// A barrier: each machine announces itself, raises its own count and polls until nobody in the
// player chain is behind that count. A player who is ahead does not hold it up. There is no time
// limit, so all machines must reach the same barriers equally often.
void level_wait_for_all_players()
{
    if (connection_count < 2)
        return;
    const uint8_t ready = 250;
    net_send_to_others(&ready, 1);
    ready_counts[my_player]++;
    for (;;) {
        net_poll_packets();
        bool behind = false;
        for (int16_t p = player_chain_head; p >= 0; p = player_chain_next[p])
            if (int8_t(ready_counts[p]) < int8_t(ready_counts[my_player]))
                behind = true;
        if (!behind)
            return;
    }
}

static void play_episode_four_intro()
{
    music_start_song(menu_music_names[1]);
    eng_clear_permanent_tiles();
    eng_set_window(0, 0, eng_screen_width - 1, eng_screen_height - 1);
    eng_fill_window(0);
    eng_page_flip();
    // shell_trace is asked first, and a zero answer skips the animation; the clears and page flips
    // around it still happen.
    if (shell_trace("anim_play_file", 6))
        anim_play_file("vol41a.anm", 6);
    eng_fill_window(0);
    eng_page_flip();
    if (shell_trace("anim_play_file", 7))
        anim_play_file("vol42a.anm", 7);
    if (shell_trace("anim_play_file", 9))
        anim_play_file("vol43a.anm", 9);
    eng_fill_window(0);
    eng_page_flip();
    stub_one();                         // the sound driver's stop-all
}

void level_begin_game(int8_t volume, int8_t level, int8_t skill)
{
    if (skill_voice_sound >= 0) {
        // the lock byte reads as signed, so it is never 200 or more
        for (;;) {
            int32_t lock = sound_lock_byte(skill_voice_sound);
            if (lock < 200)
                break;
            net_poll_packets();
        }
        // Back to -1, so that the voice is waited for once and a later call skips this block.
        skill_voice_sound = -1;
    }
    level_wait_for_all_players();
    input_sampling_on = 0;

    // Must run before the assignments below, while the level globals still describe the level just
    // left and the mark still tells that one was played.
    if (pending_demo_state != 2 && level_entered_mark >= 0 && players_in_game > 1 &&
        game_type != 1 && shell_trace("game_bonus_screens", 1))
        game_bonus_screens(1);
    // Both numbers count from zero, so this is the first level of episode four, for a single
    // player.
    if (level == 0 && volume == 3 && players_in_game < 2 && config.out == 0)
        play_episode_four_intro();

    new_game_redraw_ticks = 884;
    current_level = level;
    current_volume = volume;
    current_difficulty = skill;
    secret_exit_level = 0;
    secret_return_level = 0;
    sky_y_scale = 0;
    level_entered_mark = -1;
    last_save_slot = -1;

    PlayerState &p = players[0];
    p.map_zoom = 768;
    p.game_mode = 0;
    // Tests the pending type because game_type takes that value only later, when
    // level_load_and_start calls take_pending_options.
    if (pending_game_type != 1) {
        p.weapon = 1;
        p.has_weapon[1] = 1;
        p.has_weapon[0] = 1;
        p.ammo[1] = 48;
        p.has_weapon[10] = 1;
        p.prev_weapon = -1;
    }
    drawing_mirror_or_camera = 0;

    // Several players on one connection have their chain built here: with three it runs 0, 1, 2,
    // -1. The links past the cut stay filled but cannot be reached. With more than one connection
    // and several players the chain is left as it is.
    if (players_in_game > 1 && connection_count == 1) {
        player_chain_head = 0;
        for (int16_t i = 0; i < MAX_PLAYERS; i++)
            player_chain_next[i] = int16_t(i + 1 < MAX_PLAYERS ? i + 1 : -1);
        player_chain_next[players_in_game - 1] = -1;
    } else if (players_in_game <= 1) {
        player_chain_head = 0;
        player_chain_next[0] = -1;
    }
}

// Must run before the players wait for each other at level start, so that input arriving during
// that wait is not wiped. Everything starts at zero except the jitter allowance, which starts at
// 1.
void level_reset_per_level_state()
{
    sync_sent = 0;
    sync_check_index = 0;
    out_of_sync = 0;
    jitter_allowance = 1;
    clock_adjust = 0;
    lag_max = 0;
    predict_position = 0;
    master_sent = 0;
    ticks_executed = 0;
    acc_forward = acc_sideways = acc_turn = acc_pitch = 0;
    acc_bits = 0;
    local_input = PlayerInput{};
    std::memset(tick_inputs, 0, sizeof(tick_inputs));
    std::memset(tick_input_queue, 0, sizeof(tick_input_queue));
    std::memset(input_queue_end, 0, sizeof(input_queue_end));
    std::memset(sync_head, 0, sizeof(sync_head));
    std::memset(lag_min, 0, sizeof(lag_min));
}

void level_reset_player_counters()
{
    for (PlayerState &p : players) {
        p.frags = 0;
        p.suicides = 0;
    }
    std::memset(frag_table, 0, sizeof(frag_table));
}

// The user map is chosen by the pending numbers but the table entry by the current ones, so both
// must agree by the time this is called. Returns null when the entry lies outside the tables,
// which load_map turns into an error message.
const char *level_map_file_name()
{
    if (user_map_name[0] != '\0' && pending_level == 7 && pending_volume == 0)
        return user_map_name;
    int32_t entry = level_table_entry();
    return level_in_tables(entry) ? level_file_names[entry] : nullptr;
}

// Runs first in a level load, because the loading screen, music and recording all depend on
// demo_state. Without the playback flag a pending state of 2 is copied and then dropped to 0; with
// the flag demo_state is not touched.
static void take_pending_options(uint8_t flags)
{
    if (!(flags & ENTRY_DEMO_PLAYBACK))
        demo_state = pending_demo_state;
    respawn_monsters = pending_respawn_monsters;
    respawn_items = pending_respawn_items;
    respawn_inventory = pending_respawn_inventory;
    monsters_off = pending_monsters_off;
    game_type = pending_game_type;
    markers = pending_markers;
    friendly_fire = pending_friendly_fire;
    // a playback state survives only a playback entry
    if (!(flags & ENTRY_DEMO_PLAYBACK) && demo_state == 2)
        demo_state = 0;
}

static void load_map()
{
    PlayerState &p = players[0];
    const char *name = level_map_file_name();
    char message[192];
    if (!name) {
        // With no file name the message names the place instead: volume 0 and level 11 give "Map
        // of episode 1 level 12 not found!".
        char where[48];
        std::snprintf(where, sizeof(where), "of episode %d level %d", int(current_volume + 1),
                      int(current_level + 1));
        std::snprintf(message, sizeof(message), "Map %s not found!", where);
        game_leave(message);
    }
    // The start position, angle and sector go straight into player 0, before level_place_players
    // runs.
    if (eng_load_map(name, &p.x, &p.y, &p.z, &p.angle, &p.sector) == -1) {
        std::snprintf(message, sizeof(message), "Map %s not found!", name);
        game_leave(message);
    }
}

static bool disarming_floor(int16_t tile) { return tile == 200 || tile == 859 || tile == 1082; }

// Needs the players' sprites in their sectors, so it runs after level_place_players. A player
// without a valid sprite or sector is passed over.
static void disarm_players_on_bare_floors()
{
    for (int16_t p = player_chain_head; p >= 0; p = player_chain_next[p]) {
        int16_t body = players[p].sprite;
        if (body < 0 || body >= ENG_MAX_SPRITES)
            continue;
        int16_t sector = sprites[body].sector;
        if (sector < 0 || sector >= num_sectors || !disarming_floor(sectors[sector].floor_tile))
            continue;
        player_reset_weapon_state(p);
        player_reset_item_amounts(p);
        PlayerState &pl = players[p];
        // Cleared after the two resets, so weapon 1 and its ammunition are gone whatever the
        // resets have set.
        pl.has_weapon[1] = 0;
        pl.ammo[1] = 0;
        pl.weapon = 0;
        pl.weapon_anim = 0;
    }
}

// New game and next level take precedence over restart when both flags are set. A restart during
// playback stays in playback mode, and with none of these flags the mode is unchanged.
static void set_game_mode(uint8_t flags)
{
    uint8_t &mode = players[my_player].game_mode;
    if (flags & (ENTRY_NEW_GAME | ENTRY_NEXT_LEVEL))
        mode = MODE_IN_GAME;
    else if (flags & ENTRY_RESTART)
        mode = demo_state == 2 ? MODE_DEMO_PLAYBACK : MODE_IN_GAME;
}

void level_load_and_start(uint8_t flags)
{
    take_pending_options(flags);

    stub_one();                         // the sound driver's stop-all
    sound_release_locks();
    stub_noop(0);                       // the sound driver's voice reset

    // The loading screen is drawn with size 0 and the player's setting is put back afterwards. The
    // window itself follows the setting only at the second game_set_screen_window call, near the
    // end.
    int32_t screen_size = config.screen_size;
    config.screen_size = 0;
    level_show_entering_screen();
    game_set_screen_window();
    config.screen_size = screen_size;

    load_map();
    std::memset(drawn_tiles, 0, sizeof(drawn_tiles));

    // These three steps read the new map in turn: tables are built, transport pairs are linked,
    // then players are placed.
    level_scan_map_tables(flags);
    level_link_transport_pairs();
    level_place_players(flags);

    // During playback neither this stop nor the new song below happens, so the music carries on.
    if (demo_state != 2)
        music_stop_midi();
    level_precache();
    level_load_marked_tiles();
    if (demo_state != 2) {
        int32_t entry = level_table_entry();
        music_song_index = int8_t(entry);
        if (level_in_tables(entry))
            music_start_song(level_music_names[entry]);
    }

    set_game_mode(flags);
    // A restart does not open a new recording.
    if (demo_state == 1 && !(flags & ENTRY_RESTART) && shell_trace("demo_open_record", flags))
        demo_open_record();

    disarm_players_on_bare_floors();
    level_reset_local_prediction();

    players[my_player].palette = PLAYER_PALETTE_BASE;
    game_palette_fade(0, 0, 0, 0);
    player_update_palette(my_player);
    eng_clear_permanent_tiles();

    // The tick count and random state start from zero on each load, so every machine and every
    // demo begins alike.
    tick_counter = 0;
    tick_random = 0;
    level_entered_mark = int16_t(current_level + 1);
    level_reset_per_level_state();
    interp_take_backups();
    palette_restore_pending = 1;
    stub_noop();                        // the sound driver's restart
    level_wait_for_all_players();

    game_palette_fade(0, 0, 0, 0);
    game_set_screen_window();
    eng_fill_window(0);
    scene_draw_border();

    // Marks every slot, not only those of players in the chain.
    for (uint8_t &present : player_present)
        present = 1;
    players[my_player].third_person = 0;
    level_reset_player_counters();
    // Comes after the loading, the wait and the drawing, so that play is timed from here.
    level_reset_clocks();
}
