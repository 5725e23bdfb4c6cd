// Command-line options. The program entry passes an empty list, so only the
// defaults take effect, but every option keeps its meaning.
#include "shell/shell.h"
#include "player/player.h"
#include "script/script.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Turns an argument list into the global settings that start-up reads afterwards.
// cmdline_read_options first writes a set of defaults, then sorts each argument by its first
// character and hands those that begin with a slash to read_option, which picks a case by letter
// and stores straight into shared globals such as start_mode and the pending_ values. No result is
// returned: a request for help, an unknown letter or an unusable script file ends the process
// instead.
static const char *const help_lines[] = {
    " ?, /?         This help message",
    " /l##          Level (1-11)",
    " /v#           Volume (1-4)",
    " /s#           Skill (1-4)",
    " /r            Record demo",
    " /dFILE        Start to play demo FILE",
    " /m            No monsters",
    " /ns           No sound",
    " /nm           No music",
    " /t#           Respawn, 1 = Monsters, 2 = Items, 3 = Inventory, x = All",
    " /c#           MP mode, 1 = ZovaVuvuv(spawn), 2 = Coop, 3 = Zovavuvuv(no spawn)",
    " /q#           Fake multiplayer (2-8 players)",
    " /a            Use player AI (fake multiplayer only)",
    " /i#           Network mode (1/0) (multiplayer only) (default == 1)",
    " /f#           Send fewer packets (1, 2, 4) (multiplayer only)",
    " /gFILE, /g... Use multiple group files (must be last on command line)",
    " /xFILE        Compile FILE (default GAME.CON)",
    " /u#########   User's favorite weapon order (default: 3425689071)",
    " /#            Load and run a game (slot 0-9)",
    " /z            Skip memory check",
    " -map FILE     Use a map FILE",
    " -name NAME    Foward NAME",
    " -net          Net mode game",
};

// A null list or a null first entry is allowed; the program name then prints as nothing.
void cmdline_print_help(char **argv)
{
    std::printf("Command line help.  %s [/flags...]\n", argv && argv[0] ? argv[0] : "");
    for (const char *line : help_lines)
        std::printf("%s\n", line);
}

[[noreturn]] static void help_and_exit(char **argv, int code)
{
    cmdline_print_help(argv);
    std::exit(code);
}

// Copies a file name given with an option, adding the extension when the
// name has no dot. Refuses names that do not fit rather than cutting them.
static bool copy_option_name(char *out, size_t size, const char *name, const char *extension)
{
    size_t length = std::strlen(name);
    // A dot anywhere in the name counts, even in a folder part, so "maps.old/one" gets no
    // extension.
    bool add = std::strchr(name, '.') == nullptr;
    // The extension counts only when it will be added, and >= keeps a byte for the terminator.
    // With 128 bytes and ".grp", 123 characters without a dot still fit (123 + 4 = 127), while 124
    // are refused.
    if (length == 0 || length + (add ? std::strlen(extension) : 0) >= size) {
        std::printf("File name not usable: '%s'\n", name);
        return false;
    }
    std::snprintf(out, size, "%s%s", name, add ? extension : "");
    return true;
}

// Changes row 0 of weapon_order_table only. An empty value restores the standard order; otherwise
// the leading digits are taken one per slot.
static void set_weapon_order(const char *digits)
{
    int32_t *row = weapon_order_table[0];
    if (*digits == '\0') {
        static const int32_t standard[10] = {3, 4, 5, 7, 8, 6, 0, 2, 9, 1};
        std::memcpy(row, standard, sizeof(standard));
        std::printf("Using default weapon orders.\n");
        return;
    }
    int n = 0;
    // Stops at the first character that is not a digit, which includes the terminator, or after
    // ten digits.
    for (; digits[n] >= '0' && digits[n] <= '9' && n < 10; n++)
        row[n] = digits[n] - '0';
    // Slots left without a digit are filled, so the row never keeps old entries: "345" gives 3 4 5
    // 2 2 2 2 2 2 1.
    for (int i = n; i < 10; i++)
        row[i] = i == 9 ? 1 : 2;
    std::printf("Using favorite weapon order(s).\n");
}

// Applies one slash option. The letter may be in either case and its value follows without a
// space. Options take effect in the order given, so a later one overwrites what an earlier one
// stored in the same global.
static void read_option(char **argv, const char *arg)
{
    char letter = arg[1];
    const char *value = arg + 2;
    if (letter >= 'A' && letter <= 'Z')
        letter = letter - 'A' + 'a';
    // A value that does not start with a number gives 0. The cases for level and volume need at
    // least 1 and ignore it, while the skill case accepts it as skill 0.
    long number = std::atol(value);

    if (letter >= '0' && letter <= '9') {
        // The slot is stored two higher because 0 and 1 already stand for the title and a new
        // level: /3 gives 5, and game_main_prepare reads slot 5 - 2 = 3. Only one digit is looked
        // at.
        start_mode = letter - '0' + 2;
        return;
    }
    switch (letter) {
    case 'a':
        player_ai = 1;
        std::printf("Other player AI.\n");
        break;
    case 'c':
        switch (*value) {
        case '1': pending_game_type = 0; std::printf("Zovavuvuv (spawn).\n"); break;
        case '2': pending_game_type = 1; std::printf("Cooperative play.\n"); break;
        case '3': pending_game_type = 2; std::printf("Zovavuvuv (no spawn).\n"); break;
        // A missing or unknown digit selects type 0, without a message.
        default: pending_game_type = 0; break;
        }
        break;
    case 'd':
        // Once set, this name takes the place of demo number 1 in demo_open_playback.
        if (copy_option_name(demo_file_name, sizeof(demo_file_name), value, ".dmo"))
            std::printf("Play demo %s.\n", demo_file_name);
        break;
    case 'f':
        if (number == 1 || number == 2 || number == 4)
            packet_interval = int8_t(number);
        if (number == 4)
            stub_noop();                // the network layer's slow-link setting
        break;
    case 'g': {
        char name[128];
        if (!copy_option_name(name, sizeof(name), value, ".grp"))
            break;
        extra_group_handle = eng_group_open(name);
        // A group that cannot be opened is only reported; start-up goes on and the script flag
        // stays as it was.
        if (extra_group_handle >= 0) {
            script_extra_group_opened = 1;
            std::printf("Using group file %s.\n", name);
        }
        else
            std::printf("Could not find group file %s.\n", name);
        break;
    }
    case 'i':
        if (*value == '0' || *value == '1') {
            net_mode = int8_t(*value - '0');
            std::printf("Network Mode %d\n", net_mode);
        }
        break;
    case 'j':
        std::printf("Vask Horle 3D (FULL VERSION) v%s\n", "1.4");
        std::exit(0);
    case 'l':
        // Level numbers below 1 would index before the episode's first level.
        if (number >= 1) {
            start_mode = 1;
            // The remainder keeps the index within 0-10: /l3 gives 2, /l11 gives 10 and /l12 wraps
            // round to 0.
            current_level = pending_level = int32_t((number - 1) % 11);
        }
        break;
    case 'm':
        // Setting bit 0x20 turns an ASCII capital into its small letter, so a value starting with
        // a or A makes this option do nothing.
        if ((value[0] | 0x20) == 'a')
            break;
        pending_monsters_off = 1;
        current_difficulty = pending_difficulty = 0;
        std::printf("Monsters off.\n");
        break;
    case 'n':
        if ((value[0] | 0x20) == 's') {
            sound_off_option = 2;
            std::printf("Sound off.\n");
        } else if ((value[0] | 0x20) == 'm') {
            music_off_option = 1;
            std::printf("Music off.\n");
        } else {
            help_and_exit(argv, -1);
        }
        break;
    case 'q': {
        // At least the local player takes part, at most sixteen.
        long n = *value ? number % 17 : 1;
        // The remainder caps the count at 16 and the test lifts anything below 1: /q8 gives 8,
        // /q20 gives 3, and /q17 gives 0, which becomes 1.
        players_in_game = int32_t(n < 1 ? 1 : n);
        pending_game_type = game_type = 0;
        pending_markers = markers = 1;
        pending_respawn_monsters = respawn_monsters = 1;
        pending_respawn_items = respawn_items = 1;
        pending_respawn_inventory = respawn_inventory = 1;
        std::printf("Fake multiplayer mode.\n");
        break;
    }
    case 'r':
        pending_demo_state = 1;
        std::printf("Demo record mode on.\n");
        break;
    case 's':
        // a negative skill would index before the skill tables
        if (number < 0)
            break;
        // Skill wraps after 4: /s5 gives 0 and /s7 gives 2. Skill 4 also switches on monster
        // respawn, in the current and the pending setting alike.
        current_difficulty = pending_difficulty = int32_t(number % 5);
        if (pending_difficulty == 4)
            pending_respawn_monsters = respawn_monsters = 1;
        break;
    case 't':
        switch (*value) {
        case '1': pending_respawn_monsters = 1; break;
        case '2': pending_respawn_items = 1; break;
        case '3': pending_respawn_inventory = 1; break;
        default:
            pending_respawn_monsters = pending_respawn_items = pending_respawn_inventory = 1;
            break;
        }
        std::printf("Respawn on.\n");
        break;
    case 'u':
        set_weapon_order(value);
        break;
    case 'v':
        // Only the four episodes the level tables hold.
        if (number >= 1 && number <= 4) {
            start_mode = 1;
            current_volume = pending_volume = int32_t(number - 1);
        }
        break;
    case 'w':
        position_readout_on = 1;
        break;
    case 'x':
        // The empty extension leaves the name as typed. A name that does not fit or a file that
        // does not exist stops the program, so the game never starts with a different script from
        // the one asked for.
        if (!copy_option_name(script_file_name, sizeof(script_file_name), value, ""))
            std::exit(-1);
        if (!game_file_exists(script_file_name)) {
            std::printf("Could not find con file '%s'.\n", script_file_name);
            std::exit(-1);
        }
        std::printf("Using con file: '%s'\n", script_file_name);
        break;
    case 'z':
        break;
    default:
        help_and_exit(argv, 0);
    }
}

void cmdline_read_options(int argc, char **argv)
{
    // These defaults come before the early return, so they are written even when there are no
    // arguments to read.
    config.messages = 1;
    cheat_invulnerable = 0;
    pending_respawn_items = 0;
    pending_respawn_monsters = 0;
    pending_respawn_inventory = 0;
    start_mode = 0;
    cheat_money_shower = 0;
    current_difficulty = pending_difficulty = 2;

    if (argc <= 1 || !argv)
        return;
    for (int i = 1; i < argc; i++) {
        const char *arg = argv[i];
        if (!arg)
            continue;
        if (std::strcmp(arg, "-8") == 0)
            slow_uart_mode = 1;
        else if (arg[0] == '?')
            help_and_exit(argv, -1);
        else if (arg[0] == '/')
            read_option(argv, arg);
    }
}
