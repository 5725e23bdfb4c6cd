// Sending a packet to one player.  The network layer is the single-player
// one, so nothing leaves the machine; tests watch what would have gone.
#include "shell/shell.h"

void (*net_send_hook)(int16_t player, const uint8_t *data, int32_t length);

void net_send_packet(int16_t player, const uint8_t *data, int32_t length)
{
    if (net_send_hook)
        net_send_hook(player, data, length);
    stub_noop(player, data, length);    // the network layer's send
}
