// One game tick of one player: the surroundings, damage, the end of the
// level, death and frags, then movement, timers and the weapon.
#include <cstdio>

#include "player/player.h"
#include "actors/actors.h"
#include "engine/engine.h"
#include "level/level.h"
#include "screen/screen.h"
#include "script/script.h"
#include "shell/shell.h"
#include "sound/sound.h"

namespace {

bool valid_sector(int32_t s) { return s >= 0 && s < num_sectors; }

bool sprite_in_use(int32_t s)
{
    return s >= 0 && s < ENG_MAX_SPRITES && sprites[s].status != ENG_FREE_LIST;
}

void flash(PlayerState &p, uint8_t r, uint8_t g, uint8_t b, int32_t level)
{
    p.flash_r = r;
    p.flash_g = g;
    p.flash_b = b;
    p.flash_level = level;
}

void finish_level_for_everyone()
{
    for (int q = player_chain_head; q >= 0; q = player_chain_next[q])
        players[q].game_mode = MODE_LEVEL_FINISHED;
}

// Non-zero tilt that looks like none: a dead player's tilt is taken & 2047, and
// a zero tilt would make the first death tick repeat (and count again).
constexpr int16_t DEATH_ANGLE_NONE = 2048;

void count_frag(int16_t victim)
{
    PlayerState &p = players[victim];
    int16_t killer = p.last_hurt_by;
    if (killer == victim) {
        p.suicides++;
    } else if (killer >= 0 && killer < MAX_PLAYERS) {
        players[killer].frags++;
        frag_table[killer][victim]++;
        const char *name = player_names[killer];
        bool to_victim = victim == display_player;
        int16_t quote = to_victim ? 115 : 116;
        char *text = quote_table[quote];
        if (name[0] != 0) {
            if (to_victim)
                snprintf(text, SCRIPT_QUOTE_LENGTH, "KILLED BY %s", name);
            else
                snprintf(text, SCRIPT_QUOTE_LENGTH, "KILLED %s", player_names[victim]);
        } else {
            if (to_victim)
                snprintf(text, SCRIPT_QUOTE_LENGTH, "KILLED BY PLAYER %ld", long(killer + 1));
            else
                snprintf(text, SCRIPT_QUOTE_LENGTH, "KILLED PLAYER %ld", long(victim + 1));
        }
        player_show_quote(quote, to_victim ? &p : &players[killer]);
        // the frag line for the network message goes nowhere with no network
    }
    p.last_hurt_by = victim;
    status_bar_redraw = 1;
}

void death_steps(int16_t pn, const PlayerTick &t)
{
    PlayerState &p = players[pn];
    SpriteRecord &body = sprites[p.sprite];
    bool frozen = body.pal == 1;
    if (p.death_angle == 0) {
        if (!frozen) {
            flash(p, 63, 0, 0, 63);
            p.z -= 4096;
            body.z -= 4096;
        }
        if (demo_state == 1 && players_in_game < 2)
            demo_close_record();
        if (!frozen) {
            int32_t half = eng_rand() & 1;
            int32_t tilt = eng_rand() & 255;
            p.death_angle = int16_t(((half ? -1024 : 0) + tilt) & 2047);
            if (p.death_angle == 0)
                p.death_angle = DEATH_ANGLE_NONE;
        }
        p.jetpack_on = 0;
        p.holo_sprite = -1;
        sound_stop_newest(50);
        if (p.scream_voice > 0)
            p.scream_voice = 0;
        if (!frozen && !(body.cstat & CSTAT_INVISIBLE))
            body.cstat = 0;
        if (players_in_game > 1 && (!frozen || (body.cstat & CSTAT_INVISIBLE))) {
            count_frag(pn);
            // a frozen body has no tilt yet; once counted, the death is marked
            if (p.death_angle == 0)
                p.death_angle = DEATH_ANGLE_NONE;
        }
    }

    if (t.kind == 2) {
        if (p.on_transporter) {
            body.z -= 512;
            body.vel_z = -348;
        } else if (eng_abs(p.z - t.probe_floor) > 4864) {
            p.z += 348;
        }
    }
    if (valid_sector(p.sector))
        eng_move_with_collision(&p.x, &p.y, p.z, &p.sector, 0, 0, 164, 1024, 1024, CLIP_MOVE);

    p.prev_x = p.x;
    p.prev_y = p.y;
    p.prev_z = p.z;
    p.prev_angle = p.angle;
    p.prev_bob_z = p.bob_z;
    p.horizon = 100;
    p.horizon_offset = 0;

    eng_find_sector(p.x, p.y, &p.sector);
    if (valid_sector(p.sector))
        eng_push_out(&p.x, &p.y, p.z, &p.sector, 128, 1024, 5120, CLIP_MOVE);

    if (t.probe_floor - t.probe_ceiling > 4096 && !frozen)
        p.screen_tilt = int16_t((p.death_angle + ((t.probe_floor + p.z) >> 7)) & 2047);
    p.on_transporter = 0;
}

bool respawn_trigger_tile(int16_t tile)
{
    switch (tile) {
    case 603: case 753: case 1294: case 1312: case 1317: case 1321: case 1323: case 1325:
    case 1334: case 1336: case 1395: case 3450: case 4864:
        return true;
    default:
        return false;
    }
}

void stomp(int16_t pn)
{
    PlayerState &p = players[pn];
    p.stomp_ticks++;
    p.horizon -= 48;
    p.recentre_ticks = 9;
    // the target may have been freed by its own mover since the stomp began
    int16_t target = sprite_in_use(p.stomp_target) ? p.stomp_target : int16_t(-1);
    if (p.stomp_ticks <= 15) {
        if (target >= 0)
        {
            int32_t to = eng_angle_of(sprites[target].x - p.x, sprites[target].y - p.y);
            p.angle = int16_t((p.angle + (game_angle_diff(p.angle, to) >> 2)) & 2047);
        }
        return;
    }
    p.stomp_ticks = 0;
    p.holstered = 0;
    if (p.weapon_switch < 0)
        p.weapon_switch = int16_t(-p.weapon_switch);
    if (target >= 0 && game_sprite_dist3d(p.sprite, target) < 1400) {
        SpriteRecord &s = sprites[target];
        actor_spawn_guts(target, 2286, 7, pn);
        actor_spawn(target, 1226);
        sound_play_from_sprite(69, target);
        if (respawn_trigger_tile(s.tile) && s.vel_y != 0)
            sector_trigger_respawns(s.vel_y);
        if (s.tile == 1405 && s.vel_y >= 0 && s.vel_y < MAX_PLAYERS) {
            int16_t other = s.vel_y;
            player_kill(other);
            players[other].last_hurt_by = pn;
        } else {
            bool enemy = actor_is_enemy(target);
            eng_free_sprite(target);
            if (enemy)
                p.enemies_killed++;
        }
    }
    p.stomp_target = -1;
}

} // namespace

void player_next_level_after_end(int16_t player)
{
    const PlayerState &p = players[player];
    if (p.secret_exit && secret_return_level == 0) {
        secret_return_level = int16_t(current_level + 1);
        if (secret_exit_level >= 1 && secret_exit_level <= 11)
            current_level = secret_exit_level - 1;
    } else if (secret_return_level != 0) {
        current_level = secret_return_level;
        secret_return_level = 0;
    } else {
        current_level++;
        if (current_level > 10)
            current_level = 0;
    }
    pending_level = current_level;
}

void player_next_level_after_exit()
{
    if (secret_return_level != 0) {
        current_level = secret_return_level;
        secret_return_level = 0;
    } else {
        current_level++;
    }
    pending_level = current_level;
}

void player_process_tick(int16_t pn)
{
    PlayerState &p = players[pn];
    if (!sprite_in_use(p.sprite))
        return;
    SpriteRecord &body = sprites[p.sprite];
    ActorExtraRecord &record = actors[p.sprite];

    PlayerTick t{};
    t.bits = p.cheat_entry > 0 ? 0 : tick_inputs[pn].bits;
    if (!valid_sector(p.sector) && body.strength > 0 && !cheat_pass_walls) {
        player_kill(pn);
        sound_play_from_sprite(69, p.sprite);
    }
    t.sec = valid_sector(p.sector) ? p.sector : 0;
    if (!valid_sector(t.sec))
        return;                         // no map loaded
    t.kind = sectors[t.sec].lotag;
    p.on_sprite_floor = 0;
    t.shrunk = body.size_y < 32;

    eng_probe_floor_ceiling(p.x, p.y, p.z, t.sec, &t.probe_ceiling, &t.ceiling_owner,
                            &t.probe_floor, &t.floor_owner, 163, CLIP_MOVE);
    p.floor_z = eng_floor_z_at(t.sec, p.x, p.y);
    p.ceiling_z = eng_ceiling_z_at(t.sec, p.x, p.y);
    t.gap = eng_abs(p.z - p.floor_z);
    if ((t.floor_owner & HIT_KIND_MASK) == HIT_SECTOR && t.kind == 1 && t.gap > 13824)
        t.kind = 0;

    record.floor_z = t.probe_floor;
    record.ceiling_z = t.probe_ceiling;
    p.prev_horizon = p.horizon;
    p.prev_horizon_offset = p.horizon_offset;

    if (!p.game_mouse_aiming && p.standing_on_floor && t.kind != 2 &&
        (sectors[t.sec].floor_flags & SURF_SLOPED)) {
        int32_t ax = p.x + (eng_cos(p.angle) >> 5), ay = p.y + (eng_sin(p.angle) >> 5);
        int16_t ahead = t.sec;
        eng_find_sector(ax, ay, &ahead);
        if (ahead >= 0) {
            int32_t f = eng_floor_z_at(t.sec, ax, ay);
            if (ahead == t.sec || eng_abs(eng_floor_z_at(ahead, ax, ay) - f) <= 1024)
                p.horizon_offset = int16_t(p.horizon_offset + eng_mul_shift16(p.floor_z - f, 160));
        }
    }
    if (p.horizon_offset > 0)
        p.horizon_offset = int16_t(p.horizon_offset - ((p.horizon_offset >> 3) + 1));
    else if (p.horizon_offset < 0)
        p.horizon_offset = int16_t(p.horizon_offset + (((-p.horizon_offset) >> 3) + 1));

    if ((t.ceiling_owner & HIT_KIND_MASK) == HIT_SPRITE) {
        const SpriteRecord &c = sprites[t.ceiling_owner & (ENG_MAX_SPRITES - 1)];
        if (c.status == STAT_ACTIVE && c.strength >= 0) {
            t.ceiling_owner = 0;
            t.probe_ceiling = p.ceiling_z;
        }
    }
    if ((t.floor_owner & HIT_KIND_MASK) == HIT_SPRITE) {
        int16_t j = int16_t(t.floor_owner & (ENG_MAX_SPRITES - 1));
        const SpriteRecord &f = sprites[j];
        if ((f.cstat & 0x21) == 0x21) {
            t.kind = 0;
            p.footprint_count = 0;
            p.on_sprite_floor = 1;
        } else if (actor_is_enemy(j) && f.size_x > 24 && eng_abs(f.z - body.z) < 21504) {
            int32_t a = eng_angle_of(f.x - p.x, f.y - p.y);
            p.vel_x -= eng_cos(a) * 16;
            p.vel_y -= eng_sin(a) * 16;
        }
    }

    if (body.strength < 1) {
        body.strength = 0;
        p.armour = 0;
    } else {
        player_armour_absorb(pn);
    }
    p.last_health = body.strength;

    if (p.spit_ticks > 0)
        p.spit_ticks--;
    else
        p.spit_ticks = 0;

    if (p.level_end_ticks != 0) {
        p.level_end_ticks++;
        if (p.level_end_ticks == 28) {
            if (demo_state == 1)
                demo_close_record();
            sound_play(14);
            flash(p, 64, 64, 64, 48);
        }
        if (p.level_end_ticks > 42) {
            player_next_level_after_end(pn);
            finish_level_for_everyone();
            p.level_end_ticks = 0;
            return;
        }
    }

    if (p.exit_countdown > 1 && p.last_health > 0) {
        p.exit_countdown--;
        if (p.exit_countdown == 130) {
            sound_release_locks();       // after the absent driver stopped every voice
            if (p.exit_sound >= 0) {
                sound_play(p.exit_sound);
                player_show_quote(102, &p);
            }
        }
        if (p.exit_countdown == 1) {
            finish_level_for_everyone();
            player_next_level_after_exit();
            return;
        }
    }

    if (p.flash_level > 0)
        p.flash_level--;
    if (p.quote_ticks > 0) {
        p.quote_ticks--;
        if (p.quote_ticks == 0) {
            border_redraw_pending = 1;
            status_bar_redraw = 1;
            p.quote = 0;
        }
    }

    if (body.strength <= 0) {
        death_steps(pn, t);
        return;
    }

    if (p.transport_ticks > 0) {
        p.transport_ticks--;
        if (p.transport_ticks == 0 && p.on_transporter)
            p.transport_ticks = 2;
    } else if (p.transport_ticks < 0) {
        p.transport_ticks++;
    }

    bool weapon_steps_only = false;
    if (p.camera_sprite >= 0 && p.camera_sprite < ENG_MAX_SPRITES) {
        const SpriteRecord &cam = sprites[p.camera_sprite];
        p.x = cam.x;
        p.y = cam.y;
        p.z = cam.z;
        p.angle = cam.angle;
        body.vel_x = 0;
        p.vel_x = p.vel_y = 0;
        p.head_turn = 0;
        p.screen_tilt = 0;
        player_tick_counters(&p);
        if (p.weapon != 10)
            return;
        weapon_steps_only = true;
    }

    if (!weapon_steps_only) {
        if (!player_move(pn, t))
            return;

        if (p.weapon_swap_ticks > 0) {
            p.weapon_swap_ticks--;
            if (p.weapon_swap_ticks == 0) {
                if (p.weapon_swap_target == 11)
                    p.weapon_variant_bits = int16_t(p.weapon_variant_bits | 0x800);
                else if (p.weapon_swap_target == 6)
                    p.weapon_variant_bits = int16_t(p.weapon_variant_bits & ~0x800);
                player_add_weapon(pn, p.weapon_swap_target);
                return;
            }
        }

        if (p.stomp_ticks > 0)
            stomp(pn);

        if (player_tick_counters(&p))
            return;

        if (p.weapon_switch == -9) {
            if (p.prev_weapon >= 0) {
                p.weapon_switch = 10;
                p.prev_weapon = -1;
            } else if (p.holstered == 0) {
                p.weapon_switch = 10;
            }
        } else if (p.weapon_switch != 0) {
            p.weapon_switch--;
        }
    }

    if (p.weapon == 6 || p.weapon == 11)
        p.weapon_glow_phase = int16_t(p.weapon_glow_phase + 64);

    if (p.fire_release == 1) {
        if (t.bits & INPUT_FIRE)
            return;
        p.fire_release = 0;
    }
    if (t.shrunk || p.tip_ticks != 0 || p.card_anim != 0)
        return;
    player_weapon_start_and_step(pn, t.bits);
}
