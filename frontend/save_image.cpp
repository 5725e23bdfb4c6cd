// The saved game's contents: the field table, the running game taken into
// an image for writing, and a checked image put back into the running game.
//
// Script references are word indices in memory and byte offsets in the file;
// which code words are references the compiler knows (script_reference_map),
// so no plain number is ever mistaken for one. Moving-value targets are byte
// offsets from the start of the sector array, which the wall array follows,
// so a wall point moved by a sliding door is named as surely as a height.
#include "frontend/save_local.h"
#include "frontend/frontend.h"

#include <cstring>

#include "screen/screen.h"
#include "shell/shell.h"

// Holds the two directions of a save and the table that fixes the file's layout. The writer and
// the reader both walk the rows of save_fields in order, so they can't disagree about it.
// save_capture and save_commit mirror each other: references turned into byte offsets and pointers
// turned into distances by the first are turned back by the second. New state therefore needs a
// member, a row and a line in both. save_commit tests nothing itself, so the image must have
// passed save_check_image.
extern int16_t camera_screen_sprite;

namespace {

// the t words of an actor's record that hold script references, and their map bits
constexpr int REFERENCE_T[3] = {1, 4, 5};
// Paired by position with REFERENCE_T, so t[1] has bit 1, t[4] bit 2 and t[5] bit 4;
// check_references tests the same pairs.
constexpr uint8_t REFERENCE_BIT[3] = {1, 2, 4};

// Tests a word index as memory holds it; offsets from a file are four times as large.
bool code_index(int32_t v) { return v >= 0 && v < SCRIPT_CODE_WORDS; }

// A byte pointer, so that differences and sums with it count bytes and not records.
uint8_t *world_base() { return reinterpret_cast<uint8_t *>(&eng_world); }

} // namespace

// The rows point into the given image and copy none of its data, so they are usable only while
// that image exists.
void save_fields(SaveImage *m, SaveField out[SAVE_FIELDS])
{
    // Each row is an address, an element size and an element count. The order is the file format,
    // and the readers lean on positions: the version and player count stand first, the menu header
    // ends at row 6, and spent_capacity must come before the ring it measures.
    const SaveField table[SAVE_FIELDS] = {
        {&m->version, 4, 1},
        {&m->player_count, 4, 1},
        {m->name, SAVE_NAME_BYTES, 1},
        {&m->volume, 4, 1},
        {&m->level, 4, 1},
        {&m->skill, 4, 1},
        {m->thumbnail, 160, 100},
        {&m->wall_count, 2, 1},
        {m->walls, 32, ENG_MAX_WALLS},
        {&m->sector_count, 2, 1},
        {m->sectors, 40, ENG_MAX_SECTORS},
        {m->sprites, 44, ENG_MAX_SPRITES},
        {m->sector_links.head, 2, ENG_MAX_STATUS + 1},
        {m->sector_links.prev, 2, ENG_MAX_SPRITES},
        {m->sector_links.next, 2, ENG_MAX_SPRITES},
        {m->status_links.head, 2, ENG_MAX_STATUS + 1},
        {m->status_links.prev, 2, ENG_MAX_SPRITES},
        {m->status_links.next, 2, ENG_MAX_SPRITES},
        {&m->cycler_count, 2, 1},
        {m->cyclers, 12, MAX_LIGHT_CYCLERS},
        {m->player_records, int32_t(sizeof m->player_records), 1},
        {m->start_spots, int32_t(sizeof m->start_spots), 1},
        {&m->animated_count, 2, 1},
        {m->animated, int32_t(sizeof m->animated), 1},
        {m->offsets_x, 4, EFFECTOR_WALL_SLOTS},
        {m->offsets_y, 4, EFFECTOR_WALL_SLOTS},
        {&m->spent_next, 2, 1},
        {&m->spent_capacity, 2, 1},
        {m->spent, 2, -1},
        {&m->mirror_count, 2, 1},
        {m->mirror_walls, 2, MAX_MIRRORS},
        {m->mirror_sectors, 2, MAX_MIRRORS},
        {m->seen, 1, int32_t(sizeof m->seen)},
        {m->actor_kinds, 1, SCRIPT_TILES},
        {m->user_map, int32_t(sizeof m->user_map), 1},
        {&m->cloud_count, 2, 1},
        {m->cloud_sectors, int32_t(sizeof m->cloud_sectors), 1},
        {m->cloud_pan_x, int32_t(sizeof m->cloud_pan_x), 1},
        {m->cloud_pan_y, int32_t(sizeof m->cloud_pan_y), 1},
        {m->code_map, 1, SCRIPT_CODE_WORDS},
        {m->code, 4, SCRIPT_CODE_WORDS},
        {m->actor_scripts, 4, SCRIPT_TILES},
        {m->actor_map, 1, ENG_MAX_SPRITES},
        {m->actor_records, 72, ENG_MAX_SPRITES},
        {&m->tick_clock, 4, 1},
        {&m->sky_bits, 2, 1},
        {m->sky_offsets, 2, 256},
        {&m->moving_count, 4, 1},
        {m->moving_sectors, 2, MOVING_VALUE_SLOTS},
        {m->moving_targets, 4, MOVING_VALUE_SLOTS},
        {m->moving_goals, 4, MOVING_VALUE_SLOTS},
        {m->moving_speeds, 4, MOVING_VALUE_SLOTS},
        {&m->earthquake, 1, 1},
        {&m->secret_return, 2, 1},
        {&m->secret_exit, 2, 1},
        {&m->respawn_monsters, 4, 1},
        {&m->respawn_items, 4, 1},
        {&m->respawn_inventory, 4, 1},
        {&m->invulnerable, 1, 1},
        {&m->run_mode, 4, 1},
        {&m->crosshairs, 4, 1},
        {&m->monsters_off, 4, 1},
        {&m->level_entered, 2, 1},
        {&m->episode_ended, 1, 1},
        {&m->game_type, 4, 1},
        {&m->markers, 4, 1},
        {&m->friendly_fire, 4, 1},
        {&m->camera_screen, 2, 1},
        {&m->chain_head, 2, 1},
        {m->chain_next, int32_t(sizeof m->chain_next), 1},
        {&m->start_spot_count, 1, 1},
        {m->frags, int32_t(sizeof m->frags), 1},
        {&m->seed, 4, 1},
        {&m->tick_random, 2, 1},
        {&m->sky_y_scale, 4, 1},
    };
    // These rows take their sizes from the structures themselves, so a changed structure would
    // quietly change the file. The build stops here instead.
    static_assert(sizeof(PlayerState) * MAX_PLAYERS == 14656);
    static_assert(sizeof(SaveImage::start_spots) == 256 && sizeof(SaveImage::animated) == 4096);
    static_assert(sizeof(SaveImage::cloud_sectors) == 256 && sizeof(SaveImage::frags) == 512);
    static_assert(sizeof(SaveImage::chain_next) == 32 && sizeof(SaveImage::seen) == 128);
    std::memcpy(out, table, sizeof table);
}

// A negative count marks the spent-sprite ring, whose length is the image's spent_capacity. That
// must already be filled in: by save_capture when writing, by the row before it when reading.
int32_t save_field_count(const SaveImage &image, const SaveField &field)
{
    // With a capacity of 64 the ring takes 64 elements of 2 bytes, 128 bytes before compression.
    return field.count < 0 ? image.spent_capacity : field.count;
}

void save_file_name(int32_t slot, char out[16])
{
    // A request by another player gets a file of its own, with a letter for the slot and two
    // digits for the player: slot 2 for player 3 gives gameC_03.sav.
    if (save_request_state == 2 && save_request_player != my_player) {
        // 13 bytes are the twelve characters and the terminator.
        std::memcpy(out, "gameA_00.sav", 13);
        out[4] = char('A' + slot);
        int32_t n = save_request_player;
        // With nine players or fewer the tens digit keeps the template's 0.
        if (players_in_game > 9)
            out[6] = char('0' + (n / 10) % 10);
        out[7] = char('0' + n % 10);
        return;
    }
    std::memcpy(out, "game0.sav", 10);
    // A single digit, so slot 7 gives game7.sav.
    out[4] = char('0' + slot);
}

// Only reads the running game; every conversion is done on the image's copy. Input sampling is
// already off when save_write_game calls it.
void save_capture(SaveImage *m, const char *name)
{
    m->version = SAVE_VERSION;
    m->player_count = players_in_game;
    // Copies a fixed number of bytes, so name must point at a buffer at least that long, such as a
    // row of save_slot_names, and not at a shorter string.
    std::memcpy(m->name, name, SAVE_NAME_BYTES);
    m->volume = current_volume;
    m->level = current_level;
    m->skill = current_difficulty;
    // a thumbnail evicted from the cache, or never drawn here, is saved blank
    if (tile_pixels[SAVE_THUMBNAIL_TILE] &&
        eng_cache_length(&tile_pixels[SAVE_THUMBNAIL_TILE]) >= SAVE_THUMBNAIL_BYTES)
        std::memcpy(m->thumbnail, tile_pixels[SAVE_THUMBNAIL_TILE], SAVE_THUMBNAIL_BYTES);
    else
        std::memset(m->thumbnail, 0, SAVE_THUMBNAIL_BYTES);

    m->wall_count = num_walls;
    // Whole arrays are taken, unused entries included, because the file stores the full table
    // whatever the count. The sizes come from the image's members, so these must match the game's
    // arrays in layout.
    std::memcpy(m->walls, walls, sizeof m->walls);
    m->sector_count = num_sectors;
    std::memcpy(m->sectors, sectors, sizeof m->sectors);
    std::memcpy(m->sprites, sprites, sizeof m->sprites);
    // The links hold slot numbers and not pointers, so they can be stored unchanged.
    m->sector_links = sector_links;
    m->status_links = status_links;

    m->cycler_count = light_cyclers.count;
    std::memcpy(m->cyclers, light_cyclers.entry, sizeof m->cyclers);
    std::memcpy(m->player_records, players, sizeof m->player_records);
    std::memcpy(m->start_spots, start_spots.spot, sizeof m->start_spots);
    m->animated_count = animated_walls.count;
    std::memcpy(m->animated, animated_walls.entry, sizeof m->animated);
    std::memcpy(m->offsets_x, effector_wall_offsets.x, sizeof m->offsets_x);
    std::memcpy(m->offsets_y, effector_wall_offsets.y, sizeof m->offsets_y);
    m->spent_next = spent_queue_next;
    m->spent_capacity = spent_queue_capacity;
    // The full ring is copied here, but only the first spent_capacity entries reach the file.
    std::memcpy(m->spent, spent_queue, sizeof m->spent);
    m->mirror_count = mirrors.count;
    std::memcpy(m->mirror_walls, mirrors.wall, sizeof m->mirror_walls);
    std::memcpy(m->mirror_sectors, mirrors.sector, sizeof m->mirror_sectors);
    std::memcpy(m->seen, seen_sectors, sizeof m->seen);
    std::memcpy(m->actor_kinds, actor_kind_table, sizeof m->actor_kinds);
    std::memcpy(m->user_map, user_map_name, sizeof m->user_map);
    m->cloud_count = cloud_sky_count;
    std::memcpy(m->cloud_sectors, cloud_sky_sectors, sizeof m->cloud_sectors);
    std::memcpy(m->cloud_pan_x, cloud_sky_pan_x, sizeof m->cloud_pan_x);
    std::memcpy(m->cloud_pan_y, cloud_sky_pan_y, sizeof m->cloud_pan_y);

    for (int32_t w = 0; w < SCRIPT_CODE_WORDS; w++) {
        int32_t v = script_code[w];
        // Two conditions must hold: the compiler marked the word, and its value lies within the
        // code. A marked 25 is stored as 100 with map 1, a plain 25 stays 25 with map 0, and a
        // marked word pointing outside the code is stored as a plain number.
        bool ref = script_word_is_reference(w) && code_index(v);
        m->code_map[w] = ref ? 1 : 0;
        m->code[w] = ref ? v * 4 : v;
    }
    // a table entry outside the code could not be followed anyway: none
    for (int32_t t = 0; t < SCRIPT_TILES; t++) {
        int32_t v = actor_script_table[t];
        // Index 30 is stored as 120.
        m->actor_scripts[t] = code_index(v) ? v * 4 : 0;
    }
    // The records are copied first and then changed in the image, so the live actors keep their
    // word indices.
    std::memcpy(m->actor_records, actors, sizeof m->actor_records);
    for (int32_t i = 0; i < ENG_MAX_SPRITES; i++) {
        m->actor_map[i] = 0;
        // Without a script header for the sprite's picture the t words are left as plain numbers,
        // with no map bits.
        if (script_actor_header_of(sprites[i].tile) == 0)
            continue;
        for (int k = 0; k < 3; k++) {
            int32_t &t = m->actor_records[i].t[REFERENCE_T[k]];
            // Zero needs no scaling and gets no bit. A plain number that happens to fall within
            // the code is scaled too, but it comes back unchanged: 40 is stored as 160 with its
            // bit set, and save_commit divides it to 40 again.
            if (t > 0 && code_index(t)) {
                t *= 4;
                m->actor_map[i] |= REFERENCE_BIT[k];
            }
        }
    }

    m->tick_clock = tick_clock;
    m->sky_bits = sky_bits;
    std::memcpy(m->sky_offsets, sky_offsets, sizeof m->sky_offsets);
    const MovingValueList &mv = moving_values;
    m->moving_count = mv.moving_count;
    std::memcpy(m->moving_sectors, mv.moving_sector, sizeof m->moving_sectors);
    std::memcpy(m->moving_goals, mv.moving_goal, sizeof m->moving_goals);
    std::memcpy(m->moving_speeds, mv.moving_speed, sizeof m->moving_speeds);
    for (int32_t i = 0; i < MOVING_VALUE_SLOTS; i++) {
        // Kept in 64 bits until it has been tested, so a distant pointer can't be cut down to an
        // offset that looks valid.
        int64_t offset = 0;
        // Slots past the count may hold old pointers, so they are not followed and are stored as
        // 0.
        if (i < mv.moving_count && mv.moving_value[i])
            offset = reinterpret_cast<const uint8_t *>(mv.moving_value[i]) - world_base();
        m->moving_targets[i] = eng_is_movable_offset(offset) ? int32_t(offset) : 0;
    }

    m->earthquake = earthquake_ticks;
    m->secret_return = secret_return_level;
    m->secret_exit = secret_exit_level;
    m->respawn_monsters = respawn_monsters;
    m->respawn_items = respawn_items;
    m->respawn_inventory = respawn_inventory;
    m->invulnerable = cheat_invulnerable;
    // These two are the player's own settings; they travel with the save, and loading it changes
    // them.
    m->run_mode = config.run_mode;
    m->crosshairs = config.crosshairs;
    m->monsters_off = monsters_off;
    m->level_entered = level_entered_mark;
    m->episode_ended = episode_ended;
    m->game_type = game_type;
    m->markers = markers;
    m->friendly_fire = friendly_fire;
    m->camera_screen = camera_screen_sprite;
    m->chain_head = player_chain_head;
    std::memcpy(m->chain_next, player_chain_next, sizeof m->chain_next);
    m->start_spot_count = start_spots.count;
    std::memcpy(m->frags, frag_table, sizeof m->frags);
    m->seed = random_seed;
    m->tick_random = tick_random;
    m->sky_y_scale = sky_y_scale;
}

// Overwrites the running game piece by piece, with no way back and no failure reported, so every
// reason to refuse a file has to be found before this call. after_restore must follow to rebuild
// the interpolation list, music, palette and clocks.
void save_commit(const SaveImage &m)
{
    // Each pending twin is set along with its current value, here and further down, so that the
    // choices waiting for the next game agree with the one just loaded.
    current_volume = pending_volume = m.volume;
    current_level = pending_level = m.level;
    current_difficulty = pending_difficulty = m.skill;
    // the stored view becomes the menus' preview
    tile_lock[SAVE_PREVIEW_TILE] = 1;
    // Existing pixels are reused; memory is asked for only when the tile has none.
    if (!tile_pixels[SAVE_PREVIEW_TILE])
        eng_cache_alloc(&tile_pixels[SAVE_PREVIEW_TILE], SAVE_THUMBNAIL_BYTES,
                        &tile_lock[SAVE_PREVIEW_TILE]);
    tile_size_x[SAVE_PREVIEW_TILE] = 100;
    tile_size_y[SAVE_PREVIEW_TILE] = 160;
    // Without memory for the picture the restore simply goes on without a preview.
    if (tile_pixels[SAVE_PREVIEW_TILE])
        std::memcpy(tile_pixels[SAVE_PREVIEW_TILE], m.thumbnail, SAVE_THUMBNAIL_BYTES);

    num_walls = m.wall_count;
    std::memcpy(walls, m.walls, sizeof m.walls);
    // Called after the new walls are in place, so the engine is told about the restored ones and
    // not the old.
    eng_walls_moved();
    num_sectors = m.sector_count;
    std::memcpy(sectors, m.sectors, sizeof m.sectors);
    // Sprites and both link tables have to be replaced together, since the links name slots by
    // number.
    std::memcpy(sprites, m.sprites, sizeof m.sprites);
    sector_links = m.sector_links;
    status_links = m.status_links;

    light_cyclers.count = m.cycler_count;
    std::memcpy(light_cyclers.entry, m.cyclers, sizeof m.cyclers);
    std::memcpy(players, m.player_records, sizeof m.player_records);
    std::memcpy(start_spots.spot, m.start_spots, sizeof m.start_spots);
    animated_walls.count = m.animated_count;
    std::memcpy(animated_walls.entry, m.animated, sizeof m.animated);
    std::memcpy(effector_wall_offsets.x, m.offsets_x, sizeof m.offsets_x);
    std::memcpy(effector_wall_offsets.y, m.offsets_y, sizeof m.offsets_y);
    spent_queue_next = m.spent_next;
    spent_queue_capacity = m.spent_capacity;
    // Only this many entries were in the file; read_rest has already limited the capacity to
    // SPENT_QUEUE_SIZE.
    std::memcpy(spent_queue, m.spent, sizeof(int16_t) * size_t(m.spent_capacity));
    mirrors.count = m.mirror_count;
    std::memcpy(mirrors.wall, m.mirror_walls, sizeof m.mirror_walls);
    std::memcpy(mirrors.sector, m.mirror_sectors, sizeof m.mirror_sectors);
    std::memcpy(seen_sectors, m.seen, sizeof m.seen);
    std::memcpy(actor_kind_table, m.actor_kinds, sizeof m.actor_kinds);
    std::memcpy(user_map_name, m.user_map, sizeof m.user_map);
    // The name comes from the file with no promise of a terminator, so the last byte is forced to
    // zero.
    user_map_name[sizeof user_map_name - 1] = 0;
    cloud_sky_count = m.cloud_count;
    std::memcpy(cloud_sky_sectors, m.cloud_sectors, sizeof m.cloud_sectors);
    std::memcpy(cloud_sky_pan_x, m.cloud_pan_x, sizeof m.cloud_pan_x);
    std::memcpy(cloud_sky_pan_y, m.cloud_pan_y, sizeof m.cloud_pan_y);

    for (int32_t w = 0; w < SCRIPT_CODE_WORDS; w++) {
        // The map written with the code decides which words are divided back: 100 with map 1
        // becomes word 25, and 100 with map 0 stays 100.
        bool ref = m.code_map[w] != 0;
        script_code[w] = ref ? m.code[w] / 4 : m.code[w];
        // The map keeps one bit a word, eight to a byte: word 13 is bit 5 of byte 1, mask 32.
        uint8_t bit = uint8_t(1 << (w & 7));
        // The bit is cleared as well as set, because the map still describes the code being
        // replaced. A stale mark would make the next save_capture take a plain number for a
        // reference.
        if (ref)
            script_reference_map[w >> 3] |= bit;
        else
            script_reference_map[w >> 3] &= uint8_t(~bit);
    }
    // 120 becomes word 30, and 0 stays 0.
    for (int32_t t = 0; t < SCRIPT_TILES; t++)
        actor_script_table[t] = m.actor_scripts[t] / 4;
    std::memcpy(actors, m.actor_records, sizeof m.actor_records);
    // Only words whose map bit is set are divided. The division leaves no remainder, since
    // check_references lets only multiples of four through.
    for (int32_t i = 0; i < ENG_MAX_SPRITES; i++)
        for (int k = 0; k < 3; k++)
            if (m.actor_map[i] & REFERENCE_BIT[k])
                actors[i].t[REFERENCE_T[k]] /= 4;

    tick_clock = m.tick_clock;
    sky_bits = m.sky_bits;
    std::memcpy(sky_offsets, m.sky_offsets, sizeof m.sky_offsets);
    MovingValueList &mv = moving_values;
    mv.moving_count = m.moving_count;
    std::memcpy(mv.moving_sector, m.moving_sectors, sizeof m.moving_sectors);
    std::memcpy(mv.moving_goal, m.moving_goals, sizeof m.moving_goals);
    std::memcpy(mv.moving_speed, m.moving_speeds, sizeof m.moving_speeds);
    // Pointers are built again from this run's address of the world, which is why the file holds
    // distances and not addresses. Unused slots become null, so none keeps a pointer from the
    // replaced game.
    for (int32_t i = 0; i < MOVING_VALUE_SLOTS; i++)
        mv.moving_value[i] = i < m.moving_count
            ? reinterpret_cast<int32_t *>(world_base() + m.moving_targets[i])
            : nullptr;

    earthquake_ticks = m.earthquake;
    secret_return_level = m.secret_return;
    secret_exit_level = m.secret_exit;
    respawn_monsters = pending_respawn_monsters = m.respawn_monsters;
    respawn_items = pending_respawn_items = m.respawn_items;
    respawn_inventory = pending_respawn_inventory = m.respawn_inventory;
    cheat_invulnerable = m.invulnerable;
    config.run_mode = m.run_mode;
    config.crosshairs = m.crosshairs;
    monsters_off = pending_monsters_off = m.monsters_off;
    level_entered_mark = m.level_entered;
    episode_ended = m.episode_ended;
    game_type = pending_game_type = m.game_type;
    markers = pending_markers = m.markers;
    friendly_fire = pending_friendly_fire = m.friendly_fire;
    camera_screen_sprite = m.camera_screen;
    player_chain_head = m.chain_head;
    std::memcpy(player_chain_next, m.chain_next, sizeof m.chain_next);
    start_spots.count = m.start_spot_count;
    std::memcpy(frag_table, m.frags, sizeof m.frags);
    // With the seed and tick_random restored, the random numbers continue from where the saved
    // game stood.
    random_seed = m.seed;
    tick_random = m.tick_random;
    sky_y_scale = m.sky_y_scale;
}
