// Per-player sector checks (exits, secrets, one-shot sounds) and the use key:
// find what the player faces within reach and work it.
#include "level/level.h"
#include "actors/actors.h"
#include "engine/eng_clip.h"
#include "launcher/launcher.h"
#include "player/player.h"
#include "screen/screen.h"
#include "script/script.h"
#include "shell/shell.h"
#include "sound/sound.h"

namespace {

// Limits the tag search, the mirror sound and the sprite ray alike, so the three agree on how far
// a press reaches.
constexpr int32_t USE_REACH = 1280;

bool valid_sector(int32_t s) { return s >= 0 && s < num_sectors; }

// Returns the view from a camera to the player's own position, which the prev fields have kept.
// The sector must be found again before the palette is updated, because the palette depends on it.
void leave_camera(int16_t pn)
{
    PlayerState &p = players[pn];
    p.x = p.prev_x;
    p.y = p.prev_y;
    p.z = p.prev_z;
    p.angle = p.prev_angle;
    p.camera_sprite = -1;
    eng_find_sector(p.x, p.y, &p.sector);
    player_update_palette(pn);
    // A nonzero vel_y marks a camera as already shown by camera_console; clearing the marks lets
    // the next round begin with the first camera.
    for (int16_t i = status_links.head[1]; i >= 0; i = status_links.next[i])
        if (sprites[i].tile == 621)
            sprites[i].vel_y = 0;
    // Escape left the camera; it must not open the menu as well
    if (kb_test_key_once(1))
        kb_clear_key(1);
}

// the sector's special tags; false when nothing more happens this tick
bool sector_tags(int16_t pn)
{
    PlayerState &p = players[pn];
    SectorRecord &s = sectors[p.sector];
    // Copied first, because the branches below clear the sector's tag to make it work once.
    const int32_t lotag = s.lotag;
    if (lotag == -2) {
        s.lotag = 0;
        p.exit_countdown = 208;
        p.exit_sound = s.hitag;
        return false;
    }
    if (lotag == -1) {
        for (int q = player_chain_head; q >= 0; q = player_chain_next[q])
            players[q].game_mode = MODE_LEVEL_FINISHED;
        s.lotag = 0;
        sector_advance_level();
        return false;
    }
    // Clearing the tag means a secret counts for the first player to enter and for nobody after.
    if (lotag == 32767) {
        s.lotag = 0;
        player_show_quote(9, &p);
        p.secrets_found++;
        return false;
    }
    if (lotag >= 10000 && lotag <= 16382) {
        // The sound number is the tag less 10000, so 10005 plays sound 5. The tag is cleared even
        // where the sound is not played.
        if (pn == display_player || game_type == 1)
            sound_play_from_sprite(int16_t(lotag - 10000), p.sprite);
        s.lotag = 0;
    }
    return true;
}

bool answers_press_itself(int16_t tile)
{
    switch (tile) {
    case 603: case 753: case 1294: case 1312: case 1317: case 1321: case 1323: case 1325:
    case 1334: case 1336: case 1395: case 3450: case 4864: case 4866:
        return true;
    }
    return false;
}

void healing_fixture(PlayerState &p, SpriteRecord &body)
{
    // While the count runs, a press gives no health, only sound 79 unless that is already playing.
    if (p.fixture_ticks != 0) {
        if (sound_live_instances(79) == 0)
            sound_play_from_sprite(79, p.sprite);
        return;
    }
    if (config.out == 0)
        sound_play_from_sprite(28, p.sprite);
    p.fixture_ticks = 5720;
    p.transport_ticks = 58;
    if (!p.holstered) {
        p.holstered = 1;
        p.weapon_switch = -1;
    }
    const int32_t m = max_player_health;
    // With a maximum of 100, health up to 90 gains 10, 91 to 99 goes to exactly 100, and anything
    // from 100 up is left alone.
    if (body.strength <= m - m / 10) {
        body.strength = int16_t(body.strength + m / 10);
        p.last_health = body.strength;
    } else if (body.strength < m) {
        body.strength = int16_t(m);
    }
}

void camera_console(int16_t pn, int16_t console)
{
    PlayerState &p = players[pn];
    // Each press takes the next unmarked camera whose lotag equals the console's hitag. With two
    // cameras, the first two presses show one each and the third finds none and returns the player
    // to his own view.
    for (int16_t cam = status_links.head[1]; cam >= 0; cam = status_links.next[cam]) {
        SpriteRecord &c = sprites[cam];
        if (c.tile != 621 || c.vel_y != 0 || c.lotag != sprites[console].hitag)
            continue;
        c.vel_y = 1;
        sound_play_from_sprite(212, console);
        sprites[console].parent_sprite = cam;
        sprites[console].vel_y = 1;
        const int16_t own = p.sector;
        // The palette follows the player's sector, so the camera's sector is put in just for this
        // call and the real one restored.
        p.sector = c.sector;
        player_update_palette(pn);
        p.sector = own;
        p.camera_sprite = cam;
        return;
    }
    leave_camera(pn);
}

// a sprite the press found; true when the press is used up
bool use_sprite(int16_t pn, int16_t found)
{
    PlayerState &p = players[pn];
    SpriteRecord &body = sprites[p.sprite];
    // Switches get the first chance; a sprite that works as one never reaches the tile cases.
    if (sector_use_switch(pn, found, 1))
        return true;
    SpriteRecord &s = sprites[found];
    int32_t *t = actors[found].t;
    switch (s.tile) {
    case 142: {
        // the secret-exit button works only while the press meets a bare wall
        int16_t aim = -1;
        game_ray_distance_player(pn, &aim);
        if (aim >= 0 && aim < num_walls && walls[aim].over_tile == 0 && t[0] == 0) {
            t[0] = 1;
            s.parent_sprite = p.sprite;
            p.secret_exit = s.pal;
            // The level number counts only when pal is nonzero; otherwise it is reset to 0.
            secret_exit_level = s.pal != 0 ? s.lotag : 0;
        }
        return true;
    }
    case 563:
        if (t[0] == 1)
            return true;
        t[0] = 1;
        s.parent_sprite = p.sprite;
        if (body.strength < max_player_health) {
            body.strength++;
            sound_play_from_sprite(36, p.sprite);
        }
        return true;
    case 569:
    case 571:
        healing_fixture(p, body);
        return true;
    case 499:
    case 502:
        camera_console(pn, found);
        return true;
    case 1069: {
        sound_play_from_sprite(21, p.sprite);
        const int32_t r = eng_rand();
        // Costs 2 to 5 points of health. Returning false lets the press go on to doors and sectors
        // as well.
        body.strength = int16_t(body.strength - (2 + (r & 3)));
        p.flash_r = 48;
        p.flash_g = 48;
        p.flash_b = 64;
        p.flash_level = 32;
        return false;
    }
    }
    return false;
}

void use_key(int16_t pn)
{
    PlayerState &p = players[pn];
    const PlayerInput &in = tick_inputs[pn];
    const int16_t b = p.sprite;
    SpriteRecord &body = sprites[b];

    if ((p.game_mode & MODE_TYPING_CHAT) || body.strength <= 0)
        return;
    // Stands before the latch test, so it repeats on every tick the key is held.
    if (cheat_money_shower && (in.bits & INPUT_OPEN))
        actor_spawn_money(b, 2);
    const bool on_camera = p.camera_sprite >= 0;
    if (on_camera && (eng_abs(in.move_x) > 768 || eng_abs(in.move_y) > 768)) {
        leave_camera(pn);
        return;
    }
    if (!(in.bits & (INPUT_OPEN | INPUT_ESCAPE))) {
        p.open_latch = 0;
        return;
    }
    // The latch is freed only in a tick with neither key down, so holding the key works things
    // once.
    if (p.open_latch)
        return;
    if (in.bits & INPUT_ESCAPE) {
        if (on_camera)
            leave_camera(pn);
        return;
    }

    int16_t found_sector = -1, found_wall = -1, found_sprite = -1;
    int32_t found_distance = 0;
    p.open_latch = 1;
    int16_t aim = -1;
    const int32_t d = game_ray_distance_player(pn, &aim);
    if (aim >= num_walls)
        aim = -1;
    if (aim >= 0) {
        const WallRecord &w = walls[aim];
        // A tag on a mirror wall is a sound number here. It plays only for the displayed player
        // and not while the same sound is still live.
        if (d < USE_REACH && w.over_tile == 560 && w.lotag > 0 && sound_live_instances(w.lotag) == 0 &&
            pn == display_player) {
            sound_play_from_sprite(w.lotag, b);
            return;
        }
        if ((w.flags & 0x10) && w.lotag != 0)
            return;
    }

    const int16_t bsec = body.sector;
    // Returns true when nothing was found, so the chain below tries a lower height only after the
    // one above it has failed.
    auto search = [&](int32_t x, int32_t y, int32_t z, int16_t angle, int32_t mode) {
        eng_search_tags_ahead(x, y, z, bsec, angle, &found_sector, &found_wall, &found_sprite,
                              &found_distance, USE_REACH, mode);
        return found_sector < 0 && found_wall < 0 && found_sprite < 0;
    };
    if (on_camera) {
        // On a camera the prev fields hold the player's real position, so the search starts there.
        search(p.prev_x, p.prev_y, p.prev_z, p.prev_angle, 1);
    } else if (search(p.x, p.y, p.z, p.prev_angle, 1) && search(p.x, p.y, p.z + 2048, p.prev_angle, 1) &&
               search(p.x, p.y, p.z + 4096, p.prev_angle, 1)) {
        search(p.x, p.y, p.z + 4096, p.prev_angle, 3);
        if (found_sprite >= 0 && answers_press_itself(sprites[found_sprite].tile))
            return;
        // The mode 3 search serves only to spot tiles that answer the press themselves; its other
        // finds are dropped.
        found_sector = found_wall = found_sprite = -1;
    }
    if (!valid_sector(found_sector))
        found_sector = -1;
    if (found_wall >= num_walls)
        found_wall = -1;
    if (found_sprite >= ENG_MAX_SPRITES)
        found_sprite = -1;

    const bool body_sector_known = valid_sector(bsec);
    if (!on_camera && found_sector < 0 && found_wall < 0 && found_sprite < 0 && body_sector_known &&
        sector_is_standing_operable(sectors[bsec].lotag))
        found_sector = bsec;
    if (found_sector >= 0 && (sectors[found_sector].lotag & SECTOR_LOCKED))
        return;
    if (found_sprite < 0 && found_wall < 0 && valid_sector(p.sector) && sectors[p.sector].lotag == 2) {
        int16_t hit = -1;
        if (game_ray_distance_sprite_hit(b, &hit) <= USE_REACH && hit >= 0 && hit < ENG_MAX_SPRITES)
            found_sprite = hit;
    }
    if (found_sprite >= 0 && use_sprite(pn, found_sprite))
        return;
    // On a camera, a press that no sprite used up ends the view instead of working walls or
    // sectors.
    if (p.camera_sprite >= 0) {
        leave_camera(pn);
        return;
    }
    if (found_sprite < 0 && found_wall < 0 && found_sector < 0 &&
        eng_abs(game_ray_distance_sprite(b)) < 512) {
        const int32_t r = eng_rand();
        sound_play_from_sprite((r & 255) < 16 ? 207 : 209, b);
        return;
    }
    if (found_wall >= 0 && walls[found_wall].lotag > 0 && sector_is_door_tile(walls[found_wall].tile)) {
        // The wall found must be the one the player's ray meets, unless the ray met none; this
        // stops a press from reaching a switch past another wall.
        if (aim == found_wall || aim == -1)
            sector_use_switch(pn, found_wall, 0);
        return;
    }
    if (found_sector >= 0 && sector_is_near_operable(sectors[found_sector].lotag)) {
        // Where the sector has an activator or master, it is not worked directly, but the press is
        // still used up.
        if (!sector_has_activator_or_master(found_sector))
            sector_actuate(found_sector, b);
        return;
    }
    // With nothing usable ahead, the press falls back on the sector the player's body stands in.
    if (body_sector_known) {
        if (sectors[bsec].lotag & SECTOR_LOCKED)
            return;
        if (sector_is_standing_operable(sectors[bsec].lotag)) {
            if (!sector_has_activator_or_master(bsec))
                sector_actuate(bsec, b);
            return;
        }
    }
    sector_use_switch(pn, found_wall, 0);
}

}  // namespace

// Settles the tags of the player's sector first and the use key second. An exit or a newly found
// secret ends the tick for this player, so no press is handled in it, while a sector sound lets
// the press through.
void sector_check_player(int16_t player)
{
    if (player < 0 || player >= MAX_PLAYERS)
        return;
    PlayerState &p = players[player];
    if (p.sprite < 0 || p.sprite >= ENG_MAX_SPRITES)
        return;
    // a player outside every sector has no tags to react to
    if (valid_sector(p.sector) && !sector_tags(player))
        return;
    use_key(player);
}
