// Moving sectors glide between ticks: registered world values are blended
// from their start-of-tick value for drawing and put back afterwards.
#include "engine/engine.h"
#include "screen/screen.h"

InterpolationList interp_list;

void interp_add(int32_t *address)
{
    InterpolationList &l = interp_list;
    if (l.count >= INTERP_MAX)
        return;
    for (int32_t i = 0; i < l.count; i++)
        if (l.address[i] == address)
            return;
    l.address[l.count] = address;
    l.old_value[l.count] = *address;
    l.count++;
}

void interp_remove(int32_t *address)
{
    InterpolationList &l = interp_list;
    for (int32_t i = l.count - 1; i >= l.lower_bound; i--) {
        if (l.address[i] != address)
            continue;
        l.count--;
        l.address[i] = l.address[l.count];
        l.old_value[i] = l.old_value[l.count];
        l.backup[i] = l.backup[l.count];
    }
}

void interp_clear()
{
    interp_list.count = 0;
    interp_list.lower_bound = 0;
}

void interp_save_old()
{
    InterpolationList &l = interp_list;
    for (int32_t i = l.count - 1; i >= 0; i--)
        l.old_value[i] = *l.address[i];
}

void interp_take_backups()
{
    InterpolationList &l = interp_list;
    for (int32_t i = l.count - 1; i >= 0; i--)
        l.backup[i] = *l.address[i];
}

void interp_apply(int32_t fraction)
{
    InterpolationList &l = interp_list;
    // walls of one moving sector share a difference, so the product is reused
    int32_t d_prev = 0, v = 0;
    for (int32_t i = l.count - 1; i >= 0; i--) {
        int32_t current = *l.address[i];
        l.backup[i] = current;
        int32_t d = int32_t(int64_t(current) - l.old_value[i]);
        if (d != d_prev)
            v = int32_t((int64_t(d) * fraction) >> 16);
        *l.address[i] = l.old_value[i] + v;
        d_prev = d;
    }
    if (l.count > 0)
        eng_walls_moved();      // the values may be wall points
}

void interp_restore()
{
    InterpolationList &l = interp_list;
    for (int32_t i = l.count - 1; i >= 0; i--)
        *l.address[i] = l.backup[i];
    if (l.count > 0)
        eng_walls_moved();
}
