// Weapon fire: one shot of a weapon picture from a player's body or an actor.
#include "player/player.h"
#include "player/shot.h"
#include "actors/actors.h"
#include "engine/engine.h"
#include "launcher/launcher.h"
#include "level/level.h"
#include "script/script.h"
#include "shell/shell.h"
#include "sound/sound.h"

namespace {

// Where a shot starts and who fires it.
struct Shooter {
    // The shot functions change x, y, z and angle here as they aim, so the firing sprite itself
    // keeps its own position and angle.
    int16_t sprite;
    int16_t player;                     // -1 for an actor
    int32_t x, y, z;
    int32_t angle;
    int16_t sector;
};

// Picks the aim height and the scale in player_aim. AIM_RAY gives a slope for shot_trace, z units
// per map unit times 256; the other three give the vertical speed of a projectile.
enum AimFamily { AIM_RAY, AIM_GROUP_A, AIM_GROUP_B, AIM_CORE };

// Aiming multiplies in 64 bits and comes back through here, so a steep shot at a very near target
// saturates instead of wrapping round.
int32_t clamp32(int64_t v)
{
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
}

// Saturation keeps the direction of a shot: 40000 becomes 32767, where a plain cast would give
// -25536 and turn a falling shot into a rising one.
int16_t clamp16(int32_t v)
{
    return int16_t(v > INT16_MAX ? INT16_MAX : v < INT16_MIN ? INT16_MIN : v);
}

// A tile outside the table counts as height 0, so the aim falls back to the sprite's own z.
int32_t tile_height(int16_t tile)
{
    return tile >= 0 && tile < ENG_MAX_TILES ? tile_size_y[tile] : 0;
}

// Also asked after a hit has been dealt, because the hit may have freed the sprite.
bool in_use(int16_t sprite)
{
    return sprite >= 0 && sprite < ENG_MAX_SPRITES && sprites[sprite].status != ENG_FREE_LIST;
}

// Zero at horizon 100 and positive when looking down, as z grows downward. Horizon 140 with no
// offset gives -40, which as a ray slope is -40 << 5 = -1280, a rise of 5 z units per map unit.
int32_t view_pitch(const PlayerState &p) { return 100 - p.horizon - p.horizon_offset; }

// The direction from the wall's first point to its next one. Callers add or subtract 512, a
// quarter of the 2048-unit circle, to get a right angle to the wall.
int32_t wall_angle(int16_t wall)
{
    const WallRecord &w = walls[wall];
    const WallRecord &n = walls[w.next_point];
    return eng_angle_of(n.x - w.x, n.y - w.y);
}

// damage of a shot: the first word of the fired picture's script header
int32_t shot_damage(int16_t picture)
{
    ActorHeader h{};
    if (!actor_script_header(picture, &h))
        return 0;
    return h.strength;
}

bool effector_13_in(int16_t sector)
{
    // Callers pass other_sector as it is, and that is negative for a wall with nothing behind it.
    if (sector < 0)
        return false;
    bool found = false;
    clip_each_sprite(sector, [&](int16_t j) {
        if (sprites[j].status == STAT_EFFECTOR && sprites[j].lotag == 13)
            found = true;
    });
    return found;
}

// A player's ray that hits one of these works the switch and ends there, without a bullet hole or
// the closing sound.
bool is_switch_picture(int16_t tile)
{
    switch (tile) {
    case 162: case 163: case 164: case 165: case 168: case 169: case 1111: case 1112:
        return true;
    default:
        return false;
    }
}

// the wall behind when the hit lies on the lower step of a swapped wall
int16_t struck_wall(int16_t wall, int32_t z)
{
    const WallRecord &w = walls[wall];
    // z grows downward, so a hit z at or above the number floor_z lies at or below that floor.
    // With the far floor at 8192, a hit at 9000 is on the lower step and belongs to the wall
    // behind; a hit at 5000 stays with this wall.
    if ((w.flags & WALL_SWAP_LOWER) && w.other_sector >= 0 && w.other_wall >= 0 &&
        z >= sectors[w.other_sector].floor_z)
        return w.other_wall;
    return wall;
}

// A player fires from the view position in PlayerState, view bob included, and an actor from a
// height worked out from its picture. Firing also resets the player's idle count, even if the
// picture then turns out to fire nothing.
Shooter shooter_origin(int16_t i)
{
    const SpriteRecord &s = sprites[i];
    Shooter o{i, shot_player_of(i), s.x, s.y, s.z, s.angle, s.sector};
    if (o.player >= 0) {
        PlayerState &p = players[o.player];
        o.x = p.x;
        o.y = p.y;
        o.z = p.z + p.bob_z + 1024;
        o.angle = p.angle;
        p.idle_ticks = 777;
        return o;
    }
    // Size times tile height times 2 is the sprite's height in z units. With size 40 and a tile 60
    // high that is 4800, so the muzzle is at z - 4800 + 1024 - 1792, or 5568 above the sprite's z;
    // picture 2360 skips the 1792.
    o.z = s.z - s.size_y * tile_height(s.tile) * 2 + 1024;
    if (s.tile != 2360)
        o.z -= 1792;
    if (actor_is_enemy(i) && s.tile != 1920) {
        // 1120 is 608 + 512, so the two lines are the cosine and sine of angle + 608: the muzzle
        // moves to one side, a little over a quarter turn from the facing.
        o.x += eng_sin(o.angle + 1120) >> 7;
        o.y += eng_sin(o.angle + 608) >> 7;
    }
    return o;
}

// A player's aim at the auto-aim target: the target (-1 none), with the
// slope and angle set when there is one.
int16_t player_aim(const Shooter &o, AimFamily family, int32_t speed, int32_t *angle,
                   int32_t *slope)
{
    int16_t t = game_find_aim_target(o.sprite, 48);
    // Slope and angle stay untouched without a target, so callers load them with the view
    // direction first and may ignore the result.
    if (t < 0)
        return t;
    const SpriteRecord &c = sprites[t];
    int64_t h = int64_t(c.size_x) * tile_height(c.tile) * 2;
    int64_t d = game_sprite_dist2d(o.sprite, t);
    // The distance divides below, and a target on the same spot would make it 0.
    if (d < 1)
        d = 1;
    int64_t dz = int64_t(c.z) - o.z;
    switch (family) {
    case AIM_RAY:
        // The ray is aimed at a point h above the target's z. With dz 0, h 5280 after the addition
        // and a distance of 1000, the slope is -5280 * 256 / 1000 = -1351, which has climbed about
        // 5277 on arrival.
        h += 1280;
        // These pictures are aimed at 2048 lower than others of the same height.
        if (c.tile == 2360 || (c.tile >= 2370 && c.tile <= 2377))
            h -= 2048;
        *slope = clamp32(((dz - h) << 8) / d);
        break;
    // From here on the slope is a vertical speed: it stands to the forward speed as the height
    // difference stands to the distance. The speed passed in must therefore be the one the
    // projectile is created with.
    case AIM_GROUP_A:
        *slope = clamp32((dz - (h - 3072)) * speed / d);
        break;
    case AIM_GROUP_B:
        *slope = clamp32((dz - (h + 2048)) * speed / d);
        break;
    // Uses its own constant 768, the speed shoot_core gives its projectile, and not the speed
    // argument.
    case AIM_CORE:
        *slope = clamp32((dz - h - 1024) * 768 / d);
        break;
    }
    // Against picture 1960 a group B shot keeps the caller's angle and takes only the slope from
    // the target.
    if (!(family == AIM_GROUP_B && c.tile == 1960))
        *angle = eng_angle_of(c.x - o.x, c.y - o.y);
    return t;
}

// the nearest player's number and its body
int16_t nearest_body(const Shooter &o, int32_t *distance, int16_t *player)
{
    *player = game_find_nearest_player(o.sprite, distance);
    // A failed search falls back to player 0, so the number can index players without another
    // check.
    if (*player < 0 || *player >= MAX_PLAYERS)
        *player = 0;
    int16_t body = players[*player].sprite;
    // with no body in the world the shooter aims at itself
    return body >= 0 && body < ENG_MAX_SPRITES ? body : o.sprite;
}

// a distance taken as a signed 16-bit value, never 0 or below
int32_t short_distance(int32_t d)
{
    // The cast wraps: 300 stays 300, 70000 becomes 4464, and 40000 becomes -25536 and so 1. The
    // result is used as a divisor, which is why 0 must not come out.
    int32_t v = int16_t(d);
    return v > 0 ? v : 1;
}

// traces with the shooter's own blocking and hitscan bits out of the way
ShotTrace trace_past_self(const Shooter &o, int32_t z, int32_t slope)
{
    SpriteRecord &s = sprites[o.sprite];
    // The ray starts inside the shooter, which would otherwise stop it. Only the bits that were
    // set are saved and put back, so a sprite that had one or neither of them ends up as it was.
    int16_t own = int16_t(s.cstat & 0x101);
    s.cstat = int16_t(s.cstat & ~0x101);
    ShotTrace t = shot_trace(o.x, o.y, z, o.sector, o.angle, slope, CLIP_RAY);
    s.cstat = int16_t(s.cstat | own);
    return t;
}

void muzzle_light(const Shooter &o)
{
    // A lower shade is brighter. A shooter with negative strength keeps its shade.
    if (sprites[o.sprite].strength >= 0)
        sprites[o.sprite].shade = -96;
}

// Throws a decal on a near wall, and gives up without spawning anything if the wall is unsuitable.
void shoot_decal(Shooter &o, int16_t picture)
{
    int32_t ra = eng_rand();
    // The spread is -63 to 64 around the heading for a player. For an actor 1088 is 1024 + 64, so
    // the same spread lies behind it.
    o.angle += (o.player >= 0 ? 64 : 1088) - (ra & 127);
    int32_t rs = eng_rand();
    // Gives -1023 to 1024, up to about 4 z units of rise or fall per map unit. Each draw has its
    // own statement because C++ leaves the order of calls within one expression open, and the
    // order decides which draw goes to the angle.
    int32_t slope = 1024 - (rs & 2047);
    ShotTrace t = shot_trace(o.x, o.y, o.z, o.sector, o.angle, slope, CLIP_RAY);
    if (t.sector < 0 || t.wall < 0 || game_dist2d(o.x - t.x, o.y - t.y) >= 1024)
        return;
    const WallRecord &w = walls[t.wall];
    if (w.over_tile == 230 || (w.flags & WALL_MASKED))
        return;
    if (w.other_sector >= 0) {
        // A wall with a sector behind it counts only if that floor is more than 4096 higher,
        // leaving a step to stick to: near floor 8192 and far floor 0 pass, 4096 and 0 do not.
        const SectorRecord &near = sectors[t.sector], &far = sectors[w.other_sector];
        if (near.lotag != 0 || far.lotag != 0 || near.floor_z - far.floor_z <= 4096)
            return;
    } else if (sectors[t.sector].lotag != 0) {
        return;
    }
    if (effector_13_in(w.other_sector))
        return;
    // A tag on either side of the wall rules it out.
    if (w.hitag != 0 || (w.other_wall >= 0 && walls[w.other_wall].hitag != 0))
        return;

    int16_t k = actor_spawn(o.sprite, picture);
    SpriteRecord &d = sprites[k];
    // Speed and angle have to be set before the move, which uses them for one small step at right
    // angles to the wall.
    d.vel_x = -12;
    d.angle = int16_t((wall_angle(t.wall) + 512) & 2047);
    d.x = t.x;
    d.y = t.y;
    d.z = t.z;
    int32_t rc = eng_rand();
    d.cstat = int16_t(d.cstat | (rc & 4));
    actor_move_forward(k, 0x10001);
    eng_place_sprite(k, d.x, d.y, d.z);
    int16_t from = sprites[o.sprite].tile;
    if (from == 1079 || from == 4610)
        d.pal = 6;
}

// A short ray that leaves actor 2521 at the point of impact. That actor carries the damage, so its
// strength must be final before hitfx_sprite or hitfx_wall gets it.
void shoot_melee(Shooter &o)
{
    int32_t slope;
    if (o.player >= 0) {
        slope = view_pitch(players[o.player]) << 5;
        o.z += 1536;
        o.angle += 15;
    } else {
        int32_t d;
        int16_t np;
        int16_t body = nearest_body(o, &d, &np);
        // The + 1 keeps the divisor above 0 when both stand on one spot. A body 2000 lower and 499
        // away gives 2000 * 256 / 500 = 1024, or 4 z units down per map unit.
        slope = clamp32((int64_t(sprites[body].z) - o.z) * 256 / (int64_t(d) + 1));
        o.angle = eng_angle_of(sprites[body].x - o.x, sprites[body].y - o.y);
    }
    ShotTrace t = shot_trace(o.x, o.y, o.z, o.sector, o.angle, slope, CLIP_RAY);
    // Reach is the sum of both axes, so it is shorter on the diagonal: a hit at 600 and 500 sums
    // to 1100 and misses, though it is only about 781 away.
    if (t.sector < 0 || eng_abs(t.x - o.x) + eng_abs(t.y - o.y) >= 1024)
        return;

    if (t.wall >= 0 || t.sprite >= 0) {
        int16_t k = actor_create(t.sector, t.x, t.y, t.z, 2521, -15, 0, 0, int16_t(o.angle & 2047),
                                 32, 0, o.sprite, STAT_PROJECTILE);
        int32_t r = eng_rand();
        sprites[k].strength = int16_t(sprites[k].strength + (r & 7));
        if (o.player >= 0) {
            int16_t smoke = actor_spawn(k, 2329);
            sprites[smoke].z -= 2048;
            sound_play_from_sprite(0, k);
            // Steroids add a quarter of the maximum health, 25 for a maximum of 100, while they
            // are running down. A full, untouched 400 does not count.
            int16_t steroids = players[o.player].steroids_amount;
            if (steroids > 0 && steroids < 400)
                sprites[k].strength = int16_t(sprites[k].strength + (max_player_health >> 2));
        }
        // Read before the damage is dealt, since the hit may change or free the sprite. The switch
        // is used below only if the same picture is still there.
        int16_t hit_tile = t.sprite >= 0 ? sprites[t.sprite].tile : -1;
        if (t.sprite >= 0 && hit_tile != 130 && hit_tile != 170) {
            hitfx_sprite(t.sprite, k);
            if (o.player >= 0 && in_use(t.sprite) && sprites[t.sprite].tile == hit_tile)
                sector_use_switch(o.player, t.sprite, 1);
        } else if (t.wall >= 0) {
            // Damage and switch both go to the wall behind if the lower step was struck.
            int16_t w = struck_wall(t.wall, t.z);
            if (walls[w].tile != 130 && walls[w].tile != 170) {
                hitfx_wall(k, w, t.x, t.y, t.z, 2521);
                if (o.player >= 0)
                    sector_use_switch(o.player, w, 0);
            }
        }
        return;
    }
    // Reached only when the ray ended on a floor or ceiling; a positive slope means the floor.
    if (o.player >= 0 && slope > 0 && sectors[t.sector].lotag == 1) {
        const PlayerState &p = players[o.player];
        int16_t splash = actor_spawn(p.sprite, 1380);
        SpriteRecord &s = sprites[splash];
        s.x = t.x;
        s.y = t.y;
        s.angle = p.angle;
        // The speed is set for a single step away from the impact and then cleared, so the splash
        // stays in place.
        s.vel_x = 32;
        actor_move_forward(splash, 0x10001);
        s.vel_x = 0;
    }
}

// no bullet hole of list 5 within 12-19 of the impact
bool hole_nearby(int16_t impact)
{
    // One draw sets the reach for the whole walk, 12 + 0 to 7. The result is true when a hole is
    // closer than that.
    int32_t r = eng_rand();
    int32_t reach = 12 + (r & 7);
    bool near = false;
    actor_walk_list(STAT_EFFECT, [&](int16_t j) {
        if (sprites[j].tile == 952 && game_sprite_dist3d(j, impact) < reach)
            near = true;
    });
    return near;
}

// Needs a trace that met a wall, as t.wall and t.sector are used as indexes without a check.
bool hole_allowed(const ShotTrace &t)
{
    const WallRecord &w = walls[t.wall];
    if (w.hitag != 0 || (w.other_wall >= 0 && walls[w.other_wall].hitag != 0))
        return false;
    if (sectors[t.sector].lotag != 0 || w.over_tile == 230)
        return false;
    if (w.other_sector >= 0 && sectors[w.other_sector].lotag != 0)
        return false;
    if ((w.flags & WALL_MASKED) || effector_13_in(w.other_sector))
        return false;
    return true;
}

// Sorts the impact into floor or ceiling, sprite, and wall, in that order. Setting ended makes
// shoot_ray return at once and skip its closing sound.
void ray_player_hit(const Shooter &o, int16_t picture, int32_t slope, const ShotTrace &t,
                    int16_t k, bool *ended)
{
    if (t.wall < 0 && t.sprite < 0) {
        if (slope < 0) {
            // A shot into open sky leaves no mark: the impact sprite shrinks to size 0 and no 2329
            // is spawned.
            if (sectors[t.sector].ceiling_flags & SURF_SKY) {
                sprites[k].size_x = sprites[k].size_y = 0;
                *ended = true;
                return;
            }
            hitfx_ceiling(t.sector);
        }
        actor_spawn(k, 2329);
        return;
    }
    if (t.sprite >= 0) {
        int16_t hit_tile = sprites[t.sprite].tile;
        hitfx_sprite(t.sprite, k);
        // In game type 1 without friendly fire a hit on picture 1405 gets the ordinary 2329 effect
        // instead of blood. hitfx_sprite has run in both cases.
        if (hit_tile == 1405 && (game_type != 1 || friendly_fire)) {
            int16_t b = actor_spawn(k, 2286);
            sprites[k].size_x = sprites[k].size_y = 0;
            SpriteRecord &blood = sprites[b];
            blood.z += 1024;
            blood.vel_x = 16;
            blood.size_x = blood.size_y = 24;
            int32_t r = eng_rand();
            blood.angle = int16_t((blood.angle + 64 - (r & 127)) & 2047);
        } else {
            actor_spawn(k, 2329);
        }
        if (is_switch_picture(hit_tile)) {
            if (in_use(t.sprite) && sprites[t.sprite].tile == hit_tile)
                sector_use_switch(o.player, t.sprite, 1);
            *ended = true;
        }
        return;
    }
    actor_spawn(k, 2329);
    const WallRecord &w = walls[t.wall];
    // Door pictures get no hole and are not tried as switches, but they still take the hit below.
    if (!sector_is_door_tile(w.tile)) {
        if (is_switch_picture(w.tile)) {
            sector_use_switch(o.player, t.wall, 0);
            *ended = true;
            return;
        }
        // The order matters for the random sequence: hole_nearby draws a number, and only when the
        // wall allows a hole at all.
        if (hole_allowed(t) && !hole_nearby(k)) {
            int16_t hole = actor_spawn(k, 952);
            sprites[hole].vel_x = -1;
            sprites[hole].angle = int16_t((wall_angle(t.wall) + 512) & 2047);
            actor_move_forward(hole, 0x10001);
        }
    }
    hitfx_wall(k, struck_wall(t.wall, t.z), t.x, t.y, t.z, 2595);
}

// The ray hits at once. What gets created is a 2595 sprite at the point of impact, whose strength
// is the damage, whichever of the three pictures was fired.
void shoot_ray(Shooter &o, int16_t picture)
{
    muzzle_light(o);
    int32_t slope;
    if (o.player >= 0) {
        int32_t view = view_pitch(players[o.player]) << 5;
        // Starts as the view slope so that it has a value when no target is found.
        int32_t aimed = view;
        int16_t target = player_aim(o, AIM_RAY, 0, &o.angle, &aimed);
        // Picture 2595 goes exactly to an auto-aim target and spreads only without one; the other
        // pictures spread in both cases. The spread is -15 to 16 in angle and -127 to 128 in
        // slope, about half a z unit per map unit.
        if (picture == 2595) {
            slope = aimed;
            if (target < 0) {
                int32_t ra = eng_rand();
                o.angle += 16 - (ra & 31);
                int32_t rs = eng_rand();
                slope = view + 128 - (rs & 255);
            }
        } else {
            int32_t ra = eng_rand();
            o.angle += 16 - (ra & 31);
            int32_t rs = eng_rand();
            slope = (target < 0 ? view : aimed) + 128 - (rs & 255);
        }
        // Raised after aiming, so the whole ray runs 512 higher than the aim was worked out for.
        // An actor is raised before its slope is taken, which cancels the shift.
        o.z -= 512;
    } else {
        int32_t d;
        int16_t np;
        int16_t body = nearest_body(o, &d, &np);
        o.z -= 1024;
        int32_t rs = eng_rand();
        slope = clamp32((int64_t(players[np].z) - o.z) * 256 / game_sprite_dist2d(body, o.sprite)) +
                128 - (rs & 255);
        int32_t ra = eng_rand();
        // Picture 2630 turns its shot to the player with a spread of -63 to 64. Other actors fire
        // along their own facing, -31 to 32, and so can miss a player they don't face.
        if (sprites[o.sprite].tile == 2630)
            o.angle = eng_angle_of(players[np].x - o.x, players[np].y - o.y) + 64 - (ra & 127);
        else
            o.angle += 32 - (ra & 63);
    }

    ShotTrace t = trace_past_self(o, o.z, slope);
    if (t.sector < 0)
        return;
    // the trail's draw is taken only under water
    if (sectors[t.sector].lotag == 2) {
        // One draw in 16 leaves a trail. Its last argument shrinks as players join: 8 alone, 6
        // with four.
        int32_t r = eng_rand();
        if ((r & 15) == 0)
            game_shot_trail(t.x, t.y, t.z, o.x, o.y, o.z, 8 - (players_in_game >> 1));
    }

    int16_t angle = int16_t(o.angle & 2047);
    int16_t k;
    if (o.player >= 0) {
        k = actor_create(t.sector, t.x, t.y, t.z, 2595, -15, 10, 10, angle, 0, 0, o.sprite,
                         STAT_PROJECTILE);
        int32_t r = eng_rand();
        // A player's ray adds a random 0 to 5 to the scripted damage; an actor's ray does exactly
        // the scripted amount.
        sprites[k].strength = clamp16(shot_damage(picture) + r % 6);
        bool ended = false;
        ray_player_hit(o, picture, slope, t, k, &ended);
        if (ended)
            return;
    } else {
        k = actor_create(t.sector, t.x, t.y, t.z, 2595, -15, 24, 24, angle, 0, 0, o.sprite,
                         STAT_PROJECTILE);
        sprites[k].strength = clamp16(shot_damage(picture));
        if (t.sprite >= 0) {
            // Taken before the hit for the same reason as in ray_player_hit.
            int16_t hit_tile = sprites[t.sprite].tile;
            hitfx_sprite(t.sprite, k);
            if (hit_tile != 1405)
                actor_spawn(k, 2329);
            else
                sprites[k].size_x = sprites[k].size_y = 0;
        } else if (t.wall >= 0) {
            hitfx_wall(k, t.wall, t.x, t.y, t.z, 2595);
        }
    }
    // The sound plays for 4 draws in 256, one shot in 64.
    int32_t r = eng_rand();
    if ((r & 255) < 4)
        sound_play_at(1, k, t.x, t.y, t.z);
}

// Aims like shoot_ray, but a player's shot that has a target does not spread. The 2448 actor
// appears at the point of impact and serves as the source of the damage.
void shoot_growing_ray(Shooter &o)
{
    int32_t slope;
    if (o.player >= 0) {
        slope = view_pitch(players[o.player]) << 5;
        int16_t target = player_aim(o, AIM_RAY, 0, &o.angle, &slope);
        if (target < 0) {
            int32_t ra = eng_rand();
            o.angle += 16 - (ra & 31);
            int32_t rs = eng_rand();
            slope += 128 - (rs & 255);
        }
        o.z -= 512;
    } else {
        int32_t d;
        int16_t np;
        int16_t body = nearest_body(o, &d, &np);
        o.z -= 1024;
        int32_t rs = eng_rand();
        slope = clamp32((int64_t(players[np].z) - o.z) * 256 / game_sprite_dist2d(body, o.sprite)) +
                128 - (rs & 255);
        int32_t ra = eng_rand();
        o.angle += 32 - (ra & 63);
    }
    ShotTrace t = trace_past_self(o, o.z, slope);
    // The actor is created in the shooter's sector, not the struck one, so both have to be valid.
    if (t.sector < 0 || o.sector < 0)
        return;
    int16_t g = actor_create(o.sector, t.x, t.y, t.z, 2448, -16, 28, 28, int16_t(o.angle & 2047),
                             0, 0, o.sprite, STAT_ACTIVE);
    SpriteRecord &s = sprites[g];
    s.pal = 2;
    s.cstat = int16_t(s.cstat | 0x82);
    // Replaces the size 28 it was created with, so it starts as small as possible.
    s.size_x = s.size_y = 1;
    if (t.wall < 0 && t.sprite < 0) {
        // Only an upward ray that met a real ceiling damages it; open sky is left alone.
        if (slope < 0 && !(sectors[t.sector].ceiling_flags & SURF_SKY))
            hitfx_ceiling(t.sector);
    } else if (t.sprite >= 0) {
        hitfx_sprite(t.sprite, g);
    } else if (walls[t.wall].tile != 130 && walls[t.wall].tile != 170) {
        hitfx_wall(g, t.wall, t.x, t.y, t.z, 2448);
    }
}

void shoot_group_a(Shooter &o, int16_t picture)
{
    muzzle_light(o);
    int16_t from = sprites[o.sprite].tile;
    // The fired picture decides before the shooter does, so shooter 2710 gets 644 only with
    // picture 1360.
    int32_t speed = picture == 1636 ? 292 : picture == 1625 ? 840 : from == 2710 ? 644 : 348;
    if (picture == 1360 || picture == 1625)
        o.z -= 512;
    int32_t slope;
    if (o.player >= 0) {
        slope = view_pitch(players[o.player]) * 98;
        // The result can be dropped: without a target the view slope and angle stay as they are.
        player_aim(o, AIM_GROUP_A, speed, &o.angle, &slope);
    } else {
        int32_t d;
        int16_t np;
        int16_t body = nearest_body(o, &d, &np);
        int32_t ra = eng_rand();
        o.angle += 16 - (ra & 31);
        // Aims 768 below the player's previous z, in the same ratio of height to distance as
        // player_aim.
        slope = clamp32((int64_t(players[np].prev_z) - o.z + 768) * speed /
                        game_sprite_dist2d(body, o.sprite));
    }
    uint8_t size = (picture == 1625 && o.player >= 0) ? 34 : 18;
    if (o.player >= 0)
        size = 7;
    // Comes after the slope, so it lifts the path without changing the aim.
    if (picture == 1636)
        o.z -= 2560;
    int16_t k = actor_create(o.sector, o.x, o.y, o.z, picture, -127, size, size,
                             int16_t(o.angle & 2047), int16_t(speed), clamp16(slope), o.sprite,
                             STAT_PROJECTILE);
    SpriteRecord &s = sprites[k];
    int32_t r = eng_rand();
    s.strength = int16_t(s.strength + (r & 7));
    if (picture == 1360) {
        s.shade = 0;
        if (from == 2710) {
            // One step at 1024 carries the shot clear of shooter 2710 before its real speed
            // returns. The random turn of -127 to 128 follows the step, so the step itself goes
            // straight.
            s.vel_x = 1024;
            actor_move_forward(k, 0x10001);
            s.vel_x = int16_t(speed);
            int32_t rt = eng_rand();
            s.angle = int16_t((s.angle + 128 - (rt & 255)) & 2047);
        }
    }
    s.cstat = 128;
    s.radius = 4;
}

// Creates a 2605 or 1641 projectile, then adjusts it by who fired it. The adjustments build on the
// size and strength set before them, so their order matters.
void shoot_group_b(Shooter &o, int16_t picture)
{
    if (picture == 1641)
        o.z += 768;
    muzzle_light(o);
    int32_t speed = 644;
    int32_t slope;
    int16_t target = -1;
    int16_t from = sprites[o.sprite].tile;
    if (o.player >= 0) {
        slope = view_pitch(players[o.player]) * 81;
        // The target is kept here because a 2605 projectile stores it.
        target = player_aim(o, AIM_GROUP_B, speed, &o.angle, &slope);
        if (picture == 2605)
            sound_play_from_sprite(7, o.sprite);
    } else {
        int32_t d;
        int16_t np;
        nearest_body(o, &d, &np);
        const PlayerState &p = players[np];
        o.angle = eng_angle_of(p.prev_x - o.x, p.prev_y - o.y);
        // Height and speed for these shooters must be settled before the slope, which is worked
        // out from both.
        if (from == 2760)
            o.z -= 8192;
        if (from == 2710) {
            speed = 772;
            o.z += 6144;
        }
        slope = clamp32((int64_t(p.prev_z) - o.z) * speed / short_distance(d));
        // With this hitag bit the actor fires along its own facing, -16 to 15 off, instead of at
        // the player; the slope still follows the player.
        if (actor_is_enemy(o.sprite) && (sprites[o.sprite].hitag & 0x40)) {
            int32_t r = eng_rand();
            o.angle = sprites[o.sprite].angle + (r & 31) - 16;
        }
    }
    int32_t a = o.angle;
    int16_t k = actor_create(o.sector, o.x + eng_sin(a + 348) / 448, o.y + eng_sin(a + 860) / 448,
                             o.z - 256, picture, 0, 14, 14, int16_t(a & 2047), int16_t(speed),
                             clamp16(slope), o.sprite, STAT_PROJECTILE);
    SpriteRecord &s = sprites[k];
    int32_t r = eng_rand();
    s.strength = int16_t(s.strength + (r & 7));
    if (picture == 2605) {
        // For 2605 vel_y holds the target's sprite number, with -1 for none, and an actor's shot
        // starts without one. For 1641 the same field holds the bounce count instead.
        s.vel_y = o.player >= 0 ? target : -1;
    } else {
        s.vel_y = int16_t(shard_bounces);
        s.size_x >>= 1;
        s.size_y >>= 1;
        // Negative is upward, so the shard starts with a slight lift.
        s.vel_z = int16_t(s.vel_z - 32);
    }
    if (o.player < 0) {
        if (from == 2760) {
            // A coin toss picks the side. sin(a) and sin(a + 1536) are the sine and minus the
            // cosine of the heading, which makes the shift square to it; the angle then turns by
            // -8 or 4.
            int32_t bit = eng_rand() & 1;
            if (bit) {
                s.x -= eng_sin(a) >> 6;
                s.y -= eng_sin(a + 1536) >> 6;
                s.angle = int16_t((s.angle - 8) & 2047);
            } else {
                s.x += eng_sin(a) >> 6;
                s.y += eng_sin(a + 1536) >> 6;
                s.angle = int16_t((s.angle + 4) & 2047);
            }
            s.size_x = s.size_y = 42;
        } else if (from == 2710) {
            s.x -= eng_sin(a) / 56;
            s.y -= eng_sin(a + 1536) / 56;
            // Gives a turn of -135 to 120, slightly off centre.
            int32_t rt = eng_rand();
            s.angle = int16_t((s.angle + 120 - (rt & 255)) & 2047);
            s.size_x = s.size_y = 24;
        } else if (picture != 1641) {
            s.size_x = s.size_y = 30;
            s.strength >>= 2;
        }
    } else if (players[o.player].weapon == 7) {
        const PlayerState &p = players[o.player];
        s.strength >>= 2;
        int32_t ra = eng_rand();
        s.angle = int16_t((s.angle + 16 - (ra & 31)) & 2047);
        int32_t rz = eng_rand();
        s.vel_z = clamp16(s.vel_z + 256 - (rz & 511));
        if (p.weapon_hold_ticks) {
            s.x -= eng_sin(a) / 644;
            s.y -= eng_sin(a + 1536) / 644;
        } else {
            s.x += eng_sin(a) >> 8;
            s.y += eng_sin(a + 1536) >> 8;
        }
        // For 1641 this is the second halving: 14, 7, then 3. A 2605 shot goes from 14 to 7.
        s.size_x >>= 1;
        s.size_y >>= 1;
    }
    s.cstat = 128;
    s.radius = picture == 2605 ? 4 : 40;
}

// A request for picture 2556 ends up here and creates a 1646 projectile.
void shoot_core(Shooter &o)
{
    muzzle_light(o);
    int32_t slope = 0;
    if (o.player >= 0) {
        slope = view_pitch(players[o.player]) * 98;
        player_aim(o, AIM_CORE, 768, &o.angle, &slope);
    } else if (sprites[o.sprite].status != STAT_EFFECTOR) {
        // A shooter on the effector list skips this and fires level, with slope 0.
        int32_t d;
        int16_t np;
        nearest_body(o, &d, &np);
        slope = clamp32((int64_t(players[np].prev_z) - o.z) * 512 / short_distance(d));
    }
    int32_t a = o.angle;
    int16_t k = actor_create(o.sector, o.x + (eng_sin(a + 1024) >> 12), o.y + (eng_sin(a + 512) >> 12),
                             o.z + 512, 1646, -16, 28, 28, int16_t(a & 2047), 768, clamp16(slope),
                             o.sprite, STAT_PROJECTILE);
    sprites[k].cstat = 128;
    sprites[k].radius = 32;
}

// Throws along the shooter's own angle without aiming; only the distance to the nearest player
// shapes the arc.
void shoot_lobbed(Shooter &o, int16_t picture)
{
    muzzle_light(o);
    int32_t d;
    int16_t np;
    int16_t body = nearest_body(o, &d, &np);
    d = game_sprite_dist2d(body, o.sprite);
    // The minus binds before the shift. At distance 4000 the lift is -2000 and the forward speed
    // 250; at 9000 the lift would be -4500, past the limit, and is set to -2048.
    int32_t slope = -d >> 1;
    if (slope < -4096)
        slope = -2048;
    int32_t a = o.angle;
    actor_create(o.sector, o.x + (eng_sin(a + 1024) >> 8), o.y + (eng_sin(a + 512) >> 8), o.z + 1536,
                 picture, -64, 32, 32, int16_t(a & 2047), clamp16(d >> 4), clamp16(slope), o.sprite,
                 STAT_ACTIVE);
}

void shoot_mine(Shooter &o)
{
    int32_t slope = o.player >= 0 ? view_pitch(players[o.player]) << 5 : 0;
    // The view bob is taken out again, so the mine's height does not depend on the moment in the
    // player's stride.
    int32_t z = o.player >= 0 ? o.z - players[o.player].bob_z : o.z;
    ShotTrace t = shot_trace(o.x, o.y, z, o.sector, o.angle, slope, CLIP_RAY);
    if (t.sprite >= 0 || t.wall < 0 || t.sector < 0)
        return;
    int64_t dx = int64_t(t.x) - o.x, dy = int64_t(t.y) - o.y;
    // 84100 is 290 squared, so the wall must be closer than 290. The 64-bit products can't
    // overflow on a distant hit.
    if (dx * dx + dy * dy >= 84100)
        return;
    const WallRecord &w = walls[t.wall];
    if (sectors[t.sector].lotag > 2 || (w.other_sector >= 0 && sectors[w.other_sector].lotag > 2))
        return;
    int16_t m = actor_create(t.sector, t.x, t.y, t.z, 2566, -16, 4, 5, int16_t(o.angle & 2047), 0, 0,
                             o.sprite, STAT_STANDABLE);
    SpriteRecord &s = sprites[m];
    s.hitag = m;
    sound_play_from_sprite(15, m);
    s.vel_x = -20;
    // The step runs while the angle is still the shot's heading, so the negative speed backs the
    // mine off the wall toward the shooter. Only then is it turned square to the wall.
    actor_move_forward(m, 0x10001);
    s.cstat = 16;
    s.angle = int16_t((wall_angle(t.wall) - 512) & 2047);
    actors[m].t[5] = s.angle;
    // Ammunition is paid here, after the mine exists; each early return above costs nothing.
    if (o.player >= 0)
        players[o.player].ammo[8]--;
}

} // namespace

// The entry point: it works out the origin once, then hands it to the function for the fired
// picture. A picture that isn't listed fires nothing.
void game_shoot(int16_t sprite, int16_t picture)
{
    if (sprite < 0 || sprite >= ENG_MAX_SPRITES || !in_use(sprite))
        return;
    Shooter o = shooter_origin(sprite);
    // The shot functions create projectiles in this sector and trace from it without checking it
    // again.
    if (o.sector < 0 || o.sector >= num_sectors)
        return;
    switch (picture) {
    case 2296: case 2297: case 2298: case 2299:
        shoot_decal(o, picture);
        break;
    case 2521:
        shoot_melee(o);
        break;
    case 2536: case 2595: case 2613:
        shoot_ray(o, picture);
        break;
    case 2448:
        shoot_growing_ray(o);
        break;
    case 1360: case 1625: case 1636:
        shoot_group_a(o, picture);
        break;
    case 2605: case 1641:
        shoot_group_b(o, picture);
        break;
    case 2556:
        shoot_core(o);
        break;
    case 940: case 1650:
        shoot_lobbed(o, picture);
        break;
    case 2563:
        shoot_mine(o);
        break;
    default:
        break;
    }
}
