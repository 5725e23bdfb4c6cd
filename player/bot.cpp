// Computer-controlled players: each builds its own input record from what it
// sees, the way a player at the keys would.  It hunts the nearest other
// player, keeps a distance set by both weapons while it sees its target,
// searches the sectors for a way when it does not, and otherwise walks to a
// pickup it wants.  Its random draws come from a generator of its own, so the
// world's sequence is never touched.
#include "player/player.h"

#include "engine/engine.h"
#include "script/script.h"
#include "shell/shell.h"
#include <cstring>

// Turns what a bot can see into one input record per call. bot_build_input keeps or replaces the
// target and adds a push away from incoming shots. It then fights if the target is in sight; if
// not, it searches for a way through the sectors or walks to a pickup, and tests whether the bot
// is blocked. The pushes add up in one Steer, which store clamps into the record at the end.
// Target, goal and stuck count live on between calls in bot_states, while the search arrays are
// overwritten by each search, so two searches must not overlap.
BotState bot_states[MAX_PLAYERS];
uint32_t bot_random_seed = 1;

// the distance kept from the target: row the bot's weapon, column the target's
const int32_t bot_range_table[12][12] = {
    {128, -1, -1, -1, 128, -1, -1, -1, 128, -1, 128, -1},
    {1024, 1024, 1024, 1024, 2560, 128, 2560, 2560, 1024, 2560, 2560, 2560},
    {512, 512, 512, 512, 2560, 128, 2560, 2560, 1024, 2560, 2560, 2560},
    {512, 512, 512, 512, 2560, 128, 2560, 2560, 1024, 2560, 2560, 2560},
    {2560, 2560, 2560, 2560, 2560, 2560, 2560, 2560, 2560, 2560, 2560, 2560},
    {512, 512, 512, 512, 2048, 512, 2560, 2560, 512, 2560, 2560, 2560},
    {128, 128, 128, 128, 2560, 128, 2560, 2560, 128, 128, 128, 128},
    {1536, 1536, 1536, 1536, 2560, 1536, 1536, 1536, 1536, 1536, 1536, 1536},
    {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    {128, 128, 128, 128, 2560, 128, 2560, 2560, 128, 128, 128, 128},
    {2560, 2560, 2560, 2560, 2560, 2560, 2560, 2560, 2560, 2560, 2560, 2560},
    {128, 128, 128, 128, 2560, 128, 2560, 2560, 128, 128, 128, 128},
};

// the path search's work storage, shared by every bot and every search
static int16_t bfs_queue[ENG_MAX_SECTORS];
// Holds the queue index of the entry this one was reached from, not a sector number. The start, at
// index 0, has -1.
static int16_t bfs_from[ENG_MAX_SECTORS];
// One bit for each sector.
static uint8_t bfs_visited[ENG_MAX_SECTORS / 8];

// A linear congruential generator that relies on unsigned wrap-round and returns 0 to 32767. The
// seed is shared, so one bot's draws shift those of the next. From seed 1 the first result is
// 16838.
int32_t bot_random()
{
    bot_random_seed = bot_random_seed * 1103515245u + 12345u;
    return int32_t((bot_random_seed >> 16) & 32767);
}

namespace {

struct BotPoint {
    int32_t x, y, z;
    int16_t sector;
};

// the movement summed in 64 bits and stored clamped, so a large sum never wraps round
struct Steer {
    int64_t x = 0, y = 0;
};

int32_t clamp(int64_t v, int32_t lo, int32_t hi) { return int32_t(v < lo ? lo : v > hi ? hi : v); }

// The shortest signed turn, divided by two to the power k to ease it, then limited to what the
// int8_t turn field holds. Facing 2000 with a goal of 50, the difference wraps to 98, and k of 1
// gives 49.
int32_t turn_toward(int32_t a, int32_t own_angle, int k)
{
    int32_t t = (((a + 1024 - own_angle) & 2047) - 1024) >> k;
    return clamp(t, -127, 127);
}

// A smooth sway made of four sine waves of different speed, driven by the clock. The player number
// shifts the phase so that bots do not sway in step.
int32_t weave(int16_t p)
{
    int32_t phase = game_clock.load(std::memory_order_relaxed) + p * 13468;
    return eng_sin(64 * phase) + eng_sin(32 * (phase + 4245)) + eng_sin(16 * (phase + 6745)) +
           eng_sin(8 * phase + 125480);
}

// Adds a push toward the goal, scaled to 2047 when d is the full distance to it. An offset of 300,
// 400 with d of 500 adds 1228 and 1637. d must not be 0, so callers rule that out first.
void move_toward(Steer &m, const BotPoint &from, int32_t gx, int32_t gy, int32_t d)
{
    m.x += int64_t(gx - from.x) * 2047 / d;
    m.y += int64_t(gy - from.y) * 2047 / d;
}

int32_t horizontal_distance(int32_t dx, int32_t dy)
{
    // The squares are summed in 64 bits, as those of large map distances would not fit in 32.
    return int32_t(eng_isqrt((unsigned __int128)(int64_t(dx) * dx + int64_t(dy) * dy)));
}

bool valid_sector(int32_t s) { return s >= 0 && s < num_sectors; }

// Both ends are raised by h, since z grows downward.
bool sees(const BotPoint &a, const BotPoint &b, int32_t h)
{
    return eng_line_of_sight(a.x, a.y, a.z - h, a.sector, b.x, b.y, b.z - h, b.sector) != 0;
}

// the body sprite of a player, or null when there is none to look at
const SpriteRecord *body_of(int32_t p)
{
    if (p < 0 || p >= MAX_PLAYERS)
        return nullptr;
    int16_t s = players[p].sprite;
    if (s < 0 || s >= ENG_MAX_SPRITES || !valid_sector(sprites[s].sector))
        return nullptr;
    return &sprites[s];
}

BotPoint point_of(const SpriteRecord &s) { return {s.x, s.y, s.z, s.sector}; }

void choose_target(int16_t p, BotState &b, const BotPoint &P)
{
    // The nearest player wins, but one out of sight counts as twice as far: seen at 3000 beats
    // hidden at 2000. If nobody qualifies, target_player keeps its old value.
    int64_t best = 0x7FFFFFFF;
    for (int16_t j = player_chain_head; j >= 0; j = player_chain_next[j]) {
        if (j == p)
            continue;
        const SpriteRecord *t = body_of(j);
        if (!t)
            continue;
        int64_t d = horizontal_distance(t->x - P.x, t->y - P.y);
        if (!sees(P, point_of(*t), 12288))
            d *= 2;
        if (d < best) {
            best = d;
            b.target_player = j;
        }
    }
}

// Follows the flight of each listed projectile and pushes the bot sideways out of its path. Each
// tested point that comes close adds its push, so a shot that stays near counts several times.
void sidestep(Steer &m, const BotPoint &P)
{
    for (int16_t i = status_links.head[4]; i >= 0; i = status_links.next[i]) {
        const SpriteRecord &s = sprites[i];
        int32_t weight;
        if (s.tile == 1641 || s.tile == 1647)
            weight = 4;
        else if (s.tile == 1646 || s.tile == 2605)
            weight = 16;
        else
            continue;
        int32_t qx = s.x, qy = s.y, qz = s.z;
        int32_t c = eng_cos(s.angle), sn = eng_sin(s.angle);
        for (int k = 0; k <= 8; k++) {
            int32_t dx = qx - P.x, dy = qy - P.y, dz = (qz - P.z) >> 4;
            // The height difference is scaled down by 16 to match map units. The limit comes to a
            // radius of about 2508 units.
            if (eng_tmul_shift11(dx, dx, dy, dy, dz, dz) < 3072) {
                int32_t side = weight * 512;
                // The sign tells which side of the flight line the bot is on, so it is pushed
                // further to that side and not across the line.
                if (int64_t(P.x - qx) * sn > int64_t(P.y - qy) * c)
                    side = -side;
                m.x -= eng_mul_shift17(sn, side);
                m.y += eng_mul_shift17(c, side);
            }
            // Advances the point by four times the velocity. The first round tests the present
            // position and the next seven the points ahead; the trace then gives the point for the
            // final round.
            if (k < 7) {
                qx += eng_mul_shift14(s.vel_x, c) * 4;
                qy += eng_mul_shift14(s.vel_x, sn) * 4;
                qz += s.vel_z * 4;
            } else if (k == 7) {
                // the place its flight ends, tested by the last two rounds
                int16_t hs, hw, hsp;
                eng_trace_hit(s.x, s.y, s.z, s.sector, eng_mul_shift14(s.vel_x, c),
                              eng_mul_shift14(s.vel_x, sn), s.vel_z, &hs, &hw, &hsp, &qx, &qy, &qz,
                              0x1000040);
            }
        }
    }
}

// the target is in sight: fire, keep the distance, weave, aim
void attack(int16_t p, PlayerInput *in, Steer &m, const BotPoint &P, int32_t own_angle,
            const SpriteRecord &T, int32_t target)
{
    const PlayerState &me = players[p];
    const PlayerState &them = players[target];
    in->bits |= INPUT_FIRE;
    if (me.weapon == 5) {
        int32_t r = bot_random();
        // One draw in eight lets go of the fire key.
        if ((r & 7) == 0)
            in->bits &= ~INPUT_FIRE;
    } else if (me.weapon == 8) {
        int32_t r = bot_random();
        // Presses a random weapon key from 1 to 11, or none when the draw gives 0.
        in->bits |= uint32_t(r % 12) << INPUT_WEAPON_SHIFT;
    } else if (me.weapon == 4) {
        int16_t hs, hw, hsp;
        int32_t hx, hy, hz;
        eng_trace_hit(P.x, P.y, P.z - 9728, P.sector, eng_cos(own_angle), eng_sin(own_angle),
                      (100 - me.horizon - me.horizon_offset) * 32, &hs, &hw, &hsp, &hx, &hy, &hz,
                      0x1000040);
        // Holds fire with weapon 4 when the ray ahead ends within 2560 units, whose square is
        // 6553600.
        if (int64_t(hx - P.x) * (hx - P.x) + int64_t(hy - P.y) * (hy - P.y) < 6553600)
            in->bits &= ~INPUT_FIRE;
    }

    int32_t wb = me.weapon >= 0 && me.weapon < 12 ? me.weapon : 0;
    int32_t wt = them.weapon >= 0 && them.weapon < 12 ? them.weapon : 0;
    int64_t keep = bot_range_table[wb][wt];
    // The negative table entries end up here as 128 too.
    if (keep < 128)
        keep = 128;
    int32_t d = horizontal_distance(T.x - P.x, T.y - P.y);
    // d is a divisor several times below.
    if (d == 0)
        d = 1;
    // Aims a little ahead, at where the target's speed is taking it.
    int32_t aim = eng_angle_of(T.x + (them.vel_x >> 14) - P.x, T.y + (them.vel_y >> 14) - P.y);
    // 100 is the level view. A target 4096 lower in z at a distance of 1024 gives a goal of 68.
    int64_t pitch_goal = 100 - int64_t(T.z - P.z) * 8 / d;
    int32_t dz = eng_abs(T.z - P.z) >> 4;
    // A large height gap widens the distance kept, so the bot does not stand right below or above
    // its target.
    if (dz > keep)
        keep = dz;
    // A shrunken target or one of palette 1 is run down and not shot at; the kick below comes in
    // once it is close.
    if (T.size_y < 32 || T.pal == 1) {
        keep = 0;
        in->bits &= ~INPUT_FIRE;
    }
    if (d < 256)
        in->bits |= INPUT_QUICK_KICK;

    // The goal is the point on the line from target to bot at the distance kept. With the target
    // at 0, the bot at 4000 and keep at 1024, the push is -1522; at 500 the same rule makes the
    // bot back off.
    int32_t gx = clamp(T.x + int64_t(P.x - T.x) * keep / d, INT32_MIN, INT32_MAX);
    int32_t gy = clamp(T.y + int64_t(P.y - T.y) * keep / d, INT32_MIN, INT32_MAX);
    move_toward(m, P, gx, gy, d);
    if (keep != 0) {
        int32_t W = weave(p);
        // Adds a sway across the line of aim, with a lean that depends on which side of the
        // target's facing line the bot stands.
        int32_t w = int64_t(P.x - T.x) * eng_sin(T.angle) > int64_t(P.y - T.y) * eng_cos(T.angle) ? W + 8192
                                                                                             : W - 8192;
        m.x += (int64_t(eng_sin(aim + 1024)) * w) >> 17;
        m.y += (int64_t(eng_sin(aim + 512)) * w) >> 17;
    }
    in->turn = int8_t(turn_toward(aim, own_angle, 1));
    // Closes half the gap to the wanted pitch, within what the int8_t field holds.
    in->pitch = int8_t(clamp((pitch_goal - me.horizon) >> 1, -127, 127));
    in->bits |= INPUT_MOUSE_AIMING;
}

bool marked(int32_t s) { return bfs_visited[s >> 3] & (1 << (s & 7)); }
void mark(int32_t s) { bfs_visited[s >> 3] |= uint8_t(1 << (s & 7)); }

// The squared length is enough, because it is only compared with others.
int64_t wall_length2(int32_t w)
{
    const WallRecord &a = walls[w];
    const WallRecord &b = walls[a.next_point];
    return int64_t(b.x - a.x) * (b.x - a.x) + int64_t(b.y - a.y) * (b.y - a.y);
}

// the first sector on the way, the wall of the bot's sector into it, and a
// point 64 units off that wall's middle
void settle_goal(BotState &b, const BotPoint &P, int32_t entry, bool by_wall)
{
    // Walks back from the target to the entry whose predecessor is index 0, the bot's own sector.
    // With predecessors -1, 0, 0, 1, 3, entry 4 leads to 3 and then to 1, so the sector at index 1
    // is the next one to enter.
    for (int guard = 0; bfs_from[entry] != 0 && bfs_from[entry] > 0 && guard < ENG_MAX_SECTORS; guard++)
        entry = bfs_from[entry];
    int16_t goal = bfs_queue[entry];
    b.goal_sector = goal;
    const SectorRecord &S = sectors[P.sector];
    int32_t chosen = -1;
    if (by_wall) {
        // Prefers the wall that the straight line from the bot to the middle of the goal sector
        // passes through. The middle is the plain average of the wall points.
        const SectorRecord &g = sectors[goal];
        int64_t cx = 0, cy = 0;
        for (int32_t w = g.first_wall; w < g.first_wall + g.wall_count; w++)
            cx += walls[w].x, cy += walls[w].y;
        if (g.wall_count > 0)
            cx /= g.wall_count, cy /= g.wall_count;
        for (int32_t w = S.first_wall; w < S.first_wall + S.wall_count && chosen < 0; w++) {
            if (walls[w].other_sector != goal)
                continue;
            const WallRecord &a = walls[w];
            const WallRecord &c = walls[a.next_point];
            if ((cx - P.x) * (a.y - P.y) <= (cy - P.y) * (a.x - P.x) &&
                (cx - P.x) * (c.y - P.y) >= (cy - P.y) * (c.x - P.x))
                chosen = w;
        }
    }
    // No wall lay on that line, or the target was reached by transporter: the longest wall shared
    // with the goal sector is used.
    if (chosen < 0) {
        int64_t longest = -1;
        for (int32_t w = S.first_wall; w < S.first_wall + S.wall_count; w++)
            if (walls[w].other_sector == goal && wall_length2(w) > longest) {
                longest = wall_length2(w);
                chosen = w;
            }
    }
    // A sector reached by transporter may share no wall at all. The first wall stands in, because
    // callers take a goal_wall of 0 or more as a path found.
    if (chosen < 0)
        chosen = S.first_wall;
    b.goal_wall = chosen;
    const WallRecord &a = walls[chosen];
    const WallRecord &c = walls[a.next_point];
    // A quarter turn back from the wall's direction. For a wall from 0, 0 to 1024, 0 this gives
    // the goal point 512, -64.
    int32_t n = (eng_angle_of(c.x - a.x, c.y - a.y) + 1536) & 2047;
    b.goal_x = ((a.x + c.x) >> 1) + (eng_cos(n) >> 8);
    b.goal_y = ((a.y + c.y) >> 1) + (eng_sin(n) >> 8);
}

// Breadth-first from the bot's sector, so the way found crosses the fewest sectors. Without a way
// both goal fields stay at -1, and so they do when the target is in the bot's own sector, which is
// marked from the start.
void search_path(BotState &b, const BotPoint &P, int16_t target_sector)
{
    b.goal_sector = -1;
    b.goal_wall = -1;
    std::memset(bfs_visited, 0, sizeof bfs_visited);
    int32_t length = 1, head = 0;
    bfs_queue[0] = P.sector;
    bfs_from[0] = -1;
    mark(P.sector);
    // queues sector n, reached from the head sector through a wall or a
    // transporter; true when it is the target
    auto reach = [&](int32_t n, bool through_wall) {
        // Marked when queued, not when visited, so a sector enters the queue once and the arrays
        // cannot overrun.
        mark(n);
        bfs_queue[length] = int16_t(n);
        bfs_from[length] = int16_t(head);
        length++;
        if (n != target_sector)
            return false;
        settle_goal(b, P, length - 1, through_wall);
        return true;
    };
    while (head < length) {
        int16_t s = bfs_queue[head];
        const SectorRecord &sec = sectors[s];
        for (int32_t w = sec.first_wall; w < sec.first_wall + sec.wall_count; w++) {
            int32_t n = walls[w].other_sector;
            if (!valid_sector(n))
                continue;
            const WallRecord &a = walls[w];
            const WallRecord &c = walls[a.next_point];
            int32_t mx = (a.x + c.x) >> 1, my = (a.y + c.y) >> 1;
            int32_t floor_n = eng_floor_z_at(int16_t(n), mx, my);
            // The opening at the wall's middle must be at least 7168 high. Sectors with a lotag of
            // 15 to 22 are let through whatever their height at the moment.
            bool tall = eng_ceiling_z_at(int16_t(n), mx, my) <= floor_n - 7168 ||
                        (sectors[n].lotag >= 15 && sectors[n].lotag <= 22);
            // z grows downward, so this refuses a floor more than 18432 above the present one,
            // while a drop of any depth is accepted.
            if (!tall || floor_n < eng_floor_z_at(s, mx, my) - 18432 || marked(n))
                continue;
            if (reach(n, true))
                break;
        }
        // Sprites with lotag 7 link this sector to the one their partner stands in, which
        // parent_sprite names.
        for (int16_t i = sector_links.head[s]; i >= 0; i = sector_links.next[i]) {
            if (sprites[i].lotag != 7)
                continue;
            int32_t partner = sprites[i].parent_sprite;
            if (partner < 0 || partner >= ENG_MAX_SPRITES)
                continue;
            int32_t n = sprites[partner].sector;
            if (!valid_sector(n) || marked(n))
                continue;
            if (reach(n, false))
                break;
        }
        // The breaks above leave just their own loop; a goal wall set by settle_goal is what ends
        // the search.
        if (b.goal_wall >= 0)
            return;
        head++;
    }
}

// Looks into four random sectors for a wanted, visible pickup. A later find replaces an earlier
// one, and the values are only tested for being above 0, not compared. With no find the old goal
// point stays.
void choose_pickup(int16_t p, BotState &b, const BotPoint &P)
{
    for (int tries = 0; tries < 4; tries++) {
        int32_t r = bot_random() % num_sectors;
        for (int16_t i = sector_links.head[r]; i >= 0; i = sector_links.next[i]) {
            const SpriteRecord &s = sprites[i];
            if (s.size_x == 0 || s.size_y == 0 || bot_pickup_value(p, s.tile) <= 0)
                continue;
            if (!eng_line_of_sight(P.x, P.y, P.z - 8192, P.sector, s.x, s.y, s.z - 1024, int16_t(r)))
                continue;
            b.goal_x = s.x;
            b.goal_y = s.y;
            b.goal_sprite = i;
            break;
        }
    }
}

// a trial move of a copy of the bot's position: jump, crouch, open or kick
// when it is blocked
void blocked_test(int16_t p, BotState &b, PlayerInput *in, Steer &m, int32_t head_x, int32_t head_y)
{
    const PlayerState &me = players[p];
    // Moves copies of the position, so the player stays where it is. The result is 0 when the way
    // is clear.
    auto trial = [&](int32_t z) {
        int32_t x = me.x, y = me.y;
        int16_t sector = me.sector;
        return eng_move_with_collision(&x, &y, z, &sector, me.vel_x, me.vel_y, 164, 1024, 1024, 0x10001);
    };
    int32_t r = trial(me.z);
    // If the way is clear at the player's own z, it is tried again 6144 lower, to catch what lies
    // below that height.
    if (r == 0)
        r = trial(me.z + 6144);
    if (r == 0) {
        b.stuck_count = 0;
        return;
    }
    // Counts blocked calls in a row, since a clear one sets it back to 0. The reactions below are
    // spaced out by this count.
    b.stuck_count++;
    int32_t what = 0;
    int32_t a = eng_angle_of(head_x - me.x, head_y - me.y);
    // The result packs the kind of obstacle in its upper bits and the index in the low 14.
    if ((r & 0xC000) == HIT_WALL) {
        int32_t w = r & 0x3FFF;
        if (w < num_walls) {
            int32_t n = walls[w].other_sector;
            if (valid_sector(n)) {
                // Bit 1 marks a floor beyond the wall that is high enough to call for a jump, bit
                // 2 a ceiling low enough to call for a crouch.
                if (eng_floor_z_at(int16_t(n), me.x, me.y) <= me.z + 6144)
                    what |= 1;
                if (eng_ceiling_z_at(int16_t(n), me.x, me.y) >= me.z - 6144)
                    what |= 2;
            }
            const WallRecord &c = walls[walls[w].next_point];
            a = eng_angle_of(c.x - walls[w].x, c.y - walls[w].y);
        }
    } else if ((r & 0xC000) == HIT_SPRITE) {
        what = 1;
    }
    // The jump comes on the fourth blocked call alone, while the crouch is held for as long as the
    // low ceiling blocks.
    if ((what & 1) && b.stuck_count == 4)
        in->bits |= INPUT_JUMP;
    if (what & 2)
        in->bits |= INPUT_CROUCH;
    int32_t W = weave(p);
    // Sways at right angles to a, which is the blocking wall's direction if a wall was hit,
    // otherwise the direction of the goal.
    m.x += (int64_t(eng_sin(a + 1024)) * W) >> 17;
    m.y += (int64_t(eng_sin(a + 512)) * W) >> 17;
    if ((b.stuck_count & 31) == 2)
        in->bits |= INPUT_OPEN;
    if ((b.stuck_count & 31) == 17)
        in->bits |= INPUT_QUICK_KICK;
    // The 33rd blocked call in a row gives up the path, so the caller does not steer along it this
    // time.
    if (b.stuck_count > 32) {
        b.goal_sector = -1;
        b.goal_wall = -1;
        b.stuck_count = 0;
    }
    // Being blocked also drops the pickup, so a new one is sought on the next call without a path.
    b.goal_sprite = -1;
}

void store(PlayerInput *in, const Steer &m)
{
    in->move_x = int16_t(clamp(m.x, -32768, 32767));
    in->move_y = int16_t(clamp(m.y, -32768, 32767));
}

}  // namespace

// The record is blanked first, so each early return leaves the bot with valid, empty input.
void bot_build_input(int16_t p, PlayerInput *in)
{
    *in = PlayerInput{};
    if (p < 0 || p >= MAX_PLAYERS)
        return;
    const SpriteRecord *body = body_of(p);
    if (!body)
        return;
    BotState &b = bot_states[p];
    const PlayerState &me = players[p];
    BotPoint P = point_of(*body);
    int32_t A = body->angle;
    Steer m;

    const SpriteRecord *t = body_of(b.target_player);
    // On every eighth frame a target that is gone or out of sight is replaced by the bot's own
    // number, which stands for no target and makes the next test choose again.
    if ((eng_frames_shown & 7) == 0 && (!t || !sees(P, point_of(*t), 12288)))
        b.target_player = p;
    if (b.target_player == p || !body_of(b.target_player) || players[b.target_player].death_angle != 0)
        choose_target(p, b, P);
    // Looked up again because the choice may have changed the target.
    t = body_of(b.target_player);
    if (!t || b.target_player == p)
        return;                         // nobody else to play against
    const SpriteRecord &T = *t;
    BotPoint TP = point_of(T);

    if (me.death_angle != 0)
        in->bits |= INPUT_OPEN;
    if (me.medkit_amount > 0 && me.last_health < 100)
        in->bits |= INPUT_MEDKIT;

    // Done before the branches, so the dodge is part of the movement whether the bot fights or
    // searches.
    sidestep(m, P);

    // Sight at one of three heights is enough, so a target partly behind cover still counts as
    // seen.
    if (players[b.target_player].death_angle == 0 &&
        (sees(P, TP, 0) || sees(P, TP, 6144) || sees(P, TP, 12288))) {
        attack(p, in, m, P, A, T, b.target_player);
        store(in, m);
        return;
    }

    search_path(b, P, T.sector);
    int32_t head_x = T.x, head_y = T.y;
    bool path = b.goal_sector >= 0 && b.goal_wall >= 0;
    if (!path) {
        if (b.goal_sprite < 0)
            choose_pickup(p, b, P);
        int32_t d = horizontal_distance(b.goal_x - P.x, b.goal_y - P.y);
        // move_toward divides by the distance, so standing exactly on the goal ends the call here.
        if (d == 0) {
            store(in, m);
            return;
        }
        move_toward(m, P, b.goal_x, b.goal_y, d);
        in->turn = int8_t(turn_toward(eng_angle_of(b.goal_x - P.x, b.goal_y - P.y), A, 3));
        head_x = b.goal_x, head_y = b.goal_y;
    } else {
        // A path replaces the pickup, so a fresh one is chosen when the path is lost.
        b.goal_sprite = -1;
    }

    blocked_test(p, b, in, m, head_x, head_y);

    // Tested again, because blocked_test may have just given up the goal.
    if (b.goal_sector >= 0 && b.goal_wall >= 0) {
        int32_t d = horizontal_distance(b.goal_x - P.x, b.goal_y - P.y);
        if (d == 0) {
            store(in, m);
            return;
        }
        int32_t a = eng_angle_of(b.goal_x - P.x, b.goal_y - P.y);
        // Within 4096 of the goal the bot faces straight across the wall, not at the point, so its
        // view does not swing as it passes.
        if (d < 4096) {
            const WallRecord &w = walls[b.goal_wall];
            const WallRecord &c = walls[w.next_point];
            a = (eng_angle_of(c.x - w.x, c.y - w.y) + 1536) & 2047;
        }
        move_toward(m, P, b.goal_x, b.goal_y, d);
        // The shift of 3 turns more gently than the 1 used when aiming at a target in sight.
        in->turn = int8_t(turn_toward(a, A, 3));
    }
    store(in, m);
}

// 0 means not wanted. Ammo and items count only while there is room for more, while the tiles with
// a fixed value are wanted whatever the bot holds.
int32_t bot_pickup_value(int16_t p, int16_t tile)
{
    if (p < 0 || p >= MAX_PLAYERS)
        return 0;
    const PlayerState &me = players[p];
    const SpriteRecord *body = body_of(p);
    int32_t health = body ? body->strength : 0;
    auto ammo_short = [&](int w) { return me.ammo[w] < max_ammo_table[w]; };
    switch (tile) {
    case 21: return 5;
    case 22: return 50;
    case 23: return 200;
    case 24: return 25;
    case 25: return 80;
    case 26: return 60;
    case 27: return 50;
    case 28:
    case 29: return 120;
    case 37: return ammo_short(9) ? 10 : 0;
    case 40: return ammo_short(2) ? 10 : 0;
    case 41: return ammo_short(3) ? 20 : 0;
    case 42: return ammo_short(7) ? 25 : 0;
    case 44: return ammo_short(4) ? 50 : 0;
    case 46: return ammo_short(6) ? 10 : 0;
    case 47: return ammo_short(5) ? 30 : 0;
    case 49: return ammo_short(2) ? 25 : 0;
    case 51: return health < 100 ? 10 : 0;
    case 52: return health < 100 ? 30 : 0;
    case 53: return me.medkit_amount < 100 ? 100 : 0;
    case 54: return me.armour < 100 ? 50 : 0;
    case 55: return me.steroids_amount < 400 ? 30 : 0;
    case 56: return me.scuba_amount < 6400 ? 30 : 0;
    case 57: return me.jetpack_amount < 1600 ? 100 : 0;
    case 59: return me.night_vision_amount < 1200 ? 10 : 0;
    case 60: return 1;
    case 61: return me.boots_left < 200 ? 50 : 0;
    // Measured against the full maximum, while tiles 51 and 52 stop being wanted at a health of
    // 100.
    case 100: return health < max_player_health ? 50 : 0;
    case 1348: return me.holo_amount < 2400 ? 30 : 0;
    default: return 0;
    }
}
