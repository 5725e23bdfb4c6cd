// Compiling a main script file: where its text comes from, the fall-back to
// the default files in the group file, and the summary lines.
#include "script/script.h"

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>
#include <strings.h>

#include "engine/engine.h"
#include "launcher/launcher.h"

// Loads the text of a main script into script_text, from an engine file or a memory buffer, and
// hands it to compile_loaded_text, which resets the compiler state, runs the statement loop and
// prints the summary. use_internal_defaults is the shared switch: it picks the mode passed to
// eng_file_open and makes compile errors fatal, and when a first pass turns it on,
// script_compile_startup compiles once more from the beginning. The three default names sit right
// behind the keywords in script_keywords.
static const char *const default_file_names[3] = {
    script_keywords[SCRIPT_KEYWORDS], script_keywords[SCRIPT_KEYWORDS + 1],
    script_keywords[SCRIPT_KEYWORDS + 2]};

// Plain file in the current directory, its name matched without regard to case.
static bool plain_file_exists(const char *name)
{
    if (FILE *f = std::fopen(name, "rb")) {
        std::fclose(f);
        return true;
    }
    DIR *dir = opendir(".");
    if (!dir)
        return false;
    bool found = false;
    while (dirent *entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, name) == 0) {
            // A matching entry that cannot be opened is passed over, and the scan goes on to the
            // next name.
            if (FILE *f = std::fopen(entry->d_name, "rb")) {
                std::fclose(f);
                found = true;
                break;
            }
        }
    }
    closedir(dir);
    return found;
}

static bool answered_yes()
{
    kb_clear_typed_chars();   // keys typed before the question do not answer it
    while (stub_zero()) {
    }
    int c = script_typed_char();
    return c == 'y' || c == 'Y';
}

void script_compile_all()
{
    // True comes back at the end of the text, after a halt, past 12 errors, or at a '}' that
    // closes nothing.
    while (!script_compile_statement()) {
    }
    if (script_error_count + script_warning_count > 12)
        script_printf("  * ERROR! Too many warnings or errors.\n");
}

void script_copy_default_files()
{
    for (const char *name : default_file_names) {
        int32_t handle = eng_file_open(name, 1);
        if (handle < 0)
            continue;
        // written beside and renamed over, so a failed copy leaves no half file
        std::string temp = std::string(name) + ".tmp";
        FILE *out = std::fopen(temp.c_str(), "wb");
        if (!out) {
            eng_file_close(handle);
            continue;
        }
        int32_t left = eng_file_length(handle);
        bool ok = left >= 0;
        while (ok && left > 0) {
            // script_text doubles as the copy buffer, so this must run before a script is loaded
            // into it. A file 10 bytes over SCRIPT_TEXT_BYTES takes two rounds, the second of 10
            // bytes.
            int32_t chunk = left < SCRIPT_TEXT_BYTES ? left : SCRIPT_TEXT_BYTES;
            int32_t got = eng_file_read(handle, script_text, chunk);
            ok = got == chunk && std::fwrite(script_text, 1, chunk, out) == (size_t)chunk;
            left -= chunk;
        }
        eng_file_close(handle);
        // fclose stands first so that the stream is closed even when the copy has failed; it also
        // reports writes that fail while being flushed.
        ok = std::fclose(out) == 0 && ok;
        if (!ok || std::rename(temp.c_str(), name) != 0)
            std::remove(temp.c_str());
    }
}

// Steps from the text being in script_text on: the compile and its summary.
static void compile_loaded_text(const char *name, int32_t length, bool too_large)
{
    // the last two bytes, normally the final CR LF, are not compiled
    script_text_pos = 0;
    script_text_end = length >= 2 ? length - 2 : 0;
    script_text_used = length > 0 ? length : 0;
    // With length 10, bytes 0 to 7 are compiled and the terminator lands on byte 8; with length 0
    // or 1 the end is 0 and nothing compiles.
    script_text[script_text_end] = '\0';

    std::memset(actor_script_table, 0, sizeof actor_script_table);
    std::memset(actor_kind_table, 0, sizeof actor_kind_table);
    script_clear_labels();
    // Word 0 is kept for the end position, so code starts at 1 and 0 can mean no reference.
    script_write_position = 1;
    script_warning_count = 0;
    script_error_count = 0;
    script_line_number = 1;
    script_total_lines = 0;
    script_current_actor_header = 0;
    script_in_state = 0;
    script_brace_depth = 0;
    script_open_if_count = 0;
    script_nesting = 0;
    script_halted = 0;

    if (too_large)
        script_error("Script file exceeds text buffer size limit of %ld bytes.\n",
                     (long)SCRIPT_TEXT_BYTES);
    else
        script_compile_all();

    script_set_word(0, script_write_position, true);

    if (script_warning_count || script_error_count)
        script_printf("Found %ld warning(s), %ld error(s).\n", (long)script_warning_count,
                      (long)script_error_count);

    if (script_warning_count && !script_error_count && script_extra_group_opened &&
        !use_internal_defaults) {
        script_printf("\nWarnings found in %s file.  You should backup the original copies before\n",
                      name);
        script_printf("before attempting to modify them.  Do you want to use the\n");
        script_printf("INTERNAL DEFAULTS (y/N)?\n");
        // Returning on a yes leaves the size summary out, since the flag set here makes
        // script_compile_startup compile again.
        if (answered_yes()) {
            use_internal_defaults = 1;
            script_printf(" Yes\n");
            return;
        }
    }

    if (script_error_count) {
        if (use_internal_defaults) {
            std::string message = std::string("\nError in ") + name + ".";
            script_leave(message.c_str());
        }
        return;
    }

    script_total_lines += script_line_number;
    // Word 0 is left out of the size: a write position of 101 means 100 words, or 400 bytes.
    script_printf("Code Size:%ld bytes(%ld labels).\n", (long)((script_write_position - 1) * 4),
                  (long)script_label_count);
}

void script_compile_buffer(const char *name, const char *text, size_t length)
{
    script_printf("Compiling: '%s'.\n", name);
    bool too_large = length > (size_t)SCRIPT_TEXT_BYTES;
    size_t kept = too_large ? 0 : length;
    std::memcpy(script_text, text, kept);
    compile_loaded_text(name, (int32_t)kept, too_large);
}

void script_compile_file(const char *name)
{
    if (!use_internal_defaults && !plain_file_exists(name)) {
        script_printf("Missing external con file(s).\n");
        script_printf("COPY INTERNAL DEFAULTS TO DIRECTORY(Y/n)?\n");
        if (answered_yes()) {
            script_printf(" Yes\n");
            script_copy_default_files();
        }
    }

    int32_t handle = eng_file_open(name, use_internal_defaults);
    if (handle < 0) {
        if (use_internal_defaults) {
            script_leave("\nMissing con file(s).");
            return;
        }
        // No text was compiled in this case; the switch alone tells script_compile_startup to try
        // again with the internal files.
        use_internal_defaults = 1;
        return;
    }

    script_printf("Compiling: '%s'.\n", name);
    int32_t length = eng_file_length(handle);
    bool too_large = length > SCRIPT_TEXT_BYTES;
    int32_t got = 0;
    if (!too_large && length > 0) {
        got = eng_file_read(handle, script_text, length);
        // A failed read is compiled as an empty text.
        if (got < 0)
            got = 0;
    }
    eng_file_close(handle);
    compile_loaded_text(name, got, too_large);
}

void script_compile_startup(const char *name)
{
    if (!name)
        name = default_file_names[0];
    script_compile_file(name);
    if (use_internal_defaults) {
        script_printf("  * Writing defaults to current directory.\n");
        script_compile_file(name);
    }
}
