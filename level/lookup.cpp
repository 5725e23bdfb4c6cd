// The palette lookups: remap tables that become the shade tables of palette
// numbers, and the extra palettes of special views and screens.
#include "level/level.h"
#include "engine/engine.h"
#include "shell/shell.h"

uint8_t water_palette[768];
uint8_t night_vision_palette[768];
uint8_t title_palette[768];
uint8_t logo_palette[768];
uint8_t ending_palette[768];

static void read_or_leave(int32_t handle, void *buffer, int32_t length)
{
    if (eng_file_read(handle, buffer, length) != length) {
        eng_file_close(handle);
        game_leave("\nERROR: File 'LOOKUP.DAT' is damaged (too short).");
    }
}

static void make_last_colour_black(uint8_t *palette)
{
    palette[255 * 3] = palette[255 * 3 + 1] = palette[255 * 3 + 2] = 0;
}

void level_read_lookup_file()
{
    int32_t handle = eng_file_open("lookup.dat", 0);
    if (handle < 0)
        game_leave("\nERROR: File 'LOOKUP.DAT' not found.");

    int8_t tables;
    read_or_leave(handle, &tables, 1);
    // a count above 127 reads as negative: no tables, palettes from offset 1
    for (int32_t i = 0; i < tables; i++) {
        uint8_t palette_number;
        static uint8_t remap[256];
        read_or_leave(handle, &palette_number, 1);
        read_or_leave(handle, remap, 256);
        eng_make_shade_table(palette_number, remap, 0, 0, 0, 1);
    }

    read_or_leave(handle, water_palette, 768);
    read_or_leave(handle, night_vision_palette, 768);
    read_or_leave(handle, title_palette, 768);
    read_or_leave(handle, logo_palette, 768);
    read_or_leave(handle, ending_palette, 768);

    make_last_colour_black(eng_base_palette);
    make_last_colour_black(water_palette);
    make_last_colour_black(night_vision_palette);
    eng_file_close(handle);
}
