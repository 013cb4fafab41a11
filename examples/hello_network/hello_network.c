/* Trace source of hello_network: one epoch copies 64 bytes inside the pool SRAM, read by stream
   engine 1 and written by stream engine 0, which the stream switch connects. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "ecscribe.h" /* the recorder: ec_trace_init, ec_trace_start_blob, ec_trace_start_epoch... */
#include "ll_zuno.h"  /* the driver, and ec_trace_wait_epoch_end of its register-space binding */

#define MEM_POOL_SRAM ((uint8_t*)(uintptr_t)0x34000000u) /* the pool's base_addr in the table below */

/* Stops the run when the driver refuses a record: the header would lack its program. */
static void check_driver(int status, const char* call)
{
    if (status != LL_ZUNO_OK) {
        fprintf(stderr, "hello_network: %s returned %d\n", call, status);
        exit(EXIT_FAILURE);
    }
}
#define CHECK_DRIVER(call) check_driver((call), #call)

/* Blob _ec_blob_1: epoch 1. */
static void trace_ec__ec_blob_1(void)
{
    /* clang-format off */
    static const LL_Streng_TensorConf copy_dma_init_in_0_1 = {
        .dir = ZUNO_STRENGDIR_BUS2STR, .raw = 1, .cacheable = 1, .alloc = 0, .pfetch = 1,
        .linesize = 1, .addr_base = MEM_POOL_SRAM, .offset_start = 0u, .offset_end = 64u,
        .offset_limit = 64u, .frame_limit = 1, .bits_in = 8, .bits_out = 8,
    };
    static const LL_Streng_TensorConf copy_dma_init_out_0_1 = {
        .dir = ZUNO_STRENGDIR_STR2BUS, .raw = 1, .cacheable = 1, .alloc = 1, .pfetch = 0,
        .linesize = 1, .addr_base = MEM_POOL_SRAM, .offset_start = 64u, .offset_end = 128u,
        .offset_limit = 128u, .frame_limit = 1, .bits_in = 8, .bits_out = 8,
    };
    /* Engine 0 (destination) takes the stream of engine 1 (source). */
    static const LL_Switch_Conf switch_init_in_1[] = {
        { LL_Switch_Init_Dest() = { STRSWITCH, 0, STRENG, 0, 0 },
          LL_Switch_Init_Source(0) = { STRSWITCH, 0, STRENG, 1, 0 },
          LL_Switch_Init_Context(0) = 1, LL_Switch_Init_Frames(0) = 0 },
    };
    static const LL_ZUNO_UnitEntry Enable_epoch_1_all_units[] = { { STRENG, 0 }, { STRENG, 1 } };
    /* clang-format on */

    ec_trace_start_blob("_ec_blob_1");
    ec_trace_start_epoch(1);
    CHECK_DRIVER(LL_Streng_TensorInit(1, &copy_dma_init_in_0_1, 1));
    CHECK_DRIVER(LL_Streng_TensorInit(0, &copy_dma_init_out_0_1, 1));
    CHECK_DRIVER(LL_Switch_Init(switch_init_in_1, 1));
    CHECK_DRIVER(LL_ZUNO_EnableUnits_Init(Enable_epoch_1_all_units, 2));
    ec_trace_wait_epoch_end(1); /* bit 0: engine 0 writes the output */
    CHECK_DRIVER(LL_Switch_Deinit(switch_init_in_1, 1));
    CHECK_DRIVER(LL_ZUNO_DisableUnits_Init(Enable_epoch_1_all_units, 2));
    ec_trace_end_epoch(1);
    ec_trace_end_blob("_ec_blob_1");
}

int main(void)
{
    ec_trace_init("hello_network_ecblobs.h", "hello_network");
    trace_ec__ec_blob_1(); /* every blob function, in the order of their first epochs */
    ec_trace_all_blobs_done();
    return 0;
}
