/* Memory-pool table of hello_network: one pool, relocated once when the network is initialised. */
#include <stddef.h>

#include "ecscribe.h"

/* name, base symbol, base address, is_absolute, is_per_inference; the all-zero row ends the table. */
const mpool_reloc_info_t mpool_reloc_info[] = {
    {"SRAM", "_mem_pool_SRAM_hello_network", 0x34000000u, 0, 0},
    {NULL, NULL, 0u, 0, 0},
};
