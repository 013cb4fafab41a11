/* A trace program that makes, on request, one of the mistakes a trace source can make (argv[1] names it):
   each call that makes it is marked "mistake: <name>" on its line, which the recorder's report must name. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "ecscribe.h"
#include "ll_zuno.h"

/* A tensor in memory that no pool of mpool_reloc_info starts at. */
static void write_into_no_pool(void)
{
    static const LL_Streng_TensorConf tensor = {
        .dir = ZUNO_STRENGDIR_BUS2STR,
        .raw = 1,
        .cacheable = 1,
        .alloc = 0,
        .pfetch = 1,
        .linesize = 1,
        .addr_base = (uint8_t*)(uintptr_t)0x35100000u,
        .offset_start = 0u,
        .offset_end = 64u,
        .offset_limit = 64u,
        .frame_limit = 1,
        .bits_in = 8,
        .bits_out = 8,
    };
    ec_trace_start_blob("_ec_blob_1");
    ec_trace_start_epoch(1);
    (void)LL_Streng_TensorInit(1, &tensor, 1); /* mistake: pool */
}

static void bad_blob_name(void)
{
    ec_trace_start_blob("_ec-blob_1"); /* mistake: blob_name */
}

/* Waiting for the Epoch Controller from the CPU has no recordable form. */
static void unrecordable_wait(void)
{
    ec_trace_start_blob("_ec_blob_1");
    ec_trace_start_epoch(1);
    (void)LL_EpochCtrl_Wait(1); /* mistake: unsupported */
}

int main(int argc, char** argv)
{
    const char* mistake = argc > 1 ? argv[1] : "";
    if (strcmp(mistake, "network_name") == 0) {
        ec_trace_init("user_mistakes_ecblobs.h", "user mistakes"); /* mistake: network_name */
    }
    ec_trace_init("user_mistakes_ecblobs.h", "user_mistakes");
    if (strcmp(mistake, "pool") == 0) {
        write_into_no_pool();
    } else if (strcmp(mistake, "blob_name") == 0) {
        bad_blob_name();
    } else if (strcmp(mistake, "unsupported") == 0) {
        unrecordable_wait();
    }
    fprintf(stderr, "user_mistakes: no mistake named '%s'\n", mistake);
    return 2;
}
