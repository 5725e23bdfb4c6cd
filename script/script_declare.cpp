// Declarations: labels, records, states, actors, includes, comments and the
// text and table declarations.  They leave no words in the code except where
// noted (define with a keyword name, the end words, gamestartup).
#include "script/script.h"

#include <cctype>
#include <cstring>
#include <string>

#include "engine/engine.h"

// While an actor or a state is open, action, ai, move and state are instructions of its body.
// script_compile_declaration asks here before treating them as declarations.
static bool at_top_level()
{
    return script_current_actor_header == 0 && !script_in_state;
}

// Does no bounds check of its own, so test script_at_end() first.
static char current_char()
{
    return script_text[script_text_pos];
}

// Only the space character is skipped. No line feed can be passed, so the position moves without
// script_advance.
static void skip_blanks()
{
    while (!script_at_end() && current_char() == ' ')
        script_text_pos++;
}

// Stops on the line feed and leaves it unread, so that whatever reads on from here can still count
// the line.
static void skip_to_line_feed()
{
    while (!script_at_end() && current_char() != '\n')
        script_text_pos++;
}

// May cross line feeds on its way to a space, hence script_advance, which keeps the line number
// right.
static void skip_to_blank()
{
    while (!script_at_end() && current_char() != ' ')
        script_advance(1);
}

// The pending slot is the entry just past the last label, at index script_label_count.
// script_read_label_name fills it and script_enter_label makes it permanent.
static bool pending_name_is_keyword()
{
    const char *name = script_label_names[script_label_count];
    if (script_keyword_index(name, (int)std::strlen(name)) < 0)
        return false;
    script_error("Symbol '%s' is a key word.\n", name);
    return true;
}

// For operands that go into a table and must leave no word in the code. The result starts at 0 in
// case no number is stored.
static int32_t read_dropped_number()
{
    int32_t value = 0;
    script_read_number(&value);
    return value;
}

// Reads up to `count` words, stopping early at a keyword, and pads the
// record with zeros to its full length.
static void read_record_words(int32_t start, int count)
{
    // At the end of the text script_peek_keyword gives 0, not -1, so this loop ends there too. An
    // action with only 0 and 4 written becomes 0 4 0 0 0.
    for (int k = 0; k < count && script_peek_keyword() < 0; k++)
        script_get_number();
    // Without the script_halted test this would spin forever once script_emit can no longer
    // advance the write position.
    while (script_write_position < start + count && !script_halted)
        script_emit(0, false);
}

// ---------------------------------------------------------------------------
// labels and records

static void declare_define()
{
    script_read_label_name();
    if (pending_name_is_keyword())
        return;   // the opcode stays and the value is read as a statement
    const char *name = script_label_names[script_label_count];
    // The opcode is already in the word before this one. With the opcode at word 100, `at` is 101,
    // the value is compiled into 101, and the write position ends at 100 again.
    int32_t at = script_write_position;
    if (script_find_label(name) >= 0) {
        script_warning("Duplicate definition '%s' ignored.\n", name);
        // The value still has to be consumed, or it would be compiled as the next statement.
        script_get_number();
    } else if (script_get_number()) {
        // A define whose value is another label takes over that label's reference mark along with
        // its number, so later uses are marked in script_reference_map too.
        script_enter_label(script_code[at], script_word_is_reference(at));
    } else {
        script_enter_label(0, false);
    }
    script_write_position = at - 1;   // the value and the opcode go
    // Word 0 is reserved for the end of the code.
    if (script_write_position < 1)
        script_write_position = 1;
}

// action, ai and move outside bodies: a label for the record that follows
static void declare_record(int op)
{
    // The opcode has to go before the label is entered, because the label's value is the write
    // position and must be the record's first word.
    script_drop_words(1);
    script_read_label_name();
    if (pending_name_is_keyword())
        return;
    const char *name = script_label_names[script_label_count];
    if (script_find_label(name) >= 0) {
        const char *kind = op == OP_ACTION ? "action" : op == OP_AI ? "ai" : "move";
        // The duplicate's record is still read and laid into the code below, but the name keeps
        // pointing at the first one.
        script_warning("Duplicate %s '%s' ignored.\n", kind, name);
    } else {
        script_enter_label(script_write_position, true);
    }
    int32_t start = script_write_position;
    if (op == OP_ACTION) {
        read_record_words(start, SCRIPT_ACTION_WORDS);
    } else if (op == OP_MOVE) {
        read_record_words(start, SCRIPT_MOVE_WORDS);
    } else {
        // The action and move references are padded to two words, so the combined flags land in
        // the third word, as AiRecord expects. Flags 1 and 4 give a single word 5.
        read_record_words(start, 2);
        script_read_flags_word();
    }
}

// The label points at the first word of the body, since the opcode is dropped first. Setting
// script_in_state turns the words that follow into body statements until 'ends'.
static void declare_state()
{
    script_drop_words(1);
    script_read_label_name();
    script_enter_label(script_write_position, true);
    script_in_state = 1;
}

// The opcode is not dropped: it stays as the end word of the state's code. The state is closed
// even after an error, so that later declarations are again seen at top level.
static void declare_ends()
{
    if (!script_in_state)
        script_error("Found 'ends' with no 'state'.\n");
    if (script_brace_depth > 0)
        script_error("Found more '{' than '}' before 'ends'.\n");
    if (script_brace_depth < 0)
        script_error("Found more '}' than '{' before 'ends'.\n");
    script_in_state = 0;
}

// Lays down an ActorHeader and leaves the write position at the actor's first instruction. With
// the header at word 500, strength, action, move and flags fill 500 to 503 and the code starts at
// 504.
static void declare_actor(int op)
{
    const char *what = op == OP_ACTOR ? "actor" : "useritem";
    if (script_in_state)
        script_error("Found '%s' within 'state'.\n", what);
    if (script_current_actor_header)
        script_error("Found '%s' within 'actor'.\n", what);
    // Starts afresh, so an imbalance left by earlier code is not blamed on this actor.
    script_brace_depth = 0;
    script_drop_words(1);
    int32_t header = script_write_position;
    // Compiled code starts at word 1, so a header index is nonzero and can double as the "inside
    // an actor" mark.
    script_current_actor_header = header;
    int32_t type = 0;
    // 'useractor' has its type in front of the tile number; 'actor' has none and leaves
    // actor_kind_table alone.
    if (op == OP_USERACTOR)
        type = read_dropped_number();
    int32_t tile;
    if (script_read_number(&tile)) {
        if (tile < 0 || tile >= SCRIPT_TILES) {
            // The header and body are still compiled, but no table entry leads to them.
            script_warning("Tile number exceeds limit of %ld.\n", (long)SCRIPT_TILES);
        } else {
            // A later actor for the same tile replaces the earlier one.
            actor_script_table[tile] = header;
            if (op == OP_USERACTOR)
                actor_kind_table[tile] = (uint8_t)type;
        }
    }
    read_record_words(header, 3);
    script_read_flags_word();
    script_open_if_count = 0;
}

// Like 'ends', leaves its opcode as the end word. Clearing the header index is what brings the
// compiler back to top level.
static void declare_enda()
{
    if (!script_current_actor_header)
        script_error("Found 'enda' without defining 'actor'.\n");
    if (script_brace_depth > 0)
        script_error("Found more '{' than '}' before 'enda'.\n");
    script_current_actor_header = 0;
}

// ---------------------------------------------------------------------------
// include

void script_include(const char *name)
{
    // Compiles the named file in place by nesting: its text goes behind the text in use, the
    // statement loop runs on it, then the reading state is put back. Actor, state and brace depth
    // are not saved, so the included text continues whatever block is open.
    int32_t handle = eng_file_open(name, use_internal_defaults);
    if (handle < 0) {
        script_error("Could not find '%s'.\n", name);
        return;
    }
    int32_t length = eng_file_length(handle);
    // The limit is the room left behind all files still open. script_text has one byte more than
    // SCRIPT_TEXT_BYTES, which leaves space for the terminator.
    if (length < 0 || length > SCRIPT_TEXT_BYTES - script_text_used) {
        eng_file_close(handle);
        script_error("Including '%s' exceeds text buffer size limit of %ld bytes.\n", name,
                     (long)SCRIPT_TEXT_BYTES);
        return;
    }
    script_printf("Including: '%s'.\n", name);

    uint16_t saved_line = script_line_number;
    int32_t saved_open_ifs = script_open_if_count;
    int32_t saved_pos = script_text_pos, saved_end = script_text_end;
    int32_t saved_used = script_text_used;
    script_line_number = 1;
    script_open_if_count = 0;

    // behind everything still in use, so the including file's text survives
    int32_t start = script_text_used;
    int32_t got = eng_file_read(handle, &script_text[start], length);
    eng_file_close(handle);
    // A failed read is compiled as an empty file.
    if (got < 0)
        got = 0;
    script_text_pos = start;
    script_text_end = start + got;
    // Must be raised before compiling, so that a nested include lands behind this file. If this
    // one fills bytes 100000 to 104999, an include inside it starts at 105000, and the next
    // include after it returns starts at 100000 again.
    script_text_used = start + got;
    script_text[script_text_end] = '\0';

    while (!script_compile_statement()) {
    }

    script_text_pos = saved_pos;
    script_text_end = saved_end;
    script_text_used = saved_used;
    // The included file's lines are added to the total before its line counter is overwritten.
    script_total_lines += script_line_number;
    script_line_number = saved_line;
    script_open_if_count = saved_open_ifs;
}

static void declare_include()
{
    script_drop_words(1);
    script_skip_to_token();
    int length = script_token_length();
    // The word in the text has no terminator, so it is copied out to get a C string.
    std::string name(&script_text[script_text_pos], length);
    // Must come before script_include, which saves this position and returns to it; otherwise the
    // name would be read again as a statement.
    script_text_pos += length;
    if (length == 0) {
        script_error("Could not find '%s'.\n", "");
        return;
    }
    script_include(name.c_str());
}

// ---------------------------------------------------------------------------
// comments

static void block_comment()
{
    uint16_t start_line = script_line_number;
    while (!script_at_end()) {
        // The second character is looked at only when it still belongs to this file, as other text
        // may lie behind it in the buffer.
        if (current_char() == '*' && script_text_pos + 1 < script_text_end &&
            script_text[script_text_pos + 1] == '/') {
            script_text_pos += 2;
            return;
        }
        script_advance(1);
    }
    uint16_t line = script_line_number;
    // script_error reports the current line, so the line of the opening mark is put in for the
    // message and the real one restored afterwards.
    script_line_number = start_line;
    script_error("Found '/*' with no '*/'.\n");
    script_line_number = line;
}

// ---------------------------------------------------------------------------
// text declarations

// Copies up to the line feed, refusing the `limit`-th character; the last
// character copied (the CR of a CR LF line) is dropped when `drop_last`.
// Returns false when the text was too long (the rest of the line is skipped).
static bool copy_line(char *out, int limit, bool upper, bool drop_last)
{
    // `limit` includes the terminator, so a limit of 32 takes at most 31 characters, the CR among
    // them. `out` must hold `limit` bytes.
    int length = 0;
    bool fits = true;
    while (!script_at_end() && current_char() != '\n') {
        if (length == limit - 1) {
            fits = false;
            skip_to_line_feed();
            break;
        }
        char c = current_char();
        // The cast matters: toupper is undefined for the negative values a plain char can have.
        out[length++] = upper ? (char)std::toupper((unsigned char)c) : c;
        script_text_pos++;
    }
    if (drop_last && length > 0)
        length--;
    out[length] = '\0';
    return fits;
}

// Takes exactly five characters in the form MM:SS, whatever the third one is, and returns 1/26 s
// units. "01:45" gives 1 * 60 * 26 + 45 * 26 = 2730. Past the end of the text each digit counts as
// 0.
static int32_t read_time()
{
    char c[5];
    for (int k = 0; k < 5; k++) {
        c[k] = script_at_end() ? '0' : current_char();
        script_advance(1);
    }
    return ((c[0] - '0') * 10 + (c[1] - '0')) * 60 * 26 + ((c[3] - '0') * 10 + (c[4] - '0')) * 26;
}

static void declare_level_name()
{
    script_drop_words(1);
    int32_t volume = read_dropped_number();
    int32_t level = read_dropped_number();
    // A bad volume or level does not end the reading: the whole line is consumed, so its rest is
    // not compiled as statements, and only the storing is skipped.
    bool valid = true;
    if (volume < 0 || volume >= SCRIPT_VOLUMES) {
        script_warning("Volume number exceeds limit of %ld.\n", (long)SCRIPT_VOLUMES);
        valid = false;
    } else if (level < 0 || level >= SCRIPT_LEVELS_PER_VOLUME) {
        script_warning("Level number exceeds limit of %ld.\n", (long)SCRIPT_LEVELS_PER_VOLUME);
        valid = false;
    }

    skip_blanks();
    char file[128];
    int length = 0;
    while (!script_at_end() && current_char() != ' ' && current_char() != '\n') {
        if (length == (int)sizeof file - 1) {
            script_error("Level file name exceeds character size limit of 128.\n");
            // Moves past the rest of the long name so that the par time is read from the right
            // place.
            skip_to_blank();
            break;
        }
        file[length++] = current_char();
        script_text_pos++;
    }
    file[length] = '\0';
    skip_blanks();
    int32_t par = read_time();
    skip_blanks();
    int32_t designer = read_time();
    skip_blanks();
    char name[33];
    if (!copy_line(name, 32, true, true))
        script_error("Level name exceeds character size limit of 32.\n");

    if (valid) {
        // Volume 2, level 3 gives 2 * 11 + 3 = 25; both count from 0 here.
        int n = volume * SCRIPT_LEVELS_PER_VOLUME + level;
        std::memcpy(level_file_names[n], file, length + 1);
        level_par_times[n] = par;
        level_designer_times[n] = designer;
        std::strcpy(level_names[n], name);
    }
}

static void declare_volume_or_skill_name(int op)
{
    script_drop_words(1);
    int32_t n = read_dropped_number();
    bool volume = op == OP_DEFINEVOLUMENAME;
    int32_t limit = volume ? SCRIPT_VOLUMES : SCRIPT_SKILLS;
    bool valid = n >= 0 && n < limit;
    if (!valid)
        script_warning(volume ? "Volume number exceeds limit of %ld.\n"
                              : "Skill number exceeds limit of %ld.\n",
                     (long)limit);
    skip_blanks();
    // As with level names, the text is read even for a bad number and only the copy into the table
    // is skipped.
    char name[33];
    if (!copy_line(name, 32, true, true))
        script_error(volume ? "Volume name exceeds character size limit of 32.\n"
                            : "Skill name exceeds character size limit of 32.\n");
    if (valid)
        std::strcpy(volume ? volume_names[n] : skill_names[n], name);
}

static void declare_quote()
{
    script_drop_words(1);
    int32_t n = read_dropped_number();
    bool valid = n >= 0 && n < SCRIPT_QUOTES;
    if (!valid)
        script_error("Quote amount exceeds limit of %ld characters.\n", (long)SCRIPT_QUOTES);
    skip_blanks();
    char text[SCRIPT_QUOTE_LENGTH];
    // Unlike the names, a quote keeps its case and its last character. At most 63 characters fit
    // beside the terminator.
    if (!copy_line(text, SCRIPT_QUOTE_LENGTH, false, false))
        script_error("Quote exceeds character size limit of 64.\n");
    if (valid)
        std::strcpy(quote_table[n], text);
}

static void declare_sound()
{
    script_drop_words(1);
    int32_t n = read_dropped_number();
    bool valid = n >= 0 && n < SCRIPT_SOUNDS;
    if (!valid)
        script_error("Exceeded sound limit of %ld.\n", (long)SCRIPT_SOUNDS);
    skip_blanks();
    char file[14];
    int length = 0;
    // Only a space ends the name, so the loop can pass a line feed; script_advance keeps the line
    // count right.
    while (!script_at_end() && current_char() != ' ') {
        if (length == 13) {
            // Terminated early so that the part read so far can be printed ahead of the error.
            file[length] = '\0';
            script_printf("%s\n", file);
            script_error("Sound filename exceeded limit of 13 characters.\n");
            skip_to_blank();
            break;
        }
        file[length++] = current_char();
        script_advance(1);
    }
    file[length] = '\0';
    int32_t v[5];
    // Read even for a bad sound number, so the five values are not left behind as statements.
    for (int k = 0; k < 5; k++)
        v[k] = read_dropped_number();
    if (valid) {
        std::strcpy(sound_file_names[n], file);
        sound_pitch_from[n] = (int16_t)v[0];
        sound_pitch_to[n] = (int16_t)v[1];
        // Priority and flags keep only their low 8 bits, the pitches and the distance offset their
        // low 16.
        sound_priority[n] = (uint8_t)v[2];
        sound_flags[n] = (uint8_t)v[3];
        sound_distance_offset[n] = (int16_t)v[4];
    }
}

static void declare_music()
{
    script_drop_words(1);
    int32_t volume = read_dropped_number();
    // Volumes count from 1 here, unlike in definelevelname, so 4 is still valid. Anything below 1
    // selects the menu songs.
    bool valid = volume <= SCRIPT_VOLUMES;
    if (!valid)
        script_warning("Volume number exceeds limit of %ld.\n", (long)SCRIPT_VOLUMES);
    // One bound serves both tables because SCRIPT_MENU_SONGS and SCRIPT_LEVELS_PER_VOLUME are both
    // 11; changing one alone would break the indexing below.
    for (int i = 0; i < SCRIPT_MENU_SONGS && script_peek_keyword() < 0; i++) {
        script_skip_to_token();
        int length = script_token_length();
        const char *token = &script_text[script_text_pos];
        char *out = nullptr;
        // Volume 2, fourth name: (2 - 1) * 11 + 3 = 14, the same index the level tables use.
        if (valid)
            out = volume >= 1 ? level_music_names[(volume - 1) * SCRIPT_LEVELS_PER_VOLUME + i]
                              : menu_music_names[i];
        if (length > 12)
            script_warning("Music name exceeds character size limit of 12.\n");
        if (out) {
            int kept = length > 12 ? 12 : length;
            std::memcpy(out, token, kept);
            out[kept] = '\0';
        }
        // Skips the whole word even when only 12 characters of it were kept, or none for a bad
        // volume.
        script_text_pos += length;
    }
}

static void declare_startup()
{
    // the opcode stays, followed by the last value: two words nothing runs
    int32_t value = 0;
    // Values go by position: the first number is item 1. An item whose number cannot be read is
    // not stored and keeps what it had.
    for (int item = 1; item <= SCRIPT_STARTUP_VALUES; item++) {
        if (script_read_number(&value))
            script_store_startup_value(item, value);
    }
    script_emit(value, false);
}

// ---------------------------------------------------------------------------

bool script_compile_declaration(int op)
{
    // On entry the opcode is already the last word of the code; each declaration drops it unless
    // it is meant to stay. A false result leaves opcode and text untouched, so the word can still
    // be compiled as a body statement.
    switch (op) {
    case OP_DEFINE: declare_define(); return true;
    case OP_ACTION:
    case OP_AI:
    case OP_MOVE:
        if (!at_top_level())
            return false;
        declare_record(op);
        return true;
    case OP_STATE:
        if (!at_top_level())
            return false;
        declare_state();
        return true;
    case OP_ENDS: declare_ends(); return true;
    case OP_ACTOR:
    case OP_USERACTOR: declare_actor(op); return true;
    case OP_ENDA: declare_enda(); return true;
    case OP_INCLUDE: declare_include(); return true;
    case OP_COMMENT:
        script_drop_words(1);
        // The line feed itself stays unread, so the line is counted later.
        skip_to_line_feed();
        return true;
    case OP_BLOCKCOMMENT:
        script_drop_words(1);
        block_comment();
        return true;
    case OP_DEFINELEVELNAME: declare_level_name(); return true;
    case OP_DEFINEVOLUMENAME:
    case OP_DEFINESKILLNAME: declare_volume_or_skill_name(op); return true;
    case OP_DEFINEQUOTE: declare_quote(); return true;
    case OP_DEFINESOUND: declare_sound(); return true;
    case OP_MUSIC: declare_music(); return true;
    case OP_GAMESTARTUP: declare_startup(); return true;
    case OP_BETANAME:
        script_drop_words(1);
        skip_to_line_feed();
        return true;
    default: return false;
    }
}
