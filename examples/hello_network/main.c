/* Device side of hello_network: places the recorded EC program, defines the pool's base symbol and
   prepares the program with the two generated init functions. */
#include <stdio.h>

/* Declares ECInstr, ECAddr, ECFileEntry and the loader functions the header calls (with <stdbool.h>
   and <stdint.h>). */
#include "blob_loader.h"

/* Constant images stay in flash; runtime copies go to RAM that the Epoch Controller reads. The
   linker script places both sections (hello_network.ld). */
#define ECBLOB_CONST_SECTION   __attribute__((section(".ecblob_const")))
#define ECBLOB_RUNTIME_SECTION __attribute__((section(".ecblob_runtime")))

/* Base of the pool SRAM, named by the pool table's base symbol. On the device the linker script
   defines it; a host build stands in an array. */
#if defined(__arm__)
extern unsigned char _mem_pool_SRAM_hello_network[];
#else
unsigned char _mem_pool_SRAM_hello_network[128];
#endif

/* This board has no data caches in the way: the header's cache maintenance is the tool chain's no-op
   ll_zuno_caches_interface.h (target ll_zuno_caches_none). */
#include "hello_network_ecblobs.h"

int main(void)
{
    /* Once, when the network is set up: copies the program to its runtime copy and relocates it. */
    if (!LL_ZUNO_EC_Network_Init_hello_network()) {
        puts("hello_network: network init failed");
        return 1;
    }
    /* Before every inference: re-applies the per-inference relocations (none in this network). */
    if (!LL_ZUNO_EC_Inference_Init_hello_network()) {
        puts("hello_network: inference init failed");
        return 1;
    }
    /* _ec_blob_1 now holds the program to start the Epoch Controller on. */
    const unsigned words = (unsigned)(sizeof _ec_blob_1 / 4u); /* 32-bit words */
    printf("hello_network: EC program _ec_blob_1 ready, %u words\n", words);
    return 0;
}
