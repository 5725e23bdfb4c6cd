// The launcher's window: draws the dialog model in an SDL window with the
// built-in font and turns the window's events into model events.
#include "launcher/launcher.h"
#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>

namespace {

// Runs the launcher dialog in an SDL window and reports how it ended. Each SDL event is translated
// to a key or a position in dialog units and passed to the model, which alone decides what
// changes. After each batch of events the whole dialog is repainted from the model's state through
// a Painter, so the drawing code keeps no state of its own. All drawing comes down to fill, which
// takes screen pixels and colours written as 0xRRGGBB.
constexpr uint32_t COL_FACE = 0xD4D0C8, COL_LIGHT = 0xFFFFFF, COL_SHADOW = 0x808080,
                   COL_DARK = 0x404040, COL_TEXT = 0x000000, COL_GREY_TEXT = 0x808080,
                   COL_FIELD = 0xFFFFFF, COL_SELECT = 0x0A246A, COL_LINK = 0x0000FF;

// The drawing helpers take screen pixels; zoom sets line thickness and font size, and unit
// converts the model's coordinates. launcher_run_window keeps unit at twice zoom, so the pairs are
// 1 and 2, or 2 and 4.
struct Painter {
    SDL_Surface *surface;
    int32_t zoom;        // screen pixels per font pixel
    int32_t unit;        // screen pixels per dialog unit
};

// Negative sizes are clamped to 0, since the 16-bit unsigned cast would turn -1 into 65535 and
// fill far too much.
void fill(Painter &p, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rgb)
{
    SDL_Rect r = {Sint16(x), Sint16(y), Uint16(w > 0 ? w : 0), Uint16(h > 0 ? h : 0)};
    SDL_FillRect(p.surface, &r, SDL_MapRGB(p.surface->format, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF,
                                           rgb & 0xFF));
}

// The bottom and right edges are drawn last, so the top right and bottom left corners take the
// bottom_right colour.
void frame(Painter &p, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t top_left,
           uint32_t bottom_right)
{
    int32_t t = p.zoom;
    fill(p, x, y, w, t, top_left);
    fill(p, x, y, t, h, top_left);
    fill(p, x, y + h - t, w, t, bottom_right);
    fill(p, x + w - t, y, t, h, bottom_right);
}

// Two nested frames, each one zoom thick, light at the top left and dark at the bottom right. The
// inside is not filled, so a caller that needs a background paints it before.
void raised(Painter &p, int32_t x, int32_t y, int32_t w, int32_t h)
{
    frame(p, x, y, w, h, COL_LIGHT, COL_DARK);
    frame(p, x + p.zoom, y + p.zoom, w - 2 * p.zoom, h - 2 * p.zoom, COL_FACE, COL_SHADOW);
}

// The shading of raised turned round, dark at the top left, so the area looks pressed in.
void sunken(Painter &p, int32_t x, int32_t y, int32_t w, int32_t h)
{
    frame(p, x, y, w, h, COL_SHADOW, COL_LIGHT);
    frame(p, x + p.zoom, y + p.zoom, w - 2 * p.zoom, h - 2 * p.zoom, COL_DARK, COL_FACE);
}

// Dots are one zoom wide with gaps of the same size: a width of 10 zooms has them at 0, 2, 4, 6
// and 8.
void dotted(Painter &p, int32_t x, int32_t y, int32_t w, int32_t h)
{
    int32_t z = p.zoom;
    for (int32_t i = 0; i < w; i += 2 * z) {
        fill(p, x + i, y, z, z, COL_TEXT);
        fill(p, x + i, y + h - z, z, z, COL_TEXT);
    }
    for (int32_t i = 0; i < h; i += 2 * z) {
        fill(p, x, y + i, z, z, COL_TEXT);
        fill(p, x + w - z, y + i, z, z, COL_TEXT);
    }
}

// width of one line of text in screen pixels ('&' marks the next letter)
int32_t text_width(Painter &p, const char *text, size_t len)
{
    // The marker takes no space, so "&Launch!" measures seven cells.
    int32_t n = 0;
    for (size_t i = 0; i < len; i++)
        if (text[i] != '&')
            n++;
    return n * LFONT_W * p.zoom;
}

void text_line(Painter &p, int32_t x, int32_t y, const char *text, size_t len, uint32_t rgb,
               int32_t underline)
{
    int32_t z = p.zoom;
    int32_t start = x;
    // mark is 0 until the first '&', 1 for the letter that follows it and 2 once that letter is
    // underlined. Only the first '&' is taken as a marker.
    int32_t mark = 0;
    for (size_t i = 0; i < len; i++) {
        if (text[i] == '&' && !mark) {
            mark = 1;
            continue;
        }
        // A glyph is seven rows of five pixels, with 0x10 as the leftmost. A character without one
        // still advances x, leaving a blank cell.
        const uint8_t *g = launcher_font_glyph(uint8_t(text[i]));
        if (g)
            for (int32_t row = 0; row < 7; row++)
                for (int32_t col = 0; col < 5; col++)
                    if (g[row] & (0x10 >> col))
                        fill(p, x + col * z, y + row * z, z, z, rgb);
        if (mark == 1) {
            fill(p, x, y + 7 * z, 5 * z, z, rgb);
            mark = 2;
        }
        x += LFONT_W * z;
    }
    if (underline)
        fill(p, start, y + 7 * z, x - start, z, rgb);
}

// multi-line text in a box of screen pixels, each line centred or left-aligned,
// the block centred vertically
void text_box(Painter &p, int32_t x, int32_t y, int32_t w, int32_t h, const char *text,
              uint32_t rgb, int32_t centred, int32_t underline)
{
    int32_t lines = 1;
    for (const char *c = text; *c; c++)
        lines += *c == '\n';
    int32_t line_h = (LFONT_H + 1) * p.zoom;
    int32_t ty = y + (h - lines * line_h) / 2 + p.zoom;
    // Several lines start at the top edge of the box; only a single line is centred vertically.
    if (lines > 1)
        ty = y;
    const char *line = text;
    while (true) {
        // The length stops at a newline or at the end of the text. The character found there tells
        // whether another line follows, and an empty text still makes one pass.
        size_t len = std::strcspn(line, "\n");
        int32_t tw = text_width(p, line, len);
        int32_t tx = centred ? x + (w - tw) / 2 : x;
        text_line(p, tx, ty, line, len, rgb, underline);
        if (!line[len])
            break;
        line += len + 1;
        ty += line_h;
    }
}

// The picture is a grid of 16 by 16 square cells, so a size that is not a multiple of 16 leaves a
// strip at the right and bottom unpainted. The 32-unit bitmap control gives 64 pixels and 4-pixel
// cells at zoom 1.
void emblem(Painter &p, int32_t x, int32_t y, int32_t size)
{
    // our own picture: a ring with a tail, shaded from the top left
    int32_t cells = 16;
    int32_t cell = size / cells;
    for (int32_t j = 0; j < cells; j++)
        for (int32_t i = 0; i < cells; i++) {
            // Doubling the coordinates puts the centre between cells 7 and 8 without fractions: dx
            // runs from -15 to 15 in steps of 2. The ring then lies between radius 10 and 15,
            // whose squares are 100 and 225.
            int32_t dx = 2 * i - 15, dy = 2 * j - 15;
            int32_t d2 = dx * dx + dy * dy;
            int32_t ring = d2 >= 100 && d2 <= 225;
            // The tail is a diagonal band three cells wide, running from cell 9 to the lower right
            // corner.
            int32_t tail = i >= 9 && j >= 9 && i - j >= -1 && i - j <= 1;
            uint32_t rgb = 0x203050;
            if (ring || tail) {
                // i + j is at most 30, so the shade stays between 255 and 105 and fits its colour
                // byte.
                int32_t shade = 255 - (i + j) * 5;
                rgb = (uint32_t(shade) << 16) | (uint32_t(shade * 3 / 5) << 8) | 0x20;
            }
            fill(p, x + i * cell, y + j * cell, cell, cell, rgb);
        }
}

void draw_control(Painter &p, const LauncherDialog &dlg, const LauncherControl &c)
{
    int32_t u = p.unit, z = p.zoom;
    int32_t dx, dy;
    launcher_dlg_control_rect(&c, &dx, &dy);
    int32_t x = dx * u, y = dy * u, w = c.w * u, h = c.h * u;
    // Static items have id 0, which the model reports as disabled, so they are let through here to
    // be drawn in normal ink.
    int32_t enabled = c.id == 0 || launcher_dlg_enabled(&dlg, c.id);
    uint32_t ink = enabled ? COL_TEXT : COL_GREY_TEXT;
    int32_t focused = c.id != 0 && dlg.focus == c.id;
    char buf[32];

    switch (c.kind) {
    case LCTL_BUTTON:
        // The border is drawn first and the rectangle then shrunk by one zoom on each side, so
        // face, text and focus dots all fit inside it.
        if (c.id == LDLG_LAUNCH) {
            frame(p, x, y, w, h, COL_TEXT, COL_TEXT);   // the default button
            x += z, y += z, w -= 2 * z, h -= 2 * z;
        }
        // The pressed look lasts until the mouse button is released, even if the pointer has moved
        // off the button.
        if (dlg.pressed == c.id)
            frame(p, x, y, w, h, COL_SHADOW, COL_SHADOW);
        else
            raised(p, x, y, w, h);
        text_box(p, x, y, w, h, c.text, ink, 1, 0);
        if (focused)
            dotted(p, x + 3 * z, y + 3 * z, w - 6 * z, h - 6 * z);
        break;
    case LCTL_CHECK: {
        fill(p, x, y, w, h, COL_FACE);
        int32_t box = 10 * z;
        int32_t by = y + (h - box) / 2;
        fill(p, x, by, box, box, COL_FIELD);
        sunken(p, x, by, box, box);
        static const uint8_t tick[6] = {0x01, 0x03, 0x46, 0x6C, 0x38, 0x10};
        if (dlg.warp_checked)
            for (int32_t row = 0; row < 6; row++)
                for (int32_t col = 0; col < 7; col++)
                    if (tick[row] & (0x40 >> col))
                        fill(p, x + (2 + col) * z, by + (2 + row) * z, z, z, ink);
        // The text starts to the right of the box, and the focus dots surround the text only.
        int32_t tx = x + box + 3 * z;
        text_box(p, tx, y, w - (tx - x), h, c.text, ink, 0, 0);
        if (focused)
            dotted(p, tx - z, y, text_width(p, c.text, std::strlen(c.text)) + 2 * z, h);
        break;
    }
    case LCTL_COMBO: {
        LauncherCombo *combo = launcher_dlg_combo(const_cast<LauncherDialog *>(&dlg), c.id);
        fill(p, x, y, w, h, enabled ? COL_FIELD : COL_FACE);
        sunken(p, x, y, w, h);
        // The arrow button is a square fitted inside the two-zoom border: a combo 12 units high is
        // 24 pixels at zoom 1, which makes the button 20 pixels wide.
        int32_t bw = h - 4 * z;
        int32_t bx = x + w - 2 * z - bw;
        fill(p, bx, y + 2 * z, bw, h - 4 * z, COL_FACE);
        raised(p, bx, y + 2 * z, bw, h - 4 * z);
        // Four rows, 8, 6, 4 and 2 zooms wide and each starting one zoom further right, form a
        // triangle pointing down.
        for (int32_t i = 0; i < 4; i++)
            fill(p, bx + bw / 2 - (4 - i) * z, y + h / 2 - 2 * z + i * z, (8 - 2 * i) * z, z, ink);
        const char *t = launcher_dlg_row_text(c.id, combo->selected, buf, int32_t(sizeof buf));
        int32_t fx = x + 3 * z, fw = bx - fx - z;
        // While a list is open the highlight belongs to its row, so the field is drawn plain even
        // with the focus.
        if (focused && !dlg.dropped) {
            fill(p, fx, y + 3 * z, fw, h - 6 * z, COL_SELECT);
            text_box(p, fx + 2 * z, y, fw, h, t, COL_LIGHT, 0, 0);
        } else {
            text_box(p, fx + 2 * z, y, fw, h, t, ink, 0, 0);
        }
        break;
    }
    case LCTL_LABEL:
        // The title's table text is only a "%s" placeholder; the finished string is in dlg.title.
        text_box(p, x, y, w, h, c.id == LDLG_TITLE ? dlg.title : c.text, ink, c.centred, 0);
        break;
    case LCTL_LINK:
        // label text in pure blue, underlined, as the link labels are drawn
        text_box(p, x, y, w, h, c.text, COL_LINK, 0, 1);
        break;
    case LCTL_GROUP:
        frame(p, x, y, w, h, COL_SHADOW, COL_LIGHT);
        // The second frame is one zoom further in with the colours swapped, which makes the
        // outline look like an engraved groove.
        frame(p, x + z, y + z, w - 2 * z, h - 2 * z, COL_LIGHT, COL_SHADOW);
        break;
    case LCTL_LINE:
        fill(p, x, y, w, z, COL_SHADOW);
        fill(p, x, y + z, w, z, COL_LIGHT);
        break;
    case LCTL_BITMAP:
        emblem(p, x, y, w);
        break;
    case LCTL_TABS: {
        int32_t tx, ty, tw, th;
        // The page body begins where the tab strip ends, at 6 + 13 = 19 units, or 38 pixels at
        // zoom 1. The control's height is reduced by the strip so that its bottom edge stays in
        // place.
        launcher_dlg_tab_rect(0, &tx, &ty, &tw, &th);
        int32_t top = (ty + th) * u;
        fill(p, x, top, w, h - (top - y), COL_FACE);
        raised(p, x, top - z, w, h - (top - y) + z);
        static const char *const names[2] = {"Game", "About"};
        for (int32_t i = 0; i < 2; i++) {
            launcher_dlg_tab_rect(i, &tx, &ty, &tw, &th);
            int32_t sel = dlg.tab_selected == i;
            // The selected tab is drawn larger and reaches down over the page's top edge, so the
            // two look joined. For the first tab at zoom 1, unselected is x 16, y 14, 68 by 24,
            // and selected is x 14, y 12, 72 by 28.
            int32_t lift = sel ? 2 * z : 0;
            int32_t px = tx * u - lift, py = ty * u + (sel ? 0 : 2 * z), pw = tw * u + 2 * lift,
                    ph = th * u - (sel ? 0 : 2 * z) + (sel ? 2 * z : 0);
            fill(p, px, py, pw, ph, COL_FACE);
            fill(p, px, py, pw, z, COL_LIGHT);
            fill(p, px, py, z, ph, COL_LIGHT);
            fill(p, px + pw - z, py, z, ph - (sel ? 2 * z : 0), COL_DARK);
            text_box(p, px, py, pw, th * u - 2 * z, names[i], COL_TEXT, 1, 0);
            if (sel && dlg.focus == LDLG_TABS)
                dotted(p, px + 3 * z, py + 3 * z, pw - 6 * z, th * u - 8 * z);
        }
        break;
    }
    }
}

// Everything is repainted each time, so nothing from the previous state has to be erased. The open
// list comes after all controls because it covers those below its combo.
void draw_dialog(Painter &p, const LauncherDialog &dlg)
{
    fill(p, 0, 0, p.surface->w, p.surface->h, COL_FACE);
    for (int32_t i = 0; i < launcher_control_count; i++)
        if (launcher_dlg_visible(&dlg, &launcher_controls[i]))
            draw_control(p, dlg, launcher_controls[i]);
    if (dlg.dropped) {
        int32_t lx, ly, lw, lh;
        launcher_dlg_list_rect(&dlg, &lx, &ly, &lw, &lh);
        int32_t u = p.unit, z = p.zoom;
        fill(p, lx * u, ly * u, lw * u, lh * u, COL_FIELD);
        frame(p, lx * u, ly * u, lw * u, lh * u, COL_TEXT, COL_TEXT);
        LauncherCombo *combo = launcher_dlg_combo(const_cast<LauncherDialog *>(&dlg), dlg.dropped);
        char buf[32];
        for (int32_t r = 0; r < combo->rows; r++) {
            int32_t ry = (ly + r * LDLG_ROW_H) * u;
            uint32_t ink = COL_TEXT;
            // The highlighted row is dropped_row, which may differ from the combo's selected row
            // until the user accepts it.
            if (r == dlg.dropped_row) {
                fill(p, lx * u + z, ry, lw * u - 2 * z, LDLG_ROW_H * u, COL_SELECT);
                ink = COL_LIGHT;
            }
            text_box(p, lx * u + 4 * z, ry, lw * u, LDLG_ROW_H * u,
                     launcher_dlg_row_text(dlg.dropped, r, buf, int32_t(sizeof buf)), ink, 0, 0);
        }
    }
    SDL_Flip(p.surface);
}

// In SDL's cursor format a pixel set in both data and mask is black, one set in the mask only is
// white, and one set in neither is transparent. So X draws the outline, a dot the filling and a
// space nothing.
SDL_Cursor *make_hand_cursor()
{
    static const char *const art[16] = {
        "     XX         ", "    X..X        ", "    X..X        ", "    X..X        ",
        "    X..XXX      ", "    X..X..XXX   ", "    X..X..X..XX ", "XXX X..X..X..X.X",
        "X..XX........X.X", "X...X..........X", " X.............X", "  X............X",
        "  X...........X ", "   X..........X ", "    X........X  ", "    XXXXXXXXXX  ",
    };
    uint8_t data[32] = {}, mask[32] = {};
    for (int32_t y = 0; y < 16; y++)
        for (int32_t x = 0; x < 16; x++) {
            // Each row takes two bytes with the leftmost pixel in the high bit: x 10 on row 2 is
            // byte 5, bit 0x20.
            int32_t bit = 0x80 >> (x & 7), at = y * 2 + x / 8;
            if (art[y][x] == 'X') {
                data[at] |= bit;
                mask[at] |= bit;
            } else if (art[y][x] == '.') {
                mask[at] |= bit;
            }
        }
    // The hot spot at 5, 0 is the tip of the finger in the top row.
    return SDL_CreateCursor(data, mask, 16, 16, 5, 0);
}

// Returns 0 for keys the dialog does not use and leaves *out unset, so the caller must test the
// result first. L and Q count only with Alt held.
int32_t translate_key(const SDL_keysym &k, LauncherKey *out)
{
    int32_t alt = (k.mod & KMOD_ALT) != 0;
    switch (k.sym) {
    case SDLK_TAB: *out = (k.mod & KMOD_SHIFT) ? LKEY_BACKTAB : LKEY_TAB; return 1;
    case SDLK_UP: *out = LKEY_UP; return 1;
    case SDLK_DOWN: *out = LKEY_DOWN; return 1;
    case SDLK_LEFT: *out = LKEY_LEFT; return 1;
    case SDLK_RIGHT: *out = LKEY_RIGHT; return 1;
    case SDLK_SPACE: *out = LKEY_SPACE; return 1;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: *out = LKEY_RETURN; return 1;
    case SDLK_ESCAPE: *out = LKEY_ESCAPE; return 1;
    case SDLK_l: if (alt) { *out = LKEY_ALT_L; return 1; } return 0;
    case SDLK_q: if (alt) { *out = LKEY_ALT_Q; return 1; } return 0;
    default: return 0;
    }
}

}   // namespace

// Returns -1 if no window could be opened, 1 if the dialog closed with Launch and 0 otherwise.
// Failures after SDL_Init shut SDL down again before returning.
int32_t launcher_run_window()
{
    // With no X display and no driver asked for, SDL would take over the
    // terminal with a text-mode driver before we could refuse it.
    const char *display = std::getenv("DISPLAY");
    // An empty DISPLAY counts as unset. When a driver is named explicitly this test is skipped,
    // and the driver check after SDL_Init decides instead.
    if (!std::getenv("SDL_VIDEODRIVER") && (!display || !*display)) {
        std::fprintf(stderr, "Quorin Launcher: cannot open a window: no display (DISPLAY is not set)\n");
        return -1;
    }
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        std::fprintf(stderr, "Quorin Launcher: cannot open a window: %s\n", SDL_GetError());
        return -1;
    }
    // Without a display SDL falls back to drivers that draw into the terminal
    // or nowhere; the dialog needs a real window.
    char driver[32] = "";
    SDL_VideoDriverName(driver, sizeof(driver));
    if (!std::strcmp(driver, "caca") || !std::strcmp(driver, "aalib") ||
        !std::strcmp(driver, "dummy")) {
        std::fprintf(stderr, "Quorin Launcher: cannot open a window: no display (video driver %s)\n",
                     driver);
        SDL_Quit();
        return -1;
    }
    Painter p;
    const SDL_VideoInfo *info = SDL_GetVideoInfo();
    // Asked before SDL_SetVideoMode, this reports the desktop size; afterwards it would describe
    // the window. A 1920 by 1080 desktop gets zoom 2, while a 1366 by 768 one, or no information,
    // gets 1.
    p.zoom = info && info->current_w >= 1800 && info->current_h >= 1000 ? 2 : 1;
    p.unit = 2 * p.zoom;
    p.surface = SDL_SetVideoMode(LDLG_WIDTH * p.unit, LDLG_HEIGHT * p.unit, 32, SDL_SWSURFACE);
    if (!p.surface) {
        std::fprintf(stderr, "Quorin Launcher: cannot open a window: %s\n", SDL_GetError());
        SDL_Quit();
        return -1;
    }
    SDL_WM_SetCaption("Quorin Launcher", "Quorin Launcher");
    // SDL 1.2 sends one key event per press by default; with repeat on, a held arrow key keeps
    // moving through rows.
    SDL_EnableKeyRepeat(SDL_DEFAULT_REPEAT_DELAY, SDL_DEFAULT_REPEAT_INTERVAL);
    // This is SDL's own cursor, kept so that it can be put back; only the hand made below is freed
    // here.
    SDL_Cursor *arrow = SDL_GetCursor();
    SDL_Cursor *hand = make_hand_cursor();
    int32_t hand_shown = 0;

    LauncherDialog dlg;
    launcher_dlg_init(&dlg);
    draw_dialog(p, dlg);
    while (!dlg.closed) {
        SDL_Event ev;
        // Waiting blocks until something happens, so an idle dialog uses no processor time. If it
        // fails, the loop ends with dlg.result still 0.
        if (!SDL_WaitEvent(&ev))
            break;
        // Events already queued are handled before the next repaint, so a burst of mouse moves
        // costs one redraw. Draining stops once the dialog has closed.
        do {
            LauncherKey key;
            switch (ev.type) {
            case SDL_QUIT:
                launcher_dlg_command(&dlg, LDLG_QUIT);   // closing the window cancels
                break;
            case SDL_KEYDOWN:
                if (translate_key(ev.key.keysym, &key))
                    launcher_dlg_key(&dlg, key);
                break;
            case SDL_MOUSEMOTION:
                // Whole-number division turns pixels into dialog units: with a unit of 2, pixels
                // 32 and 33 both become 16.
                launcher_dlg_mouse_move(&dlg, ev.motion.x / p.unit, ev.motion.y / p.unit);
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (ev.button.button == SDL_BUTTON_LEFT)
                    launcher_dlg_mouse_down(&dlg, ev.button.x / p.unit, ev.button.y / p.unit);
                break;
            case SDL_MOUSEBUTTONUP:
                if (ev.button.button == SDL_BUTTON_LEFT)
                    launcher_dlg_mouse_up(&dlg, ev.button.x / p.unit, ev.button.y / p.unit);
                break;
            case SDL_ACTIVEEVENT:
                // No motion event arrives from outside the window, so losing the mouse focus is
                // what ends a link's hover state.
                if ((ev.active.state & SDL_APPMOUSEFOCUS) && !ev.active.gain)
                    launcher_dlg_mouse_leave(&dlg);
                break;
            default:
                break;
            }
            // Clearing the request before acting on it makes one click open one link.
            if (dlg.open_request) {
                const LauncherControl *c = launcher_dlg_control(dlg.open_request);
                dlg.open_request = 0;
                if (c)
                    launcher_open_link(c->text);
            }
        } while (!dlg.closed && SDL_PollEvent(&ev));
        // The cursor is set only when the wanted shape changes. If the hand could not be created,
        // the arrow simply stays.
        if (hand && dlg.cursor_hand != hand_shown) {
            SDL_SetCursor(dlg.cursor_hand ? hand : arrow);
            hand_shown = dlg.cursor_hand;
        }
        // Collects every child process that has ended, without waiting for those still running, so
        // that none is left behind as a zombie.
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }   // openers that have finished
        if (!dlg.closed)
            draw_dialog(p, dlg);
    }
    // The hand may still be the active cursor, so the arrow is put back before the hand is freed.
    SDL_SetCursor(arrow);
    if (hand)
        SDL_FreeCursor(hand);
    SDL_Quit();   // the game starts SDL afresh
    return dlg.result;
}
