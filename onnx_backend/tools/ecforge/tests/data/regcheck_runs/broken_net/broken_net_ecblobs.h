/*
 * Six 64-bit words of one recorded blob, with their count, as test data.
 */
#include <stdint.h>

const unsigned int broken_blob_len = 6;

const uint64_t broken_blob [] =
{
  0x00000000ecbf0020UL, 0x0000001000000000UL, 0x00000005ca057a7aUL, 0x34000000140e7c00UL,
  0x0000000114647c00UL, 0x000000000000001fUL
};

