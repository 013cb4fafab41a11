/* A trace program that uses the encryption set-up links with add_trace_runner alone. */
#include <stddef.h>

#include "ecscribe.h"
#include "ll_zuno_crypt.h"

const mpool_reloc_info_t mpool_reloc_info[] = {
    {NULL, NULL, 0u, 0, 0},
};

int main(int argc, char** argv)
{
    (void)argv;
    /* Referenced, never called: linking is what is checked. */
    return argc > 1000 ? LL_Streng_EncryptionInit(0, NULL) + LL_DmaCypherInit(NULL) : 0;
}
