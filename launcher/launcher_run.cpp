// Running the launcher: the scripted front end for tests and automation, the
// window otherwise, and opening the About page's links.
#include "launcher/launcher.h"
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

// Decides how the launcher runs and yields 1 for launch, 0 for quit or a negative value for
// failure, which the program entry turns into its next step. A script in the environment drives
// the same dialog model a user would, word by word, until a command closes it; without one, the
// window front end takes over. Link opening is separate: it turns a label's text into a target and
// hands that to the desktop's opener.
extern char **environ;

int32_t launcher_run()
{
    // Being set is what counts: a variable set to nothing still picks the script path, which then
    // fails with -1 because no word closes the dialog.
    const char *script = std::getenv("QUORIN_LAUNCHER_SCRIPT");
    if (script)
        return launcher_run_script(script);
    return launcher_run_window();
}

// ---------------------------------------------------------------------------
// script: words separated by blanks or commas, applied in order:
//   warp | episode=N | level=N | resolution=N | tab=N | key=NAME | launch | quit
// (N are rows from 0; NAME is tab, backtab, up, down, left, right, space,
// return, escape, alt+l or alt+q)

static int32_t script_number(const char *text, int32_t *value)
{
    char *end;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    // The whole argument must be a number, so "level=" and "level=3x" both fail. Negative rows do
    // pass here and reach the dialog model unchanged.
    if (end == text || *end || errno || v < INT_MIN || v > INT_MAX)
        return 0;
    *value = int32_t(v);
    return 1;
}

static int32_t script_key(const char *name, LauncherKey *key)
{
    static const struct {
        const char *name;
        LauncherKey key;
    } keys[] = {
        {"tab", LKEY_TAB},       {"backtab", LKEY_BACKTAB}, {"up", LKEY_UP},
        {"down", LKEY_DOWN},     {"left", LKEY_LEFT},       {"right", LKEY_RIGHT},
        {"space", LKEY_SPACE},   {"return", LKEY_RETURN},   {"escape", LKEY_ESCAPE},
        {"alt+l", LKEY_ALT_L},   {"alt+q", LKEY_ALT_Q},
    };
    for (const auto &k : keys)
        if (std::strcmp(name, k.name) == 0) {
            *key = k.key;
            return 1;
        }
    return 0;
}

// Applies one word to the dialog and returns 0 if it isn't understood. The split is at the first
// '=': "key=alt+l" gives the name "key" and the argument "alt+l". Words without '=' must match a
// command exactly, so a bare "level" is refused, as is "warp=1".
static int32_t script_step(LauncherDialog *dlg, const char *word)
{
    const char *eq = std::strchr(word, '=');
    int32_t value = 0;
    if (!eq) {
        if (std::strcmp(word, "warp") == 0)
            launcher_dlg_command(dlg, LDLG_WARP);
        else if (std::strcmp(word, "launch") == 0)
            launcher_dlg_command(dlg, LDLG_LAUNCH);
        else if (std::strcmp(word, "quit") == 0)
            launcher_dlg_command(dlg, LDLG_QUIT);
        else
            return 0;
        return 1;
    }
    std::string_view name(word, size_t(eq - word));
    const char *arg = eq + 1;
    if (name == "key") {
        LauncherKey key;
        if (!script_key(arg, &key))
            return 0;
        launcher_dlg_key(dlg, key);
        return 1;
    }
    // Every remaining name takes a number, so "key" has to be handled before this point.
    if (!script_number(arg, &value))
        return 0;
    if (name == "episode")
        launcher_dlg_select_row(dlg, LDLG_EPISODE, value);
    else if (name == "level")
        launcher_dlg_select_row(dlg, LDLG_LEVEL, value);
    else if (name == "resolution")
        launcher_dlg_select_row(dlg, LDLG_RESOLUTION, value);
    else if (name == "tab")
        launcher_dlg_select_tab(dlg, value);
    else
        return 0;
    return 1;
}

int32_t launcher_run_script(const char *script)
{
    LauncherDialog dlg;
    launcher_dlg_init(&dlg);
    const char *p = script;
    // Closing the dialog ends the loop, so words after "launch" or "quit" are never read, not even
    // to check them.
    while (*p && !dlg.closed) {
        while (*p == ' ' || *p == ',' || *p == '\t' || *p == '\n')
            p++;
        // Trailing separators end up here; without this test an empty word would reach script_step
        // and be reported as an error.
        if (!*p)
            break;
        char word[64];
        size_t len = std::strcspn(p, " ,\t\n");
        // One byte is kept for the terminator, so the longest word accepted is 63 characters.
        if (len >= sizeof word) {
            std::fprintf(stderr, "Launcher script: word too long.\n");
            return -1;
        }
        std::memcpy(word, p, len);
        word[len] = 0;
        p += len;
        if (!script_step(&dlg, word)) {
            std::fprintf(stderr, "Launcher script: cannot understand \"%s\".\n", word);
            return -1;
        }
    }
    if (!dlg.closed) {
        std::fprintf(stderr, "Launcher script: ended without launch or quit.\n");
        return -1;
    }
    return dlg.result;
}

// ---------------------------------------------------------------------------
// links

void launcher_resolve_link(const char *text, char *out, int32_t size)
{
    if (text[0] != '.') {
        std::snprintf(out, size_t(size), "%s", text);   // an address: as it stands
        return;
    }
    // a path relative to the program's folder, written with backslashes
    char exe[PATH_MAX];
    // readlink adds no terminator, hence the spare byte and the explicit zero below.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        std::snprintf(exe, sizeof exe, ".");
    else {
        exe[n] = 0;
        char *slash = std::strrchr(exe, '/');
        if (slash)
            *slash = 0;
    }
    const char *rel = text;
    // Only a single leading dot is dropped: with the program at /opt/game/run, ".\docs\a.html"
    // becomes /opt/game/docs/a.html, while "..\a.html" keeps its dots.
    if (rel[0] == '.' && (rel[1] == '\\' || rel[1] == '/'))
        rel += 2;
    std::string path = std::string(exe) + "/" + rel;
    for (char &c : path)
        if (c == '\\')
            c = '/';
    std::snprintf(out, size_t(size), "%s", path.c_str());
}

int32_t launcher_open_link(const char *text)
{
    char target[PATH_MAX + 256];
    launcher_resolve_link(text, target, int32_t(sizeof target));

    // the desktop's opener, started directly: the label text never meets a shell
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Opened in the child only, so the opener's output is discarded while this process keeps its
    // own stdout and stderr.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char *const argv[] = {const_cast<char *>("xdg-open"), target, nullptr};
    pid_t pid;
    // posix_spawnp returns the error number itself rather than setting errno. Success means only
    // that the opener started; its own exit status isn't looked at.
    int err = posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) {
        std::fprintf(stderr, "Launcher: cannot open %s (xdg-open: %s).\n", target, std::strerror(err));
        return -1;
    }
    return 0;
}
