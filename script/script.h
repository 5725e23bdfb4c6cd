#pragma once
// The script language: the tables the compiler fills once at start-up and
// the rest of the game reads, and the compiler that turns "GAME.CON" and
// its includes into them.
//
// Code references are word indices into script_code, never pointers: word 0
// holds the end of the code and compiled code starts at word 1, so 0 always
// means "none".  The saved game stores them as byte offsets (index * 4) and
// uses script_reference_map to know which words are references.
#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// limits

constexpr int SCRIPT_CODE_WORDS = 20460;
constexpr int SCRIPT_TILES = 9216;
constexpr int SCRIPT_VOLUMES = 4;
constexpr int SCRIPT_LEVELS_PER_VOLUME = 11;
constexpr int SCRIPT_LEVELS = SCRIPT_VOLUMES * SCRIPT_LEVELS_PER_VOLUME;
constexpr int SCRIPT_SKILLS = 5;
constexpr int SCRIPT_MENU_SONGS = 11;
constexpr int SCRIPT_QUOTES = 192;
constexpr int SCRIPT_QUOTE_LENGTH = 64;
constexpr int SCRIPT_SOUNDS = 450;
constexpr int SCRIPT_WEAPONS = 12;
constexpr int SCRIPT_STARTUP_VALUES = 30;

constexpr int SCRIPT_TEXT_BYTES = 294912;  // main file plus every include open at once
constexpr int SCRIPT_MAX_LABELS = 2816;
constexpr int SCRIPT_LABEL_LENGTH = 64;    // 63 characters and the terminator
constexpr int SCRIPT_MAX_NESTING = 256;    // blocks, conditions and includes inside each other

// ---------------------------------------------------------------------------
// compiled code

extern int32_t script_code[SCRIPT_CODE_WORDS];
// one bit per code word: set when the word holds a code reference
extern uint8_t script_reference_map[(SCRIPT_CODE_WORDS + 7) / 8];
bool script_word_is_reference(int32_t word);

// Records the compiler lays into script_code; each is read through a
// reference.  The readers refuse a reference whose record would not fit in
// the array (the result is then all zero and false is returned), so a plain
// number that a script wrote where a reference belongs is harmless.
struct ActionRecord {
    int32_t start;       // frame offset added to the sprite's tile
    int32_t frames;      // frames before the offset wraps
    int32_t views;       // view angles the frames hold
    int32_t increment;   // added at each frame step
    int32_t delay;       // action-clock units between steps
};
struct AiRecord {
    int32_t action;      // reference to an ActionRecord
    int32_t move;        // reference to a MoveRecord
    int32_t move_flags;
};
struct MoveRecord {
    int32_t horizontal_speed;
    int32_t vertical_speed;
};
struct ActorHeader {
    int32_t strength;
    int32_t action;      // reference to the first ActionRecord
    int32_t move;        // reference to the first MoveRecord
    int32_t move_flags;  // the actor's code starts at the next word
};
constexpr int SCRIPT_ACTION_WORDS = 5;
constexpr int SCRIPT_AI_WORDS = 3;
constexpr int SCRIPT_MOVE_WORDS = 2;
constexpr int SCRIPT_HEADER_WORDS = 4;

bool script_read_action(int32_t ref, ActionRecord *out);
bool script_read_ai(int32_t ref, AiRecord *out);
bool script_read_move(int32_t ref, MoveRecord *out);
bool script_read_header(int32_t ref, ActorHeader *out);
bool script_valid_reference(int32_t ref, int32_t words);  // ref .. ref+words-1 inside the array

// per tile: reference to the tile's ActorHeader (0 none) and the useractor type
extern int32_t actor_script_table[SCRIPT_TILES];
extern uint8_t actor_kind_table[SCRIPT_TILES];
int32_t script_actor_header_of(int32_t tile);   // 0 for no script or a tile out of range

// ---------------------------------------------------------------------------
// level, quote and sound tables

// levels are indexed by volume * 11 + level
extern char level_file_names[SCRIPT_LEVELS][128];
extern char level_names[SCRIPT_LEVELS][33];
extern int32_t level_par_times[SCRIPT_LEVELS];        // 1/26 s
extern int32_t level_designer_times[SCRIPT_LEVELS];
extern char level_music_names[SCRIPT_LEVELS][13];
extern char volume_names[SCRIPT_VOLUMES][33];
extern char skill_names[SCRIPT_SKILLS][33];
extern char menu_music_names[SCRIPT_MENU_SONGS][13];   // 0 title and menus, 1 fourth volume's intro

extern char quote_table[SCRIPT_QUOTES][SCRIPT_QUOTE_LENGTH];

constexpr uint8_t SOUND_FLAG_LOOP = 1;
constexpr uint8_t SOUND_FLAG_AMBIENT = 2;
constexpr uint8_t SOUND_FLAG_VOICE = 4;
constexpr uint8_t SOUND_FLAG_ADULT = 8;
constexpr uint8_t SOUND_FLAG_FULL_VOLUME = 16;
constexpr uint8_t SOUND_FLAG_GLOBAL = 128;
extern char sound_file_names[SCRIPT_SOUNDS][14];
extern int16_t sound_pitch_from[SCRIPT_SOUNDS];
extern int16_t sound_pitch_to[SCRIPT_SOUNDS];
extern uint8_t sound_priority[SCRIPT_SOUNDS];
extern uint8_t sound_flags[SCRIPT_SOUNDS];
extern int16_t sound_distance_offset[SCRIPT_SOUNDS];

// ---------------------------------------------------------------------------
// start-up values (gamestartup, in its order; item 5 is read and ignored)

extern int32_t level_visibility;
extern int32_t object_strength;
extern int32_t max_player_health;
extern int32_t start_armour;
extern int32_t item_respawn_time;
extern int32_t player_friction;
extern int32_t gravity;
extern int32_t rocket_blast_radius;
extern int32_t charge_blast_radius;
extern int32_t small_shot_burst_radius;
extern int32_t tripwire_blast_radius;
extern int32_t contact_charge_blast_radius_b;
extern int32_t contact_charge_blast_radius_a;
extern int32_t prop_blast_radius;
extern uint8_t cameras_breakable;
extern int32_t shard_bounces;
extern uint8_t shard_hits_owner;
extern int16_t spent_queue_capacity;   // 0..1024
extern uint8_t tripwire_beam_mode;
extern int32_t max_ammo_table[SCRIPT_WEAPONS];   // entries 1-9 and 11 from the script

void script_store_startup_value(int item, int32_t value);  // item 1..30
void script_reset_tables();   // every table back to its program-start contents

// ---------------------------------------------------------------------------
// compiler

// Opcodes are keyword indices; the three file names follow the keywords.
constexpr int SCRIPT_KEYWORDS = 112;
extern const char *const script_keywords[SCRIPT_KEYWORDS + 3];
enum ScriptOpcode {
    OP_DEFINELEVELNAME, OP_ACTOR, OP_ADDAMMO, OP_IFRND, OP_ENDA, OP_IFCANSEE, OP_IFHITWEAPON,
    OP_ACTION, OP_IFPDISTL, OP_IFPDISTG, OP_ELSE, OP_STRENGTH, OP_BREAK, OP_SHOOT, OP_PALFROM,
    OP_SOUND, OP_FALL, OP_STATE, OP_ENDS, OP_DEFINE, OP_COMMENT, OP_IFAI, OP_KILLIT,
    OP_ADDWEAPON, OP_AI, OP_ADDPHEALTH, OP_IFDEAD, OP_IFSQUISHED, OP_SIZETO, OP_LEFTBRACE,
    OP_RIGHTBRACE, OP_SPAWN, OP_MOVE, OP_IFWASWEAPON, OP_IFACTION, OP_IFACTIONCOUNT,
    OP_RESETACTIONCOUNT, OP_DEBRIS, OP_PSTOMP, OP_BLOCKCOMMENT, OP_CSTAT, OP_IFMOVE,
    OP_RESETPLAYER, OP_IFONWATER, OP_IFINWATER, OP_IFCANSHOOTTARGET, OP_IFCOUNT, OP_RESETCOUNT,
    OP_ADDINVENTORY, OP_IFACTORNOTSTAYPUT, OP_HITRADIUS, OP_IFP, OP_COUNT, OP_IFACTOR, OP_MUSIC,
    OP_INCLUDE, OP_IFSTRENGTH, OP_DEFINESOUND, OP_GUTS, OP_IFSPAWNEDBY, OP_GAMESTARTUP,
    OP_WACKPLAYER, OP_IFGAPZL, OP_IFHITSPACE, OP_IFOUTSIDE, OP_IFMULTIPLAYER, OP_OPERATE,
    OP_IFINSPACE, OP_DEBUG, OP_ENDOFGAME, OP_IFBULLETNEAR, OP_IFRESPAWN, OP_IFFLOORDISTL,
    OP_IFCEILINGDISTL, OP_SPRITEPAL, OP_IFPINVENTORY, OP_BETANAME, OP_CACTOR, OP_IFPHEALTHL,
    OP_DEFINEQUOTE, OP_QUOTE, OP_IFINOUTERSPACE, OP_IFNOTMOVING, OP_RESPAWNHITAG, OP_TIP,
    OP_IFSPRITEPAL, OP_MONEY, OP_SOUNDONCE, OP_ADDKILLS, OP_STOPSOUND, OP_IFAWAYFROMWALL,
    OP_IFCANSEETARGET, OP_GLOBALSOUND, OP_LOTSOFGLASS, OP_IFGOTWEAPONCE, OP_GETLASTPAL,
    OP_PKICK, OP_MIKESND, OP_USERACTOR, OP_SIZEAT, OP_ADDSTRENGTH, OP_CSTATOR, OP_MAIL,
    OP_PAPER, OP_TOSSWEAPON, OP_SLEEPTIME, OP_NULLOP, OP_DEFINEVOLUMENAME,
    OP_DEFINESKILLNAME, OP_IFNOSOUNDS, OP_CLIPDIST, OP_IFANGDIFFL
};
static_assert(OP_IFANGDIFFL == SCRIPT_KEYWORDS - 1);

// once 1, script files (and the files other modules open in its mode) come
// from the group file alone
extern uint8_t use_internal_defaults;
// set by the shell when an extra group file was opened from the command line
extern uint8_t script_extra_group_opened;

// Compiles the script at start-up: "GAME.CON" when name is null, and once
// more from the group file when the first compile fell back to the defaults.
void script_compile_startup(const char *name);
void script_compile_file(const char *name);
// Steps of script_compile_file from "Compiling:" on, on text held in memory.
void script_compile_buffer(const char *name, const char *text, size_t length);
void script_compile_all();
void script_copy_default_files();

// Seams: where messages go, how the game is left on a fatal error, and where
// the answer to a yes/no prompt comes from.
extern void (*script_output)(const char *text);
extern void (*script_leave)(const char *message);
extern int (*script_typed_char)();

// Work state, shared by the compiler's files only.
extern char script_text[SCRIPT_TEXT_BYTES + 1];
extern int32_t script_text_pos;     // reading position
extern int32_t script_text_end;     // end of the file being compiled
extern int32_t script_text_used;    // first byte free for the next include
extern char script_label_names[SCRIPT_MAX_LABELS + 1][SCRIPT_LABEL_LENGTH];   // + the pending slot
extern int32_t script_label_values[SCRIPT_MAX_LABELS];
extern uint8_t script_label_is_reference[SCRIPT_MAX_LABELS + 1];
extern int32_t script_label_count;
extern uint8_t script_error_count;
extern uint8_t script_warning_count;
extern uint16_t script_line_number;
extern uint16_t script_total_lines;
extern int32_t script_current_actor_header;   // 0: not inside an actor
extern uint8_t script_in_state;
extern int32_t script_brace_depth;
extern int32_t script_open_if_count;
extern int32_t script_write_position;
extern int32_t script_nesting;        // statements being compiled inside each other
extern uint8_t script_halted;         // a limit was hit that makes going on pointless

// messages
void script_printf(const char *format, ...);
void script_error(const char *format, ...);     // "  * ERROR!(L%ld) " + text, counted
void script_warning(const char *format, ...);   // "  * WARNING.(L%ld) " + text, counted

// reading
int script_get_keyword();                  // appends the opcode; -1 for none
int script_peek_keyword();                 // 0 at the end of the text
bool script_get_number();                  // appends a number or a label's value
bool script_read_number(int32_t *value);   // the same, without leaving the word in the code
void script_read_flags_word();             // the OR of every number up to the next keyword, as one word
void script_read_label_name();             // into the pending slot
int script_find_label(const char *name);   // first label of that name, or -1
int script_keyword_index(const char *text, int length);
bool script_enter_label(int32_t value, bool is_reference);   // the pending name
void script_clear_labels();
bool script_at_end();
void script_skip_to_token();               // past non-word characters, counting line feeds
int script_token_length();                 // length of the word at the reading position
void script_advance(int count);            // move on, counting line feeds

// code
bool script_emit(int32_t value, bool is_reference);
void script_set_word(int32_t word, int32_t value, bool is_reference);
void script_drop_words(int count);         // move write_position back

// statements
bool script_compile_statement();           // true when it reports the end
bool script_compile_declaration(int op);   // false when op is no declaration here
bool script_compile_body_statement(int op);
void script_include(const char *name);

// ---------------------------------------------------------------------------
// interpreter (interp_run.cpp, interp_conditions.cpp, interp_commands.cpp)

// Run state of the actor whose code is running; set by script_run_actor for
// one actor's turn. Not re-entrant: no instruction runs another actor's code.
enum ScriptKillState : int8_t {
    SCRIPT_RUNNING = 0,
    SCRIPT_KILL = 1,                    // free the actor when the run ends
    SCRIPT_STOP = 2,                    // end the run for this tick, keep the actor
};
extern int16_t current_actor;
extern int16_t current_player;
extern int32_t player_distance;
extern int32_t script_ip;
extern int8_t kill_state;

// Deepest nesting of blocks, state calls and conditions' statements a run
// may reach; deeper (a state calling itself) stops the run.
constexpr int SCRIPT_MAX_RUN_DEPTH = 1024;

// One tick of the actor's script: action timing, the code, then removal or
// the move by its flags and the sleep countdown. The sprite may be freed.
void script_run_actor(int16_t actor, int16_t player, int32_t distance);
int script_execute_one();               // 1: the running sequence has ended
void script_if(bool result);

// the pieces of script_execute_one: false when op is not theirs
bool script_condition(int op);
bool script_command(int op);

// code words as the interpreter reads them: the end of the compiled code,
// whether a reference may be followed, and the operand after script_ip
int32_t script_code_end();
bool script_run_reference_ok(int32_t ref, int32_t words);
int32_t script_next_operand();          // 0 and the run stopped past the end
// an opcode with no run-time rule, a bad reference or the depth cap: logged once each
enum ScriptRunFault { SCRIPT_FAULT_OPCODE, SCRIPT_FAULT_REFERENCE, SCRIPT_FAULT_DEPTH, SCRIPT_FAULTS };
void script_run_fault(ScriptRunFault fault, int32_t value);
extern uint32_t script_fault_counts[SCRIPT_FAULTS];

// the signed shortest turn from angle a to angle b, -1024..1024
int16_t game_angle_diff(int32_t a, int32_t b);
