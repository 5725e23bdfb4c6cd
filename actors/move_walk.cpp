// The list walk every mover shares. The engine's links alone cannot tell a
// walk that its saved successor was freed during the visit (the slot then
// sits in the free list, or in another list), so the walk remembers which
// sprites it has still to visit and recovers from the list itself.
#include <cstring>

#include "actors/actors.h"

ActorWalk::ActorWalk(int16_t list) : status(list)
{
    std::memset(state, OUTSIDE, sizeof(state));
    if (list < 0 || list > ENG_MAX_STATUS)
        return;
    int16_t j = status_links.head[list];
    for (int guard = 0; j >= 0 && j < ENG_MAX_SPRITES && guard < ENG_MAX_SPRITES; guard++) {
        state[j] = PENDING;
        j = status_links.next[j];
    }
}

namespace {

// the first sprite at or after j in the walked list that is still to be visited
int16_t scan(const ActorWalk &walk, int16_t j)
{
    for (int guard = 0; j >= 0 && j < ENG_MAX_SPRITES && guard < ENG_MAX_SPRITES; guard++) {
        if (walk.state[j] == ActorWalk::PENDING && sprites[j].status == walk.status)
            return j;
        j = status_links.next[j];
    }
    return -1;
}

} // namespace

int16_t ActorWalk::first()
{
    if (status < 0 || status > ENG_MAX_STATUS)
        return -1;
    return scan(*this, status_links.head[status]);
}

int16_t ActorWalk::after(int16_t i, int16_t next)
{
    if (next < 0 || next >= ENG_MAX_SPRITES)
        return -1;
    if (state[next] == PENDING && sprites[next].status == status)
        return next;
    // The successor left the list during the visit. Sprites still to be
    // visited keep their order behind every sprite added or visited, so the
    // first of them from i (when it stayed) or from the head is the one.
    if (i >= 0 && i < ENG_MAX_SPRITES && sprites[i].status == status)
        return scan(*this, status_links.next[i]);
    return scan(*this, status_links.head[status]);
}
