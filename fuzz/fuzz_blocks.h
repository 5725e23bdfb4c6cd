#pragma once
// A mutator for files made of packed blocks between plain bytes (saved
// games, demos).  Every block carries a checksum of its contents, so byte
// changes to the file itself almost never get past the block reader; this
// one mostly changes what a block holds and packs it again, so that the
// checks behind the block reader are reached.
#include <cstddef>
#include <cstdint>

size_t fuzz_mutate_blocks(uint8_t *data, size_t size, size_t max_size, unsigned seed);
