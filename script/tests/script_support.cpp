/*
 * Connects the script compiler to the tests through its three hooks: printed text is appended to
 * one string, leaving throws ScriptLeave, and a prompt gets a preset answer. script_test_reset
 * installs the hooks, so it has to run before anything is compiled. The string and the answer are
 * shared by the whole test program and last until the next reset.
 */
#include "script_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "script/script.h"

static std::string output;
static int typed_answer;

static void capture(const char *text)
{
    output += text;
}

static void leave_by_throwing(const char *message)
{
    throw ScriptLeave{message};
}

static int typed()
{
    return typed_answer;
}

void script_test_reset(int answer)
{
    script_reset_tables();
    output.clear();
    typed_answer = answer;
    script_output = capture;
    script_leave = leave_by_throwing;
    script_typed_char = typed;
    script_extra_group_opened = 0;
}

std::string &script_test_output()
{
    return output;
}

std::string crlf(const std::string &text)
{
    std::string out;
    for (char c : text) {
        // Expects bare line feeds; text that already has CR LF would end up with two CRs.
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

std::string compile_text(const std::string &text)
{
    output.clear();
    script_compile_buffer("GAME.CON", text.data(), text.size());
    return output;
}

std::vector<int> compiled_words()
{
    return std::vector<int>(script_code + 1, script_code + script_write_position);
}

ScratchDirectory::ScratchDirectory()
{
    char templ[] = "/tmp/quorin-script-XXXXXX";
    // mkdtemp overwrites the X characters in place, so the template must be a writable array.
    dir_ = mkdtemp(templ);
    old_ = std::filesystem::current_path().string();
    std::filesystem::current_path(dir_);
}

ScratchDirectory::~ScratchDirectory()
{
    // Steps out first, so that the process is not left standing in a removed directory.
    std::filesystem::current_path(old_);
    std::error_code ec;
    // The error_code form reports a failure without throwing, which a destructor must not do.
    std::filesystem::remove_all(dir_, ec);
}

void ScratchDirectory::write(const std::string &name, const std::string &bytes) const
{
    FILE *f = std::fopen((dir_ + "/" + name).c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}
