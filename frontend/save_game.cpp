// Saved games: writing a slot, restoring one, and reading a slot's header
// and picture for the menus' preview.
//
// A save goes to a temporary file, every write and the close checked, and
// is renamed over the slot only when whole, so a failing disk never costs
// the previous save. A restore reads the whole file into a staging image and
// checks it before any of it reaches the game.
#include "frontend/frontend.h"
#include "frontend/save_local.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

#include "launcher/launcher.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "sound/sound.h"

// Moves a game between the running state and a slot's file through a SaveImage on the heap. Saving
// captures the game and writes the fields in table order; loading reads them back, has the image
// checked, commits it and then rebuilds what the file leaves out. Both switch input sampling off
// while they work, and every way out after that point must switch it on again. A negative slot
// does no file work and only fills in the save_request variables. The preview reads just the
// leading fields and leaves the running level alone.
int32_t save_request_state;
int32_t save_request_is_save;
int32_t save_request_slot;
int32_t save_request_player;

namespace {

// a multiplayer request for slot -s - 1: it travels in the next sampled input
int32_t request(int8_t slot, int32_t is_save)
{
    // Slot -1 becomes 0 and -10 becomes 9; widening first keeps -128 from overflowing when
    // negated.
    int32_t s = -int32_t(slot) - 1;
    if (s >= SAVE_SLOTS)
        return -1;
    save_request_state = 1;
    save_request_is_save = is_save;
    save_request_slot = s;
    // Gives -1 even when the request was recorded, since no file has been written or read yet.
    return -1;
}

void resume_sampling()
{
    // The clock is brought up to now, so the time spent on the file leaves no gap behind it.
    sample_clock = game_clock.load(std::memory_order_relaxed);
    input_sampling_on = 1;
}

bool write_fields(SaveImage *image, std::FILE *file)
{
    SaveField fields[SAVE_FIELDS];
    save_fields(image, fields);
    // The count goes through save_field_count because the spent-sprite ring has no fixed one.
    for (const SaveField &f : fields)
        if (eng_write_compressed(f.data, f.element_size, save_field_count(*image, f), file) != 0)
            return false;
    // fflush hands the buffered bytes to the system and fsync sends them to the disk; fsync alone
    // would miss what is still buffered. Both come before the caller's rename, so the slot's name
    // never points at data not yet written out.
    return std::fflush(file) == 0 && fsync(fileno(file)) == 0;
}

bool read_field(const SaveField &f, int32_t count, int32_t handle)
{
    return eng_read_compressed(f.data, f.element_size, count, handle) >= 0;
}

// fields 3 to 75 into the image; false on a damaged or short file, or one
// that goes on after its last field
const char *read_rest(SaveImage *image, const SaveField *fields, int32_t handle)
{
    // The caller has already read fields 0 and 1, the version and the player count.
    for (int32_t i = 2; i < SAVE_FIELDS; i++) {
        // The ring is the one field with a negative count, and its capacity comes from the field
        // just before it. Testing the capacity here, before the read, keeps the data within the
        // image's array.
        const SaveField &f = fields[i];
        // the ring's capacity decides how much of it follows
        if (f.count < 0 && !(image->spent_capacity >= 0 && image->spent_capacity <= SPENT_QUEUE_SIZE))
            return "its spent-sprite queue is larger than the game's";
        if (!read_field(f, save_field_count(*image, f), handle))
            return "it is damaged or cut short";
    }
    uint8_t extra;
    // Only a read of zero bytes passes; an extra byte and a read error are both refused.
    if (eng_file_read(handle, &extra, 1) != 0)
        return "it goes on after its last field";
    return nullptr;
}

void show_damaged(const char *file_name, const char *why)
{
    // The exact reason goes to the console, while the screen shows a fixed short text. Quote 122
    // is also used for "GAME SAVED", so it is filled in again before each showing.
    std::printf("%s cannot be loaded: %s.\n", file_name, why);
    std::snprintf(quote_table[122], SCRIPT_QUOTE_LENGTH, "THAT SAVED GAME IS DAMAGED");
    player_show_quote(122, &players[my_player]);
}

void rebuild_interpolation()
{
    // Entries for the replaced level must go before the restored one's are added.
    interp_clear();
    for (int16_t i = status_links.head[STAT_EFFECTOR]; i >= 0; i = status_links.next[i]) {
        SectorRecord &sec = sectors[sprites[i].sector];
        // The lotag decides what is registered: the sector's walls, both heights, only the floor
        // or only the ceiling.
        switch (sprites[i].lotag) {
        case 0: case 5: case 6: case 11: case 14: case 15: case 16: case 26: case 30:
            interp_add_sector_walls(i);
            break;
        case 17: case 25:
            interp_add(&sec.floor_z);
            interp_add(&sec.ceiling_z);
            break;
        case 31: interp_add(&sec.floor_z); break;
        case 32: interp_add(&sec.ceiling_z); break;
        default: break;
        }
    }
    interp_take_backups();
    // These pointers were rebuilt by save_commit, so this has to run after it.
    for (int32_t i = moving_values.moving_count - 1; i >= 0; i--)
        interp_add(moving_values.moving_value[i]);
}

// the parental lock applies to the restored level as to an entered one
void apply_parental_lock()
{
    for (int32_t i = 0; i < animated_walls.count; i++) {
        WallRecord &w = walls[animated_walls.entry[i].wall];
        // With config.out at zero a wall takes the picture in aux, unless aux is negative;
        // otherwise three pictures are exchanged for others. The setting in force now decides, not
        // the one at the time of saving.
        if (config.out == 0) {
            if (w.aux >= 0)
                w.tile = w.aux;
        } else if (w.tile == 1280) {
            w.tile = 1293;
        } else if (w.tile == 1289 || w.tile == 1298) {
            w.tile = 268;
        }
    }
}

// the steps after a restore that rebuild what the file does not hold
void after_restore(bool song_was_chosen)
{
    PlayerState &me = players[my_player];
    // The outside view comes back, but its distance and clock start again from zero.
    if (me.third_person != 0) {
        chase_distance = 0;
        chase_clock = 0;
        me.third_person = 1;
    }
    display_player = my_player;

    // Cleared ahead of the precache so that marks from the replaced level don't carry over.
    std::memset(drawn_tiles, 0, sizeof drawn_tiles);
    sound_release_locks();
    level_precache();
    level_load_marked_tiles();

    // A song the player had picked is kept; otherwise the level's own is used, so volume 1, level
    // 2 gives SCRIPT_LEVELS_PER_VOLUME + 2.
    if (!song_was_chosen)
        music_song_index = int8_t(current_volume * SCRIPT_LEVELS_PER_VOLUME + current_level);
    if (music_song_index >= 0 && music_song_index < SCRIPT_LEVELS)
        music_start_song(level_music_names[music_song_index]);

    me.game_mode = MODE_IN_GAME;
    demo_state = 0;
    // The jetpack flag returns with the player's record but its sound doesn't, so it is started
    // again.
    if (me.jetpack_on)
        sound_play_from_sprite(50, me.sprite);
    palette_restore_pending = 1;
    player_update_palette(my_player);
    game_set_screen_window();

    apply_parental_lock();
    rebuild_interpolation();

    new_game_redraw_ticks = 0;
    tick_counter = 0;
    std::memset(player_present, 1, sizeof player_present);
    level_reset_local_prediction();
    // Ends the pause begun in save_read_game; a successful load doesn't pass through
    // resume_sampling.
    input_sampling_on = 1;
    level_reset_per_level_state();
    level_wait_for_all_players();
    level_reset_clocks();
}

} // namespace

// Returns 0 only when the slot's file has been replaced; a failure and a multiplayer request both
// give -1.
int32_t save_write_game(int8_t slot)
{
    if (slot < 0)
        return request(slot, 1);
    if (slot >= SAVE_SLOTS)
        return -1;
    level_wait_for_all_players();
    char name[16], temporary[24];
    save_file_name(slot, name);
    // Slot 3 is written as game3.sav.tmp, beside the final file, so the rename stays within one
    // directory.
    std::snprintf(temporary, sizeof temporary, "%s.tmp", name);
    std::FILE *file = std::fopen(temporary, "wb");
    if (!file)
        return -1;
    // Switched off only once the file is open, so the returns above have nothing to undo.
    input_sampling_on = 0;

    auto image = std::make_unique<SaveImage>();
    save_capture(image.get(), save_slot_names[slot]);
    bool ok = write_fields(image.get(), file);
    // fclose stands first so that it runs even after a failed write, and its own failure also
    // spoils the save.
    ok = std::fclose(file) == 0 && ok;
    ok = ok && std::rename(temporary, name) == 0;
    if (!ok)
        std::remove(temporary);
    else if (players_in_game < 2) {
        std::snprintf(quote_table[122], SCRIPT_QUOTE_LENGTH, "GAME SAVED");
        player_show_quote(122, &players[my_player]);
    }
    input_sampling_on = 1;
    level_wait_for_all_players();
    sample_clock = game_clock.load(std::memory_order_relaxed);
    return ok ? 0 : -1;
}

// Returns 0 when the game was restored, 1 when the file was refused, and -1 when it couldn't be
// opened or only a request was made. Unless it returns 0, the running level is unchanged.
int32_t save_read_game(int8_t slot)
{
    if (slot < 0)
        return request(slot, 0);
    if (slot >= SAVE_SLOTS)
        return -1;
    char name[16];
    save_file_name(slot, name);
    int32_t handle = eng_file_open(name, 0);
    if (handle < 0)
        return -1;
    input_sampling_on = 0;

    auto image = std::make_unique<SaveImage>();
    SaveField fields[SAVE_FIELDS];
    save_fields(image.get(), fields);
    // The version comes first because the meaning of everything after it depends on it.
    if (!read_field(fields[0], 1, handle) || image->version != SAVE_VERSION) {
        player_show_quote(114, &players[my_player]);
        eng_file_close(handle);
        resume_sampling();
        return 1;
    }
    const char *why = nullptr;
    // The player count is compared before the large fields are read, so a mismatch gets its own
    // message instead of being called damage.
    if (!read_field(fields[1], 1, handle)) {
        why = "it is damaged or cut short";
    } else if (image->player_count != connection_count) {
        eng_file_close(handle);
        resume_sampling();
        player_show_quote(124, &players[my_player]);
        return 1;
    }
    if (!why)
        why = read_rest(image.get(), fields, handle);
    // Closed before the check, as the image now holds everything needed.
    eng_file_close(handle);
    if (!why)
        why = save_check_image(*image);
    if (why) {
        resume_sampling();
        show_damaged(name, why);
        return 1;
    }

    // The notice is drawn and the page flipped before the wait, so it is on the screen while the
    // other players catch up.
    if (connection_count > 1) {
        border_redraw_pending = 1;
        status_bar_redraw = 1;
        game_set_screen_window();
        scene_draw_border();
        menu_draw_text(160, 100, 0, 0, "LOADING...");
        eng_page_flip();
    }
    level_wait_for_all_players();
    sound_release_locks();
    music_stop_midi();
    if (connection_count <= 1) {
        // The field in the file has no terminator of its own, so one is added behind the copied
        // bytes.
        std::memcpy(save_slot_names[slot], image->name, SAVE_NAME_BYTES);
        save_slot_names[slot][SAVE_NAME_BYTES] = 0;
    }
    // Has to be worked out before save_commit, which overwrites current_volume and current_level.
    bool song_was_chosen =
        music_song_index != current_volume * SCRIPT_LEVELS_PER_VOLUME + current_level;
    save_commit(*image);
    after_restore(song_was_chosen);
    return 0;
}

// Writes the four outputs only when it returns 0. It returns 1 for a file of another version or a
// damaged header, and -1 for a slot that is out of range or can't be opened.
int32_t save_read_header(int8_t slot, int32_t *volume, int32_t *level, int32_t *skill,
                         int32_t *player_count)
{
    if (slot < 0 || slot >= SAVE_SLOTS)
        return -1;
    char name[] = "game0.sav";
    name[4] = char('0' + slot);
    int32_t handle = eng_file_open(name, 0);
    if (handle < 0)
        return -1;
    tile_lock[SAVE_PREVIEW_TILE] = 255;
    auto image = std::make_unique<SaveImage>();
    SaveField fields[SAVE_FIELDS];
    save_fields(image.get(), fields);
    if (!read_field(fields[0], 1, handle) || image->version != SAVE_VERSION) {
        player_show_quote(114, &players[my_player]);
        eng_file_close(handle);
        return 1;
    }
    bool ok = true;
    // Fields 1 to 6 are the player count, name, episode, level, skill and picture, so the world
    // behind them is never read. None has the ring's negative count.
    for (int32_t i = 1; i < 7 && ok; i++)
        ok = read_field(fields[i], fields[i].count, handle);
    eng_file_close(handle);
    // a damaged header shows a blank picture, never the last slot's
    if (!ok)
        std::memset(image->thumbnail, 0, SAVE_THUMBNAIL_BYTES);
    if (!tile_pixels[SAVE_PREVIEW_TILE])
        eng_cache_alloc(&tile_pixels[SAVE_PREVIEW_TILE], SAVE_THUMBNAIL_BYTES,
                        &tile_lock[SAVE_PREVIEW_TILE]);
    // 100 by 160 makes 16000 pixels, the size of the thumbnail field's 100 elements of 160 bytes.
    tile_size_x[SAVE_PREVIEW_TILE] = 100;
    tile_size_y[SAVE_PREVIEW_TILE] = 160;
    // The allocation may have left no pixels; the header is still returned then.
    if (tile_pixels[SAVE_PREVIEW_TILE])
        std::memcpy(tile_pixels[SAVE_PREVIEW_TILE], image->thumbnail, SAVE_THUMBNAIL_BYTES);
    if (!ok)
        return 1;
    *player_count = image->player_count;
    *volume = image->volume;
    *level = image->level;
    *skill = image->skill;
    return 0;
}

// Writes the bytes as they are, without the compression slot files use, and reports no failure. A
// length of zero or less leaves an empty file, since opening has already cut it.
void save_write_file(const char *name, const void *buffer, int32_t length)
{
    std::FILE *file = std::fopen(name, "wb");
    if (!file)
        return;
    if (length > 0)
        std::fwrite(buffer, 1, size_t(length), file);
    std::fclose(file);
}
