// The tables the script fills and the rest of the game reads.
#include "script/script.h"

#include <cstring>

// Holds the compiled words and the data tables a script fills, together with the checked ways to
// read and write them. script_code stores values, and script_reference_map marks in parallel which
// of them are positions within script_code. A lookup goes from a tile through
// script_actor_header_of to a position, which read_record checks and copies out as a record.
// script_store_startup_value spreads numbered settings over the globals, and script_reset_tables
// puts the tables and globals back to their starting values.
int32_t script_code[SCRIPT_CODE_WORDS];
uint8_t script_reference_map[(SCRIPT_CODE_WORDS + 7) / 8];

// Position of each tile's header in script_code; 0 stands for none, as valid positions start at 1.
int32_t actor_script_table[SCRIPT_TILES];
uint8_t actor_kind_table[SCRIPT_TILES];

char level_file_names[SCRIPT_LEVELS][128];
char level_names[SCRIPT_LEVELS][33];
int32_t level_par_times[SCRIPT_LEVELS];
int32_t level_designer_times[SCRIPT_LEVELS];
char level_music_names[SCRIPT_LEVELS][13];
char volume_names[SCRIPT_VOLUMES][33];
char skill_names[SCRIPT_SKILLS][33];
char menu_music_names[SCRIPT_MENU_SONGS][13];

char quote_table[SCRIPT_QUOTES][SCRIPT_QUOTE_LENGTH];

char sound_file_names[SCRIPT_SOUNDS][14];
int16_t sound_pitch_from[SCRIPT_SOUNDS];
int16_t sound_pitch_to[SCRIPT_SOUNDS];
uint8_t sound_priority[SCRIPT_SOUNDS];
uint8_t sound_flags[SCRIPT_SOUNDS];
int16_t sound_distance_offset[SCRIPT_SOUNDS];

int32_t level_visibility;
int32_t object_strength;
int32_t max_player_health;
int32_t start_armour;
// The nonzero starting values here are repeated in script_reset_tables, so a change must be made
// in both places.
int32_t item_respawn_time = 768;
int32_t player_friction = 52224;
int32_t gravity;
int32_t rocket_blast_radius;
int32_t charge_blast_radius;
int32_t small_shot_burst_radius;
int32_t tripwire_blast_radius;
int32_t contact_charge_blast_radius_b;
int32_t contact_charge_blast_radius_a;
int32_t prop_blast_radius;
uint8_t cameras_breakable;
int32_t shard_bounces = 3;
uint8_t shard_hits_owner;
int16_t spent_queue_capacity = 64;
uint8_t tripwire_beam_mode;
int32_t max_ammo_table[SCRIPT_WEAPONS];

// the value of item 5: read, kept nowhere that matters
static int32_t startup_unused_value = 768;

bool script_word_is_reference(int32_t word)
{
    if (word < 0 || word >= SCRIPT_CODE_WORDS)
        return false;
    // Word 19 is bit 3 of byte 2. The range test above keeps the index inside the map.
    return (script_reference_map[word >> 3] >> (word & 7)) & 1;
}

bool script_valid_reference(int32_t ref, int32_t words)
{
    // The record length is taken off the limit instead of being added to ref, so a huge ref cannot
    // overflow. With 1000 words and a 5-word record, 995 is the last valid position.
    return ref >= 1 && ref <= SCRIPT_CODE_WORDS - words;
}

// read_record copies bytes straight from the words, so a padded or resized record that no longer
// matches its word count must stop the build here.
static_assert(sizeof(ActionRecord) == SCRIPT_ACTION_WORDS * 4);
static_assert(sizeof(AiRecord) == SCRIPT_AI_WORDS * 4);
static_assert(sizeof(MoveRecord) == SCRIPT_MOVE_WORDS * 4);
static_assert(sizeof(ActorHeader) == SCRIPT_HEADER_WORDS * 4);

// A record is its words laid out in order; one that would not fit in the
// array reads as all zero.
template <typename Record>
static bool read_record(int32_t ref, Record *out)
{
    if (!script_valid_reference(ref, sizeof(Record) / 4)) {
        *out = Record{};
        return false;
    }
    // memcpy avoids reading the int32_t array through a pointer to another type, which the
    // language does not allow.
    std::memcpy(out, &script_code[ref], sizeof(Record));
    return true;
}

bool script_read_action(int32_t ref, ActionRecord *out) { return read_record(ref, out); }
bool script_read_ai(int32_t ref, AiRecord *out) { return read_record(ref, out); }
bool script_read_move(int32_t ref, MoveRecord *out) { return read_record(ref, out); }
bool script_read_header(int32_t ref, ActorHeader *out) { return read_record(ref, out); }

int32_t script_actor_header_of(int32_t tile)
{
    if (tile < 0 || tile >= SCRIPT_TILES)
        return 0;
    return actor_script_table[tile];
}

void script_store_startup_value(int item, int32_t value)
{
    if (item >= 16 && item <= 24) {
        // Item 16 sets entry 1 and item 24 sets entry 9; item 25 is handled below because it goes
        // to entry 11, outside this run.
        max_ammo_table[item - 15] = value;
        return;
    }
    switch (item) {
    case 1: level_visibility = value; break;
    case 2: object_strength = value; break;
    case 3: max_player_health = value; break;
    case 4: start_armour = value; break;
    case 5: startup_unused_value = value; break;
    case 6: item_respawn_time = value; break;
    case 7: player_friction = value; break;
    case 8: gravity = value; break;
    case 9: rocket_blast_radius = value; break;
    case 10: charge_blast_radius = value; break;
    case 11: small_shot_burst_radius = value; break;
    case 12: tripwire_blast_radius = value; break;
    case 13: contact_charge_blast_radius_b = value; break;
    case 14: contact_charge_blast_radius_a = value; break;
    case 15: prop_blast_radius = value; break;
    case 25: max_ammo_table[11] = value; break;
    case 26: cameras_breakable = (uint8_t)value; break;
    case 27: shard_bounces = value; break;
    case 28: shard_hits_owner = (uint8_t)value; break;
    case 29:
        // clamp on the full value: a large number must not wrap into range
        if (value > 1024)
            value = 1024;
        if (value < 0)
            value = 0;
        // Fits in 16 bits after the clamp. Without it 65600 would be cut to 64 and look like a
        // valid size.
        spent_queue_capacity = (int16_t)value;
        break;
    case 30: tripwire_beam_mode = (uint8_t)value; break;
    default: break;
    }
}

void script_reset_tables()
{
    // Zero bytes make each name and quote an empty string. Label slots and the compile counters
    // are not touched here; compile_loaded_text resets those before each run.
    std::memset(script_code, 0, sizeof script_code);
    std::memset(script_reference_map, 0, sizeof script_reference_map);
    std::memset(actor_script_table, 0, sizeof actor_script_table);
    std::memset(actor_kind_table, 0, sizeof actor_kind_table);
    std::memset(level_file_names, 0, sizeof level_file_names);
    std::memset(level_names, 0, sizeof level_names);
    std::memset(level_par_times, 0, sizeof level_par_times);
    std::memset(level_designer_times, 0, sizeof level_designer_times);
    std::memset(level_music_names, 0, sizeof level_music_names);
    std::memset(volume_names, 0, sizeof volume_names);
    std::memset(skill_names, 0, sizeof skill_names);
    std::memset(menu_music_names, 0, sizeof menu_music_names);
    std::memset(quote_table, 0, sizeof quote_table);
    std::memset(sound_file_names, 0, sizeof sound_file_names);
    std::memset(sound_pitch_from, 0, sizeof sound_pitch_from);
    std::memset(sound_pitch_to, 0, sizeof sound_pitch_to);
    std::memset(sound_priority, 0, sizeof sound_priority);
    std::memset(sound_flags, 0, sizeof sound_flags);
    std::memset(sound_distance_offset, 0, sizeof sound_distance_offset);
    std::memset(max_ammo_table, 0, sizeof max_ammo_table);
    level_visibility = object_strength = max_player_health = start_armour = 0;
    startup_unused_value = 768;
    item_respawn_time = 768;
    player_friction = 52224;
    gravity = 0;
    rocket_blast_radius = charge_blast_radius = small_shot_burst_radius = 0;
    tripwire_blast_radius = contact_charge_blast_radius_b = contact_charge_blast_radius_a = 0;
    prop_blast_radius = 0;
    cameras_breakable = 0;
    shard_bounces = 3;
    shard_hits_owner = 0;
    spent_queue_capacity = 64;
    tripwire_beam_mode = 0;
    // The next compile then tries the external files first again.
    use_internal_defaults = 0;
}
