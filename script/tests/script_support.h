#pragma once
// Helpers for compiling scripts held in memory and watching what the
// compiler prints.
#include <string>
#include <vector>

// thrown by the leave hook in place of ending the process
struct ScriptLeave {
    std::string message;
};

// Tables back to program start, output captured, leaving throws ScriptLeave,
// and `typed` is the answer to the yes/no prompts.
void script_test_reset(int typed = 0);
std::string &script_test_output();

// "\n" line ends become "\r\n", as the game's script files are written
std::string crlf(const std::string &text);

// Compiles text as the main file "GAME.CON" and returns what was printed.
std::string compile_text(const std::string &text);

// Words 1 .. write_position - 1 of the code.
std::vector<int> compiled_words();

// A scratch current directory for file tests; the old one comes back after.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    void write(const std::string &name, const std::string &bytes) const;
    const std::string &path() const { return dir_; }

private:
    std::string dir_;
    std::string old_;
};
