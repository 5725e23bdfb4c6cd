// What a sprite does when something hits it: breakable props change their
// picture, throw pieces or vanish; everything else gets a pending hit that
// its own code takes later.
#include <initializer_list>

#include "actors/actors.h"
#include "engine/eng_clip.h"
#include "level/level.h"
#include "player/player.h"
#include "script/script.h"
#include "shell/shell.h"
#include "sound/sound.h"

namespace {

constexpr int16_t TILE_PLAYER = 1405;
constexpr int16_t TILE_SHRINK_BLAST = 1646;
constexpr int16_t TILE_FREEZE_SPARK = 1641;
constexpr int16_t TILE_CHARGE = 2605;

bool one_of(int32_t v, std::initializer_list<int32_t> set)
{
    for (int32_t s : set)
        if (v == s)
            return true;
    return false;
}

// Sprite numbers here can come from an owner field and may be negative, so the range is tested
// before the record is read.
bool in_use(int32_t sprite)
{
    return sprite >= 0 && sprite < ENG_MAX_SPRITES && sprites[sprite].status != ENG_FREE_LIST;
}

// A player's body keeps its player number in vel_y, so the range test makes that number fit to
// index players.
bool is_player_body(int32_t sprite)
{
    return in_use(sprite) && sprites[sprite].tile == TILE_PLAYER && sprites[sprite].vel_y >= 0 &&
           sprites[sprite].vel_y < MAX_PLAYERS;
}

// the shots that set off fuses and shatter frozen things
bool is_strong_shot(int32_t tile)
{
    return one_of(tile, {26, 981, 1625, 1670, TILE_CHARGE});
}

// Clears the bits that block movement and shots, so later shots pass through the broken prop.
void clear_blocking(int16_t i)
{
    sprites[i].cstat &= int16_t(~0x101);
}

void sound_from(int16_t sound, int16_t i)
{
    sound_play_from_sprite(sound, i);
}

void scrap(int16_t i, int n)
{
    for (int k = 0; k < n; k++)
        actor_spawn_scrap(i);
}

// a piece of debris thrown from the hit sprite into the effects list
int16_t piece(int16_t i, int32_t z, int32_t tile, uint8_t size, int32_t angle, int32_t vel_x, int32_t vel_z)
{
    // Place and sector come from the hit sprite, so it must not be freed until its pieces are
    // made; the caller gives only the height.
    const SpriteRecord &s = sprites[i];
    return actor_create(s.sector, s.x, s.y, z, int16_t(tile), -8, size, size, int16_t(angle),
                        int16_t(vel_x), int16_t(vel_z), i, STAT_EFFECT);
}

void shatter_glass(int16_t i, int n)
{
    actor_spawn_glass_along_wall(i, -1, n);
}

// Read from the script on each call, so a changed script changes the result; the header starts
// zeroed.
int32_t plain_ray_damage()
{
    ActorHeader header{};
    actor_script_header(2595, &header);
    return header.strength;
}

// a prop that bursts into fifteen stacked pieces and leaves a cloud
void burst_into_pieces(int16_t i)
{
    int32_t floor_z = sectors[sprites[i].sector].floor_z;
    for (int k = 0; k < 15; k++) {
        // The random numbers are drawn into locals first because C++ does not fix the order in
        // which arguments are evaluated. Another order would give different pieces from the same
        // random sequence, and games that must stay in step would part.
        int32_t r_tile = eng_rand();
        int32_t r_angle = eng_rand();
        int32_t r_vel_x = eng_rand();
        int32_t r_vel_z = eng_rand();
        // Smaller z is higher: the pieces stand from 3072 to 10240 units above the floor, 512
        // apart, each thrown upwards at 256 to 767.
        piece(i, floor_z - 3072 - 512 * k, 2400 + (r_tile & 15), 64, r_angle & 2047, (r_vel_x & 127) + 64,
              -256 - (r_vel_z & 511));
    }
    actor_spawn(i, 1890);
    eng_free_sprite(i);
}

void throw_falling_pieces(int16_t i, int n)
{
    for (int k = 0; k < n; k++) {
        int32_t r_tile = eng_rand();
        int32_t r_angle = eng_rand();
        int32_t r_vel_x = eng_rand();
        int32_t r_vel_z = eng_rand();
        // A quarter of the sprite's own vertical speed is subtracted, so a falling prop throws its
        // pieces higher: a vel_z of 400 adds 100 upwards.
        piece(i, sprites[i].z - 2048, 2400 + (r_tile & 15), 48, r_angle & 2047, (r_vel_x & 63) + 64,
              -(r_vel_z & 4095) - (sprites[i].vel_z >> 2));
    }
}

void shatter_frozen(int16_t i)
{
    for (int k = 0; k < 64; k++) {
        int32_t r_tile = eng_rand();
        int32_t r_z = eng_rand();
        int32_t r_angle = eng_rand();
        int32_t r_vel_x = eng_rand();
        int32_t r_vel_z = eng_rand();
        // The 64 pieces are spread over heights up to 12287 units above the sprite's base.
        int16_t p = piece(i, sprites[i].z - r_z % 12288, 2408 + (r_tile & 3), 48, r_angle & 2047,
                          (r_vel_x & 63) + 64, -(r_vel_z & 4095) - (sprites[i].vel_z >> 2));
        sprites[p].pal = 8;
    }
    // The sprite is not freed but stays as a remnant that no longer blocks.
    sprites[i].tile = 939;
    clear_blocking(i);
}

// Turns the sprite to a new random direction before each of the four shots and leaves it facing
// the last one.
void shoot_around(int16_t i)
{
    for (int16_t tile : {2296, 2298, 2297, 2299}) {
        int32_t r_angle = eng_rand();
        sprites[i].angle = int16_t(r_angle & 2047);
        game_shoot(i, tile);
    }
}

// the big breakable: takes hits until its strength runs out, then blows
void hit_breakable(int16_t i, int16_t j)
{
    // Strength carries over between hits: 30 hit by 12 goes to 18, then 6, then -6, and the third
    // hit blows it up.
    sprites[i].strength = int16_t(sprites[i].strength - sprites[j].strength);
    if (sprites[i].strength > 0)
        return;
    shoot_around(i);
    shoot_around(i);
    static const int16_t guts[][2] = {{2245, 1}, {2250, 2}, {2255, 3}, {2260, 4}, {2265, 1}, {2255, 6}};
    for (const auto &g : guts)
        actor_spawn_guts(i, g[0], g[1], my_player);
    sound_play(69);
    eng_free_sprite(i);
}

// rolling objects bounce off each other; anything else kicks or shatters them
void hit_roller(int16_t i, int16_t j)
{
    SpriteRecord &s = sprites[i], &h = sprites[j];
    if (h.tile == 901 || h.tile == 902) {
        // Half plus a quarter passes on three quarters of the speed: 164 gives 123.
        h.vel_x = int16_t((s.vel_x >> 1) + (s.vel_x >> 2));
        // Must come before the next line, because it still needs the old angle of s. With h at 512
        // and s at 256 the result is 1024.
        h.angle = int16_t((h.angle - (2 * s.angle + 1024)) & 2047);
        s.angle = int16_t((eng_angle_of(s.x - h.x, s.y - h.y) - 512) & 2047);
        // At most two of these sounds play at once, so a cluster of rollers does not flood the
        // mixer.
        if (sound_live_instances(8) < 2)
            sound_from(8, i);
        return;
    }
    int32_t r = eng_rand();
    // Three times in four the roller is kicked the way the hit was going; otherwise it shatters.
    if (r & 3) {
        s.vel_x = 164;
        s.angle = h.angle;
    } else {
        shatter_glass(i, 3);
        eng_free_sprite(i);
    }
}

// actors, players and everything without a reaction of its own
void hit_general(int16_t i, int16_t j)
{
    SpriteRecord &s = sprites[i];
    SpriteRecord &h = sprites[j];
    // Untagged static decorations flat on a wall do not react.
    if ((s.cstat & CSTAT_WALL_ALIGNED) && s.hitag == 0 && s.lotag == 0 && s.status == STAT_STATIC)
        return;
    // A sprite is not hurt by its own shots, except that a freeze spark goes on to the separate
    // owner test further down.
    if (h.parent_sprite == i && h.tile != TILE_FREEZE_SPARK)
        return;
    if (s.status == STAT_PROJECTILE)
        return;
    if (actor_is_enemy(i)) {
        // Written into the hitting sprite itself, so both the push and the pending damage below
        // use the doubled value.
        if (h.tile == TILE_CHARGE)
            h.strength = int16_t(h.strength * 2);
        bool bloodless = one_of(s.tile, {1880, 1920, 2360}) || (s.tile >= 2370 && s.tile <= 2377) ||
                         h.tile == TILE_FREEZE_SPARK ||
                         (s.tile >= 0 && s.tile < SCRIPT_TILES && actor_kind_table[s.tile] != 0);
        if (!bloodless) {
            // Spawned from the hitting sprite, so the blood appears where the shot landed; its
            // angle is shifted by -31 to +32.
            int16_t b = actor_spawn(j, 2286);
            if (h.pal == 6)
                sprites[b].pal = 6;
            sprites[b].z += 1024;
            sprites[b].vel_x = 16;
            sprites[b].size_x = sprites[b].size_y = 24;
            int32_t r_angle = eng_rand();
            sprites[b].angle = int16_t(sprites[b].angle + 32 - (r_angle & 63));
        }
        // Looks at the weapon the shooter holds now, which need not be the one that fired the
        // shot.
        if (is_player_body(h.parent_sprite) && s.tile != 2360 && s.tile != 1880 &&
            players[sprites[h.parent_sprite].vel_y].weapon == 2) {
            for (int16_t tile : {2297, 2296, 2298, 2299})
                game_shoot(i, tile);
        }
        if (!one_of(s.tile, {1960, 1975, 2360, 2630, 2710, 2760, 4740}) && (s.cstat & 0x30) == 0) {
            // The actor turns to face the shot and gets a negative speed, so it slides backwards
            // along the shot's path. Strength 10 gives a speed of -40.
            s.angle = int16_t((h.angle + 1024) & 2047);
            s.vel_x = int16_t(-4 * h.strength);
            // eng_push_out works on a copy of the sector, so s.sector still names the old one when
            // the sprite is relinked.
            int16_t sec = s.sector;
            eng_push_out(&s.x, &s.y, s.z, &sec, 128, 1024, 1024, 0x10001);
            if (sec != s.sector && sec >= 0 && sec < ENG_MAX_SECTORS)
                eng_relink_sprite_sector(i, sec);
        }
        // Woken before the dormant test below, so the hit that wakes an enemy also counts. A
        // dormant sprite that is not an enemy takes no pending hit.
        if (s.status == STAT_DORMANT) {
            eng_relink_sprite_status(i, STAT_ACTIVE);
            actors[i].sleep_ticks = 1536;
        }
        // Already small enemies ignore further shrink blasts; the return comes before the hit is
        // recorded.
        if ((s.size_x < 24 || s.tile == 1550) && h.tile == TILE_SHRINK_BLAST)
            return;
    }
    if (s.status != STAT_DORMANT) {
        // A player whose palette is 1 is not hit by a freeze spark again, and the spark's owner is
        // hit only while shard_hits_owner is set.
        if (h.tile == TILE_FREEZE_SPARK &&
            ((s.tile == TILE_PLAYER && s.pal == 1) || (!shard_hits_owner && h.parent_sprite == i)))
            return;
        // Damage adds up until the actor takes it, while tile, angle and owner are those of the
        // latest hit. Two hits of 10 go from -1 to 9 and then 19.
        ActorExtraRecord &a = actors[i];
        a.hit_tile = h.tile;
        // a first hit adds to the -1 that marks none pending, so it counts one less
        a.hit_damage = int16_t(a.hit_damage + h.strength);
        a.hit_angle = h.angle;
        a.hit_owner = h.parent_sprite;
    }
    if (s.status == STAT_PLAYER && is_player_body(i)) {
        int16_t q = s.vel_y;
        if (players[q].camera_sprite >= 0)
            actor_player_leave_camera(q);
        if (s.size_x < 24 && h.tile == TILE_SHRINK_BLAST)
            return;
        // a hit with no owner counts as one from a monster
        if (!is_player_body(actors[i].hit_owner) && current_difficulty >= 3)
            h.strength = int16_t(h.strength + (h.strength >> 1));
    }
}

}  // namespace

void hitfx_sprite(int16_t sprite, int16_t j)
{
    // Keeps the low 12 bits, so a number with marker bits above them still names its sprite:
    // 0x4005 gives 5.
    int16_t i = int16_t(sprite & 0xFFF);
    if (!in_use(i) || !in_use(j))
        return;
    SpriteRecord &s = sprites[i];
    const SpriteRecord &h = sprites[j];
    // Copied because s is a reference and many cases change s.tile while still choosing by the old
    // number.
    int32_t tile = s.tile;
    switch (tile) {
    case 342: case 343:
        s.tile = 341;
        clear_blocking(i);
        sound_from(18, i);
        return;
    case 595: case 1113: case 4099:
        s.tile = int16_t(tile + 1);
        clear_blocking(i);
        sound_from(18, i);
        return;
    case 407:
        s.tile = 411;
        clear_blocking(i);
        if (sectors[s.sector].floor_tile == 412)
            sectors[s.sector].floor_tile = 416;
        sound_from(20, i);
        scrap(i, 16);
        return;
    case 516: case 517: case 602: case 607:
        // A hit of exactly the plain ray's strength does nothing; any other strength, lower or
        // higher, bursts the prop.
        if (h.strength != plain_ray_damage())
            burst_into_pieces(i);
        return;
    case 551: case 567: case 716: case 753: case 765: case 768: case 769: case 774: case 779: case 792:
    case 869: case 954: case 955: case 956: case 957: case 1012: case 1013: case 1014: case 1157:
    case 1158: case 1159: case 1160: case 1161: case 1162: case 1163: case 1164: case 1165: case 1166: {
        // The extras come first, then all of these tiles share the same end. Tile 1157 gives 4 to
        // 7 as its money amount.
        if (tile == 1157) {
            int32_t r_money = eng_rand();
            actor_spawn_money(i, (r_money & 3) + 4);
        } else if (tile == 753 || tile == 869) {
            actor_spawn_colored_glass(i, -1, 40);
            sound_from(20, i);
        } else if (tile == 765) {
            shatter_glass(i, 40);
        }
        sound_from(19, i);
        int32_t r_angle = eng_rand();
        s.angle = int16_t(r_angle & 2047);
        shatter_glass(i, 8);
        eng_free_sprite(i);
        return;
    }
    case 556: case 557:
        s.tile = 559;
        s.cstat = 0;
        return;
    case 563: case 564: case 565: case 566:
        // Tile 567 is in the shattering group above, so a second hit destroys what the first one
        // changed.
        s.tile = 567;
        actor_spawn(i, 921);
        return;
    case 569: case 571: {
        s.tile = tile == 569 ? 615 : 573;
        int32_t r_flip = eng_rand();
        // Mirrors about half of the broken pictures so that neighbours look less alike.
        if (r_flip & 1)
            s.cstat |= CSTAT_XFLIP;
        clear_blocking(i);
        actor_spawn(i, 921);
        sound_from(tile == 569 ? 19 : 20, i);
        return;
    }
    case 981:
        s.tile = 950;
        actor_spawn(i, 921);
        sound_from(20, i);
        return;
    case 616: case 618: case 619: case 994: case 995: case 996: {
        s.tile = int16_t(tile == 616 ? 633 : tile == 618 ? 700 : tile == 619 ? 617
                       : tile == 994 ? 1005 : tile == 995 ? 1260 : 997);
        int16_t c = actor_spawn(i, 1250);
        sprites[c].z = sectors[s.sector].floor_z - 8192;
        return;
    }
    case 669: case 678: case 680: case 685: case 686: case 689: case 694: case 695: case 697: case 4444:
        sound_from(20, i);
        scrap(i, 16);
        eng_free_sprite(i);
        return;
    case 901: case 902:
        hit_roller(i, j);
        return;
    case 908: case 910: case 951: case 978: case 990:
        // t[0] marks the fuse as lit, so further strong shots do not start it twice.
        if (is_strong_shot(h.tile) && actors[i].t[0] == 0) {
            clear_blocking(i);
            actors[i].t[0] = 1;
            actor_spawn(i, 2270);
        }
        return;
    case 911:
        if (is_strong_shot(h.tile))
            shatter_frozen(i);
        return;
    case 969: case 1358:
        // Both new tiles have cases of their own below, so a second hit goes on from there.
        s.tile = tile == 969 ? 1003 : 1359;
        sound_from(19, i);
        shatter_glass(i, 10);
        return;
    case 971: case 972: case 973: case 974: case 975:
        // Spawned before the sprite is freed, because the new sprite takes its place from it.
        actor_spawn(i, 2329);
        eng_free_sprite(i);
        return;
    case 979: case 4465:
        throw_falling_pieces(i, 6);
        sound_from(20, i);
        eng_free_sprite(i);
        return;
    case 1003:
        // The blocking bit serves as the once-only mark: clearing cstat makes later hits do
        // nothing. Adding to z lowers the sprite.
        if (s.cstat & CSTAT_BLOCK) {
            sound_from(19, i);
            s.z += 4096;
            s.cstat = 0;
            shatter_glass(i, 5);
        }
        return;
    case 1359:
        // The step of 333 shares no factor with the 2048 units of a circle, so the 48 shots all go
        // in different directions, over more than seven turns.
        for (int k = 0; k < 48; k++) {
            game_shoot(i, 2296);
            s.angle = int16_t(s.angle + 333);
        }
        sound_from(20, i);
        sound_from(69, i);
        [[fallthrough]];
    case 1025:
        sound_from(19, i);
        shatter_glass(i, 10);
        eng_free_sprite(i);
        return;
    case 1352: case 1354: case 1355: case 4943:
        // The level's tags choose the sound and the spawned tile on every hit, not just the last.
        // Both are used before hit_breakable, which may free the sprite.
        sound_from(s.lotag, i);
        actor_spawn(i, s.hitag);
        hit_breakable(i, j);
        return;
    case 1353:
        hit_breakable(i, j);
        return;
    case 2590: {
        int16_t p = s.parent_sprite;
        if (!in_use(p))
            return;
        // Hides the hit sprite by giving it no width, and signals its parent: t[1] flips between 0
        // and 1 and t[2] counts the hits.
        s.size_x = 0;
        actors[p].t[0] = 32;
        actors[p].t[1] = actors[p].t[1] == 0 ? 1 : 0;
        actors[p].t[2]++;
        actor_spawn(i, 1890);
        return;
    }
    case 1420:
        // the part passes the hit to the body it belongs to
        if (in_use(s.parent_sprite) && s.parent_sprite != i)
            hit_general(s.parent_sprite, j);
        return;
    default:
        // Reached by any tile without a case above, players and enemies among them.
        hit_general(i, j);
        return;
    }
}
