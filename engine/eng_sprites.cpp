// Sprite slots and their per-sector and per-status lists.
//
// Every slot is in exactly one sector list and one status list; free slots
// sit in list 1024 of both.  A sprite enters a list at its head, and
// unlinking touches only its neighbours, so a walk that read the successor
// first survives the current sprite being freed or relinked.
#include "engine/engine.h"

namespace {

bool valid_sprite(int32_t s) { return s >= 0 && s < ENG_MAX_SPRITES; }

void link_head(SpriteLinks &links, int32_t list, int16_t s)
{
    int16_t first = links.head[list];
    links.prev[s] = -1;
    links.next[s] = first;
    if (first >= 0)
        links.prev[first] = s;
    links.head[list] = s;
}

// hint is the list the sprite's record names; the record may have been
// written behind the engine's back (saved games restore records and links
// separately), so the links themselves decide
void unlink(SpriteLinks &links, int32_t hint, int16_t s)
{
    int16_t p = links.prev[s];
    int16_t n = links.next[s];
    if (p >= 0) {
        if (!valid_sprite(p) || links.next[p] != s)
            return;                       // not actually linked
        links.next[p] = n;
    } else {
        int32_t list = -1;
        if (hint >= 0 && hint <= ENG_MAX_STATUS && links.head[hint] == s)
            list = hint;
        for (int32_t i = 0; list < 0 && i <= ENG_MAX_STATUS; i++)
            if (links.head[i] == s)
                list = i;
        if (list < 0)
            return;
        links.head[list] = n;
    }
    if (n >= 0 && valid_sprite(n))
        links.prev[n] = p;
    links.prev[s] = -1;
}

} // namespace

void eng_init_sprite_lists()
{
    eng_walls_moved();          // a world is being set up anew
    for (int i = 0; i <= ENG_MAX_STATUS; i++)
        sector_links.head[i] = status_links.head[i] = -1;
    // slot 0 ends up at the head of the free list
    for (int i = ENG_MAX_SPRITES - 1; i >= 0; i--) {
        sprites[i] = SpriteRecord{};
        sprites[i].sector = ENG_FREE_LIST;
        sprites[i].status = ENG_FREE_LIST;
        link_head(sector_links, ENG_FREE_LIST, int16_t(i));
        link_head(status_links, ENG_FREE_LIST, int16_t(i));
    }
}

int16_t eng_alloc_sprite(int16_t sector, int16_t status)
{
    if (sector < 0 || sector >= ENG_MAX_SECTORS || status < 0 || status >= ENG_MAX_STATUS)
        return -1;
    int16_t s = status_links.head[ENG_FREE_LIST];
    if (!valid_sprite(s))
        return -1;
    unlink(status_links, ENG_FREE_LIST, s);
    unlink(sector_links, sprites[s].sector, s);
    link_head(sector_links, sector, s);
    link_head(status_links, status, s);
    sprites[s].sector = sector;
    sprites[s].status = status;
    return s;
}

int32_t eng_free_sprite(int16_t s)
{
    if (!valid_sprite(s) || sprites[s].status == ENG_FREE_LIST)
        return -1;
    unlink(sector_links, sprites[s].sector, s);
    unlink(status_links, sprites[s].status, s);
    link_head(sector_links, ENG_FREE_LIST, s);
    link_head(status_links, ENG_FREE_LIST, s);
    sprites[s].sector = ENG_FREE_LIST;
    sprites[s].status = ENG_FREE_LIST;
    return 0;
}

int32_t eng_relink_sprite_sector(int16_t s, int16_t sector)
{
    if (!valid_sprite(s) || sector < 0 || sector >= ENG_MAX_SECTORS ||
        sprites[s].status == ENG_FREE_LIST)
        return -1;
    unlink(sector_links, sprites[s].sector, s);
    link_head(sector_links, sector, s);
    sprites[s].sector = sector;
    return 0;
}

int32_t eng_relink_sprite_status(int16_t s, int16_t status)
{
    if (!valid_sprite(s) || status < 0 || status >= ENG_MAX_STATUS ||
        sprites[s].status == ENG_FREE_LIST)
        return -1;
    unlink(status_links, sprites[s].status, s);
    link_head(status_links, status, s);
    sprites[s].status = status;
    return 0;
}

int32_t eng_place_sprite(int16_t s, int32_t x, int32_t y, int32_t z)
{
    if (!valid_sprite(s))
        return -1;
    SpriteRecord &spr = sprites[s];
    spr.x = x;
    spr.y = y;
    spr.z = z;
    int16_t found = spr.sector;
    if (eng_find_sector(x, y, &found) < 0)
        return -1;
    if (found != spr.sector)
        eng_relink_sprite_sector(s, found);
    return 0;
}
