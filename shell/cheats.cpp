// Cheat words: two prefix keys open the entry, the typed letters and digits
// are matched against the table, and the first word typed in full acts at
// once. Refused in games of several machines and in demos, so a recorded or
// shared world never sees them.
#include "shell/shell.h"
#include "actors/actors.h"
#include "frontend/frontend.h"
#include "level/level.h"
#include "screen/screen.h"
#include "script/script.h"
#include <cstring>

// '#' stands for any digit; 14, 15 and 25 can never be typed
const char cheat_table[CHEAT_COUNT][14] = {
    "plumvatch", "gralp", "merlow###", "taplin", "hask", "brun", "zefort", "drovelt",
    "plonk", "wuzz", "trenk#", "yorp", "flisk", "quandrel", "<unused>", "<unused>",
    "fenn", "glimrax", "tusk", "brisp", "waft", "harmbox", "satchelry", "lorn",
    "snoop", "",
};

// One more than the longest entry, for the closing zero.
char cheat_typed[CHEAT_TYPED_MAX + 1];
int8_t cheat_typed_count;
uint8_t cheat_pass_walls;
uint8_t cheat_show_map;
uint8_t monster_cheat_state;

namespace {

// The values are row numbers in cheat_table, because match() returns a row and apply() switches on
// it. A word moved in the table needs its value changed here. Rows 14, 15 and 25 have no value, as
// they cannot be typed.
enum Cheat {
    CHEAT_INVULNERABLE = 0, CHEAT_EVERYTHING = 1, CHEAT_WARP = 2, CHEAT_POSITION = 3,
    CHEAT_CHASE_VIEW = 4, CHEAT_NOTICE_21 = 5, CHEAT_OPEN_ALL = 6, CHEAT_MONEY = 7,
    CHEAT_ITEMS_AND_KEYS = 8, CHEAT_FPS = 9, CHEAT_SKILL = 10, CHEAT_NOTICE_105 = 11,
    CHEAT_STEROIDS = 12, CHEAT_MONSTERS = 13, CHEAT_NOTICE_99 = 16, CHEAT_MAP = 17,
    CHEAT_INVULNERABLE_TOO = 18, CHEAT_NOTICE_79 = 19, CHEAT_PASS_WALLS = 20,
    CHEAT_WEAPONS = 21, CHEAT_ITEMS = 22, CHEAT_KEYS = 23, CHEAT_CACHE = 24,
};

PlayerState &me() { return players[my_player]; }

void quote(int32_t n) { player_show_quote(int16_t(n), &me()); }

// Meant for places where the table has '#', since match() has let only '0' to '9' through there.
int32_t digit(int i) { return cheat_typed[i] - '0'; }

void give_items(bool keys)
{
    PlayerState &p = me();
    p.steroids_amount = 400;
    p.night_vision_amount = 1200;
    p.boots_left = 200;
    p.armour = 100;
    p.scuba_amount = 6400;
    p.holo_amount = 2400;
    p.jetpack_amount = 1600;
    p.medkit_amount = int16_t(max_player_health);
    if (keys)
        p.key_cards = 7;
}

// Takes the amounts from the table that the script's startup line fills, so a changed script also
// changes what the cheat gives.
void give_weapons()
{
    for (int16_t w = 1; w <= 11; w++) {
        me().has_weapon[w] = 1;
        player_add_ammo(w, int16_t(my_player), max_ammo_table[w]);
    }
}

void toggle_invulnerable()
{
    PlayerState &p = me();
    cheat_invulnerable = !cheat_invulnerable;
    // A negative index means there is no body to change. The switch itself has already been turned
    // over.
    if (p.sprite < 0)
        return;
    SpriteRecord &body = sprites[p.sprite];
    ActorExtraRecord &a = actors[p.sprite];
    if (cheat_invulnerable) {
        status_bar_redraw = 1;
        border_redraw_pending = 1;
        body.cstat = 257;
        body.lotag = 0;
        body.hitag = 0;
        body.pal = p.colour;
        for (int32_t &t : a.t)
            t = 0;
        quote(17);
    } else {
        quote(18);
        a.hit_damage = -1;
        p.last_health = int16_t(max_player_health);
    }
    // Both directions leave the body at full strength, so switching off does not bring back old
    // injuries.
    body.strength = int16_t(max_player_health);
    a.hit_damage = 0;
}

// the level starts over at the new settings
void restart_level()
{
    // In a game of several machines the head of the chain sends the start packet along the whole
    // chain, itself included. In other cases the mode bit alone asks for the restart.
    if (connection_count > 1 && my_player == player_chain_head) {
        uint8_t packet[START_PACKET_BYTES];
        menu_fill_start_packet(packet, 5);
        // Stops at a negative link, and also at an index outside the player table, so that a bad
        // link is not used to read the chain.
        for (int p = player_chain_head; p >= 0 && p < MAX_PLAYERS; p = player_chain_next[p])
            net_send_packet(int16_t(p), packet, START_PACKET_BYTES);
    } else {
        me().game_mode |= MODE_RESTART_LEVEL;
    }
}

// The digits follow the six letters, one for the volume and two for the level, both counted from
// 1. "merlow205" gives volume 1 and level 4, while "merlow100" gives level -1 and is refused. A
// refused warp changes nothing, and the entry closes just the same.
bool warp()
{
    int32_t v = digit(6) - 1;
    int32_t level = digit(7) * 10 + digit(8) - 1;
    // The first volume ends at level index 5, the others at 10. "merlow107" asks for index 6 and
    // is turned down.
    int32_t last = v == 0 ? 5 : 10;
    if (v < 0 || v > 3 || level < 0 || level > last)
        return false;
    // a level without a map in the tables would end the game at entry
    if (!level_file_names[v * SCRIPT_LEVELS_PER_VOLUME + level][0])
        return false;
    // Current and pending are set together, before the restart is asked for, so that the two
    // cannot disagree about which level comes next.
    current_volume = pending_volume = v;
    current_level = pending_level = level;
    restart_level();
    return true;
}

bool change_skill()
{
    // the script knows five skills; another digit would give a skill no table holds
    int32_t d = digit(5);
    if (d < 1 || d > 5)
        return false;
    // Digits 1 to 5 become 0 to 4. After "trenk5" the difficulty is 4, at which prefix_keys() no
    // longer opens the entry.
    current_difficulty = pending_difficulty = d - 1;
    restart_level();
    return true;
}

void open_everything()
{
    int16_t body = me().sprite;
    // Counts down with a signed index, so that sector 0 is still visited and -1 ends the loop.
    for (int16_t s = int16_t(num_sectors - 1); s >= 0; s--) {
        SectorRecord &sec = sectors[s];
        // Passes over the tags -1 and 32767 and those whose low 15 bits are 0, 1 or 2.
        if (sec.lotag == -1 || sec.lotag == 32767 || (sec.lotag & 0x7FFF) <= 2)
            continue;
        // Clears one bit and keeps the rest, before the sector is actuated: 16404 becomes 20. The
        // change stays in the sector.
        sec.lotag = int16_t(sec.lotag & ~0x4000);
        if (shell_trace("sector_actuate", s))
            sector_actuate(s, body);
    }
    if (shell_trace("sector_toggle_force_fields", body))
        sector_toggle_force_fields(body, -1);
    quote(100);
}

void toggle_map()
{
    cheat_show_map = !cheat_show_map;
    uint8_t fill = cheat_show_map ? 255 : 0;
    // 255 sets every bit of both tables. Switching off clears them completely, so the map also
    // forgets what the player had found by exploring.
    std::memset(seen_sectors, fill, sizeof(seen_sectors));
    std::memset(seen_walls, fill, sizeof(seen_walls));
    quote(cheat_show_map ? 111 : 1);
}

void apply(int entry)
{
    PlayerState &p = me();
    switch (entry) {
    case CHEAT_INVULNERABLE:
    case CHEAT_INVULNERABLE_TOO:
        toggle_invulnerable();
        break;
    case CHEAT_EVERYTHING:
        give_weapons();
        // Has to follow give_weapons(), which adds ammunition for weapon 11 as well; this line
        // then sets the final amount.
        p.ammo[11] = 50;
        give_items(true);
        p.selected_item = 1;
        quote(5);
        break;
    case CHEAT_WARP:
        warp();
        break;
    case CHEAT_POSITION:
        position_readout_on = !position_readout_on;
        break;
    case CHEAT_CHASE_VIEW:
        p.third_person = int16_t(!p.third_person);
        if (p.third_person) {
            // Restarts the chase view from distance 0 at the present time each time it is switched
            // on.
            chase_distance = 0;
            chase_clock = game_clock.load(std::memory_order_relaxed);
        }
        quote(22);
        break;
    case CHEAT_NOTICE_21:
        quote(21);
        break;
    case CHEAT_OPEN_ALL:
        open_everything();
        break;
    case CHEAT_MONEY:
        cheat_money_shower = !cheat_money_shower;
        kb_clear_key(KB_CHEAT_SECOND);
        break;
    case CHEAT_ITEMS_AND_KEYS:
        give_items(true);
        quote(5);
        break;
    case CHEAT_FPS:
        fps_readout_on = !fps_readout_on;
        break;
    case CHEAT_SKILL:
        change_skill();
        break;
    case CHEAT_NOTICE_105:
        quote(105);
        kb_clear_key(KB_CHEAT_SECOND);
        break;
    case CHEAT_STEROIDS:
        p.steroids_amount = 399;
        p.night_vision_amount = 1200;
        quote(37);
        break;
    case CHEAT_MONSTERS:
        // Goes from 0 to 1, then 2, 3 and back to 1. Once used, the cheat does not return the
        // state to 0.
        monster_cheat_state = uint8_t(monster_cheat_state == 1 ? 2 : monster_cheat_state == 2 ? 3 : 1);
        break;
    case CHEAT_NOTICE_99:
        quote(99);
        break;
    case CHEAT_MAP:
        toggle_map();
        break;
    case CHEAT_NOTICE_79:
        quote(79);
        kb_clear_key(KB_CHEAT_SECOND);
        break;
    case CHEAT_PASS_WALLS:
        cheat_pass_walls = !cheat_pass_walls;
        // The flag has just become 0 or 1, so the quote is 112 for off and 113 for on.
        quote(112 + cheat_pass_walls);
        break;
    case CHEAT_WEAPONS:
        give_weapons();
        quote(119);
        break;
    case CHEAT_ITEMS:
        give_items(false);
        quote(120);
        break;
    case CHEAT_KEYS:
        p.key_cards = 7;
        quote(121);
        break;
    case CHEAT_CACHE:
        cache_readout_on = int8_t(!cache_readout_on);
        break;
    }
    // Reached from every case, also after a refused warp or skill, so each word needs the prefix
    // keys again.
    p.cheat_entry = 0;
}

// A typed '#' cannot occur, because cheat_check_typed() stores only letters and digits.
bool agrees(char typed, char word)
{
    return typed == word || (word == '#' && typed >= '0' && typed <= '9');
}

// the first entry typed in full acts; -1 while the typed text still starts a
// word, -2 when it starts none
int match()
{
    // Rows are tried from the top and the first that fits decides. "bris" leaves "brun" at its
    // third letter and reaches the end of the typed text within "brisp", which gives -1; one more
    // 'p' completes that word and returns 19. Because the test runs after each character, a word
    // acts as soon as its last letter arrives.
    for (int e = 0; e < CHEAT_COUNT; e++) {
        const char *word = cheat_table[e];
        for (int i = 0;; i++) {
            // Must come before the comparison, which would otherwise read the closing zero as a
            // typed character.
            if (i == cheat_typed_count)
                return -1;
            if (!agrees(cheat_typed[i], word[i]))
                break;
            if (word[i + 1] == '\0')
                return e;
        }
    }
    return -2;
}

// cheat_entry is 0 while closed, -1 after the first prefix key and 1 while a word is typed. The
// first key counts only with fewer than two connections and demo_state at 0. Both keys can be
// taken in one call, since the second test already sees the -1.
void prefix_keys()
{
    PlayerState &p = me();
    if (kb_test_key_once(KB_CHEAT_FIRST) && p.cheat_entry >= 0 && connection_count < 2 && demo_state == 0)
        p.cheat_entry = -1;
    if (kb_test_key_once(KB_CHEAT_SECOND) && p.cheat_entry == -1) {
        // At difficulty 4 the second key shows a quote and closes the entry again.
        if (current_difficulty == 4) {
            quote(22);
            p.cheat_entry = 0;
        } else {
            p.cheat_entry = 1;
            cheat_typed_count = 0;
            cheat_typed[0] = '\0';
            kb_clear_typed_chars();     // what was typed before belongs to no word
        }
    }
}

} // namespace

void cheat_check_typed()
{
    PlayerState &p = me();
    // The keys belong to the chat line or the menu then. A word already begun stays as it is and
    // can be finished afterwards.
    if (p.game_mode & (MODE_TYPING_CHAT | MODE_MENU))
        return;
    if (p.cheat_entry != 1) {
        prefix_keys();
        return;
    }
    // one character a frame; the rest wait in the queue
    int32_t c = kb_get_typed_char();
    if (c == 0)
        return;
    // The table is in small letters, so capitals are brought down to match it.
    if (c >= 'A' && c <= 'Z')
        c += 'a' - 'A';
    bool letter = c >= 'a' && c <= 'z', number = c >= '0' && c <= '9';
    // more than the longest word ends the entry before it is stored
    if ((!letter && !number) || cheat_typed_count >= CHEAT_TYPED_MAX) {
        p.cheat_entry = 0;
        return;
    }
    // The check above keeps the count below CHEAT_TYPED_MAX, so there is room for this character
    // and the closing zero that match() needs to stay within the typed text.
    cheat_typed[cheat_typed_count++] = char(c);
    cheat_typed[cheat_typed_count] = '\0';
    int e = match();
    // For -1 neither branch runs, and the entry stays open for the next character.
    if (e == -2)
        p.cheat_entry = 0;
    else if (e >= 0)
        apply(e);
}
