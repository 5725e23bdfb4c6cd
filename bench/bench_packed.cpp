// Packed-block round trip of a full saved game: every block a save writes,
// with the element sizes and counts it uses, over a level-sized world.
#include "engine/engine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

uint32_t lcg = 12345;
uint32_t next_random()
{
    lcg = lcg * 1664525u + 1013904223u;
    return lcg >> 8;
}

struct Block {
    void *data;
    int32_t size, count;
};

// a 30 x 30 grid of rooms with doors between them and sprites in them
void build_world()
{
    eng_init_sprite_lists();
    int16_t w = 0;
    const int grid = 30;
    for (int gy = 0; gy < grid; gy++)
        for (int gx = 0; gx < grid; gx++) {
            int16_t s = int16_t(gy * grid + gx);
            SectorRecord &sec = sectors[s];
            sec = SectorRecord{};
            sec.first_wall = w;
            sec.wall_count = 4;
            sec.floor_z = int32_t(next_random() % 8) * 1024;
            sec.ceiling_z = sec.floor_z - 16384;
            sec.floor_tile = int16_t(next_random() % 200);
            sec.ceiling_tile = int16_t(next_random() % 200);
            sec.floor_shade = int8_t(next_random() % 16);
            sec.visibility = 8;
            sec.aux = 256;
            const int32_t x0 = gx * 1024, y0 = gy * 1024;
            const int32_t px[4] = {x0, x0 + 1024, x0 + 1024, x0};
            const int32_t py[4] = {y0, y0, y0 + 1024, y0 + 1024};
            for (int i = 0; i < 4; i++, w++) {
                WallRecord &wl = walls[w];
                wl = WallRecord{};
                wl.x = px[i];
                wl.y = py[i];
                wl.next_point = int16_t(i < 3 ? w + 1 : sec.first_wall);
                wl.other_wall = wl.other_sector = -1;
                wl.tile = int16_t(next_random() % 300);
                wl.repeat_x = wl.repeat_y = 8;
                wl.aux = -1;
            }
        }
    num_sectors = int16_t(grid * grid);
    num_walls = w;
    for (int i = 0; i < 2000; i++) {
        int16_t sec = int16_t(next_random() % uint32_t(num_sectors));
        int16_t s = eng_alloc_sprite(sec, int16_t(next_random() % 12));
        SpriteRecord &spr = sprites[s];
        spr.x = (sec % grid) * 1024 + int32_t(next_random() % 1024);
        spr.y = (sec / grid) * 1024 + int32_t(next_random() % 1024);
        spr.z = sectors[sec].floor_z;
        spr.tile = int16_t(next_random() % 4000);
        spr.size_x = spr.size_y = 32;
        spr.angle = int16_t(next_random() & 2047);
        spr.cstat = int16_t(next_random() & 0x101);
        spr.strength = int16_t(next_random() % 200);
    }
}

template <typename T>
void fill_random(std::vector<T> &v, uint32_t mask)
{
    for (T &x : v)
        x = T(next_random() & mask);
}

} // namespace

int main()
{
    build_world();
    // the game-side arrays a save holds beside the world
    std::vector<uint8_t> thumbnail(16000), players(14656), actors(72 * 4096), kinds(9216);
    std::vector<int32_t> code(20460), actor_scripts(9216), offsets_x(2048), offsets_y(2048);
    std::vector<uint8_t> code_map(20460), actor_map(4096), small(4096);
    std::vector<int16_t> spent(1024), cyclers(6 * 256), mirrors(128), clouds(384);
    fill_random(thumbnail, 0xFF);
    fill_random(players, 0x0F);
    fill_random(actors, 0x03);
    fill_random(kinds, 0x01);
    fill_random(code, 0x3FF);
    fill_random(actor_scripts, 0x1FFF);
    fill_random(offsets_x, 0x3FF);
    fill_random(offsets_y, 0x3FF);
    fill_random(code_map, 0x01);
    int32_t one = 116;
    std::vector<Block> blocks = {
        {&one, 4, 1}, {&one, 4, 1}, {small.data(), 19, 1}, {&one, 4, 1}, {&one, 4, 1}, {&one, 4, 1},
        {thumbnail.data(), 160, 100}, {&num_walls, 2, 1}, {walls, 32, 8192}, {&num_sectors, 2, 1},
        {sectors, 40, 1024}, {sprites, 44, 4096},
        {sector_links.head, 2, 1025}, {sector_links.prev, 2, 4096}, {sector_links.next, 2, 4096},
        {status_links.head, 2, 1025}, {status_links.prev, 2, 4096}, {status_links.next, 2, 4096},
        {&one, 2, 1}, {cyclers.data(), 12, 256}, {players.data(), 14656, 1}, {small.data(), 256, 1},
        {&one, 2, 1}, {small.data(), 4096, 1}, {offsets_x.data(), 4, 2048}, {offsets_y.data(), 4, 2048},
        {&one, 2, 1}, {&one, 2, 1}, {spent.data(), 2, 1024}, {&one, 2, 1}, {mirrors.data(), 2, 64},
        {mirrors.data() + 64, 2, 64}, {seen_sectors, 1, 128}, {kinds.data(), 1, 9216},
        {small.data(), 128, 1}, {&one, 2, 1}, {clouds.data(), 256, 1}, {clouds.data(), 256, 1},
        {clouds.data(), 256, 1}, {code_map.data(), 1, 20460}, {code.data(), 4, 20460},
        {actor_scripts.data(), 4, 9216}, {actor_map.data(), 1, 4096}, {actors.data(), 72, 4096},
        {&one, 4, 1}, {&sky_bits, 2, 1}, {sky_offsets, 2, 256}, {&one, 4, 1}, {small.data(), 2, 64},
        {small.data(), 4, 64}, {small.data(), 4, 64}, {small.data(), 4, 64}, {&one, 1, 1},
        {&one, 2, 1}, {&one, 2, 1}, {&one, 4, 1}, {&one, 4, 1}, {&one, 4, 1}, {&one, 1, 1},
        {&one, 4, 1}, {&one, 4, 1}, {&one, 4, 1}, {&one, 2, 1}, {&one, 1, 1}, {&one, 4, 1},
        {&one, 4, 1}, {&one, 4, 1}, {&one, 2, 1}, {&one, 2, 1}, {player_chain_next, 32, 1},
        {&one, 1, 1}, {small.data(), 512, 1}, {&random_seed, 4, 1}, {&one, 2, 1}, {&sky_y_scale, 4, 1}};

    size_t raw = 0;
    for (const Block &b : blocks)
        raw += size_t(b.size) * size_t(b.count);
    std::vector<uint8_t> back(raw);
    std::vector<double> times;
    long packed = 0;
    for (int run = 0; run < 9; run++) {
        FILE *f = std::tmpfile();
        auto start = std::chrono::steady_clock::now();
        for (const Block &b : blocks)
            eng_write_compressed(b.data, b.size, b.count, f);
        std::fflush(f);
        packed = std::ftell(f);
        std::rewind(f);
        size_t at = 0;
        for (const Block &b : blocks) {
            if (eng_read_compressed_stream(back.data() + at, b.size, b.count, f) < 0) {
                std::fprintf(stderr, "round trip failed\n");
                return 1;
            }
            at += size_t(b.size) * size_t(b.count);
        }
        auto end = std::chrono::steady_clock::now();
        std::fclose(f);
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    // the data read back must be what was written
    size_t at = 0;
    for (const Block &b : blocks) {
        size_t n = size_t(b.size) * size_t(b.count);
        if (std::memcmp(back.data() + at, b.data, n) != 0) {
            std::fprintf(stderr, "round trip differs\n");
            return 1;
        }
        at += n;
    }
    std::sort(times.begin(), times.end());
    std::printf("save_raw_bytes: %zu bytes\n", raw);
    std::printf("save_roundtrip_ms: %.2f ms\n", times[times.size() / 2]);
    std::printf("save_packed_bytes: %ld bytes\n", packed);
    return 0;
}
