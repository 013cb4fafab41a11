/* A trace program of the test network that stops in its last blob: a relocatable write against a base
 * address that no memory pool has. */
#include "testnet_blobs.h"

#include "ecscribe.h"
#include "ll_zuno_binding.h"

int main(void)
{
    ec_trace_init("testnet_ecblobs.h", "testnet");
    trace_ec__ec_blob_1();
    trace_ec__ec_blob_3();
    trace_ec__ec_blob_6();
    trace_ec__ec_blob_9();
    ec_trace_start_blob("_ec_blob_12");
    ec_trace_start_epoch(12);
    ec_trace_write_reloc(get_ec_zuno_base() + 0x7000u + 0x08u, 0x12345678u, 0x4000u);
    ec_trace_end_epoch(12);
    ec_trace_end_blob("_ec_blob_12");
    ec_trace_all_blobs_done();
    return 0;
}
