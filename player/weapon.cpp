// The weapon in hand: starting a sequence when fire is held and stepping the
// running one, frame by frame, to its shots, casings, sounds and reloads.
#include "player/player.h"
#include "actors/actors.h"
#include "engine/engine.h"
#include "engine/eng_clip.h"
#include "launcher/launcher.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "sound/sound.h"

namespace {

constexpr int16_t MINE_TILE = 2566;
constexpr int64_t MINE_REACH_SQ = 84100;     // 290 units, the wall mine's reach

void muzzle_flash(PlayerState &p)
{
    p.visibility = 0;
    visibility_restore_clock = game_clock.load(std::memory_order_relaxed) + 32;
}

int32_t sector_lotag(int32_t s) { return s >= 0 && s < num_sectors ? sectors[s].lotag : 0; }

// whether a wall mine can go on the wall straight ahead of the eye
bool mine_fits_ahead(const PlayerState &p)
{
    if (p.sector < 0 || p.sector >= num_sectors)
        return false;
    int16_t hs = -1, hw = -1, hsp = -1;
    int32_t hx = 0, hy = 0, hz = 0;
    int32_t slope = (100 - p.horizon - p.horizon_offset) << 5;
    eng_trace_hit(p.x, p.y, p.z, p.sector, eng_cos(p.angle), eng_sin(p.angle), slope, &hs, &hw,
                  &hsp, &hx, &hy, &hz, 0x1000040);
    if (hs < 0 || hs >= num_sectors || hsp >= 0 || hw < 0 || hw >= num_walls)
        return false;
    const WallRecord &w = walls[hw];
    if (sectors[hs].lotag > 2 || w.over_tile == 230 || (w.flags & 0x10))
        return false;
    if (w.other_wall >= 0 ? sector_lotag(w.other_sector) > 2 : sectors[hs].lotag > 2)
        return false;
    for (int16_t i = sector_links.head[hs]; i >= 0; i = sector_links.next[i]) {
        const SpriteRecord &s = sprites[i];
        if (s.tile != MINE_TILE)
            continue;
        int64_t dx = int64_t(s.x) - hx, dy = int64_t(s.y) - hy;
        int64_t dz = int64_t(s.z) - hz;
        if ((dz < 0 ? -dz : dz) < 3072 && dx * dx + dy * dy < MINE_REACH_SQ)
            return false;
    }
    int64_t dx = int64_t(hx) - p.x, dy = int64_t(hy) - p.y;
    return dx * dx + dy * dy < MINE_REACH_SQ;
}

// an idle weapon with fire held: whether and how its sequence starts
void weapon_start(int16_t pn, PlayerState &p)
{
    p.idle_ticks = 777;
    if (p.holstered == 1) {
        if (p.fixture_ticks <= 5668 && p.weapon_switch == -9) {
            p.holstered = 0;
            p.weapon_switch = 10;
            player_show_quote(74, &p);
        }
        return;
    }
    int16_t w = p.weapon;
    bool start = false;
    switch (w) {
    case 0:
        start = p.kick_ticks == 0;
        break;
    case 1:
        start = p.ammo[1] > 0;
        if (start)
            p.ammo[1]--;
        break;
    case 2:
        start = p.ammo[2] > 0 && p.weapon_glow_phase == 0;
        break;
    case 3:
    case 4:
        start = p.ammo[w] > 0;
        break;
    case 5:
        p.weapon_hold_ticks = 0;
        start = p.ammo[5] > 0;
        break;
    case 6:
        start = p.ammo[6] > 0;
        if (start)
            sound_play_from_sprite(11, p.sprite);
        break;
    case 7:
        start = p.ammo[7] > 0;
        if (start) {
            p.weapon_hold_ticks = int16_t(1 - p.weapon_hold_ticks);
            sound_play_from_sprite(10, p.sprite);
        }
        break;
    case 8:
        start = p.ammo[8] > 0 && mine_fits_ahead(p);
        if (start) {
            p.z = p.prev_z;
            p.vel_z = 0;
        }
        break;
    case 9:
        start = p.ammo[9] > 0;
        if (start)
            sound_play_from_sprite(10, p.sprite);
        break;
    case 10:
        p.weapon_hold_ticks = 0;
        start = true;
        break;
    case 11:
        start = p.ammo[11] > 0;
        if (start)
            sound_play_from_sprite(388, p.sprite);
        break;
    }
    if (start)
        p.weapon_anim = 1;
}

// A repeating weapon that keeps firing past its first shot can be left empty
// in hand (a key asking for the weapon already held keeps it); the sequence
// then ends instead of spending rounds it does not have.
bool ran_dry(int16_t pn, PlayerState &p)
{
    if (p.ammo[p.weapon] > 0)
        return false;
    p.weapon_anim = 0;
    player_pick_next_weapon(pn);
    return true;
}

// a casing thrown out to the side
int16_t eject_casing(int16_t body, int16_t tile)
{
    int16_t c = actor_spawn(body, tile);
    sprites[c].angle = int16_t((sprites[c].angle + 1024) & 2047);
    return c;
}

void throw_bomb(int16_t pn, PlayerState &p, uint32_t bits)
{
    p.ammo[5]--;
    int32_t look = p.horizon + p.horizon_offset - 100;
    bool rolled = p.standing_on_floor && (bits & INPUT_CROUCH);
    int32_t base = rolled ? 15 : 140;
    int32_t lift = rolled ? look * 20 : -512 - look * 20;
    int16_t b = actor_create(p.sector, p.x + (eng_cos(p.angle) >> 6), p.y + (eng_sin(p.angle) >> 6),
                             p.z, 26, -16, 9, 9, p.angle, int16_t(p.weapon_hold_ticks * 32 + base),
                             int16_t(lift), p.sprite, STAT_ACTIVE);
    SpriteRecord &s = sprites[b];
    if (rolled) {
        s.vel_y = 3;
        s.z += 2048;
    }
    if (game_ray_distance_sprite(p.sprite) < 512) {
        s.angle = int16_t((s.angle + 1024) & 2047);
        s.vel_z = int16_t(s.vel_z / 3);
        s.vel_x = int16_t(s.vel_x / 3);
    }
    p.bomb_live = 1;
}

// one step of the running sequence of the weapon in hand
void weapon_step(int16_t pn, PlayerState &p, uint32_t bits)
{
    const bool fire = bits & INPUT_FIRE;
    const int16_t body = p.sprite;
    int16_t &a = p.weapon_anim;
    switch (p.weapon) {
    case 0:
        a++;
        if (a == 7)
            game_shoot(body, 2521);
        else if (a == 14) {
            if (fire) {
                int32_t r = eng_rand();
                a = int16_t(1 + (r & 3));
            } else {
                a = 0;
            }
        }
        if (p.pending_weapon >= 0)
            player_pick_next_weapon(pn);
        break;
    case 1:
        if (a == 1) {
            game_shoot(body, 2595);
            sound_play_from_sprite(3, body);
            muzzle_flash(p);
        } else if (a == 2) {
            actor_spawn(body, 2533);
        }
        a++;
        if (a >= 5) {
            if (p.ammo[1] <= 0 || p.ammo[1] % 12 != 0) {
                a = 0;
                player_pick_next_weapon(pn);
            } else if (a == 5) {
                sound_play_from_sprite(4, body);
            } else if (a == 8) {
                sound_play_from_sprite(5, body);
            }
        }
        if (a == 27) {
            a = 0;
            player_pick_next_weapon(pn);
        }
        break;
    case 2:
        a++;
        if (a == 4) {
            for (int k = 0; k < 7; k++)
                game_shoot(body, 2613);
            p.ammo[2]--;
            sound_play_from_sprite(109, body);
            muzzle_flash(p);
        }
        if (a == 13) {
            player_pick_next_weapon(pn);
        } else if (a == 15) {
            sound_play_from_sprite(169, body);
        } else if (a == 17 || a == 20) {
            a++;
        } else if (a == 24) {
            int16_t c = eject_casing(body, 2535);
            actor_move_forward(c, 0x10001);
            sprites[c].angle = int16_t((sprites[c].angle + 1024) & 2047);
            a++;
        } else if (a == 31) {
            a = 0;
        }
        break;
    case 3:
        a++;
        if (a <= 12) {
            if (a % 3 == 0) {
                if (ran_dry(pn, p))
                    break;
                p.ammo[3]--;
                int16_t c = eject_casing(body, 2533);
                sprites[c].vel_x = int16_t(sprites[c].vel_x + 32);
                sprites[c].z += 768;
                actor_move_forward(c, 0x10001);
                sound_play_from_sprite(6, body);
                game_shoot(body, 2536);
                muzzle_flash(p);
                player_pick_next_weapon(pn);
                if (!fire)
                    a = 0;
            }
        } else {
            a = fire ? 1 : 0;
        }
        break;
    case 4:
        a++;
        if (a == 4) {
            p.ammo[4]--;
            muzzle_flash(p);
            game_shoot(body, 2605);
            player_pick_next_weapon(pn);
        } else if (a == 20) {
            a = 0;
        }
        break;
    case 5:
        if (a == 6 && fire) {
            p.fire_release = 1;
            break;
        }
        a++;
        if (a < 12 && fire)
            p.weapon_hold_ticks++;
        if (a == 12)
            throw_bomb(pn, p, bits);
        if (a > 19) {
            a = 0;
            p.weapon = 10;
            p.prev_weapon = -1;
            p.weapon_switch = 10;
        }
        break;
    case 6:
        if (a <= 10) {
            a++;
        } else {
            a = 0;
            p.ammo[6]--;
            game_shoot(body, 2556);
            muzzle_flash(p);
            player_pick_next_weapon(pn);
        }
        break;
    case 7:
        a++;
        if ((a & 1) && !ran_dry(pn, p)) {
            muzzle_flash(p);
            game_shoot(body, 2605);
            p.ammo[7]--;
            player_pick_next_weapon(pn);
        }
        if (a > 5)
            a = 0;
        break;
    case 8:
        if (a < 4) {
            p.z = p.prev_z;
            p.vel_z = 0;
            if (a == 3)
                game_shoot(body, 2563);
        }
        if (a == 16) {
            a = 0;
            player_pick_next_weapon(pn);
            p.weapon_switch = -9;
        } else {
            a++;
        }
        break;
    case 9:
        if (a < 4) {
            a++;
            if (a == 3) {
                if (ran_dry(pn, p))
                    break;
                p.ammo[9]--;
                muzzle_flash(p);
                game_shoot(body, 1641);
                player_pick_next_weapon(pn);
                if (sprites[body].size_x < 32)
                    a = 0;
            }
        } else if (fire) {
            a = 1;
            sound_play_from_sprite(10, body);
        } else {
            a = 0;
        }
        break;
    case 10:
        a++;
        if (a == 2) {
            p.bomb_live = 0;
        } else if (a == 10) {
            a = 0;
            if (p.ammo[5] > 0)
                player_add_weapon(pn, 5);
            else
                player_pick_next_weapon(pn);
        }
        break;
    case 11:
        if (a <= 3) {
            a++;
        } else {
            a = 0;
            if (pn == display_player)
                status_bar_redraw = 1;
            p.ammo[11]--;
            game_shoot(body, 2448);
            muzzle_flash(p);
            player_pick_next_weapon(pn);
        }
        break;
    default:
        a = 0;
        break;
    }
}

} // namespace

void player_weapon_start_and_step(int16_t player, uint32_t bits)
{
    PlayerState &p = players[player];
    if (p.sprite < 0 || p.sprite >= ENG_MAX_SPRITES)
        return;
    if (p.weapon_anim == 0) {
        if ((bits & INPUT_FIRE) && p.level_end_ticks == 0 && p.prev_weapon == -1 &&
            (p.weapon_switch == 0 || p.holstered == 1))
            weapon_start(player, p);
        return;
    }
    weapon_step(player, p, bits);
}
