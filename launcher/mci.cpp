// A small MCI command-string interpreter: one sequencer device under an alias,
// played by an external MIDI player program when one is installed.
#include "launcher/launcher.h"
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs before the command is parsed, so it also sees commands that are then refused. Null means no
// hook.
void (*mci_command_hook)(const char *command);

// Never null, because mci_set_backend turns null into the player, so the calls through it need no
// check.
static const MciBackend *mci_backend = &mci_player_backend;
static int32_t mci_device_state;          // 0 closed, 1 open, 2 playing
static char mci_alias[64];
static char mci_file[256];

void mci_set_backend(const MciBackend *backend)
{
    mci_backend = backend ? backend : &mci_player_backend;
}

int32_t mci_state()
{
    return mci_device_state;
}

// ---------------------------------------------------------------------------
// the player program

static pid_t player_pid;
static int32_t player_missing_said;

// Runs in the parent before the fork, since getenv and std::string must not be used in the child.
// The path holds a usable program only when the result is 1; after a 0 it may hold the last
// candidate tried.
static int32_t player_find(char *path, size_t size)
{
    const char *env = std::getenv("PATH");
    std::string dirs = env ? env : "/usr/bin:/bin";
    size_t start = 0;
    // The <= lets a start equal to the length through, which find and substr both accept. For
    // "/a:" the second pass has start 3, gets an empty name and skips it; then start becomes 4 and
    // the loop ends.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        if (!dir.empty()) {
            std::snprintf(path, size, "%s/timidity", dir.c_str());
            if (access(path, X_OK) == 0)
                return 1;
        }
        start = end + 1;
    }
    return 0;
}

// Waits after the signal, so the old player is reaped and silent before another can start. A
// player that ended by itself stays a zombie until this wait, so its pid cannot have gone to
// another process.
static void player_stop()
{
    if (player_pid > 0) {
        kill(player_pid, SIGTERM);
        waitpid(player_pid, nullptr, 0);
        player_pid = 0;
    }
}

static void player_stop_at_exit()
{
    player_stop();
}

static int32_t player_play(const char *file)
{
    player_stop();
    char path[1024];
    if (!player_find(path, sizeof path)) {
        if (!player_missing_said)
            std::printf("MCI: no MIDI player (timidity) found; music is silent.\n");
        player_missing_said = 1;
        return 0;   // the device still plays, silently
    }
    static int32_t atexit_set;
    // Registered once however many songs are played; a failed registration is tried again at the
    // next play.
    if (!atexit_set && std::atexit(player_stop_at_exit) == 0)
        atexit_set = 1;

    int devnull = open("/dev/null", O_RDWR | O_CLOEXEC);
    // Taken before the fork so that the child can tell whether its parent is still the same
    // process.
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) {
        if (devnull >= 0)
            close(devnull);
        return 0;
    }
    if (pid == 0) {
        // only async-signal-safe calls here: the parent has other threads
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, the death signal would never come; a
        // changed parent pid reveals that case.
        if (getppid() != parent)
            _exit(0);
        if (devnull >= 0) {
            dup2(devnull, 0);
            dup2(devnull, 1);
            dup2(devnull, 2);
        }
        char *const argv[] = {const_cast<char *>("timidity"), const_cast<char *>(file), nullptr};
        execv(path, argv);
        // Reached only if execv failed. _exit skips the exit handlers and the buffered output
        // copied from the parent.
        _exit(127);
    }
    if (devnull >= 0)
        close(devnull);
    player_pid = pid;
    return 0;
}

const MciBackend mci_player_backend = {player_play, player_stop};

// ---------------------------------------------------------------------------
// command strings

static int32_t mci_words(const char *command, char words[][256], int32_t max)
{
    int32_t n = 0;
    const char *p = command;
    while (*p) {
        while (*p && std::isspace(uint8_t(*p)))
            p++;
        if (!*p)
            break;
        // Tested only when another word begins, so eight words followed by spaces still pass and a
        // ninth fails.
        if (n == max)
            return -1;
        int32_t len = 0;
        while (*p && !std::isspace(uint8_t(*p))) {
            if (len == 255)
                return -1;
            words[n][len++] = *p++;
        }
        words[n][len] = 0;
        n++;
    }
    return n;
}

static int32_t mci_is(const char *word, const char *keyword)
{
    return strcasecmp(word, keyword) == 0;
}

// Keywords are checked before the device state, so a malformed OPEN reports its syntax error even
// while a device is open. Nothing is stored until every check has passed.
static int32_t mci_open(char words[][256], int32_t n)
{
    if (n < 2)
        return MCIERR_MISSING_PARAMETER;
    const char *alias = words[1];
    // Options come in pairs from word 2: "OPEN VH3DMUS.MID TYPE SEQUENCER ALIAS MUSIC" has n = 6
    // and visits i = 2 and 4. Without ALIAS the file name serves as the alias.
    for (int32_t i = 2; i < n; i += 2) {
        if (i + 1 >= n)
            return MCIERR_MISSING_PARAMETER;
        if (mci_is(words[i], "type")) {
            if (!mci_is(words[i + 1], "sequencer"))
                return MCIERR_INVALID_DEVICE_NAME;
        } else if (mci_is(words[i], "alias")) {
            alias = words[i + 1];
        } else {
            return MCIERR_UNRECOGNIZED_KEYWORD;
        }
    }
    if (mci_device_state != 0)
        return strcasecmp(alias, mci_alias) == 0 ? MCIERR_DUPLICATE_ALIAS : MCIERR_DEVICE_OPEN;
    // Opened only to prove that the file can be read; the backend is later given the name.
    FILE *f = std::fopen(words[1], "rb");
    if (!f)
        return MCIERR_FILE_NOT_FOUND;
    std::fclose(f);
    std::snprintf(mci_alias, sizeof mci_alias, "%s", alias);
    std::snprintf(mci_file, sizeof mci_file, "%s", words[1]);
    mci_device_state = 1;
    return MCI_OK;
}

int32_t mci_send_string(const char *command)
{
    if (mci_command_hook)
        mci_command_hook(command);
    char words[8][256];
    int32_t n = mci_words(command, words, 8);
    if (n < 0)
        return MCIERR_UNRECOGNIZED_KEYWORD;
    if (n == 0)
        return MCIERR_MISSING_COMMAND_STRING;

    if (mci_is(words[0], "open"))
        return mci_open(words, n);
    if (!mci_is(words[0], "play") && !mci_is(words[0], "stop") && !mci_is(words[0], "close"))
        return MCIERR_UNRECOGNIZED_COMMAND;
    if (n < 2)
        return MCIERR_MISSING_PARAMETER;
    // The state is tested too because CLOSE leaves the old alias in mci_alias.
    if (mci_device_state == 0 || strcasecmp(words[1], mci_alias) != 0)
        return MCIERR_INVALID_DEVICE_NAME;

    if (mci_is(words[0], "play")) {
        if (n == 4 && mci_is(words[2], "from")) {
            char *end;
            long from = std::strtol(words[3], &end, 10);
            // The first test refuses trailing text such as "12x", the second a word without
            // digits.
            if (*end || end == words[3])
                return MCIERR_BAD_INTEGER;
            if (from != 0)
                return MCIERR_UNSUPPORTED_FUNCTION;   // the player cannot seek
        } else if (n != 2) {
            return MCIERR_UNRECOGNIZED_KEYWORD;
        }
        // The state stays 2 when a song ends by itself, so stop may be called for a player that
        // has already finished.
        if (mci_device_state == 2)
            mci_backend->stop();
        mci_backend->play(mci_file);
        mci_device_state = 2;
        return MCI_OK;
    }
    if (n != 2)
        return MCIERR_UNRECOGNIZED_KEYWORD;
    if (mci_device_state == 2)
        mci_backend->stop();
    // STOP keeps the alias and file, so a later PLAY starts the same song again; after CLOSE a new
    // OPEN is needed.
    mci_device_state = mci_is(words[0], "close") ? 0 : 1;
    return MCI_OK;
}
