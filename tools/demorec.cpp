// demorec: records the bundled demos by playing levels from fixed input
// scripts through the game's own recorder, so that the demos always follow
// the running code and the file format. Runs in a folder that holds the
// group file and the scripts, as the game's own folder does.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "launcher/launcher.h"
#include "level/level.h"
#include "player/player.h"
#include "shell/shell.h"

// All scripts are parsed before the game starts, so a bad line in the last one stops the run
// before any demo is made. The game is then prepared once, with SDL's dummy drivers by default,
// and the scripts are played in turn in that one process. For each tick an input goes into the
// local player's queue and game_tick() is called. The recording appears as demo1.dmo in the
// current folder and is moved to its final name before the next script begins. The hash lines
// gather in memory and reach their file only after every script has succeeded.
static const char USAGE[] =
    "usage: demorec --out DIR --hashes FILE SCRIPT...\n"
    "Plays each SCRIPT (NAME.txt) from a new game and writes the recording as DIR/NAME.dmo,\n"
    "and one line per demo with the state hashes of its checkpoints to FILE.  A script's lines:\n"
    "  level EPISODE LEVEL SKILL       where the game starts, all counted from 1\n"
    "  ticks N [forward F] [side S] [turn T] [pitch P] [weapon W] [ACTION...]\n"
    "                                  N ticks of the same input; movement is along the\n"
    "                                  player's facing, actions: fire open jump crouch\n"
    "                                  run kick\n"
    "Lines starting with # are comments.  Every 25th tick and the last are checkpoints.\n";

namespace {

// A script of 60 ticks gives hashes after ticks 25, 50 and 60; one of 50 ticks gives only two,
// because its last tick is already a checkpoint.
constexpr int CHECKPOINT = 25;

// Inputs a line does not name stay 0, so nothing carries over from the step before. Keep turn and
// pitch within -128..127, because record() narrows them to int8_t.
struct Step {
    int32_t ticks = 0, forward = 0, side = 0, turn = 0, pitch = 0;
    uint32_t bits = 0;
};

// The start values count from 1, and the defaults hold when a script has no level line.
struct Script {
    int32_t episode = 1, level = 1, skill = 2;
    std::vector<Step> steps;
};

// Stops at the first bad line with a message of the form path:line: reason. On failure the script
// may be half filled, so the caller must drop it.
bool read_script(const std::string &path, Script *script, std::string *error)
{
    std::ifstream in(path);
    if (!in) {
        *error = path + ": cannot be read";
        return false;
    }
    static const struct {
        const char *name;
        uint32_t bit;
    } actions[] = {{"fire", INPUT_FIRE},   {"open", INPUT_OPEN}, {"jump", INPUT_JUMP},
                   {"crouch", INPUT_CROUCH}, {"run", INPUT_RUN}, {"kick", INPUT_QUICK_KICK}};
    std::string line;
    for (int number = 1; std::getline(in, line); number++) {
        std::istringstream words(line);
        std::string word;
        // A blank line yields no word and is skipped like a comment; the loop still counts it, so
        // messages give the real line number.
        if (!(words >> word) || word[0] == '#')
            continue;
        // Returns false in every case, so that a caller can set the message and leave in one
        // statement.
        auto bad = [&](const std::string &why) {
            *error = path + ":" + std::to_string(number) + ": " + why;
            return false;
        };
        // A script has one starting place, so a second level line replaces the first, wherever it
        // stands.
        if (word == "level") {
            if (!(words >> script->episode >> script->level >> script->skill))
                return bad("level needs an episode, a level and a skill");
            continue;
        }
        if (word != "ticks")
            return bad("unknown line \"" + word + "\"");
        Step step;
        if (!(words >> step.ticks) || step.ticks < 1)
            return bad("ticks needs a count of 1 or more");
        while (words >> word) {
            // Points at the field for one of the four numeric inputs and is null for any other
            // word, which then falls through to the weapon and action tests.
            int32_t *value = word == "forward" ? &step.forward : word == "side" ? &step.side
                           : word == "turn" ? &step.turn : word == "pitch" ? &step.pitch : nullptr;
            if (value) {
                if (!(words >> *value))
                    return bad(word + " needs a number");
                continue;
            }
            if (word == "weapon") {
                int32_t w;
                if (!(words >> w) || w < 1 || w > 10)
                    return bad("weapon needs a number 1-10");
                // The weapon number shares the word with the action bits, so it is shifted into
                // its own place; without a weapon word that place stays 0.
                step.bits |= uint32_t(w) << INPUT_WEAPON_SHIFT;
                continue;
            }
            bool known = false;
            for (const auto &a : actions)
                if (word == a.name) {
                    step.bits |= a.bit;
                    known = true;
                }
            if (!known)
                return bad("unknown input \"" + word + "\"");
        }
        script->steps.push_back(step);
    }
    if (script->steps.empty()) {
        *error = path + ": no ticks";
        return false;
    }
    return true;
}

// the start-up talks on standard output; the tool's own lines go to standard error
struct QuietStdout {
    int saved;
    QuietStdout()
    {
        // Text still waiting in the stdio buffer belongs to the real output and would be lost if
        // it were flushed after the switch.
        std::fflush(stdout);
        saved = dup(1);
        FILE *null = std::fopen("/dev/null", "w");
        // Descriptor 1 becomes a duplicate of the null device's descriptor, so closing the stream
        // afterwards leaves it open.
        dup2(fileno(null), 1);
        std::fclose(null);
    }
    ~QuietStdout()
    {
        // Must come before the switch back, or buffered start-up text would appear on the real
        // output.
        std::fflush(stdout);
        dup2(saved, 1);
        close(saved);
    }
};

// one recording: a new game at the script's level, the ticks, the close
bool record(const Script &script, std::vector<uint64_t> *hashes)
{
    // The game counts from 0: episode 1, level 3, skill 2 become 0, 2 and 1.
    pending_volume = script.episode - 1;
    pending_level = script.level - 1;
    pending_difficulty = script.skill - 1;
    pending_demo_state = 1;
    level_begin_game(int8_t(pending_volume), int8_t(pending_level), int8_t(pending_difficulty));
    level_load_and_start(ENTRY_NEW_GAME);
    // Recording was asked for above; any other state here means it did not begin, and no tick is
    // played.
    if (demo_state != 1)
        return false;
    int32_t tick = 0;
    for (const Step &step : script.steps)
        for (int32_t n = 0; n < step.ticks; n++) {
            PlayerInput in{};
            // Worked out afresh each tick from the player's current angle, so that a step which
            // also turns keeps moving along the new facing.
            input_rotate_movement(&in, players[my_player].angle, step.forward, step.side);
            in.turn = int8_t(step.turn);
            in.pitch = int8_t(step.pitch);
            in.bits = step.bits;
            // The end index runs on without wrapping and is masked only on access, which needs
            // INPUT_QUEUE_TICKS to be a power of two. The slot is filled before the index moves
            // past it.
            tick_input_queue[input_queue_end[my_player] & (INPUT_QUEUE_TICKS - 1)][my_player] = in;
            input_queue_end[my_player]++;
            game_tick();
            tick++;
            if (tick % CHECKPOINT == 0)
                hashes->push_back(game_state_hash());
        }
    if (tick % CHECKPOINT != 0)
        hashes->push_back(game_state_hash());
    // The recording has to be closed before main() renames its file.
    demo_close_record();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    std::string out, hash_file;
    std::vector<std::string> scripts;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(USAGE, stdout);
            return 0;
        }
        if (a == "--out" && i + 1 < argc)
            out = argv[++i];
        else if (a == "--hashes" && i + 1 < argc)
            hash_file = argv[++i];
        else
            scripts.push_back(a);
    }
    if (out.empty() || hash_file.empty() || scripts.empty()) {
        std::fputs(USAGE, stderr);
        return 1;
    }
    std::vector<Script> parsed(scripts.size());
    for (size_t i = 0; i < scripts.size(); i++) {
        std::string error;
        if (!read_script(scripts[i], &parsed[i], &error)) {
            std::fprintf(stderr, "demorec: %s\n", error.c_str());
            return 1;
        }
    }

    // The final 0 keeps a value already set in the environment. Both must be set before SDL
    // starts, since it chooses its drivers then.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::filesystem::create_directories(out);
    std::string table;
    {
        // Lives to the end of this block, so the early returns inside it restore standard output
        // too.
        QuietStdout quiet;
        SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER);
        launcher_choice = LauncherChoice{0, 0, 0, 320, 200};
        game_main_prepare(0, nullptr);
        sdl_remove_ticker();
        for (size_t i = 0; i < scripts.size(); i++) {
            std::vector<uint64_t> hashes;
            if (!record(parsed[i], &hashes)) {
                std::fprintf(stderr, "demorec: %s: demo1.dmo could not be created here\n", scripts[i].c_str());
                return 1;
            }
            // Only the stem counts: a/intro.txt and b/intro.txt would both become intro.dmo, so
            // scripts need distinct stems.
            std::string name = std::filesystem::path(scripts[i]).stem().string() + ".dmo";
            std::error_code ec;
            // A rename cannot cross file systems, so DIR must be on the same one as the current
            // folder.
            std::filesystem::rename("demo1.dmo", std::filesystem::path(out) / name, ec);
            if (ec) {
                std::fprintf(stderr, "demorec: %s: %s\n", name.c_str(), ec.message().c_str());
                return 1;
            }
            const PlayerState &p = players[my_player];
            std::fprintf(stderr, "demorec: %s: %d ticks, ends in sector %d at (%d, %d) facing %d, health %d\n", name.c_str(),
                         int(demo_total_records), int(p.sector), int(p.x), int(p.y), int(p.angle),
                         p.sprite >= 0 ? int(sprites[p.sprite].strength) : 0);
            table += name;
            for (uint64_t h : hashes) {
                char hex[24];
                std::snprintf(hex, sizeof(hex), " %016llx", static_cast<unsigned long long>(h));
                table += hex;
            }
            table += "\n";
        }
    }
    std::ofstream hashes(hash_file);
    hashes << table;
    // A stream that failed to open ignores the write and still tests false here, so the opening
    // needs no check of its own.
    if (!hashes) {
        std::fprintf(stderr, "demorec: %s could not be written\n", hash_file.c_str());
        return 1;
    }
    return 0;
}
