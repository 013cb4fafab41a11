/* Memory-pool table of the user_mistakes trace program: one relocatable pool at 0x34000000. */
#include <stddef.h>

#include "ecscribe.h"

const mpool_reloc_info_t mpool_reloc_info[] = {
    {"SRAM", "_mem_pool_SRAM_user_mistakes", 0x34000000u, 0, 0},
    {NULL, NULL, 0u, 0, 0},
};
