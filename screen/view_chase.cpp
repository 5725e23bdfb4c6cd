// The chase camera behind the player, and the sector search it needs once
// the viewpoint has been moved through walls.
#include "screen/screen.h"

#include "shell/shell.h"

namespace {

bool z_inside(int16_t sector, int32_t x, int32_t y, int32_t z)
{
    int32_t cz, fz;
    eng_ceiling_floor_z_at(sector, x, y, &cz, &fz);
    return z >= cz && z <= fz && eng_point_in_sector(x, y, sector);
}

}  // namespace

void scene_find_sector_z(int32_t x, int32_t y, int32_t z, int16_t *sector)
{
    int16_t s = *sector;
    if (s >= 0 && s < num_sectors) {
        if (z_inside(s, x, y, z))
            return;
        const SectorRecord &sec = sectors[s];
        for (int32_t w = sec.first_wall; w < sec.first_wall + sec.wall_count; w++) {
            int16_t o = walls[w].other_sector;
            if (o >= 0 && o < num_sectors && z_inside(o, x, y, z)) {
                *sector = o;
                return;
            }
        }
    }
    for (int16_t i = int16_t(num_sectors - 1); i >= 0; i--) {
        if (z_inside(i, x, y, z)) {
            *sector = i;
            return;
        }
    }
    *sector = -1;
}

void scene_chase_camera(int16_t player, int32_t *x, int32_t *y, int32_t *z, int16_t *sector,
                        int16_t angle, int16_t horizon)
{
    const PlayerState &p = players[player];
    // a vector 1024 long pointing behind the view
    int32_t nx = eng_sin((angle + 1536) & 2047) >> 4;
    int32_t ny = eng_sin((angle + 1024) & 2047) >> 4;
    int32_t nz = (horizon - 100) * 128;

    bool body = p.sprite >= 0 && p.sprite < ENG_MAX_SPRITES;
    int16_t cstat = body ? sprites[p.sprite].cstat : 0;
    if (body)
        sprites[p.sprite].cstat = int16_t(cstat & ~(CSTAT_BLOCK | CSTAT_HITSCAN));

    scene_find_sector_z(*x, *y, *z, sector);
    int16_t hit_sector, hit_wall, hit_sprite;
    int32_t hx, hy, hz;
    // the engine's rays fall 64 * vz per unit of (vx, vy) length, so the ray
    // that follows the camera's own path takes nz / 64
    eng_trace_hit(*x, *y, *z, *sector, nx, ny, nz >> 6, &hit_sector, &hit_wall, &hit_sprite, &hx, &hy,
                  &hz, (1 << 24) + 64);
    if (*sector < 0) {
        if (body)
            sprites[p.sprite].cstat = cstat;
        return;
    }

    int32_t dx = hx - *x, dy = hy - *y;
    bool along_x = eng_abs(nx) > eng_abs(ny);
    // a ray that met nothing leaves the full vector free
    if (hit_sector >= 0 && eng_abs(nx) + eng_abs(ny) > eng_abs(dx) + eng_abs(dy)) {
        *sector = hit_sector;
        if (hit_wall >= 0 && hit_wall < num_walls && walls[hit_wall].next_point >= 0 &&
            walls[hit_wall].next_point < num_walls) {
            // stop short of the wall by the vector's part across it
            const WallRecord &w0 = walls[hit_wall];
            const WallRecord &w1 = walls[w0.next_point];
            int32_t w = eng_angle_of(w1.x - w0.x, w1.y - w0.y);
            int64_t s = int64_t(nx) * eng_sin(w) + int64_t(ny) * eng_sin((w + 1536) & 2047);
            int64_t n = along_x ? nx : ny;
            int32_t back = int32_t((n * s) >> 28);
            if (along_x)
                dx -= back;
            else
                dy -= back;
        } else if (hit_sprite < 0) {
            if (along_x)
                dx -= nx >> 5;
            else
                dy -= ny >> 5;
        }
        int32_t f = along_x ? int32_t((int64_t(dx) << 16) / nx) : int32_t((int64_t(dy) << 16) / ny);
        if (f < chase_distance)
            chase_distance = f < 0 ? 0 : f;   // a wall closer than the margin: stay at the eye
    }

    *x += int32_t((int64_t(nx) * chase_distance) >> 16);
    *y += int32_t((int64_t(ny) * chase_distance) >> 16);
    *z += int32_t((int64_t(nz) * chase_distance) >> 16);

    // regrow over 64 clock units; a clock set back (menus, help) must not
    // push the camera in front of the player
    int32_t now = game_clock.load(std::memory_order_relaxed);
    int64_t grown = int64_t(chase_distance) + (int64_t(now - chase_clock) << 10);
    chase_distance = int32_t(grown < 0 ? 0 : grown > 65536 ? 65536 : grown);
    chase_clock = now;

    scene_find_sector_z(*x, *y, *z, sector);
    if (body)
        sprites[p.sprite].cstat = cstat;
}
