// The actor records and the conventions every mover keeps.
#include "actors/actors.h"
#include "script/script.h"

// Holds the records that extend the sprites, pins their byte layout at compile time, decides when
// a sprite counts as spent, and runs a ring that bounds the leftovers. Record and sprite share one
// index, so actors[i] belongs to sprites[i]. The ring frees nothing itself: reusing a slot sets
// the old sprite's size_x to 0, which actor_is_spent reports for the active and effect lists. The
// ring must be reset before use, because zeroed slots would name sprite 0.
ActorExtraRecord actors[ENG_MAX_SPRITES];

// 48 bytes of named fields plus six 4-byte t slots make 72; a shifted field would misread every
// stored record.
static_assert(sizeof(ActorExtraRecord) == 72);
static_assert(offsetof(ActorExtraRecord, floor_ticks) == 0);
static_assert(offsetof(ActorExtraRecord, hit_tile) == 2);
static_assert(offsetof(ActorExtraRecord, hit_angle) == 4);
static_assert(offsetof(ActorExtraRecord, hit_damage) == 6);
static_assert(offsetof(ActorExtraRecord, hit_owner) == 8);
static_assert(offsetof(ActorExtraRecord, move_result) == 10);
static_assert(offsetof(ActorExtraRecord, temp_word) == 12);
static_assert(offsetof(ActorExtraRecord, stay_sector) == 14);
static_assert(offsetof(ActorExtraRecord, drawn_tile) == 16);
static_assert(offsetof(ActorExtraRecord, sleep_ticks) == 18);
static_assert(offsetof(ActorExtraRecord, floor_z) == 20);
static_assert(offsetof(ActorExtraRecord, ceiling_z) == 24);
static_assert(offsetof(ActorExtraRecord, seen_x) == 28);
static_assert(offsetof(ActorExtraRecord, seen_y) == 32);
static_assert(offsetof(ActorExtraRecord, prev_x) == 36);
static_assert(offsetof(ActorExtraRecord, prev_y) == 40);
static_assert(offsetof(ActorExtraRecord, prev_z) == 44);
static_assert(offsetof(ActorExtraRecord, t) == 48);

bool actor_is_spent(int16_t sprite, int16_t status)
{
    if (sprite < 0 || sprite >= ENG_MAX_SPRITES)
        return false;
    const SpriteRecord &s = sprites[sprite];
    switch (status) {
    case STAT_ACTIVE:
        return s.size_x == 0 || s.sector < 0 || s.sector >= ENG_MAX_SECTORS;
    case STAT_EFFECT:
        return s.size_x == 0 || s.sector < 0;
    case STAT_PROJECTILE:
    case STAT_STANDABLE:
        return s.sector < 0;
    default:
        return false;
    }
}

int16_t spent_queue[SPENT_QUEUE_SIZE];
int16_t spent_queue_next;

static int32_t spent_capacity()
{
    int32_t capacity = spent_queue_capacity;
    return capacity < 0 ? 0 : capacity > SPENT_QUEUE_SIZE ? SPENT_QUEUE_SIZE : capacity;
}

void actor_queue_spent(int16_t sprite)
{
    if (sprite < 0 || sprite >= ENG_MAX_SPRITES)
        return;
    int32_t capacity = spent_capacity();
    if (capacity <= 0) {
        sprites[sprite].size_x = 0;
        sprites[sprite].size_y = 0;
        return;
    }
    // The capacity may have dropped since the last call: with the index at 70 and a capacity of
    // 50, writing restarts at slot 0.
    if (spent_queue_next < 0 || spent_queue_next >= capacity)
        spent_queue_next = 0;
    // A slot still at -1 from the reset has no sprite to shrink.
    int16_t old = spent_queue[spent_queue_next];
    if (old >= 0 && old < ENG_MAX_SPRITES)
        sprites[old].size_x = 0;
    spent_queue[spent_queue_next] = sprite;
    spent_queue_next = int16_t((spent_queue_next + 1) % capacity);
}

void actor_reset_spent_queue()
{
    int32_t capacity = spent_capacity();
    for (int32_t i = 0; i < capacity; i++)
        spent_queue[i] = -1;
    spent_queue_next = 0;
}
