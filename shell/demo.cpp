// Demo files: the settings that make a replay exact, then every player's
// input of every tick in packed blocks. The recorder writes "demo1.dmo" in
// the current folder; playback reads a plain file first, then the group's.
#include "shell/shell.h"
#include "level/level.h"
#include "screen/screen.h"
#include "script/script.h"
#include <cstring>

// Records a game's inputs to a file and plays them back. For recording, demo_open_record writes a
// header with a zero record count, demo_record_tick gathers inputs and writes out full blocks, and
// demo_close_record goes back to fill in the count. For playback, demo_open_playback checks the
// header and the first block before it takes over the game's settings, and demo_feed_tick then
// deals records out to the input queues. Both directions share demo_buffer and walk the player
// chain, so the chain must have the same order in both.
PlayerInput demo_buffer[DEMO_BLOCK_RECORDS];
// While recording, the records waiting in the buffer; during playback, all records of the demo
// still to be fed, including those not yet read from the file.
int32_t demo_buffer_count;
// Counts single inputs, not ticks: ten ticks of four players make 40.
int32_t demo_total_records;
FILE *demo_file;
// Negative means that no playback file is open, which lets demo_close_playback be called at any
// time.
int32_t demo_handle = -1;
int8_t demo_number = 1;
int8_t demo_was_menu;

// playback's place in the block last read, and the file's name for messages
static int32_t block_records, block_position;
static char playing_name[DEMO_FILE_NAME_SIZE];

namespace {

// Stores the low byte first whatever the machine's own order, and drops bits above 16: 0x1234
// becomes 34 12. put_u32 relies on that dropping for its lower half.
void put_u16(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void put_u32(uint8_t *p, uint32_t v)
{
    put_u16(p, v);
    put_u16(p + 2, v >> 16);
}

uint32_t get_u16(const uint8_t *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t get_u32(const uint8_t *p) { return get_u16(p) | get_u16(p + 2) << 16; }

// the header as the file holds it, each field zero-extended
struct DemoHeader {
    // Signed, so an absurdly large stored count turns negative and fails the test for <= 0 in
    // read_header.
    int32_t records;
    uint32_t version, volume, level, skill, game_type, friendly_fire;
    uint32_t players, monsters_off;
    uint32_t respawn_monsters, respawn_items, respawn_inventory, ai;
    char names[MAX_PLAYERS][32];
    uint32_t run_mode;
    char map_name[128];
    uint8_t aiming[MAX_PLAYERS];
};

// One compressed element is one tick of all players, the same unit read_block uses. With 4 players
// and 40 buffered records, 10 elements of 4 inputs each are written.
void write_block()
{
    int32_t players = players_in_game > 0 ? players_in_game : 1;
    eng_write_compressed(demo_buffer, players * int32_t(sizeof(PlayerInput)),
                         demo_buffer_count / players, demo_file);
    demo_buffer_count = 0;
}

void demo_damaged(const char *why)
{
    std::printf("Demo %s refused: %s.\n", playing_name, why);
}

// the next block of the demo being played into demo_buffer
bool read_block()
{
    // The header does not say how many records a block holds; the number is worked out by the same
    // function as in recording. Changing that function or DEMO_BLOCK_RECORDS would put existing
    // demos out of step.
    int32_t per_block = demo_records_per_block(players_in_game);
    // The last block may be short: if 99 records make a block, a demo of 240 is read as 99, 99 and
    // 42.
    int32_t records = demo_buffer_count < per_block ? demo_buffer_count : per_block;
    int32_t element = players_in_game * int32_t(sizeof(PlayerInput));
    int32_t count = records / players_in_game;
    if (eng_read_compressed(demo_buffer, element, count, demo_handle) != element * count) {
        demo_damaged("a block of records is damaged or cut short");
        return false;
    }
    block_records = records;
    block_position = 0;
    return true;
}

// false, with a line on the console, for a header that cannot be played
bool read_header(int32_t handle, DemoHeader *h)
{
    uint8_t raw[DEMO_HEADER_SIZE];
    // The version is read with the first five bytes alone, so a demo of another version is turned
    // down before the rest is taken to have this layout.
    if (eng_file_read(handle, raw, 5) != 5)
        return false;
    h->records = int32_t(get_u32(raw));
    h->version = raw[4];
    // another version is another game's demo, not a damaged one
    if (h->version != uint32_t(DEMO_VERSION))
        return false;
    if (eng_file_read(handle, raw + 5, DEMO_HEADER_SIZE - 5) != DEMO_HEADER_SIZE - 5) {
        demo_damaged("the header is cut short");
        return false;
    }
    h->volume = raw[5];
    h->level = raw[6];
    h->skill = raw[7];
    h->game_type = raw[8];
    h->friendly_fire = raw[9];
    h->players = get_u16(raw + 10);
    h->monsters_off = get_u16(raw + 12);
    h->respawn_monsters = get_u32(raw + 14);
    h->respawn_items = get_u32(raw + 18);
    h->respawn_inventory = get_u32(raw + 22);
    h->ai = get_u32(raw + 26);
    std::memcpy(h->names, raw + DEMO_HEADER_NAMES, sizeof(h->names));
    // The file need not hold terminated names, so the last byte of each is forced to zero.
    for (auto &name : h->names)
        name[31] = '\0';
    h->run_mode = get_u32(raw + DEMO_HEADER_RUN_MODE);
    std::memcpy(h->map_name, raw + DEMO_HEADER_MAP_NAME, sizeof(h->map_name));
    h->map_name[sizeof(h->map_name) - 1] = '\0';

    // the player count sizes every record and block; the levels must exist
    if (h->players < 1 || h->players > uint32_t(MAX_PLAYERS)) {
        demo_damaged("its player count is outside 1-16");
        return false;
    }
    // This also refuses the zero count that demo_open_record writes first, so a recording that was
    // never closed properly does not play. With 4 players, 40 records pass and 42 do not.
    if (h->records <= 0 || h->records % int32_t(h->players) != 0) {
        demo_damaged("its record count does not fill whole ticks");
        return false;
    }
    // The level numbers are checked only when no map file is named.
    if (!h->map_name[0] && (h->volume >= uint32_t(SCRIPT_VOLUMES) ||
                            h->level >= uint32_t(SCRIPT_LEVELS_PER_VOLUME))) {
        demo_damaged("its level lies outside the level tables");
        return false;
    }
    int32_t n = int32_t(h->players);
    // One byte per player follows the fixed part. The earlier check of the player count keeps this
    // read inside the array.
    if (eng_file_read(handle, h->aiming, n) != n) {
        demo_damaged("the header is cut short");
        return false;
    }
    return true;
}

} // namespace

int32_t demo_records_per_block(int32_t players)
{
    if (players < 1)
        players = 1;
    // Rounds the buffer down to whole ticks. Were it 100 records long, 3 players would use 100 / 3
    // * 3 = 99. The test above keeps the divisor from being zero.
    return DEMO_BLOCK_RECORDS / players * players;
}

void demo_open_record()
{
    if (demo_state == 2)
        demo_close_playback();
    // a new level entry starts the file over; the old stream goes first
    if (demo_file)
        std::fclose(demo_file);
    demo_file = std::fopen("demo1.dmo", "wb");
    demo_total_records = 0;
    demo_buffer_count = 0;
    if (!demo_file) {
        // nothing to write to: the game goes on unrecorded
        demo_state = 0;
        return;
    }
    uint8_t header[DEMO_HEADER_SIZE + MAX_PLAYERS] = {};
    // The total is not known yet; demo_close_record overwrites these four bytes.
    put_u32(header, 0);
    header[4] = uint8_t(DEMO_VERSION);
    header[5] = uint8_t(current_volume);
    header[6] = uint8_t(current_level);
    header[7] = uint8_t(current_difficulty);
    header[8] = uint8_t(pending_game_type);
    header[9] = uint8_t(pending_friendly_fire);
    put_u16(header + 10, uint32_t(players_in_game));
    put_u16(header + 12, uint32_t(pending_monsters_off));
    put_u32(header + 14, uint32_t(pending_respawn_monsters));
    put_u32(header + 18, uint32_t(pending_respawn_items));
    put_u32(header + 22, uint32_t(pending_respawn_inventory));
    put_u32(header + 26, player_ai);
    std::memcpy(header + DEMO_HEADER_NAMES, player_names, sizeof(player_names));
    put_u32(header + DEMO_HEADER_RUN_MODE, uint32_t(config.run_mode));
    std::memcpy(header + DEMO_HEADER_MAP_NAME, user_map_name, sizeof(user_map_name));
    // Held within 1 to MAX_PLAYERS, since the header array has just that much room after its fixed
    // part.
    int32_t count = players_in_game < 1 ? 1 : players_in_game > MAX_PLAYERS ? MAX_PLAYERS : players_in_game;
    for (int p = 0; p < count; p++)
        header[DEMO_HEADER_SIZE + p] = uint8_t(players[p].game_mouse_aiming);
    std::fwrite(header, 1, size_t(DEMO_HEADER_SIZE + count), demo_file);
}

void demo_record_tick()
{
    if (!demo_file)
        return;
    int32_t per_block = demo_records_per_block(players_in_game);
    // Records carry no player number; their place in the chain alone says whose they are. A
    // negative link ends the chain.
    for (int p = player_chain_head; p >= 0; p = player_chain_next[p]) {
        // Keeps the store below inside the buffer, even if the test at the end of the tick did not
        // empty it.
        if (demo_buffer_count >= DEMO_BLOCK_RECORDS)
            write_block();
        demo_buffer[demo_buffer_count++] = tick_inputs[p];
        demo_total_records++;
        // a block ends on a whole tick
        if (demo_buffer_count >= per_block && player_chain_next[p] < 0)
            write_block();
    }
}

void demo_close_record()
{
    if (demo_state != 1)
        return;
    if (demo_file) {
        if (demo_buffer_count > 0)
            write_block();
        uint8_t count[4];
        put_u32(count, uint32_t(demo_total_records));
        // The last block has to be written before this, because the stream now moves back to the
        // start to replace the zero count.
        std::fseek(demo_file, 0, SEEK_SET);
        std::fwrite(count, 1, sizeof(count), demo_file);
        std::fclose(demo_file);
        demo_file = nullptr;
    }
    pending_demo_state = 0;
    demo_state = 0;
}

void demo_close_playback()
{
    if (demo_handle >= 0)
        eng_file_close(demo_handle);
    demo_handle = -1;
}

uint8_t demo_open_playback(int32_t n)
{
    shell_trace("demo_open_playback", n);
    char name[16];
    // Number 10 opens "demox.dmo"; others use their last digit, so 3 opens "demo3.dmo".
    std::snprintf(name, sizeof(name), "demo%c.dmo", n == 10 ? 'x' : char('0' + n % 10));
    demo_buffer_count = 0;
    const char *file = n == 1 && demo_file_name[0] ? demo_file_name : name;
    std::snprintf(playing_name, sizeof(playing_name), "%s", file);
    demo_close_playback();
    int32_t handle = eng_file_open(file, use_internal_defaults);
    if (handle < 0)
        return 0;
    DemoHeader h;
    if (!read_header(handle, &h)) {
        eng_file_close(handle);
        return 0;
    }

    // the first block is read now, so a demo damaged from the start is refused whole
    int32_t players_before = players_in_game;
    // read_block works from the shared handle, the remaining count and the player count, so all
    // three are set before the call. If it fails, the old player count is put back and the game's
    // other settings are still untouched.
    demo_handle = handle;
    demo_buffer_count = h.records;
    players_in_game = int32_t(h.players);
    if (!read_block()) {
        players_in_game = players_before;
        demo_buffer_count = 0;
        demo_close_playback();
        return 0;
    }

    // From here on the demo's settings replace the game's own. demo_close_playback only closes the
    // file and does not bring the earlier ones back.
    current_volume = int32_t(h.volume);
    current_level = int32_t(h.level);
    current_difficulty = int32_t(h.skill);
    pending_game_type = int32_t(h.game_type);
    pending_friendly_fire = int32_t(h.friendly_fire);
    pending_monsters_off = int32_t(h.monsters_off);
    pending_respawn_monsters = int32_t(h.respawn_monsters);
    pending_respawn_items = int32_t(h.respawn_items);
    pending_respawn_inventory = int32_t(h.respawn_inventory);
    player_ai = h.ai;
    std::memcpy(player_names, h.names, sizeof(player_names));
    config.run_mode = int32_t(h.run_mode);
    std::memcpy(user_map_name, h.map_name, sizeof(user_map_name));
    if (user_map_name[0]) {
        pending_level = 7;
        pending_volume = 0;
    }
    for (int p = 0; p < players_in_game; p++)
        players[p].game_mouse_aiming = h.aiming[p];

    cheat_show_map = 0;
    episode_ended = 0;
    cheat_money_shower = 0;
    // A cheat left on from an earlier game could make the same inputs lead to a different result.
    cheat_invulnerable = 0;
    map_mode = 0;
    map_scroll_mode = 0;
    cheat_pass_walls = 0;
    config.run_mode = 0;
    paused = 0;
    show_opponent_arms = 0;

    if (shell_trace("level_begin_game", current_volume * 100 + current_level))
        level_begin_game(int8_t(current_volume), int8_t(current_level), int8_t(current_difficulty));
    return 1;
}

// Queues one input for each player in the chain. False means that no demo is open, its records
// have run out or a block could not be read.
bool demo_feed_tick()
{
    if (demo_buffer_count <= 0 || demo_handle < 0)
        return false;
    for (int p = player_chain_head; p >= 0; p = player_chain_next[p]) {
        PlayerInput in{};
        if (demo_buffer_count > 0) {
            // The next block is read only when a record from it is needed. At that moment
            // demo_buffer_count still includes the whole block, which read_block needs to size it.
            if (block_position >= block_records && !read_block()) {
                demo_buffer_count = 0;
                return false;
            }
            in = demo_buffer[block_position++];
            demo_buffer_count--;
        }
        // a recorded save or load is not carried out: a demo writes no slot
        in.bits &= ~uint32_t(INPUT_SAVE_REQUEST);
        // The end index keeps growing and the mask picks the slot, which works only while
        // INPUT_QUEUE_TICKS is a power of two. With 64 slots, index 66 would land in slot 2.
        tick_input_queue[input_queue_end[p] & (INPUT_QUEUE_TICKS - 1)][p] = in;
        input_queue_end[p]++;
    }
    return true;
}
