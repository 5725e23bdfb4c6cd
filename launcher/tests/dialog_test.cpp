/*
 * Drives the launcher dialog without a window, through script strings and through direct calls on
 * a LauncherDialog. The dialog collects choices in its own fields and copies them to the globals
 * launcher_choice and launcher_quit when it closes, so tests that compare those globals reset them
 * first. Rows of the lists count from 0. Later tests check link resolution, the font's glyphs and
 * the start of an external opener, the last with PATH pointed at a temporary folder.
 */
#include <gtest/gtest.h>
#include "launcher/launcher.h"
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The values are warp, episode, level, width and height; 320 by 200 is resolution row 0. The
// globals outlive a dialog, so without this a session would be compared with what an earlier one
// stored.
void reset_choice()
{
    launcher_choice = {0, 0, 0, 320, 200};
    launcher_quit = 0;
}

// One script and what it must leave behind: result is 1 for launch and 0 for quit, and quit is the
// expected launcher_quit.
struct Session {
    const char *script;
    int32_t result;
    LauncherChoice choice;
    int32_t quit;
};

// scripted sessions through the script front end, which drives the model
const Session sessions[] = {
    {"launch", 1, {0, 0, 0, 320, 200}, 0},
    {"warp episode=2 level=11 resolution=3 launch", 1, {1, 2, 11, 800, 600}, 0},
    // lists keep their rows when the box is cleared again; warp follows the box
    {"warp episode=3 level=5 warp launch", 1, {0, 3, 5, 320, 200}, 0},
    // disabled lists ignore a choice
    {"episode=2 level=4 resolution=1 launch", 1, {0, 0, 0, 512, 384}, 0},
    // quit still stores what the dialog holds
    {"warp level=7 resolution=2 quit", 0, {1, 0, 7, 640, 480}, 1},
    {"resolution=9 launch", 1, {0, 0, 0, 320, 200}, 0},
    // keyboard: Tab from the launch button goes round by Quit and the tabs to the box
    {"key=tab key=tab key=tab key=space key=tab key=down key=down key=alt+l", 1, {1, 2, 0, 320, 200}, 0},
    {"key=escape", 0, {0, 0, 0, 320, 200}, 1},
    {"key=alt+q", 0, {0, 0, 0, 320, 200}, 1},
    {"key=return", 1, {0, 0, 0, 320, 200}, 0},
    {"key=tab key=return", 0, {0, 0, 0, 320, 200}, 1},   // Return on the focused Quit button
    // the About page has no Game controls to reach; choices made before stay
    {"resolution=2 tab=1 key=tab key=tab key=tab key=return", 1, {0, 0, 0, 640, 480}, 0},
    // a combo's list: Space opens, arrows move, Return picks
    {"key=backtab key=space key=down key=down key=return launch", 1, {0, 0, 0, 640, 480}, 0},
    {"key=backtab key=space key=down key=escape launch", 1, {0, 0, 0, 320, 200}, 0},
    // disabled lists are skipped on the way back to the box
    {"key=backtab key=backtab key=space launch", 1, {1, 0, 0, 320, 200}, 0},
};

TEST(LauncherDialog, ScriptedSessions)
{
    for (const Session &s : sessions) {
        // Names the script in a failure message, since the sessions share the same checks.
        SCOPED_TRACE(s.script);
        reset_choice();
        EXPECT_EQ(launcher_run_script(s.script), s.result);
        EXPECT_EQ(launcher_choice.warp, s.choice.warp);
        EXPECT_EQ(launcher_choice.episode, s.choice.episode);
        EXPECT_EQ(launcher_choice.level, s.choice.level);
        EXPECT_EQ(launcher_choice.width, s.choice.width);
        EXPECT_EQ(launcher_choice.height, s.choice.height);
        EXPECT_EQ(launcher_quit, s.quit);
    }
}

TEST(LauncherDialog, BadScriptsAreRefused)
{
    // The empty script and "warp" hold no bad word but end with the dialog still open. The others
    // have an unknown step, a value that is no number and an unknown key. A row out of range, as
    // in "resolution=9" above, is ignored instead.
    for (const char *script : {"", "warp", "jump launch", "episode=x launch", "key=f1 launch"}) {
        SCOPED_TRACE(script);
        EXPECT_EQ(launcher_run_script(script), -1);
    }
}

TEST(LauncherDialog, ChoicesReachTheGameOnlyAtClose)
{
    reset_choice();
    LauncherDialog dlg;
    launcher_dlg_init(&dlg);
    // The box is ticked first because the episode list is disabled until then.
    launcher_dlg_command(&dlg, LDLG_WARP);
    launcher_dlg_select_row(&dlg, LDLG_EPISODE, 1);
    launcher_dlg_select_row(&dlg, LDLG_RESOLUTION, 2);
    // The dialog holds three changes by now, but the globals must still show the reset values.
    EXPECT_EQ(launcher_choice.warp, 0);
    EXPECT_EQ(launcher_choice.episode, 0);
    EXPECT_EQ(launcher_choice.width, 320);
    launcher_dlg_command(&dlg, LDLG_LAUNCH);
    EXPECT_EQ(launcher_choice.warp, 1);
    EXPECT_EQ(launcher_choice.episode, 1);
    EXPECT_EQ(launcher_choice.width, 640);
    // nothing changes after the dialog closed
    launcher_dlg_command(&dlg, LDLG_WARP);
    // A late Quit must neither raise launcher_quit nor turn the result from 1 to 0.
    launcher_dlg_command(&dlg, LDLG_QUIT);
    EXPECT_EQ(launcher_choice.warp, 1);
    EXPECT_EQ(launcher_quit, 0);
    EXPECT_EQ(dlg.result, 1);
}

TEST(LauncherDialog, PagesAndEnabling)
{
    LauncherDialog dlg;
    launcher_dlg_init(&dlg);
    EXPECT_EQ(dlg.page_shown, LDLG_PAGE_GAME);
    EXPECT_TRUE(launcher_dlg_enabled(&dlg, LDLG_RESOLUTION));
    EXPECT_FALSE(launcher_dlg_enabled(&dlg, LDLG_EPISODE));
    EXPECT_FALSE(launcher_dlg_enabled(&dlg, LDLG_LEVEL));
    launcher_dlg_command(&dlg, LDLG_WARP);
    EXPECT_TRUE(launcher_dlg_enabled(&dlg, LDLG_EPISODE));
    EXPECT_TRUE(launcher_dlg_enabled(&dlg, LDLG_LEVEL));

    launcher_dlg_select_tab(&dlg, LDLG_PAGE_ABOUT);
    EXPECT_EQ(dlg.page_shown, LDLG_PAGE_ABOUT);
    // The page that is not shown is disabled as well as hidden, so its controls cannot be reached
    // from About.
    EXPECT_FALSE(dlg.page_enabled[LDLG_PAGE_GAME]);
    EXPECT_FALSE(launcher_dlg_visible(&dlg, launcher_dlg_control(LDLG_WARP)));
    EXPECT_TRUE(launcher_dlg_visible(&dlg, launcher_dlg_control(LDLG_LINK_DOCS)));
    EXPECT_STREQ(dlg.title, "Quorin v0.52b");

    char buf[16];
    // Rows count from 0 but levels are shown from 1, so row 11 reads "12".
    EXPECT_STREQ(launcher_dlg_row_text(LDLG_LEVEL, 11, buf, 16), "12");
    EXPECT_STREQ(launcher_dlg_row_text(LDLG_RESOLUTION, 1, buf, 16), "512x384");
}

// centre of a control in dialog units
void centre(int32_t id, int32_t *x, int32_t *y)
{
    const LauncherControl *c = launcher_dlg_control(id);
    launcher_dlg_control_rect(c, x, y);
    *x += c->w / 2;
    *y += c->h / 2;
}

// One dialog goes through the whole test, so the steps depend on their order: the warp box must be
// ticked before the level list can drop, and the final launch stores what the earlier clicks
// chose.
TEST(LauncherDialog, MouseClicks)
{
    reset_choice();
    LauncherDialog dlg;
    launcher_dlg_init(&dlg);
    int32_t x, y;
    centre(LDLG_WARP, &x, &y);
    launcher_dlg_mouse_down(&dlg, x, y);
    EXPECT_EQ(dlg.warp_checked, 0);   // acts on release
    launcher_dlg_mouse_up(&dlg, x, y);
    EXPECT_EQ(dlg.warp_checked, 1);

    // open the level list and pick row 11
    centre(LDLG_LEVEL, &x, &y);
    launcher_dlg_mouse_down(&dlg, x, y);
    // Stops the test here on failure, because the list rectangle asked for next belongs to the
    // open list.
    ASSERT_EQ(dlg.dropped, LDLG_LEVEL);
    int32_t lx, ly, lw, lh;
    launcher_dlg_list_rect(&dlg, &lx, &ly, &lw, &lh);
    // Aims 2 units in from the left and 1 unit below the top edge of row 11. The press alone picks
    // the row and closes the list.
    launcher_dlg_mouse_down(&dlg, lx + 2, ly + 11 * LDLG_ROW_H + 1);
    EXPECT_EQ(dlg.dropped, 0);
    // The level list is the second combo, at index 1.
    EXPECT_EQ(dlg.combos[1].selected, 11);

    // a button pressed and released elsewhere does nothing
    centre(LDLG_QUIT, &x, &y);
    launcher_dlg_mouse_down(&dlg, x, y);
    launcher_dlg_mouse_up(&dlg, 1, 1);
    EXPECT_FALSE(dlg.closed);

    // the About tab, then a link click asks the front end to open it
    int32_t tx, ty, tw, th;
    launcher_dlg_tab_rect(1, &tx, &ty, &tw, &th);
    launcher_dlg_mouse_down(&dlg, tx + 2, ty + 2);
    EXPECT_EQ(dlg.page_shown, LDLG_PAGE_ABOUT);
    centre(LDLG_LINK_HOME, &x, &y);
    // A link acts on the press. The dialog only records which link was hit in open_request;
    // opening it is left to the front end.
    launcher_dlg_mouse_down(&dlg, x, y);
    EXPECT_EQ(dlg.open_request, LDLG_LINK_HOME);

    // Launch works from the About page too, and still stores the choices made on the hidden Game
    // page.
    centre(LDLG_LAUNCH, &x, &y);
    launcher_dlg_mouse_down(&dlg, x, y);
    launcher_dlg_mouse_up(&dlg, x, y);
    EXPECT_TRUE(dlg.closed);
    EXPECT_EQ(launcher_choice.warp, 1);
    EXPECT_EQ(launcher_choice.level, 11);
}

TEST(LauncherDialog, LinkHoverShowsTheHandFromTheSecondMove)
{
    LauncherDialog dlg;
    launcher_dlg_init(&dlg);
    launcher_dlg_select_tab(&dlg, LDLG_PAGE_ABOUT);
    int32_t x, y;
    centre(LDLG_LINK_DOCS, &x, &y);
    launcher_dlg_mouse_move(&dlg, x, y);
    // The first move onto the label sets link_hover alone; the cursor changes at the next move
    // that finds it set.
    EXPECT_EQ(dlg.link_hover, 1);
    EXPECT_EQ(dlg.cursor_hand, 0);
    launcher_dlg_mouse_move(&dlg, x + 1, y);
    EXPECT_EQ(dlg.cursor_hand, 1);
    launcher_dlg_mouse_move(&dlg, 1, 1);   // left the label
    EXPECT_EQ(dlg.link_hover, 0);
    EXPECT_EQ(dlg.cursor_hand, 0);
}

TEST(LauncherDialog, DocumentationLinkResolvesBesideTheProgram)
{
    char out[4096];
    launcher_resolve_link(".\\docs\\readme.html", out, sizeof out);
    std::string path = out;
    EXPECT_EQ(path.find('\\'), std::string::npos);
    // "/docs/readme.html" has 17 characters. A shorter path would make the unsigned subtraction
    // below wrap round, and substr would throw.
    ASSERT_GE(path.size(), 17u);
    EXPECT_EQ(path.substr(path.size() - 17), "/docs/readme.html");
    // The leading dot has been replaced by an absolute folder, so the link does not depend on the
    // current directory.
    EXPECT_EQ(path[0], '/');
    // A web address passes through unchanged.
    launcher_resolve_link(QUORIN_HOMEPAGE, out, sizeof out);
    EXPECT_STREQ(out, QUORIN_HOMEPAGE);
}

TEST(LauncherFont, PrintableAsciiIsDrawn)
{
    // Starts at 33 because 32 is the space, whose glyph may be blank.
    for (int32_t c = 33; c < 127; c++) {
        const uint8_t *g = launcher_font_glyph(c);
        ASSERT_NE(g, nullptr) << c;
        int32_t bits = 0;
        for (int32_t r = 0; r < 7; r++)
            bits |= g[r];
        EXPECT_NE(bits, 0) << "glyph " << char(c) << " is empty";
        // The seven rows were merged into one value, so a bit above the low five in any row shows
        // up here.
        EXPECT_EQ(bits & ~0x1F, 0) << "glyph " << char(c) << " is wider than 5";
    }
    EXPECT_EQ(launcher_font_glyph(200), nullptr);
}

}   // namespace

namespace {

// the opener gets the label text as one argument; no shell ever sees it
TEST(LauncherLinks, OpenerGetsTheTextAsItStands)
{
    // An array and not a pointer to a literal, because mkdtemp writes the final name into it.
    char dir[] = "/tmp/quorin_open_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string opener = std::string(dir) + "/xdg-open";
    std::string seen = std::string(dir) + "/seen";
    FILE *f = std::fopen(opener.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "#!/bin/sh\nprintf '%%s|%%s' \"$#\" \"$1\" > %s\n", seen.c_str());
    std::fclose(f);
    ASSERT_EQ(chmod(opener.c_str(), 0755), 0);
    const char *old = std::getenv("PATH");
    // Copied because the text getenv points to may change once setenv replaces PATH.
    std::string saved = old ? old : "";
    setenv("PATH", dir, 1);
    std::string marker = std::string(dir) + "/pwned";
    // The blank, the semicolon and the $( ) would split the text or create the marker file if a
    // shell parsed it.
    std::string text = "https://x.example/a b;$(touch " + marker + ")";
    EXPECT_EQ(launcher_open_link(text.c_str()), 0);
    setenv("PATH", saved.c_str(), 1);
    int status;
    // Waits for the opener to end, so that its output is complete before it is read.
    wait(&status);
    f = std::fopen(seen.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char buf[512] = {};
    size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    EXPECT_EQ(std::string(buf, n), "1|" + text);
    EXPECT_NE(access(marker.c_str(), F_OK), 0);

    setenv("PATH", dir, 1);
    unlink(opener.c_str());
    testing::internal::CaptureStderr();
    EXPECT_EQ(launcher_open_link(".\\docs\\readme.html"), -1);   // no opener installed
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot open"), std::string::npos);
    // PATH must be back before the cleanup, which finds rm through it.
    setenv("PATH", saved.c_str(), 1);
    std::string cmd = std::string("rm -rf ") + dir;
    (void)!std::system(cmd.c_str());
}

}   // namespace
