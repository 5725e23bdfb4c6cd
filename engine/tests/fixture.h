/*
 * Builds sector worlds directly in the engine's global arrays, and game files as byte strings.
 * Sectors are queued with WorldBuilder::add, from box for outer loops and hole for inner ones, and
 * build then writes them over whatever world was there. The put helpers append numbers low byte
 * first, group_bytes uses them to lay out an archive, and write_file stores the result, normally
 * inside the directory a TempDir has made current.
 */
#pragma once
// Small worlds and files built in code for the engine tests.
#include "engine/engine.h"

#include <cstdio>
#include <string>
#include <vector>

struct Point {
    int32_t x, y;
};

// sectors from loops (first outer, then holes), walls paired by shared edges
struct WorldBuilder {
    struct Sector {
        std::vector<std::vector<Point>> loops;
        int32_t floor_z, ceiling_z;
    };
    std::vector<Sector> list;

    // Returns the number the sector will have in the engine's array after build. Smaller z is
    // higher, so the default ceiling lies 16384 above the floor.
    int16_t add(std::vector<std::vector<Point>> loops, int32_t floor_z = 0, int32_t ceiling_z = -16384)
    {
        list.push_back({std::move(loops), floor_z, ceiling_z});
        return int16_t(list.size() - 1);
    }

    // fills the engine's arrays and frees every sprite
    void build() const
    {
        eng_init_sprite_lists();
        int16_t w = 0;
        for (size_t s = 0; s < list.size(); s++) {
            SectorRecord &sec = sectors[s];
            sec = SectorRecord{};
            sec.first_wall = w;
            sec.floor_z = list[s].floor_z;
            sec.ceiling_z = list[s].ceiling_z;
            for (const auto &loop : list[s].loops) {
                int16_t start = w;
                for (size_t i = 0; i < loop.size(); i++, w++) {
                    walls[w] = WallRecord{};
                    walls[w].x = loop[i].x;
                    walls[w].y = loop[i].y;
                    // The last wall of a loop points back to the loop's first wall, not the
                    // sector's. A box at walls 4 to 7 closes on 4, and a hole at 8 to 11 closes on
                    // 8.
                    walls[w].next_point = i + 1 < loop.size() ? int16_t(w + 1) : start;
                    walls[w].other_wall = walls[w].other_sector = -1;
                    walls[w].repeat_x = walls[w].repeat_y = 8;
                }
            }
            sec.wall_count = int16_t(w - sec.first_wall);
        }
        num_sectors = int16_t(list.size());
        num_walls = w;
        // Pairing needs a second pass, because a wall's partner may belong to a sector laid down
        // later.
        for (int16_t s = 0; s < num_sectors; s++)
            for (int16_t i = sectors[s].first_wall; i < sectors[s].first_wall + sectors[s].wall_count; i++)
                for (int16_t j = 0; j < num_walls; j++) {
                    const WallRecord &a = walls[i], &an = walls[a.next_point];
                    const WallRecord &b = walls[j], &bn = walls[b.next_point];
                    // Partners are the same edge run in opposite directions, with both ends
                    // exactly equal. Edges that overlap only in part stay unpaired.
                    if (j != i && a.x == bn.x && a.y == bn.y && an.x == b.x && an.y == b.y) {
                        walls[i].other_wall = j;
                        // The partner's sector is the one whose wall range contains j.
                        for (int16_t t = 0; t < num_sectors; t++)
                            if (j >= sectors[t].first_wall && j < sectors[t].first_wall + sectors[t].wall_count)
                                walls[i].other_sector = t;
                    }
                }
    }
};

inline std::vector<Point> box(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // wound with the inside on the +512 side of every wall
    return {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
}

// Gives the corners of box in the opposite turning order, so a box of the same size added as its
// own sector pairs with the hole on all four sides.
inline std::vector<Point> hole(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    return {{x1, y1}, {x1, y2}, {x2, y2}, {x2, y1}};
}

inline void put16(std::string &out, int32_t v)
{
    // Masking also works for negative values: -300 is stored as 0xD4, 0xFE.
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}

inline void put32(std::string &out, int32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, (v >> 16) & 0xFFFF);
}

inline void write_file(const std::string &path, const std::string &data)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
}

// a group archive holding the given (name, data) pairs
inline std::string group_bytes(const std::vector<std::pair<std::string, std::string>> &entries)
{
    std::string dir;
    // Offsets count from the start of the file, so the directory's full size must be known before
    // the first entry is written. For one entry named "ok" it is 12 + 1 + 2 + 8 = 23, where the
    // data begins.
    size_t dir_size = 12;
    for (const auto &e : entries)
        dir_size += 1 + e.first.size() + 8;
    size_t offset = dir_size;
    std::string data;
    for (const auto &e : entries) {
        // The length takes a single byte, so a name can have at most 255 characters.
        dir += char(e.first.size());
        dir += e.first;
        put32(dir, int32_t(offset));
        put32(dir, int32_t(e.second.size()));
        offset += e.second.size();
        data += e.second;
    }
    std::string out = "QGRP";
    put32(out, 1);
    put32(out, int32_t(entries.size()));
    return out + dir + data;
}

// a fresh temporary directory that is the current directory while alive
struct TempDir {
    std::string path;
    // The current directory belongs to the whole process, so objects of this type must be
    // destroyed in reverse order of creation.
    std::string old_cwd;
    TempDir();
    ~TempDir();
};
