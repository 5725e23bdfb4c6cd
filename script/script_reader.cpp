// The compiler's reading side: messages, tokens, labels, numbers and the
// words it appends to the code.
#include "script/script.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "launcher/launcher.h"
#include "shell/shell.h"

// Turns script text into code words. The readers move script_text_pos through script_text,
// counting newlines as they go, cut tokens with is_word_char and look them up in the keyword or
// label hash table; what they find goes through script_emit to script_code at
// script_write_position. A keyword's index in this list is the opcode written, so the order must
// agree with the OP_ constants. Errors and warnings are printed through script_output and raise
// counters that the compile loop and its summary test. Labels take two steps:
// script_read_label_name stores the name, then script_enter_label gives it a value.
const char *const script_keywords[SCRIPT_KEYWORDS + 3] = {
    "definelevelname", "actor", "addammo", "ifrnd", "enda", "ifcansee", "ifhitweapon",
    "action", "ifpdistl", "ifpdistg", "else", "strength", "break", "shoot", "palfrom",
    "sound", "fall", "state", "ends", "define", "//", "ifai", "killit", "addweapon", "ai",
    "addphealth", "ifdead", "ifsquished", "sizeto", "{", "}", "spawn", "move",
    "ifwasweapon", "ifaction", "ifactioncount", "resetactioncount", "debris", "pstomp",
    "/*", "cstat", "ifmove", "resetplayer", "ifonwater", "ifinwater", "ifcanshoottarget",
    "ifcount", "resetcount", "addinventory", "ifactornotstayput", "hitradius", "ifp",
    "count", "ifactor", "music", "include", "ifstrength", "definesound", "guts",
    "ifspawnedby", "gamestartup", "wackplayer", "ifgapzl", "ifhitspace", "ifoutside",
    "ifmultiplayer", "operate", "ifinspace", "debug", "endofgame", "ifbulletnear",
    "ifrespawn", "iffloordistl", "ifceilingdistl", "spritepal", "ifpinventory", "betaname",
    "cactor", "ifphealthl", "definequote", "quote", "ifinouterspace", "ifnotmoving",
    "respawnhitag", "tip", "ifspritepal", "money", "soundonce", "addkills", "stopsound",
    "ifawayfromwall", "ifcanseetarget", "globalsound", "lotsofglass", "ifgotweaponce",
    "getlastpal", "pkick", "mikesnd", "useractor", "sizeat", "addstrength", "cstator",
    "mail", "paper", "tossweapon", "sleeptime", "nullop", "definevolumename",
    "defineskillname", "ifnosounds", "clipdist", "ifangdiffl",
    "GAME.CON", "USER.CON", "DEFS.CON"};

uint8_t use_internal_defaults;
uint8_t script_extra_group_opened;

char script_text[SCRIPT_TEXT_BYTES + 1];
int32_t script_text_pos;
int32_t script_text_end;
int32_t script_text_used;
// The extra row lets script_read_label_name store a name even when the label list is full.
char script_label_names[SCRIPT_MAX_LABELS + 1][SCRIPT_LABEL_LENGTH];
int32_t script_label_values[SCRIPT_MAX_LABELS];
uint8_t script_label_is_reference[SCRIPT_MAX_LABELS + 1];
int32_t script_label_count;
uint8_t script_error_count;
uint8_t script_warning_count;
uint16_t script_line_number;
uint16_t script_total_lines;
int32_t script_current_actor_header;
uint8_t script_in_state;
int32_t script_brace_depth;
int32_t script_open_if_count;
int32_t script_write_position;
int32_t script_nesting;
uint8_t script_halted;

static void output_to_stdout(const char *text)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
}

static int typed_char()
{
    return kb_get_typed_char();
}

void (*script_output)(const char *text) = output_to_stdout;
void (*script_leave)(const char *message) = game_leave;
int (*script_typed_char)() = typed_char;

// ---------------------------------------------------------------------------
// messages

static std::string format_text(const char *format, va_list args)
{
    char small[256];
    va_list copy;
    // The first vsnprintf uses up its argument list, so it works on a copy and leaves args for a
    // second pass.
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0)
        return std::string();
    // vsnprintf returns the full length without the terminator: 255 fits in small, 256 needs the
    // second pass.
    if (n < (int)sizeof small)
        return std::string(small, n);
    std::string big(n, '\0');
    std::vsnprintf(big.data(), n + 1, format, args);
    return big;
}

void script_printf(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = format_text(format, args);
    va_end(args);
    script_output(text.c_str());
}

static void count_up(uint8_t *counter)
{
    // saturate: a wrapped count would pass a broken script as clean
    if (*counter < 255)
        ++*counter;
}

static void line_message(const char *prefix, uint8_t *counter, const char *format, va_list args)
{
    // The message is expanded first and then passed as a %s argument, so a percent sign taken from
    // the script text is not read as a format.
    std::string text = format_text(format, args);
    script_printf("  * %s(L%ld) %s", prefix, (long)script_line_number, text.c_str());
    count_up(counter);
}

void script_error(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    line_message("ERROR!", &script_error_count, format, args);
    va_end(args);
}

void script_warning(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    line_message("WARNING.", &script_warning_count, format, args);
    va_end(args);
}

// ---------------------------------------------------------------------------
// characters and tokens

static bool word_table[256];
static bool word_table_ready;

static inline bool is_word_char(unsigned char c)
{
    if (!word_table_ready) {
        for (int i = 0; i < 256; i++)
            word_table[i] = (i < 128 && std::isalnum(i)) || std::strchr("{}/*-_.", i) != nullptr;
        // strchr also finds the terminating zero of its string, so byte 0 came out as a word
        // character and is taken out again.
        word_table[0] = false;
        word_table_ready = true;
    }
    return word_table[c];
}

static inline bool is_space_char(char c)
{
    return c == ' ' || c == '\r' || c == '\n';
}

bool script_at_end()
{
    return script_text_pos >= script_text_end;
}

void script_advance(int count)
{
    // Steps byte by byte, as each newline passed must raise the line number used in messages.
    while (count-- > 0 && script_text_pos < script_text_end) {
        if (script_text[script_text_pos] == '\n')
            script_line_number++;
        script_text_pos++;
    }
}

void script_skip_to_token()
{
    while (script_text_pos < script_text_end &&
           !is_word_char((unsigned char)script_text[script_text_pos])) {
        if (script_text[script_text_pos] == '\n')
            script_line_number++;
        script_text_pos++;
    }
}

// Leaves the position alone. A token holds no newline, so callers may add the length to
// script_text_pos without counting lines.
int script_token_length()
{
    int n = 0;
    while (script_text_pos + n < script_text_end &&
           is_word_char((unsigned char)script_text[script_text_pos + n]))
        n++;
    return n;
}

// ---------------------------------------------------------------------------
// name lookup: keywords and labels go through small open-addressed tables

static uint32_t hash_name(const char *text, int length)
{
    uint32_t h = 2166136261u;
    for (int i = 0; i < length; i++)
        h = (h ^ (unsigned char)text[i]) * 16777619u;
    return h;
}

// Must stay above the keyword count, as the search for an unknown word ends only at an empty slot.
// Being a power of two, it also keeps the probe order unbroken when h wraps past 32 bits.
constexpr int KEYWORD_SLOTS = 512;
static int16_t keyword_slots[KEYWORD_SLOTS];   // keyword + 1, 0 empty
static bool keyword_slots_ready;

int script_keyword_index(const char *text, int length)
{
    if (!keyword_slots_ready) {
        for (int k = 0; k < SCRIPT_KEYWORDS; k++) {
            uint32_t h = hash_name(script_keywords[k], (int)std::strlen(script_keywords[k]));
            while (keyword_slots[h % KEYWORD_SLOTS])
                h++;
            keyword_slots[h % KEYWORD_SLOTS] = (int16_t)(k + 1);
        }
        keyword_slots_ready = true;
    }
    for (uint32_t h = hash_name(text, length);; h++) {
        int k = keyword_slots[h % KEYWORD_SLOTS] - 1;
        if (k < 0)
            return -1;
        const char *word = script_keywords[k];
        // The token is not zero-terminated, so its length is compared before its bytes.
        if ((int)std::strlen(word) == length && std::memcmp(word, text, length) == 0)
            return k;
    }
}

constexpr int LABEL_SLOTS = 8192;   // more than twice the label limit
static int16_t label_slots[LABEL_SLOTS];       // label + 1, 0 empty

static int find_label(const char *text, int length)
{
    // Stored names have at most SCRIPT_LABEL_LENGTH - 1 characters, so a longer token matches
    // none, and the check keeps name[length] within its row.
    if (length >= SCRIPT_LABEL_LENGTH)
        return -1;
    for (uint32_t h = hash_name(text, length);; h++) {
        int i = label_slots[h % LABEL_SLOTS] - 1;
        if (i < 0)
            return -1;
        const char *name = script_label_names[i];
        // The terminator test keeps a token 'foo' from matching a stored 'foobar'.
        if (std::memcmp(name, text, length) == 0 && name[length] == '\0')
            return i;
    }
}

int script_find_label(const char *name)
{
    return find_label(name, (int)std::strlen(name));
}

void script_clear_labels()
{
    std::memset(label_slots, 0, sizeof label_slots);
    script_label_count = 0;
}

// Takes the name from the row script_read_label_name filled, at index script_label_count, so that
// call must come first. A repeated name still uses up a row but gets no slot.
bool script_enter_label(int32_t value, bool is_reference)
{
    if (script_label_count >= SCRIPT_MAX_LABELS) {
        script_error("Exceeded label limit of %ld.\n", (long)SCRIPT_MAX_LABELS);
        return false;
    }
    int i = script_label_count;
    script_label_values[i] = value;
    script_label_is_reference[i] = is_reference;
    const char *name = script_label_names[i];
    int length = (int)std::strlen(name);
    if (find_label(name, length) < 0) {   // the first of equal names is the one found
        uint32_t h = hash_name(name, length);
        while (label_slots[h % LABEL_SLOTS])
            h++;
        label_slots[h % LABEL_SLOTS] = (int16_t)(i + 1);
    }
    script_label_count++;
    return true;
}

// ---------------------------------------------------------------------------
// code words

bool script_emit(int32_t value, bool is_reference)
{
    if (script_write_position >= SCRIPT_CODE_WORDS) {
        // Repeated calls with the code full report the error once; script_halted is both the mark
        // for that and the stop signal.
        if (!script_halted)
            script_error("Exceeded code size limit of %ld words.\n", (long)SCRIPT_CODE_WORDS);
        script_halted = 1;
        return false;
    }
    script_set_word(script_write_position++, value, is_reference);
    return true;
}

void script_set_word(int32_t word, int32_t value, bool is_reference)
{
    if (word < 0 || word >= SCRIPT_CODE_WORDS)
        return;
    script_code[word] = value;
    // Bit word & 7 of byte word >> 3: word 13 is bit 5 of byte 1. The bit is also cleared for
    // plain values, because a dropped word may have left it set.
    uint8_t bit = (uint8_t)(1u << (word & 7));
    if (is_reference)
        script_reference_map[word >> 3] |= bit;
    else
        script_reference_map[word >> 3] &= (uint8_t)~bit;
}

void script_drop_words(int count)
{
    // The words themselves stay until later ones overwrite them. Stopping at 1 protects word 0.
    script_write_position -= count;
    if (script_write_position < 1)
        script_write_position = 1;
}

// ---------------------------------------------------------------------------
// readers

int script_get_keyword()
{
    script_skip_to_token();
    if (script_at_end())
        return -1;
    int length = script_token_length();
    const char *token = &script_text[script_text_pos];
    int k = script_keyword_index(token, length);
    if (k >= 0) {
        script_text_pos += length;
        // The opcode is written at once; a caller that rejects the statement takes it back with
        // script_drop_words(1).
        script_emit(k, false);
        return k;
    }
    std::string text(token, length);
    // The unknown token is passed over as well, or the compile loop would report it again and
    // again up to the error limit.
    script_text_pos += length;
    const char *rest = text.c_str();
    // Braces, slashes and stars are word characters, so '{shoot' is one token; it is reported as
    // '{' and 'shoot' without a space between.
    if ((text[0] == '{' || text[0] == '}') && length > 1)
        script_error("Expecting a SPACE or CR between '%c' and '%s'.\n", text[0], rest + 1);
    else if (length > 2 && (text.compare(0, 2, "//") == 0 || text.compare(0, 2, "/*") == 0 ||
                            text.compare(0, 2, "*/") == 0))
        script_error("Expecting a SPACE between '%.2s' and '%s'.\n", rest, rest + 2);
    else
        script_error("Expecting key word, but found '%s'.\n", rest);
    return -1;
}

int script_peek_keyword()
{
    int32_t p = script_text_pos;
    while (p < script_text_end && !is_word_char((unsigned char)script_text[p]))
        p++;
    // At the end of the text the answer is 0, a keyword's index, so loops that run while the
    // result is negative stop there.
    if (p >= script_text_end)
        return 0;
    int length = 0;
    while (p + length < script_text_end && is_word_char((unsigned char)script_text[p + length]))
        length++;
    return script_keyword_index(&script_text[p], length);
}

void script_read_label_name()
{
    while (script_text_pos < script_text_end &&
           !std::isalnum((unsigned char)script_text[script_text_pos])) {
        if (script_text[script_text_pos] == '\n')
            script_line_number++;
        script_text_pos++;
    }
    char *slot = script_label_names[script_label_count];
    int length = 0;
    bool too_long = false;
    while (script_text_pos < script_text_end && !is_space_char(script_text[script_text_pos])) {
        // The rest of an overlong name is read but not stored, so reading resumes behind the whole
        // name.
        if (length < SCRIPT_LABEL_LENGTH - 1)
            slot[length++] = script_text[script_text_pos];
        else
            too_long = true;
        script_text_pos++;
    }
    slot[length] = '\0';
    if (too_long)
        script_warning("Label name exceeds character size limit of %ld.\n",
                       (long)(SCRIPT_LABEL_LENGTH - 1));
}

// Reads a label's value or a decimal number; the label's reference flag goes
// to *is_reference.
static bool read_value(int32_t *value, bool *is_reference)
{
    *is_reference = false;
    script_skip_to_token();
    if (script_at_end())
        return false;
    int length = script_token_length();
    const char *token = &script_text[script_text_pos];
    // Labels are tried before digits, so a label named '10' would win over the number.
    int label = find_label(token, length);
    if (label >= 0) {
        *value = script_label_values[label];
        *is_reference = script_label_is_reference[label];
        script_text_pos += length;
        return true;
    }
    if (std::isdigit((unsigned char)token[0]) || token[0] == '-') {
        // digits beyond these cannot change a clamped 32-bit result
        char digits[48];
        int n = length < (int)sizeof digits - 1 ? length : (int)sizeof digits - 1;
        std::memcpy(digits, token, n);
        digits[n] = '\0';
        // strtoll stops at the long long limits on overflow, so the clamp below still sees the
        // right sign: 3000000000 becomes 2147483647.
        long long v = std::strtoll(digits, nullptr, 10);
        if (v > INT32_MAX)
            v = INT32_MAX;
        if (v < INT32_MIN)
            v = INT32_MIN;
        *value = (int32_t)v;
        script_text_pos += length;
        return true;
    }
    std::string text(token, length);
    // Passing the bad name lets loops such as script_read_flags_word come to an end.
    script_text_pos += length;
    script_error("Parameter '%s' is undefined.\n", text.c_str());
    return false;
}

bool script_get_number()
{
    int32_t value;
    bool is_reference;
    // After a failed read nothing is written, so the opcode is short of a word; the counted error
    // marks the compile as failed.
    if (!read_value(&value, &is_reference))
        return false;
    return script_emit(value, is_reference);
}

bool script_read_number(int32_t *value)
{
    bool is_reference;
    return read_value(value, &is_reference);
}

void script_read_flags_word()
{
    int32_t flags = 0;
    // Values are joined until a keyword or the end of the text: 1, 2 and 4 give 7. With none, a 0
    // is still written, so the word count stays fixed.
    while (script_peek_keyword() < 0) {
        int32_t v;
        if (script_read_number(&v))
            flags |= v;
    }
    script_emit(flags, false);
}
