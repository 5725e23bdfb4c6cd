// The launcher dialog without its drawing: dialogs 102 (main), 105 (Game page)
// and 104 (About page), their enabling rules and the choice stored at close.
// Front ends feed it commands, keys and mouse positions in dialog units.
#include "launcher/launcher.h"
#include <cstdio>
#include <cstring>

// Keeps the launcher dialog's state in a LauncherDialog and changes it in answer to commands, keys
// and mouse positions. A fixed control table gives the layout, and lookups by id join it to the
// live state of combos, pages and focus. Key and mouse handlers end in the same few operations:
// choosing a tab, choosing a row or running a command. launcher_dlg_init must run first, and once
// a command closes the dialog, later input changes no choice. Closing copies the selections into
// launcher_choice, whichever button caused it.
LauncherChoice launcher_choice = {0, 0, 0, 320, 200};
int32_t launcher_quit;

// Widths, heights and resolution_texts are parallel arrays indexed by the resolution combo's row,
// so they must keep the same order and the row count given in game_page_init.
const int32_t launcher_res_widths[4] = {320, 512, 640, 800};
const int32_t launcher_res_heights[4] = {200, 384, 480, 600};

static const char *const resolution_texts[4] = {"320x200", "512x384", "640x480", "800x600"};

// A page of -1 puts a control on the dialog itself, always visible; other controls have
// coordinates relative to their page. An id of 0 marks a static item that cannot be looked up. The
// window draws in table order, so the tab control has to stay ahead of the page controls that are
// painted over it.
const LauncherControl launcher_controls[] = {
    // dialog 102
    {LDLG_TABS, LCTL_TABS, -1, 6, 6, 216, 168, nullptr, 0},
    {LDLG_LAUNCH, LCTL_BUTTON, -1, 6, 180, 60, 12, "&Launch!", 1},
    {LDLG_QUIT, LCTL_BUTTON, -1, 162, 180, 60, 12, "&Quit", 1},
    // dialog 105, relative to frame 1014
    {0, LCTL_GROUP, LDLG_PAGE_GAME, 6, 10, 192, 44, nullptr, 0},
    {LDLG_WARP, LCTL_CHECK, LDLG_PAGE_GAME, 12, 6, 66, 10, "Warp to level", 0},
    {0, LCTL_LABEL, LDLG_PAGE_GAME, 12, 32, 30, 8, "Episode:", 0},
    {LDLG_EPISODE, LCTL_COMBO, LDLG_PAGE_GAME, 44, 30, 40, 12, nullptr, 0},
    {0, LCTL_LABEL, LDLG_PAGE_GAME, 112, 32, 24, 8, "Level:", 0},
    {LDLG_LEVEL, LCTL_COMBO, LDLG_PAGE_GAME, 136, 30, 48, 12, nullptr, 0},
    {0, LCTL_LABEL, LDLG_PAGE_GAME, 6, 60, 80, 8, "Video Resolution:", 0},
    {LDLG_RESOLUTION, LCTL_COMBO, LDLG_PAGE_GAME, 6, 72, 192, 12, nullptr, 0},
    // dialog 104
    {LDLG_BITMAP, LCTL_BITMAP, LDLG_PAGE_ABOUT, 6, 6, 32, 32, nullptr, 0},
    {LDLG_TITLE, LCTL_LABEL, LDLG_PAGE_ABOUT, 42, 16, 156, 10, "%s", 1},
    {0, LCTL_LINE, LDLG_PAGE_ABOUT, 6, 42, 192, 1, nullptr, 0},
    {0, LCTL_LABEL, LDLG_PAGE_ABOUT, 6, 48, 192, 48,
     "A first-person action game on a sector\n"
     "engine of its own, written from scratch\n"
     "for Linux and SDL 1.2 by the Quorin team.\n"
     "Engine, game, maps and art: all ours.",
     1},
    {0, LCTL_LABEL, LDLG_PAGE_ABOUT, 6, 102, 64, 8, "Homepage:", 0},
    {LDLG_LINK_HOME, LCTL_LINK, LDLG_PAGE_ABOUT, 72, 102, 69, 8, QUORIN_HOMEPAGE, 0},
    {0, LCTL_LABEL, LDLG_PAGE_ABOUT, 6, 114, 64, 8, "Documentation:", 0},
    {LDLG_LINK_DOCS, LCTL_LINK, LDLG_PAGE_ABOUT, 72, 114, 54, 8, ".\\docs\\readme.html", 0},
    {0, LCTL_LABEL, LDLG_PAGE_ABOUT, 6, 126, 64, 8, "Vask Horle GRP:", 0},
    {LDLG_GRP_NOTE, LCTL_LABEL, LDLG_PAGE_ABOUT, 72, 126, 60, 8, "(not implemented)", 0},
};
const int32_t launcher_control_count = int32_t(sizeof launcher_controls / sizeof launcher_controls[0]);

// keyboard focus order; page controls take part only while their page is shown
static const int32_t focus_order[] = {LDLG_TABS, LDLG_WARP, LDLG_EPISODE, LDLG_LEVEL,
                                      LDLG_RESOLUTION, LDLG_LAUNCH, LDLG_QUIT};
constexpr int32_t FOCUS_COUNT = int32_t(sizeof focus_order / sizeof focus_order[0]);

// Several static items share id 0, so it never matches. Callers can therefore pass an unset focus
// or dropped value and get null.
const LauncherControl *launcher_dlg_control(int32_t id)
{
    for (int32_t i = 0; i < launcher_control_count; i++)
        if (launcher_controls[i].id == id && id != 0)
            return &launcher_controls[i];
    return nullptr;
}

// Returns null for an id that has no combo state, including 0.
LauncherCombo *launcher_dlg_combo(LauncherDialog *dlg, int32_t id)
{
    for (LauncherCombo &c : dlg->combos)
        if (c.id == id)
            return &c;
    return nullptr;
}

// Adds the page origin for page controls only. Width and height need no conversion and stay in the
// table.
void launcher_dlg_control_rect(const LauncherControl *c, int32_t *x, int32_t *y)
{
    *x = c->x + (c->page >= 0 ? LDLG_PAGE_X : 0);
    *y = c->y + (c->page >= 0 ? LDLG_PAGE_Y : 0);
}

// The step equals the width, so the tabs touch without a gap: tab 0 covers x 8 to 41 and tab 1
// covers 42 to 75.
void launcher_dlg_tab_rect(int32_t index, int32_t *x, int32_t *y, int32_t *w, int32_t *h)
{
    *x = 8 + index * 34;
    *y = 6;
    *w = 34;
    *h = 13;
}

// Visibility depends on the page alone; a greyed combo on the shown page still counts as visible.
int32_t launcher_dlg_visible(const LauncherDialog *dlg, const LauncherControl *c)
{
    return c->page < 0 || c->page == dlg->page_shown;
}

// A page control needs its page both enabled and shown, and a combo needs its own flag as well.
// Unknown ids, and 0, count as disabled.
int32_t launcher_dlg_enabled(const LauncherDialog *dlg, int32_t id)
{
    const LauncherControl *c = launcher_dlg_control(id);
    if (!c)
        return 0;
    if (c->page >= 0 && (!dlg->page_enabled[c->page] || dlg->page_shown != c->page))
        return 0;
    // Each combo in the control table must have an entry in dlg->combos, because the lookup result
    // is used without a null check. A new combo needs a line in game_page_init too.
    if (c->kind == LCTL_COMBO)
        return launcher_dlg_combo(const_cast<LauncherDialog *>(dlg), id)->enabled;
    return 1;
}

// Episode and level rows count from 0 but display from 1, so row 0 reads "1". A resolution row
// outside 0 to 3 gives an empty text.
const char *launcher_dlg_row_text(int32_t combo_id, int32_t row, char *buf, int32_t size)
{
    if (combo_id == LDLG_RESOLUTION)
        std::snprintf(buf, size_t(size), "%s", row >= 0 && row < 4 ? resolution_texts[row] : "");
    else
        std::snprintf(buf, size_t(size), "%d", row + 1);
    return buf;
}

// The list hangs directly below its combo and is as wide. For the level combo at page y 30 with
// height 12, it starts at page y 42 and is 12 rows tall.
void launcher_dlg_list_rect(const LauncherDialog *dlg, int32_t *x, int32_t *y, int32_t *w, int32_t *h)
{
    const LauncherControl *c = launcher_dlg_control(dlg->dropped);
    LauncherCombo *combo = launcher_dlg_combo(const_cast<LauncherDialog *>(dlg), dlg->dropped);
    // With no list open the rectangle is empty, so no mouse position can fall inside it.
    if (!c || !combo) {
        *x = *y = *w = *h = 0;
        return;
    }
    launcher_dlg_control_rect(c, x, y);
    *y += c->h;
    *w = c->w;
    *h = combo->rows * LDLG_ROW_H;
}

// ---------------------------------------------------------------------------
// the Game page (105)

static void game_page_init(LauncherDialog *dlg)
{
    // game_page_command addresses these three by position, so their order matters. Episode and
    // level start disabled to match the unchecked warp box.
    dlg->combos[0] = {LDLG_EPISODE, 4, 0, 0};
    dlg->combos[1] = {LDLG_LEVEL, 12, 0, 0};
    dlg->combos[2] = {LDLG_RESOLUTION, 4, 0, 1};
    dlg->warp_checked = 0;
}

static void game_page_command(LauncherDialog *dlg, int32_t id)
{
    // The caller has already flipped warp_checked, so both combos simply take over its new value.
    if (id == LDLG_WARP) {
        dlg->combos[0].enabled = dlg->warp_checked;
        dlg->combos[1].enabled = dlg->warp_checked;
    } else if (id == LDLG_QUIT) {
        // launcher_dlg_select_row keeps the row in range, so it can index the size tables
        // directly; row 2 gives 640 by 480.
        int32_t res = dlg->combos[2].selected;
        launcher_choice.warp = dlg->warp_checked;
        // Episode and level are stored counting from 0, even when warp is off, so a reader has to
        // look at warp first.
        launcher_choice.episode = dlg->combos[0].selected;
        launcher_choice.level = dlg->combos[1].selected;
        launcher_choice.width = launcher_res_widths[res];
        launcher_choice.height = launcher_res_heights[res];
    }
}

// ---------------------------------------------------------------------------
// the main dialog (102)

static void select_page(LauncherDialog *dlg)
{
    // On the first call page_shown is still -1 and there is no old page to disable.
    if (dlg->page_shown != -1)
        dlg->page_enabled[dlg->page_shown] = 0;
    dlg->page_shown = dlg->tab_selected;
    dlg->page_enabled[dlg->page_shown] = 1;
    // Focus must not stay on a control that has just been hidden. If the episode combo had it when
    // the About page is chosen, it moves to the tabs; Launch and Quit keep it.
    const LauncherControl *f = launcher_dlg_control(dlg->focus);
    if (f && f->page >= 0 && f->page != dlg->page_shown)
        dlg->focus = LDLG_TABS;
}

void launcher_dlg_init(LauncherDialog *dlg)
{
    std::memset(dlg, 0, sizeof *dlg);
    // Zero is a real page index, so the cleared structure needs -1 to mean that no page is shown
    // yet. This has to precede select_page, which would otherwise disable a page.
    dlg->page_shown = -1;
    game_page_init(dlg);
    std::snprintf(dlg->title, sizeof dlg->title, "Quorin %s", QUORIN_VERSION);
    dlg->tab_selected = LDLG_PAGE_GAME;
    select_page(dlg);
    dlg->focus = LDLG_LAUNCH;
}

// An index outside 0 and 1 is ignored, so arrow keys stop at the first and last tab instead of
// wrapping. A successful change also closes an open list.
void launcher_dlg_select_tab(LauncherDialog *dlg, int32_t index)
{
    if (index < 0 || index > 1 || dlg->closed)
        return;
    dlg->tab_selected = index;
    dlg->dropped = 0;
    select_page(dlg);
}

// Launch and Quit both close the dialog and differ only in result, which is 1 for Launch, and in
// launcher_quit, which only Quit sets. Ids other than these two and the warp box do nothing.
void launcher_dlg_command(LauncherDialog *dlg, int32_t id)
{
    if (dlg->closed)
        return;
    if (id == LDLG_LAUNCH || id == LDLG_QUIT) {
        if (id == LDLG_QUIT)
            launcher_quit = 1;
        // both pages hear the close; the Game page stores its choices on it
        game_page_command(dlg, LDLG_QUIT);
        // An open list is dropped without taking its highlighted row; the choices were stored just
        // before from the selected rows.
        dlg->dropped = 0;
        dlg->closed = 1;
        dlg->result = id == LDLG_LAUNCH;
    } else if (id == LDLG_WARP) {
        if (!launcher_dlg_enabled(dlg, LDLG_WARP))
            return;
        dlg->warp_checked = !dlg->warp_checked;   // an auto check box flips itself first
        game_page_command(dlg, LDLG_WARP);
    }
}

// Rows outside the list are ignored, which lets arrow keys pass selected - 1 or selected + 1
// without checking for the ends. The list itself is left open or closed as it was.
void launcher_dlg_select_row(LauncherDialog *dlg, int32_t combo_id, int32_t row)
{
    LauncherCombo *c = launcher_dlg_combo(dlg, combo_id);
    if (!c || !launcher_dlg_enabled(dlg, combo_id) || row < 0 || row >= c->rows)
        return;
    c->selected = row;
}

// ---------------------------------------------------------------------------
// keyboard

static int32_t focusable(const LauncherDialog *dlg, int32_t id)
{
    const LauncherControl *c = launcher_dlg_control(id);
    return c && launcher_dlg_visible(dlg, c) && launcher_dlg_enabled(dlg, id);
}

static void move_focus(LauncherDialog *dlg, int32_t step)
{
    // A focus that is not in focus_order is treated as if it were on the tabs.
    int32_t at = 0;
    for (int32_t i = 0; i < FOCUS_COUNT; i++)
        if (focus_order[i] == dlg->focus)
            at = i;
    // At most one full turn is made, so the search ends even if nothing else can take the focus.
    // On the Game page with warp off, going forward from the warp box skips episode and level and
    // lands on resolution.
    for (int32_t n = 0; n < FOCUS_COUNT; n++) {
        // Adding FOCUS_COUNT keeps the value from going negative on a backward step: from 0, (0 -
        // 1 + 7) % 7 gives 6, the Quit button.
        at = (at + step + FOCUS_COUNT) % FOCUS_COUNT;
        if (focusable(dlg, focus_order[at])) {
            dlg->focus = focus_order[at];
            return;
        }
    }
}

static void dropped_key(LauncherDialog *dlg, LauncherKey key)
{
    // dropped is only ever set to a combo's id, so this lookup finds one.
    LauncherCombo *c = launcher_dlg_combo(dlg, dlg->dropped);
    switch (key) {
    case LKEY_UP:
    case LKEY_LEFT:
        // Arrows move only the highlight; the combo's selected row stays as it was until Return or
        // Space takes the highlighted one.
        if (dlg->dropped_row > 0)
            dlg->dropped_row--;
        break;
    case LKEY_DOWN:
    case LKEY_RIGHT:
        if (dlg->dropped_row < c->rows - 1)
            dlg->dropped_row++;
        break;
    case LKEY_RETURN:
    case LKEY_SPACE:
        launcher_dlg_select_row(dlg, c->id, dlg->dropped_row);
        dlg->dropped = 0;
        break;
    case LKEY_ESCAPE:
    case LKEY_TAB:
    case LKEY_BACKTAB:
        dlg->dropped = 0;
        // Tab leaves the list without choosing and moves on from the combo, which still has the
        // focus. Escape stays on it.
        if (key != LKEY_ESCAPE)
            move_focus(dlg, key == LKEY_TAB ? 1 : -1);
        break;
    case LKEY_ALT_L:
        launcher_dlg_command(dlg, LDLG_LAUNCH);
        break;
    case LKEY_ALT_Q:
        launcher_dlg_command(dlg, LDLG_QUIT);
        break;
    }
}

void launcher_dlg_key(LauncherDialog *dlg, LauncherKey key)
{
    if (dlg->closed)
        return;
    // An open list takes every key, so Escape closes the list here instead of quitting the dialog.
    if (dlg->dropped) {
        dropped_key(dlg, key);
        return;
    }
    const LauncherControl *f = launcher_dlg_control(dlg->focus);
    int32_t kind = f ? f->kind : -1;
    int32_t back = key == LKEY_UP || key == LKEY_LEFT;
    switch (key) {
    case LKEY_TAB:
        move_focus(dlg, 1);
        break;
    case LKEY_BACKTAB:
        move_focus(dlg, -1);
        break;
    case LKEY_UP:
    case LKEY_DOWN:
    case LKEY_LEFT:
    case LKEY_RIGHT:
        // Arrows act on the focused control: they change the tab or the combo's row without
        // opening its list, and on buttons and the check box they move the focus.
        if (kind == LCTL_TABS)
            launcher_dlg_select_tab(dlg, dlg->tab_selected + (back ? -1 : 1));
        else if (kind == LCTL_COMBO)
            launcher_dlg_select_row(dlg, dlg->focus,
                                    launcher_dlg_combo(dlg, dlg->focus)->selected + (back ? -1 : 1));
        else
            move_focus(dlg, back ? -1 : 1);
        break;
    case LKEY_SPACE:
        if (kind == LCTL_CHECK || kind == LCTL_BUTTON)
            launcher_dlg_command(dlg, dlg->focus);
        else if (kind == LCTL_COMBO) {
            // The highlight starts on the current selection, so opening the list and pressing
            // Return changes nothing.
            dlg->dropped = dlg->focus;
            dlg->dropped_row = launcher_dlg_combo(dlg, dlg->focus)->selected;
        }
        break;
    case LKEY_RETURN:
        // the default button, unless a button has the focus
        launcher_dlg_command(dlg, kind == LCTL_BUTTON ? dlg->focus : LDLG_LAUNCH);
        break;
    case LKEY_ESCAPE:
    case LKEY_ALT_Q:
        launcher_dlg_command(dlg, LDLG_QUIT);
        break;
    case LKEY_ALT_L:
        launcher_dlg_command(dlg, LDLG_LAUNCH);
        break;
    }
}

// ---------------------------------------------------------------------------
// mouse

static int32_t inside(int32_t x, int32_t y, int32_t rx, int32_t ry, int32_t rw, int32_t rh)
{
    // Right and bottom edges are outside, so touching rectangles never both match: x 42 belongs to
    // the second tab only.
    return x >= rx && x < rx + rw && y >= ry && y < ry + rh;
}

// The tab and group frames are skipped because they enclose other controls and would match all
// over them. If two controls overlap, the later one in the table wins, which is also the one
// painted on top.
static const LauncherControl *control_at(const LauncherDialog *dlg, int32_t x, int32_t y)
{
    const LauncherControl *hit = nullptr;
    for (int32_t i = 0; i < launcher_control_count; i++) {
        const LauncherControl *c = &launcher_controls[i];
        if (!launcher_dlg_visible(dlg, c) || c->kind == LCTL_TABS || c->kind == LCTL_GROUP)
            continue;
        int32_t cx, cy;
        launcher_dlg_control_rect(c, &cx, &cy);
        if (c->id != 0 && inside(x, y, cx, cy, c->w, c->h))
            hit = c;
    }
    return hit;
}

static int32_t tab_at(int32_t x, int32_t y)
{
    for (int32_t i = 0; i < 2; i++) {
        int32_t tx, ty, tw, th;
        launcher_dlg_tab_rect(i, &tx, &ty, &tw, &th);
        if (inside(x, y, tx, ty, tw, th))
            return i;
    }
    return -1;
}

// Returns -1 outside the list. Inside it, the height of rows * LDLG_ROW_H keeps the quotient
// between 0 and rows - 1.
static int32_t list_row_at(const LauncherDialog *dlg, int32_t x, int32_t y)
{
    int32_t lx, ly, lw, lh;
    launcher_dlg_list_rect(dlg, &lx, &ly, &lw, &lh);
    if (!inside(x, y, lx, ly, lw, lh))
        return -1;
    return (y - ly) / LDLG_ROW_H;
}

// The three hover fields are cleared together, so a later return to a link starts again from the
// first move. Calling it with no link hovered changes nothing.
void launcher_dlg_mouse_leave(LauncherDialog *dlg)
{
    if (dlg->hover_link_id) {
        dlg->hover_link_id = 0;
        dlg->link_hover = 0;
        dlg->cursor_hand = 0;
    }
}

void launcher_dlg_mouse_move(LauncherDialog *dlg, int32_t x, int32_t y)
{
    if (dlg->closed)
        return;
    if (dlg->dropped) {
        // Moving off the open list keeps the last highlighted row.
        int32_t row = list_row_at(dlg, x, y);
        if (row >= 0)
            dlg->dropped_row = row;
    }
    // While a list is open the controls beneath it are not tested, which also ends hovering over a
    // link.
    const LauncherControl *c = dlg->dropped ? nullptr : control_at(dlg, x, y);
    int32_t link = c && c->kind == LCTL_LINK ? c->id : 0;
    if (link != dlg->hover_link_id)
        launcher_dlg_mouse_leave(dlg);
    if (!link)
        return;
    // This has to follow the leave call above, which clears the id when the pointer goes from one
    // link to another.
    dlg->hover_link_id = link;
    // as with mouse-leave tracking: the first move arms it, the hand shows from the next
    if (dlg->link_hover)
        dlg->cursor_hand = 1;
    else
        dlg->link_hover = 1;
}

// An open list is handled first, then the tab strip, then the other controls. Buttons and the
// check box are only marked as pressed here; launcher_dlg_mouse_up runs their command.
void launcher_dlg_mouse_down(LauncherDialog *dlg, int32_t x, int32_t y)
{
    if (dlg->closed)
        return;
    if (dlg->dropped) {
        int32_t row = list_row_at(dlg, x, y);
        if (row >= 0)
            launcher_dlg_select_row(dlg, dlg->dropped, row);
        dlg->dropped = 0;   // a click anywhere closes the list and does nothing else
        return;
    }
    int32_t tab = tab_at(x, y);
    if (tab >= 0) {
        dlg->focus = LDLG_TABS;
        launcher_dlg_select_tab(dlg, tab);
        return;
    }
    const LauncherControl *c = control_at(dlg, x, y);
    if (!c || !launcher_dlg_enabled(dlg, c->id))
        return;
    switch (c->kind) {
    case LCTL_BUTTON:
    case LCTL_CHECK:
        dlg->focus = c->id;
        dlg->pressed = c->id;
        break;
    case LCTL_COMBO:
        dlg->focus = c->id;
        dlg->dropped = c->id;
        dlg->dropped_row = launcher_dlg_combo(dlg, c->id)->selected;
        break;
    case LCTL_LINK:
        // The model opens nothing itself; the front end picks this request up and resets it.
        dlg->open_request = c->id;
        break;
    default:
        break;
    }
}

// The command runs only if the button is released over the control where it went down, so dragging
// away cancels it. The mark is cleared first, wherever the release happens.
void launcher_dlg_mouse_up(LauncherDialog *dlg, int32_t x, int32_t y)
{
    int32_t pressed = dlg->pressed;
    dlg->pressed = 0;
    if (dlg->closed || !pressed)
        return;
    const LauncherControl *c = control_at(dlg, x, y);
    if (c && c->id == pressed)
        launcher_dlg_command(dlg, pressed);
}
