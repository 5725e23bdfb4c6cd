// Program entry: the launcher, then the game.
#include "launcher/launcher.h"

int main(int argc, char **argv)
{
    return launcher_entry(argc, argv);
}
