#pragma once
// Platform layer: program entry, launcher dialog and console.

int launcher_entry(int argc, char **argv);
