// Engine start-up and the single-player network layer.
#include "engine/engine.h"

// Start-up resets the sprite lists and mode count, then loads tables and palette; the network
// layer is one local player, number 0, who never receives packets.
void eng_init()
{
    eng_init_sprite_lists();
    eng_mode_count = 0;
    eng_load_tables("tables.dat");
    eng_load_palette("palette.dat");
}

void eng_net_init(int32_t, int32_t, int32_t)
{
    connection_count = 1;
    my_player = 0;
    player_chain_head = 0;
    for (int16_t &n : player_chain_next)
        n = -1;
    net_missed_packet = 0;
}

int32_t eng_net_fetch_packet(int16_t *sender, uint8_t *)
{
    if (sender)
        *sender = -1;
    return 0;
}
