#pragma once
// Platform layer: program entry, the launcher dialog, the console, keyboard
// polling, MIDI music, the game clock and the fixed-result operations that
// stand for the back-ends this system does not have.
#include <atomic>
#include <cstdint>

#include "launcher/scan_codes.h"

// ---------------------------------------------------------------------------
// program entry and console

constexpr const char *QUORIN_VERSION = "v0.52b";
constexpr const char *QUORIN_HOMEPAGE = "https://quorin.example/";

int launcher_entry(int argc, char **argv);   // main's body; returns the exit code
void CConsole();                             // unbuffered stdout, title, first line

// SDL start-up and the game's main routine as the entry calls them; tests
// replace them to see what runs and in which order
extern int (*launcher_sdl_init)(uint32_t flags);
extern int (*launcher_game_main)(int argc, char **argv);

// ---------------------------------------------------------------------------
// launcher dialog: the choices, the model the front ends drive, the front ends

struct LauncherChoice {
    int32_t warp;       // "Warp to level" ticked at close
    int32_t episode;    // row 0-3
    int32_t level;      // row 0-11
    int32_t width;
    int32_t height;
};
extern LauncherChoice launcher_choice;
extern int32_t launcher_quit;

extern const int32_t launcher_res_widths[4];
extern const int32_t launcher_res_heights[4];

// control identifiers
constexpr int32_t LDLG_LAUNCH = 1;
constexpr int32_t LDLG_QUIT = 2;             // also the dialog's cancel
constexpr int32_t LDLG_BITMAP = 103;
constexpr int32_t LDLG_WARP = 1004;
constexpr int32_t LDLG_EPISODE = 1005;
constexpr int32_t LDLG_LEVEL = 1006;
constexpr int32_t LDLG_RESOLUTION = 1007;
constexpr int32_t LDLG_LINK_HOME = 1009;
constexpr int32_t LDLG_LINK_DOCS = 1010;
constexpr int32_t LDLG_GRP_NOTE = 1011;
constexpr int32_t LDLG_TITLE = 1012;
constexpr int32_t LDLG_TABS = 1013;
constexpr int32_t LDLG_FRAME = 1014;

constexpr int32_t LDLG_PAGE_GAME = 0;        // dialog 105
constexpr int32_t LDLG_PAGE_ABOUT = 1;       // dialog 104

enum LauncherControlKind { LCTL_BUTTON, LCTL_CHECK, LCTL_COMBO, LCTL_LABEL, LCTL_LINK, LCTL_GROUP,
                           LCTL_TABS, LCTL_BITMAP, LCTL_LINE };

struct LauncherControl {
    int32_t id;              // 0 for unnamed labels
    LauncherControlKind kind;
    int32_t page;            // -1: on the main dialog
    int32_t x, y, w, h;      // dialog units, relative to the dialog
    const char *text;
    int32_t centred;
};

struct LauncherCombo {
    int32_t id;
    int32_t rows;
    int32_t selected;
    int32_t enabled;
};

struct LauncherDialog {
    int32_t page_shown;          // -1 none
    int32_t tab_selected;
    int32_t page_enabled[2];
    int32_t warp_checked;
    LauncherCombo combos[3];     // 1005, 1006, 1007
    int32_t focus;               // control id with the keyboard focus
    int32_t dropped;             // combo id whose list is open, 0 none
    int32_t dropped_row;         // highlighted row of the open list
    int32_t pressed;             // button id held down by the mouse, 0 none
    int32_t link_hover;
    int32_t hover_link_id;       // link under the mouse, 0 none
    int32_t cursor_hand;         // 1: hand cursor, 0: arrow
    int32_t closed;
    int32_t result;              // 1 launch, 0 quit
    char title[64];              // label 1012
    int32_t open_request;        // link id clicked, for the front end to open; 0 none
};

// layout: every control of dialogs 102, 104 and 105
extern const LauncherControl launcher_controls[];
extern const int32_t launcher_control_count;
constexpr int32_t LDLG_WIDTH = 226;          // dialog units
constexpr int32_t LDLG_HEIGHT = 197;
constexpr int32_t LDLG_PAGE_X = 12;          // frame 1014 that parents the pages
constexpr int32_t LDLG_PAGE_Y = 24;
constexpr int32_t LDLG_ROW_H = 10;           // height of a row in an open list

// keys the model understands (the front ends translate theirs)
enum LauncherKey { LKEY_TAB, LKEY_BACKTAB, LKEY_UP, LKEY_DOWN, LKEY_LEFT, LKEY_RIGHT, LKEY_SPACE,
                   LKEY_RETURN, LKEY_ESCAPE, LKEY_ALT_L, LKEY_ALT_Q };

void launcher_dlg_init(LauncherDialog *dlg);             // both pages created, Game shown
void launcher_dlg_command(LauncherDialog *dlg, int32_t id);
void launcher_dlg_select_tab(LauncherDialog *dlg, int32_t index);
void launcher_dlg_select_row(LauncherDialog *dlg, int32_t combo_id, int32_t row);
void launcher_dlg_key(LauncherDialog *dlg, LauncherKey key);
void launcher_dlg_mouse_move(LauncherDialog *dlg, int32_t x, int32_t y);   // dialog units
void launcher_dlg_mouse_down(LauncherDialog *dlg, int32_t x, int32_t y);
void launcher_dlg_mouse_up(LauncherDialog *dlg, int32_t x, int32_t y);
void launcher_dlg_mouse_leave(LauncherDialog *dlg);
LauncherCombo *launcher_dlg_combo(LauncherDialog *dlg, int32_t id);
const LauncherControl *launcher_dlg_control(int32_t id);
int32_t launcher_dlg_visible(const LauncherDialog *dlg, const LauncherControl *c);
int32_t launcher_dlg_enabled(const LauncherDialog *dlg, int32_t id);
const char *launcher_dlg_row_text(int32_t combo_id, int32_t row, char *buf, int32_t size);
void launcher_dlg_list_rect(const LauncherDialog *dlg, int32_t *x, int32_t *y, int32_t *w, int32_t *h);
void launcher_dlg_tab_rect(int32_t index, int32_t *x, int32_t *y, int32_t *w, int32_t *h);
void launcher_dlg_control_rect(const LauncherControl *c, int32_t *x, int32_t *y);   // dialog position

int32_t launcher_run();                  // 1 launch, 0 quit, -1 no launcher could run
int32_t launcher_run_script(const char *script);   // QUORIN_LAUNCHER_SCRIPT front end
int32_t launcher_run_window();           // the SDL window front end
int32_t launcher_open_link(const char *text);      // xdg-open; 0 when started
void launcher_resolve_link(const char *text, char *out, int32_t size);

// the launcher's built-in 5x7 font, 6x8 cells
constexpr int32_t LFONT_W = 6;
constexpr int32_t LFONT_H = 8;
const uint8_t *launcher_font_glyph(int32_t c);   // 7 rows, bit 4 leftmost; null when absent

// ---------------------------------------------------------------------------
// keyboard polling (timer thread) and the key functions; scan codes in scan_codes.h


extern std::atomic<uint8_t> KeyboardState[128];
extern std::atomic<int32_t> key_latch;
extern std::atomic<uint32_t> GameButtons[2];
extern const char *const key_function_names[52];

// source of the key-down array the poll copies; tests point it at a fake one
extern const uint8_t *(*kb_key_source)();

void KB_Startup();
uint32_t kb_poll_key_state(uint32_t interval, void *param);
int32_t kb_test_key_once(int32_t k);
int32_t kb_clear_key(int32_t k);
inline bool kb_button(int32_t function)
{
    return (GameButtons[function >> 5].load(std::memory_order_relaxed) >> (function & 31)) & 1;
}
// A key function that acts once per press: cleared now and held off by the
// poll until its keys are seen up, so a held key does not act every frame.
extern std::atomic<uint32_t> kb_held_off[2];
void kb_release_function(int32_t function);

struct AnalogInput {
    int32_t axes[6];
};
void input_read_analog(AnalogInput *record);

// the real key-press test of waits that have no time limit of their own:
// 1 when Return, Space or Escape went down since the last call (pumps events);
// the first call of a wait (no call in the last half second) only starts it
int32_t kb_test_any_key();
// typed characters from the window's key-down events: printable ASCII, 13, 27, 8
int32_t kb_get_typed_char();             // 0 when none is queued
void kb_clear_typed_chars();
void kb_on_key_down(int32_t sym, int32_t unicode);   // called by the driver's event pump
void kb_queue_typed_char(uint8_t c);     // the pump's way in; tests type through it too
int32_t kb_typed_chars_waiting();

// ---------------------------------------------------------------------------
// MIDI music through an MCI command-string layer

int32_t music_play_midi(const char *name, int32_t unused);
int32_t music_stop_midi();

constexpr int32_t MCI_OK = 0;
constexpr int32_t MCIERR_INVALID_DEVICE_ID = 257;
constexpr int32_t MCIERR_UNRECOGNIZED_KEYWORD = 259;
constexpr int32_t MCIERR_UNRECOGNIZED_COMMAND = 261;
constexpr int32_t MCIERR_INVALID_DEVICE_NAME = 263;
constexpr int32_t MCIERR_DEVICE_OPEN = 265;
constexpr int32_t MCIERR_MISSING_COMMAND_STRING = 267;
constexpr int32_t MCIERR_BAD_INTEGER = 270;
constexpr int32_t MCIERR_MISSING_PARAMETER = 273;
constexpr int32_t MCIERR_UNSUPPORTED_FUNCTION = 274;
constexpr int32_t MCIERR_FILE_NOT_FOUND = 275;
constexpr int32_t MCIERR_DUPLICATE_ALIAS = 289;

// what plays the sequencer's file; the default finds a MIDI player program
struct MciBackend {
    int32_t (*play)(const char *file);   // start from the beginning; 0 when it runs
    void (*stop)();
};
extern const MciBackend mci_player_backend;
void mci_set_backend(const MciBackend *backend);   // null: the player program
extern void (*mci_command_hook)(const char *command);   // sees every command string

int32_t mci_send_string(const char *command);
int32_t mci_state();                      // 0 closed, 1 open, 2 playing

// ---------------------------------------------------------------------------
// the game clock: one unit per 10 ms, advanced on the timer thread

extern std::atomic<int32_t> game_clock;
void game_clock_tick();
int32_t game_clock_read();

// ---------------------------------------------------------------------------
// fixed-result operations of absent back-ends; each call site says what it stands for

void stub_noop(...);
int32_t stub_zero(...);
int32_t stub_one(...);

int32_t game_dist2d(int32_t dx, int32_t dy);
int32_t game_dist3d(int32_t dx, int32_t dy, int32_t dz);
int32_t game_file_exists(const char *name);
void cfg_map_default_key_bindings();

void joy_prompt_center();
void joy_prompt_upper_left();
void joy_prompt_lower_right();
void joy_prompt_throttle();
void joy_prompt_rudder();
