// Damage in two steps: whatever hurts records a pending hit in the victim's
// actor record, and the victim's own code takes it later. Explosions reach
// every sprite in range and make nearby walls and ceilings react.
#include "actors/actors.h"
#include "engine/eng_clip.h"
#include "level/level.h"
#include "player/player.h"
#include "screen/screen.h"
#include "shell/shell.h"

namespace {

// Spreads one explosion over its surroundings and settles the hits it leaves behind.
// actor_radius_damage first lets walls and ceilings react, then walks seven sprite lists, sending
// most moving sprites to blast_actor and the rest to hitfx_sprite. blast_actor only writes
// hit_damage, hit_tile, hit_angle and hit_owner into the victim's actor record; strength drops
// when actor_take_hit runs for that victim. A negative hit_damage means no hit is pending, while
// zero is a real hit. A second blast before the hit is taken overwrites the first instead of
// adding to it.
constexpr int16_t TILE_PLAYER = 1405;
constexpr int16_t TILE_SHRINK_BLAST = 1646;   // marks victims, deals only its own strength
constexpr int16_t TILE_SHRINK_SPARK = 1641;
constexpr int16_t TILE_FREEZE_BLAST = 1650;
constexpr int16_t TILE_CHARGE = 2605;
constexpr int16_t TILE_BLAST = 1670;

bool in_use(int32_t sprite)
{
    return sprite >= 0 && sprite < ENG_MAX_SPRITES && sprites[sprite].status != ENG_FREE_LIST;
}

// On a player's sprite vel_y holds the player number, not a speed. The range test lets callers
// index players[] with it directly.
bool is_player_body(int32_t sprite)
{
    return in_use(sprite) && sprites[sprite].tile == TILE_PLAYER && sprites[sprite].vel_y >= 0 &&
           sprites[sprite].vel_y < MAX_PLAYERS;
}

bool one_of(int32_t v, std::initializer_list<int32_t> set)
{
    for (int32_t s : set)
        if (v == s)
            return true;
    return false;
}

// sum of the axis distances from (x, y) to a wall's first point
int32_t manhattan(int16_t wall, int32_t x, int32_t y)
{
    // Never less than the straight-line distance: a point 300 and 400 away measures 700, not 500,
    // so diagonal walls drop out of reach sooner.
    return eng_abs(walls[wall].x - x) + eng_abs(walls[wall].y - y);
}

// Walls and ceilings within reach of the blast, sector by sector outward
// through the openings that lie within reach.
void blast_walls_and_ceilings(int16_t i, int32_t r)
{
    const SpriteRecord &s = sprites[i];
    if (s.sector < 0 || s.sector >= num_sectors)
        return;
    // The queued marks let a sector in at most once, so tail cannot pass num_sectors. Being
    // static, the marks survive from the previous blast and have to be cleared first.
    static int16_t queue[ENG_MAX_SECTORS];
    static uint8_t queued[ENG_MAX_SECTORS];
    for (int k = 0; k < num_sectors; k++)
        queued[k] = 0;
    int32_t head = 0, tail = 0;
    queue[tail++] = s.sector;
    queued[s.sector] = 1;
    while (head < tail) {
        int16_t sec = queue[head++];
        const SectorRecord &sr = sectors[sec];
        if (sr.wall_count <= 0)
            continue;
        if ((sr.ceiling_z - s.z) >> 8 < r) {
            int16_t first = sr.first_wall;
            // Two points further along the wall loop: in a four-walled sector this is the corner
            // opposite the first, so either end of the diagonal can bring the ceiling into reach.
            int16_t far = walls[walls[first].next_point].next_point;
            if (manhattan(first, s.x, s.y) < r || manhattan(far, s.x, s.y) < r)
                hitfx_ceiling(sec);
        }
        for (int16_t w = sr.first_wall; w < sr.first_wall + sr.wall_count; w++) {
            if (manhattan(w, s.x, s.y) >= r)
                continue;
            int16_t other = walls[w].other_sector;
            if (other >= 0 && other < num_sectors && !queued[other]) {
                queued[other] = 1;
                queue[tail++] = other;
            }
            const WallRecord &a = walls[w], &b = walls[a.next_point];
            // Sight is tested from halfway between the blast and the wall's middle, not from the
            // wall itself. For a wall spanning x 0 to 1024 and a blast at x 0, the middle is 512
            // and mx is 256.
            int32_t mx = (((a.x + b.x) >> 1) + s.x) >> 1;
            int32_t my = (((a.y + b.y) >> 1) + s.y) >> 1;
            int16_t at = sec;
            eng_find_sector(mx, my, &at);
            if (at >= 0 && eng_line_of_sight(mx, my, s.z, at, s.x, s.y, s.z, s.sector))
                hitfx_wall(i, w, a.x, a.y, s.z, s.tile);
        }
    }
}

// a random value between the bounds of a damage band; equal bounds give the lower
int32_t band_damage(int32_t lo, int32_t hi)
{
    // Equal bounds would make the modulus below zero. The upper bound is exclusive: 10 and 20 give
    // 10 to 19.
    if (lo == hi)
        hi++;
    int32_t r = eng_rand();
    return lo + r % (hi - lo);
}

// A sprite that can be hurt, in a list of moving things: records the hit.
void blast_actor(int16_t i, int16_t j, int32_t r, int32_t d1, int32_t d2, int32_t d3, int32_t d4)
{
    const SpriteRecord &s = sprites[i];
    SpriteRecord &t = sprites[j];
    if (t.strength < 0 || j == i)
        return;
    if (!(t.tile == 2566 || actor_is_enemy(j) || one_of(t.tile, {901, 902, 1518}) || (t.cstat & 0x0101)))
        return;
    // The shrink blast spares its parent and sprites already narrower than 24, except tile 1550,
    // which gets past both tests.
    if (s.tile == TILE_SHRINK_BLAST && t.tile != 1550 && (j == s.parent_sprite || t.size_x < 24))
        return;
    if (s.tile == TILE_FREEZE_BLAST && j == s.parent_sprite)
        return;

    // a player's body is measured from its eyes
    int32_t saved_z = t.z;
    if (t.tile == TILE_PLAYER)
        t.z -= 9728;
    int32_t d = game_sprite_dist3d(i, j);
    // Put back before the sight test, which works from the unshifted height, and before an early
    // return could leave the body displaced.
    t.z = saved_z;
    if (d >= r || !eng_line_of_sight(t.x, t.y, t.z - 2048, t.sector, s.x, s.y, s.z - 3072, s.sector))
        return;

    ActorExtraRecord &a = actors[j];
    // Points from the blast to the victim, so the push in actor_take_hit drives a player away from
    // it.
    a.hit_angle = int16_t(eng_angle_of(t.x - s.x, t.y - s.y));
    if (s.tile == TILE_CHARGE && t.strength > 0)
        a.hit_tile = TILE_CHARGE;
    else if (s.tile == TILE_SHRINK_BLAST)
        a.hit_tile = TILE_SHRINK_BLAST;
    else
        a.hit_tile = TILE_BLAST;

    if (s.tile != TILE_SHRINK_BLAST) {
        // Three rings, with the later bounds used nearer the centre. With r 1800, a distance under
        // 600 draws from d3 to d4, under 1200 from d2 to d3, and the rest from d1 to d2.
        if (d < r / 3)
            a.hit_damage = int16_t(band_damage(d3, d4));
        else if (d < 2 * r / 3)
            a.hit_damage = int16_t(band_damage(d2, d3));
        else
            a.hit_damage = int16_t(band_damage(d1, d2));
        if (!one_of(t.tile, {1960, 1975, 2360, 2630, 2710, 2760, 4740})) {
            // Backward speed is dropped before the push is added: at vel_x -100, a blast of
            // strength 20 leaves 80, not -20.
            if (t.vel_x < 0)
                t.vel_x = 0;
            t.vel_x = int16_t(t.vel_x + 4 * s.strength);
        }
        if (one_of(t.tile, {753, 869, 901, 902, 1294, 1312, 1317, 1321, 1323, 1325, 1334, 1336, 1353,
                            1395, 3450, 4864})) {
            hitfx_sprite(j, i);
            if (!in_use(j))
                return;
        }
    } else if (s.strength == 0) {
        // Zero still counts as pending, because actor_take_hit discards only negative values. This
        // is how a shrink hit arrives without costing strength.
        a.hit_damage = 0;
    }

    if (t.tile == TILE_BLAST)
        return;
    // Credit goes to the sprite behind the explosion, not to the explosion. actor_take_hit reads
    // it for kills and team rules.
    if (in_use(s.parent_sprite))
        a.hit_owner = s.parent_sprite;
    if (is_player_body(j) && players[t.vel_y].camera_sprite >= 0)
        actor_player_leave_camera(t.vel_y);
}

}  // namespace

// Puts a player who is looking through a camera back at the position kept in the prev_ fields. The
// sector is looked up after x and y are restored, since it has to match them.
void actor_player_leave_camera(int16_t player)
{
    PlayerState &p = players[player];
    p.camera_sprite = -1;
    p.x = p.prev_x;
    p.y = p.prev_y;
    p.z = p.prev_z;
    p.angle = p.prev_angle;
    eng_find_sector(p.x, p.y, &p.sector);
    player_update_palette(player);
    // the camera screens stop showing
    actor_walk_list(STAT_ACTIVE, [](int16_t j) {
        if (sprites[j].tile == 621)
            sprites[j].vel_y = 0;
    });
}

void actor_radius_damage(int16_t i, int32_t r, int32_t d1, int32_t d2, int32_t d3, int32_t d4)
{
    if (!in_use(i))
        return;
    const SpriteRecord &s = sprites[i];
    if (!(s.tile == TILE_SHRINK_BLAST || (s.tile == TILE_CHARGE && s.size_x < 11)))
        blast_walls_and_ceilings(i, r);

    int32_t r_q = eng_rand();
    // Gives -4096 to 4095, drawn once per explosion, so the enemy sight tests below share one
    // height offset.
    int32_t q = (r_q & 8191) - 4096;
    static const int16_t order[] = {STAT_STATIC, STAT_ACTIVE, STAT_STANDABLE, STAT_PLAYER,
                                    STAT_FALLER, STAT_DORMANT, STAT_EFFECT};
    for (int16_t list : order) {
        actor_walk_list(list, [&](int16_t j) {
            SpriteRecord &t = sprites[j];
            bool moving = list == STAT_ACTIVE || list == STAT_STANDABLE || list == STAT_PLAYER ||
                          list == STAT_FALLER;
            // These five tiles sit in moving lists but react like scenery, through hitfx_sprite,
            // with no pending hit recorded here.
            if (moving && !one_of(t.tile, {908, 910, 951, 978, 990})) {
                blast_actor(i, j, r, d1, d2, d3, d4);
                return;
            }
            if (s.tile == TILE_SHRINK_BLAST && !(t.cstat & 0x0101))
                return;
            if (game_sprite_dist3d(i, j) >= r)
                return;
            // Only enemies are shielded by what stands between; other sprites handled here react
            // on distance alone.
            if (actor_is_enemy(j) &&
                !eng_line_of_sight(t.x, t.y, t.z + q, t.sector, s.x, s.y, s.z + q, s.sector))
                return;
            hitfx_sprite(j, i);
        });
    }
}

// Takes the pending hit of sprite i and returns the tile that caused it, or -1 if nothing landed.
// Strength is already reduced on return, so callers must not subtract the damage again.
int16_t actor_take_hit(int16_t i)
{
    SpriteRecord &s = sprites[i];
    ActorExtraRecord &a = actors[i];
    if (a.hit_damage < 0 || s.strength < 0) {
        a.hit_damage = -1;
        return -1;
    }
    if (is_player_body(i)) {
        PlayerState &p = players[s.vel_y];
        if (cheat_invulnerable && a.hit_tile != TILE_SHRINK_BLAST)
            return -1;
        // Without friendly fire, hits from another player's body are ignored in this game type; a
        // player's own explosions still hurt.
        if (game_type == 1 && !friendly_fire && is_player_body(a.hit_owner) && a.hit_owner != i)
            return -1;
        s.strength = int16_t(s.strength - a.hit_damage);
        // A killing hit pins strength at 0 and notes the attacker. Both notes must be taken before
        // hit_owner is replaced by the player's own sprite.
        if (a.hit_owner >= 0 && s.strength <= 0 && a.hit_tile != TILE_SHRINK_SPARK) {
            s.strength = 0;
            p.attacker_sprite = a.hit_owner;
            if (is_player_body(a.hit_owner) && a.hit_owner != i)
                p.last_hurt_by = sprites[a.hit_owner].vel_y;
            a.hit_owner = p.sprite;
        }
        // The push grows with damage, and the listed tiles push twice as hard. The 64-bit k keeps
        // the products from overflowing before they are narrowed.
        int64_t k = one_of(a.hit_tile, {26, 981, 1079, 1238, 1247, TILE_BLAST, TILE_CHARGE}) ? 4 : 2;
        p.vel_x = int32_t(p.vel_x + k * a.hit_damage * eng_cos(a.hit_angle));
        p.vel_y = int32_t(p.vel_y + k * a.hit_damage * eng_sin(a.hit_angle));
    } else {
        if (a.hit_damage == 0 && a.hit_tile == TILE_SHRINK_BLAST && s.size_x < 24)
            return -1;
        s.strength = int16_t(s.strength - a.hit_damage);
        // A victim that has a live parent takes its attacker as the new one; tile 1960 keeps its
        // own.
        if (s.tile != 1960 && in_use(s.parent_sprite))
            s.parent_sprite = a.hit_owner;
    }
    a.hit_damage = -1;
    return a.hit_tile;
}

// Returns 1 only when the sprite is to be crushed outright. Height grows downward, so floor minus
// ceiling is the open gap.
int32_t actor_check_squished(int16_t i, int16_t player)
{
    SpriteRecord &s = sprites[i];
    if (s.tile == TILE_PLAYER && cheat_pass_walls)
        return 0;
    if (s.sector < 0 || s.sector >= num_sectors)
        return 0;
    const SectorRecord &sec = sectors[s.sector];
    int32_t h = sec.floor_z - sec.ceiling_z;
    // Sprites with pal 1 are caught by a much larger gap: 5000 is too low for them, unless the
    // sector has bit 0x8000, but leaves others alone.
    bool crushed;
    if (sec.lotag == 23)
        crushed = false;
    else if (s.pal == 1)
        crushed = h < 8192 && !(sec.lotag & 0x8000);
    else
        crushed = h < 3072;
    if (!crushed)
        return 0;
    if (player >= 0 && player < MAX_PLAYERS)
        player_show_quote(10, &players[player]);
    if (actor_is_enemy(i))
        s.vel_x = 0;
    // Not reported as squished: a one-point hit is left pending instead, for actor_take_hit to
    // collect.
    if (s.pal == 1) {
        actors[i].hit_tile = 2595;
        actors[i].hit_damage = 1;
        return 0;
    }
    return 1;
}
