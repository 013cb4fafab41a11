/* Trace program that calls every driver function which records register accesses, each in its forms
   and with arguments in range, so that `ecforge check` holds the whole driver, not only what the
   example networks use, to the register map. Functions that read a register (LL_ZUNO_Init, the
   waits, LL_EpochCtrl_Step) stop a trace program and are left out; the DMA copies are recorded up to
   their wait, as the driver issues them. */

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "ecscribe.h"
#include "ll_zuno.h"
#include "ll_zuno_crypt.h"

/* The pool bases as pointers for the stream engine tensor records, with their plain-address twins
   at 19–21 for the Epoch Controller and DMA records; both forms hold the same values as the base
   address column of mpool_reloc_info. */
#define POOL_FLASH      ((uint8_t*)(uintptr_t)0x70000000u)
#define POOL_SRAM       ((uint8_t*)(uintptr_t)0x34000000u)
#define POOL_IN         ((uint8_t*)(uintptr_t)0x20000000u)
#define POOL_SRAM_ADDR  0x34000000u
#define POOL_FLASH_ADDR 0x70000000u
#define POOL_IN_ADDR    0x20000000u

/* name, base symbol, base address, is_absolute, is_per_inference; the all-zero row ends the table. */
const mpool_reloc_info_t mpool_reloc_info[] = {
    {"FLASH", "_mem_pool_FLASH_driver_calls", 0x70000000u, 1, 0},
    {"SRAM", "_mem_pool_SRAM_driver_calls", 0x34000000u, 0, 0},
    {"IN", "_mem_pool_IN_driver_calls", 0x20000000u, 0, 1},
    {NULL, NULL, 0u, 0, 0},
};

/* Stops the run when the driver refuses a call: the blob would silently lack what it should hold. */
static void check_driver(int status, const char* call)
{
    /* Any status other than LL_ZUNO_OK ends the process with EXIT_FAILURE, so
       ec_trace_all_blobs_done in main is never reached after a refused call. */
    if (status != LL_ZUNO_OK) {
        fprintf(stderr, "driver_calls: %s returned %d\n", call, status);
        exit(EXIT_FAILURE);
    }
}
/* Stringizing prints the call as written, for example "LL_Convacc_Init(0, &conv_plain)", and the
   call itself is evaluated once, as the argument to check_driver. */
#define CHECK_DRIVER(call) check_driver((call), #call)

/* Source tables that the driver reads while it records: coefficients feeds the arithmetic vectors
   at offsets 0, 16, 40 and 128, rom0 and rom1 feed the FUNCTION activation, and codebook feeds the
   decompression units. */
static uint32_t coefficients[512];
static uint8_t rom0[ZUNO_ACTIV_ROM0_ENTRIES];
static uint16_t rom1[3 * 16];
static uint8_t codebook[8 * 2 * 256 * 2];

/* Fills every table with a varying pattern; main calls it before ec_trace_init, so all four trace
   functions see the same filled contents. */
static void fill_tables(void)
{
    for (uint32_t k = 0; k < sizeof coefficients / sizeof coefficients[0]; ++k) {
        /* The factor 0x00010001 repeats the same value in both 16-bit halves; for example, k = 100
           gives 100 % 97 = 3, so the element is 0x00030003. */
        coefficients[k] = 0x00010001u * (k % 97u);
    }
    /* rom0 holds uint8_t, so its byte size is also its entry count; the product wraps to 8 bits,
       and k = 40 gives 280 & 0xff = 24. */
    for (uint32_t k = 0; k < sizeof rom0; ++k) {
        rom0[k] = (uint8_t)(k * 7u);
    }
    /* rom1 has 48 entries, so k * 331 reaches at most 15557 and never wraps 16 bits. */
    for (uint32_t k = 0; k < sizeof rom1 / sizeof rom1[0]; ++k) {
        rom1[k] = (uint16_t)(k * 331u);
    }
    /* The codebook is 8 * 2 * 256 * 2 = 8192 bytes, and trace_codebooks hands over lengths of at
       most 300; for example, entry 20 holds (20 * 13 + 1) & 0xff = 5. */
    for (uint32_t k = 0; k < sizeof codebook; ++k) {
        codebook[k] = (uint8_t)(k * 13u + 1u);
    }
}

/* Stream engines, the switch in both forms and the unit lists of every unit kind. */
static void trace_streams_and_switch(void)
{
    /* An input tensor of 32 x 32 x 3 bytes at 8 bits, whose offset_limit 3072 equals 32 * 32 * 3;
       it is programmed on engine 0. */
    static const LL_Streng_TensorConf tensor_in = {
        .dir = ZUNO_STRENGDIR_BUS2STR,
        .cacheable = 1,
        .pfetch = 1,
        .linesize = 1,
        .addr_base = POOL_IN,
        .offset_start = 0u,
        .offset_limit = 3072u,
        .width = 32,
        .height = 32,
        .depth_size = 3,
        .depth_offset = 3,
        .frame_limit = 1,
        .bits_in = 8,
        .bits_out = 8,
    };
    /* An output tensor that narrows 16 bits to 8 and writes into the SRAM pool between offsets
       0x1000 and 0x3000, an 8192-byte window, with frame repetition, a repeat offset and context
       id 3; it is programmed on engine 1. */
    static const LL_Streng_TensorConf tensor_out = {
        .dir = ZUNO_STRENGDIR_STR2BUS,
        .cacheable = 1,
        .alloc = 1,
        .linesize = 2,
        .addr_base = POOL_SRAM,
        .offset_start = 0x1000u,
        .offset_limit = 0x3000u,
        .width = 16,
        .height = 16,
        .depth_size = 16,
        .depth_offset = 16,
        .frame_offset = 4096,
        .frame_repeat = 2,
        .repeat_offset = 64,
        .frame_limit = 4,
        .bits_in = 16,
        .bits_out = 8,
        .cid = 3,
    };
    /* A raw, prefetched weight stream of 4608 bytes from the FLASH pool with encryption on key 1,
       where offset_end and offset_limit coincide; it is programmed on engine 2. */
    static const LL_Streng_TensorConf weights_raw = {
        .dir = ZUNO_STRENGDIR_BUS2STR,
        .raw = 1,
        .pfetch = 1,
        .addr_base = POOL_FLASH,
        .offset_start = 0u,
        .offset_end = 4608u,
        .offset_limit = 4608u,
        .frame_limit = 1,
        .bits_in = 8,
        .bits_out = 8,
        .encr_en = 1,
        .key_sel = 1,
    };
    /* A 24-bit stream in LSB mode that is continuous, non-blocking and started by frame trigger
       source 2; it is programmed on engine 3, the same engine that ExtSyncInit configures at 180. */
    static const LL_Streng_TensorConf lsb_synced = {
        .dir = ZUNO_STRENGDIR_BUS2STR,
        .lsbmode = 1,
        .cont = 1,
        .noblk = 1,
        .gap_front = 1,
        .frmtrg_en = 1,
        .frmtrg_src = 2,
        .addr_base = POOL_SRAM,
        .offset_start = 0x200u,
        .width = 8,
        .height = 4,
        .depth_size = 3,
        .depth_offset = 4,
        .line_offset = 64,
        .frame_limit = 1,
        .bits_in = 24,
        .bits_out = 24,
    };
    /* A raw output stream without address increment that covers offsets 16 to 528, 512 bytes in
       frames of 128; it is programmed on engine 9, the highest engine index used here. */
    static const LL_Streng_TensorConf raw_frames = {
        .dir = ZUNO_STRENGDIR_STR2BUS,
        .raw = 1,
        .raw_out = 1,
        .noinc = 1,
        .addr_base = POOL_IN,
        .offset_start = 16u,
        .offset_end = 528u,
        .raw_frame_len = 128,
        .frame_limit = 1,
        .bits_in = 16,
        .bits_out = 16,
    };
    /* External sync on source 3 every 8 lines, with 2 special lines at offset 100. */
    static const LL_Streng_ExtSyncConf sync = {
        .en = 1, .src = 3, .lines = 8, .special_lines = 2, .special_offset = 100};
    /* Six routes chained from stream engines through convolution, decompression, arithmetic,
       activation and pooling and back to an engine; the first and third routes fill source slot 1,
       so both input slots are exercised; the first three go through LL_Switch_Init and the last
       three through LL_Switch_Init_NoReset. */
    static const LL_Switch_Conf routes[] = {
        {LL_Switch_Init_Dest() = {STRSWITCH, 0, CONVACC, 1, 2},
         LL_Switch_Init_Source(0) = {STRSWITCH, 0, STRENG, 0, 0}, LL_Switch_Init_Context(0) = 1,
         LL_Switch_Init_Frames(0) = 3, LL_Switch_Init_Source(1) = {STRSWITCH, 0, POOL, 1, 0},
         LL_Switch_Init_Context(1) = 1, LL_Switch_Init_Frames(1) = 5},
        {LL_Switch_Init_Dest() = {STRSWITCH, 0, DECUN, 1, 1},
         LL_Switch_Init_Source(0) = {STRSWITCH, 0, STRENG, 9, 0}, LL_Switch_Init_Context(0) = 1},
        {LL_Switch_Init_Dest() = {STRSWITCH, 0, ARITH, 3, 1},
         LL_Switch_Init_Source(1) = {STRSWITCH, 0, DECUN, 0, 0}, LL_Switch_Init_Context(1) = 1,
         LL_Switch_Init_Frames(1) = 255},
        {LL_Switch_Init_Dest() = {STRSWITCH, 0, ACTIV, 1, 0},
         LL_Switch_Init_Source(0) = {STRSWITCH, 0, ARITH, 3, 0}, LL_Switch_Init_Context(0) = 1},
        {LL_Switch_Init_Dest() = {STRSWITCH, 0, POOL, 0, 0},
         LL_Switch_Init_Source(0) = {STRSWITCH, 0, ACTIV, 1, 0}, LL_Switch_Init_Context(0) = 1},
        {LL_Switch_Init_Dest() = {STRSWITCH, 0, STRENG, 1, 0},
         LL_Switch_Init_Source(0) = {STRSWITCH, 0, CONVACC, 3, 0}, LL_Switch_Init_Context(0) = 1},
    };
    /* The list covers all seven unit kinds; the count 9 is passed separately at 183 and 187, so
       both calls must change together with the list. */
    static const LL_ZUNO_UnitEntry every_kind[] = {
        {STRENG, 0}, {STRENG, 9}, {CONVACC, 0}, {CONVACC, 3}, {DECUN, 1},
        {ACTIV, 0},  {ARITH, 2},  {POOL, 1},    {RECBUF, 0},
    };

    /* Each trace function records one blob holding one epoch; the start and end calls pair up with
       the same name and number. */
    ec_trace_start_blob("_ec_blob_1");
    ec_trace_start_epoch(1);
    /* The clock gate is enabled and then disabled, so both register writes are recorded; neither
       call returns a status, so neither is checked. */
    LL_ZUNO_EnableClock(ZUNO_CLKCTRL_GATE_BIT(ZUNO_CLKCTRL_BGATES_STRENG, 4));
    LL_ZUNO_DisableClock(ZUNO_CLKCTRL_GATE_BIT(ZUNO_CLKCTRL_BGATES_STRENG, 4));
    CHECK_DRIVER(LL_Streng_TensorInit(0, &tensor_in, 1));
    CHECK_DRIVER(LL_Streng_TensorInit(1, &tensor_out, 1));
    CHECK_DRIVER(LL_Streng_TensorInit(2, &weights_raw, 1));
    CHECK_DRIVER(LL_Streng_TensorInit(3, &lsb_synced, 1));
    CHECK_DRIVER(LL_Streng_TensorInit(9, &raw_frames, 1));
    CHECK_DRIVER(LL_Streng_ExtSyncInit(3, &sync));
    CHECK_DRIVER(LL_Switch_Init(routes, 3));
    CHECK_DRIVER(LL_Switch_Init_NoReset(routes + 3, 3));
    CHECK_DRIVER(LL_ZUNO_EnableUnits_Init(every_kind, 9));
    /* The wait is recorded at this point rather than performed, so the deinit calls after it land
       behind the wait in the blob. */
    ec_trace_wait_epoch_end(0x202u);
    /* Teardown mirrors setup: routes written with Init are removed with Deinit, and the NoReset
       ones with the fine-grained form. */
    CHECK_DRIVER(LL_Switch_Deinit(routes, 3));
    CHECK_DRIVER(LL_Switch_Deinit_Fine_Grained(routes + 3, 3));
    CHECK_DRIVER(LL_ZUNO_DisableUnits_Init(every_kind, 9));
    ec_trace_end_epoch(1);
    ec_trace_end_blob("_ec_blob_1");
}

/* The processing units, each in the forms its record selects. */
static void trace_processing_units(void)
{
    /* A 3 x 3 convolution with 16 kernels over a 32 x 32 input in batches of 3, stride 1 and one
       pixel of padding on every side. */
    static const LL_Convacc_Conf conv_plain = {
        .fbytes = 1,
        .round = 1,
        .sat = 1,
        .orndmode = 1,
        .obytes = 1,
        .simd = 1,
        .funsigned = 1,
        .inshift = 4,
        .outshift = 4,
        .width = 32,
        .height = 32,
        .kwidth = 3,
        .kheight = 3,
        .knr = 16,
        .batch = 3,
        .hstride = 1,
        .vstride = 1,
        .pad_left = 1,
        .pad_right = 1,
        .pad_top = 1,
        .pad_bottom = 1,
    };
    /* Nearly every field is set to a non-default value: shifts of 63, a negative fshift of -3, a
       crop window of columns 2–60 and rows 1–40 inside a 64 x 48 input, and filter ranges for both
       accumulator and kernel. */
    static const LL_Convacc_Conf conv_everything = {
        .fround = 1,
        .fsat = 1,
        .frndmode = 2,
        .fbytes = 2,
        .orndmode = 2,
        .obytes = 2,
        .simd = 2,
        .accumulate = 1,
        .accumulate_first = 1,
        .gen1sum = 1,
        .fstat = 1,
        .raw = 1,
        .kt1 = 1,
        .kunsigned = 1,
        .kseten = 3,
        .fshift = -3,
        .inshift = 63,
        .outshift = 63,
        .width = 64,
        .height = 48,
        .kwidth = 5,
        .kheight = 5,
        .knr = 8,
        .batch = 2,
        .hstride = 2,
        .vstride = 2,
        .pad_left = 2,
        .pad_right = 2,
        .pad_top = 2,
        .pad_bottom = 2,
        .crop_left = 2,
        .crop_right = 60,
        .crop_top = 1,
        .crop_bottom = 40,
        .fstatcnt = 100,
        .afiltmode = 3,
        .afilt_tot = 4,
        .afilt_first = 1,
        .afilt_last = 2,
        .kfilt_tot = 5,
        .kfilt_first = 1,
        .kfilt_last = 3,
        .fsub = 0x123456u,
        .zfbias = -7,
    };
    /* Deep mode with a 1 x 1 kernel, 32 kernels and a batch of 64. */
    static const LL_Convacc_Conf conv_deep = {
        .deepmode = 1,
        .width = 8,
        .height = 8,
        .kwidth = 1,
        .kheight = 1,
        .knr = 32,
        .batch = 64,
        .hstride = 1,
        .vstride = 1,
    };
    /* DSS2 mode at stride 2 with padding only on the right and bottom edges. */
    static const LL_Convacc_Conf conv_dss2 = {
        .dss2mode = 1,
        .width = 16,
        .height = 16,
        .kwidth = 3,
        .kheight = 3,
        .knr = 1,
        .batch = 16,
        .hstride = 2,
        .vstride = 2,
        .pad_right = 1,
        .pad_bottom = 1,
    };
    /* The four activation records go to units 0 and 1 twice each (477–480), so each unit's
       registers are written in two forms, one after the other. */
    static const LL_Activacc_Conf relu = {.sat = 1, .activ_type = LL_ACTIV_RELU};
    static const LL_Activacc_Conf prelu = {
        .fbytes = 1, .fshift = 2, .outshift = 7, .param = 0x1234, .activ_type = LL_ACTIV_PRELU};
    static const LL_Activacc_Conf trelu = {.round = 1,
                                           .orndmode = 2,
                                           .obytes = 1,
                                           .signedop = 1,
                                           .param = 0x7fff,
                                           .param2 = 0x0100,
                                           .activ_type = LL_ACTIV_TRELU};
    /* rom0_len counts entries, which equal bytes for uint8_t, while rom1_len is sizeof rom1, that
       is 48 entries * 2 = 96 bytes. */
    LL_Activacc_Conf function = {
        .fround = 1,
        .fsat = 1,
        .frndmode = 1,
        .fbytes = 2,
        .fobytes = 1,
        .signedop = 1,
        .fshift = -16,
        .outshift = 63,
        .param = 0xffff,
        .rom0 = rom0,
        .rom1 = rom1,
        .rom0_len = ZUNO_ACTIV_ROM0_ENTRIES,
        .rom1_len = sizeof rom1,
        .bshift = 31,
        .cshift = 63,
        .func_shift = 15,
        .bwidth = 7,
        .fsub = 0xffffff,
        .activ_type = LL_ACTIV_FUNCTION,
    };
    /* The coefficients are held per channel: vec_a starts at coefficients[0] and vec_c at
       coefficients[16], both with 16-bit elements. */
    LL_Arithacc_Conf per_channel = {
        .round = 1,
        .sat = 1,
        .shift_res = 7,
        .operation = LL_ARITH_AX_BY_C,
        .coeff_layout = LL_ARITH_COEFF_PER_CHANNEL,
        .width = 8,
        .height = 8,
        .channels = 32,
        .batch = 32,
        .vec_a = coefficients,
        .vec_c = coefficients + 16,
        .vec_a_bits = 16,
        .vec_c_bits = 16,
    };
    /* A dual-input, per-pixel form with separate rounding, saturation and shifts for the x and y
       paths; vec_c starts at coefficients[128] with 32-bit elements, and vec_a with 8-bit
       elements. */
    LL_Arithacc_Conf per_pixel = {
        .fround_x = 1,
        .fsat_x = 1,
        .frndmode_x = 2,
        .fbytes_x = 1,
        .fobytes_x = 1,
        .fshift_x = 3,
        .fround_y = 1,
        .fsat_y = 1,
        .frndmode_y = 1,
        .fbytes_y = 2,
        .fobytes_y = 2,
        .fshift_y = -2,
        .combinebc = 1,
        .orndmode = 1,
        .obytes = 1,
        .dualin = 1,
        .operation = LL_ARITH_AX_BY_C,
        .coeff_layout = LL_ARITH_COEFF_PER_PIXEL,
        .shift_ax = 31,
        .shift_by = 31,
        .shift_c = 31,
        .shift_res = 63,
        .width = 16,
        .height = 16,
        .channels = 2,
        .batch = 2,
        .vec_a = coefficients,
        .vec_c = coefficients + 128,
        .vec_a_bits = 8,
        .vec_c_bits = 32,
    };
    /* The coefficients are held per line for a max of x and y, with vec_a at coefficients[0] and
       vec_b at coefficients[40]. */
    LL_Arithacc_Conf per_line = {
        .operation = LL_ARITH_MAX_X_Y,
        .coeff_layout = LL_ARITH_COEFF_PER_LINE,
        .width = 10,
        .height = 20,
        .channels = 4,
        .batch = 4,
        .vec_a = coefficients,
        .vec_b = coefficients + 40,
        .vec_a_bits = 16,
        .vec_b_bits = 16,
    };
    /* Both scalar forms go to unit 3, so a clip with limits -128 and 127 is recorded first and
       then overwritten by a bitwise NOT. */
    static const LL_Arithacc_Conf scalar_clip = {
        .clipout = 1,
        .scalar = 1,
        .operation = LL_ARITH_CLIP,
        .coeff_layout = LL_ARITH_COEFF_SINGLE,
        .clip_min = -128,
        .clip_max = 127,
        .coeff_a = 1,
        .coeff_b = -1,
        .coeff_c = -1,
    };
    static const LL_Arithacc_Conf scalar_not = {
        .scalar = 1, .operation = LL_ARITH_NOT_X, .coeff_layout = LL_ARITH_COEFF_SINGLE};
    /* One record for each of the six pool types; the global types use a window equal to the whole
       input, and the record at index 2 uses cropping and two-line mode. */
    static const LL_Poolacc_Conf pools[] = {
        {.pool_type = LL_POOL_MAX,
         .in_width = 32,
         .in_height = 32,
         .out_width = 16,
         .out_height = 16,
         .winx = 2,
         .winy = 2,
         .strdx = 2,
         .strdy = 2,
         .batch = 4,
         .round = 1,
         .sat = 1},
        {.pool_type = LL_POOL_MIN,
         .in_width = 9,
         .in_height = 9,
         .out_width = 3,
         .out_height = 3,
         .winx = 3,
         .winy = 3,
         .strdx = 3,
         .strdy = 3,
         .batch = 1,
         .tpad = 1,
         .bpad = 1,
         .lpad = 1,
         .rpad = 1},
        {.pool_type = LL_POOL_AVG,
         .in_width = 12,
         .in_height = 12,
         .out_width = 6,
         .out_height = 6,
         .winx = 3,
         .winy = 3,
         .strdx = 2,
         .strdy = 2,
         .crop_top = 1,
         .crop_bottom = 10,
         .crop_left = 1,
         .crop_right = 10,
         .batch = 2,
         .fshift = 4,
         .outshift = 9,
         .dualline = 1,
         .fround = 1,
         .fsat = 1,
         .frndmode = 2,
         .fbytes = 1,
         .fobytes = 1,
         .orndmode = 1,
         .obytes = 1,
         .mulval = 0x1c72},
        {.pool_type = LL_POOL_GMAX,
         .in_width = 7,
         .in_height = 7,
         .out_width = 1,
         .out_height = 1,
         .winx = 7,
         .winy = 7,
         .batch = 8},
        {.pool_type = LL_POOL_GMIN,
         .in_width = 5,
         .in_height = 5,
         .out_width = 1,
         .out_height = 1,
         .winx = 5,
         .winy = 5,
         .batch = 1},
        {.pool_type = LL_POOL_GAVG,
         .in_width = 4,
         .in_height = 4,
         .out_width = 1,
         .out_height = 1,
         .winx = 4,
         .winy = 4,
         .batch = 16,
         .mulval = 0x1000,
         .obytes = 2},
    };

    ec_trace_start_blob("_ec_blob_2");
    ec_trace_start_epoch(2);
    CHECK_DRIVER(LL_Convacc_Init(0, &conv_plain));
    CHECK_DRIVER(LL_Convacc_Init(1, &conv_everything));
    CHECK_DRIVER(LL_Convacc_Init(2, &conv_deep));
    CHECK_DRIVER(LL_Convacc_Init(3, &conv_dss2));
    CHECK_DRIVER(LL_Activacc_Init(0, &relu));
    CHECK_DRIVER(LL_Activacc_Init(1, &prelu));
    CHECK_DRIVER(LL_Activacc_Init(0, &trelu));
    CHECK_DRIVER(LL_Activacc_Init(1, &function));
    CHECK_DRIVER(LL_Arithacc_Init(0, &per_channel));
    CHECK_DRIVER(LL_Arithacc_Init(1, &per_pixel));
    CHECK_DRIVER(LL_Arithacc_Init(2, &per_line));
    CHECK_DRIVER(LL_Arithacc_Init(3, &scalar_clip));
    CHECK_DRIVER(LL_Arithacc_Init(3, &scalar_not));
    /* Unit k % 2 alternates the records between the units: MAX, AVG and GMIN go to unit 0, and
       MIN, GMAX and GAVG go to unit 1. */
    for (int k = 0; k < (int)(sizeof pools / sizeof pools[0]); ++k) {
        CHECK_DRIVER(LL_Poolacc_Init(k % 2, &pools[k]));
    }
    ec_trace_end_epoch(2);
    ec_trace_end_blob("_ec_blob_2");
}

/* The decompression units with every codebook packing of both codeword sizes, a page turn included. */
static void trace_codebooks(void)
{
    ec_trace_start_blob("_ec_blob_3");
    ec_trace_start_epoch(3);
    /* There are 16 configurations: codeword sizes of 1 and 2 bytes, each with 1 to 8 codewords per
       codevector. */
    for (uint8_t bytes = 1; bytes <= 2; ++bytes) {
        for (uint8_t words = 1; words <= 8; ++words) {
            /* Two codevectors of this size, or 300 of one byte so that the window turns a page. */
            uint32_t const len = (bytes == 1 && words == 1) ? 300u : 2u * words * bytes;
            /* len is 2 * words * bytes, for example 32 bytes for words 8 and bytes 2; the single
               case bytes 1, words 1 takes 256 codevectors and 300 bytes instead; nLastCodewords is
               words - 1, and dualInput is on for odd words. */
            LL_Decun_Conf const conf = {
                .nCodevectors = (uint16_t)((bytes == 1 && words == 1) ? 256 : 2),
                .nCodewords = words,
                .nLastCodewords = (uint8_t)(words - 1),
                .nFormatBytes = bytes,
                .nBatches = 1000,
                .dualInput = words % 2,
                .cbOverwrite = 1,
                .codebook = codebook,
                .codebookLen = len,
            };
            /* The unit (words + bytes) % 2 flips at each step; for example, bytes 1 with words 1
               goes to unit 0, and bytes 1 with words 2 goes to unit 1. */
            CHECK_DRIVER(LL_Decun_Init((words + bytes) % 2, &conf));
        }
    }
    /* codebook and codebookLen are left zero, which covers the form that loads no codebook. */
    LL_Decun_Conf const without_codebook = {
        .nCodevectors = 64, .nCodewords = 3, .nLastCodewords = 1, .nFormatBytes = 2, .nBatches = 1};
    CHECK_DRIVER(LL_Decun_Init(1, &without_codebook));
    ec_trace_end_epoch(3);
    ec_trace_end_blob("_ec_blob_3");
}

/* The Epoch Controller, the software trigger, encryption and the DMA copies up to their wait. */
static void trace_control(void)
{
    /* Both configurations target controller 0 at different offsets in the SRAM pool, one in run
       mode and one in step mode. */
    static const LL_EpochCtrl_Conf run = {.blob_addr = POOL_SRAM_ADDR + 0x100u, .step_mode = 0};
    static const LL_EpochCtrl_Conf step = {.blob_addr = POOL_SRAM_ADDR + 0x2000u, .step_mode = 1};
    static const LL_ZUNO_EncryptionConf engine_key = {
        .enable = 1, .encr_id = 0x7ffffffffffull, .rounds = 1, .key_sel = 1, .inc = 0xffff};
    static const LL_ZUNO_EncryptionConf controller_key = {
        .enable = 1, .encr_id = 0x123456789ull, .rounds = 0, .key_sel = 2};
    /* The engines' buffers start at the pools' bases, where the recorder relocates them. */
    static const LL_DmaCypherConf copies[] = {
        {.src_addr = POOL_SRAM_ADDR, .dst_addr = POOL_IN_ADDR, .len = 1000u, .cache = 3u, .encrypt = 1u},
        {.src_addr = POOL_FLASH_ADDR, .dst_addr = POOL_SRAM_ADDR, .len = 77u, .encrypt = 2u},
        {.src_addr = POOL_IN_ADDR, .dst_addr = POOL_SRAM_ADDR, .len = 4096u},
    };

    ec_trace_start_blob("_ec_blob_4");
    ec_trace_start_epoch(4);
    CHECK_DRIVER(LL_EpochCtrl_Init(0, &run));
    CHECK_DRIVER(LL_EpochCtrl_Init(0, &step));
    for (int line = 0; line < 4; ++line) {
        CHECK_DRIVER(LL_TriggerHigh(line));
    }
    CHECK_DRIVER(LL_TriggerLow(0));
    CHECK_DRIVER(LL_TriggerLow(31));
    /* Even engine indices get weight encryption and odd ones get engine_key; for example, engine 0
       takes the weight form and engine 1 takes engine_key. */
    for (int i = 0; i < ZUNO_STRENG_NUM; ++i) {
        CHECK_DRIVER(i % 2 ? LL_Streng_EncryptionInit(i, &engine_key) : LL_Streng_WeightEncryptionInit(i));
    }
    /* The same key pair is written to every key slot of every bus interface. */
    for (int b = 0; b < ZUNO_BUSIF_NUM; ++b) {
        for (int k = 0; k < (int)ZUNO_BUSIF_KEYS; ++k) {
            CHECK_DRIVER(LL_Busif_SetKeys(b, k, 0x0123456789abcdefull, 0xfedcba9876543210ull));
        }
    }
    CHECK_DRIVER(LL_EpochCtrl_EncryptionInit(0, &controller_key));
    /* What LL_DmaCypherInit and LL_ZUNO_Dma_memcpy record before they wait for the copy. */
    for (unsigned c = 0; c < sizeof copies / sizeof copies[0]; ++c) {
        /* LL_DmaCypher_Records fills the two tensor records that the driver would program for this
           copy. */
        LL_Streng_TensorConf source;
        LL_Streng_TensorConf destination;
        CHECK_DRIVER(LL_DmaCypher_Records(&copies[c], &source, &destination));
        /* Engine 0 is routed to engine 1, matching the two engines enabled at 571 and programmed
           at 568–569. */
        LL_Switch_Conf const route = {
            .dest = {STRSWITCH, 0, STRENG, 1, 0}, .source0 = {STRSWITCH, 0, STRENG, 0, 0}, .context0 = 1};
        LL_ZUNO_UnitEntry const units[] = {{STRENG, 1}, {STRENG, 0}};
        /* Copies 0 and 1 ask for encryption, so only they load key pair 1 and 2 into bus interface
           0, slot 0, before the engines are set up. */
        if (copies[c].encrypt != 0u) {
            CHECK_DRIVER(LL_Busif_SetKeys(0, 0, 1u, 2u));
        }
        CHECK_DRIVER(LL_Streng_TensorInit(0, &source, 1));
        CHECK_DRIVER(LL_Streng_TensorInit(1, &destination, 1));
        CHECK_DRIVER(LL_Switch_Init(&route, 1));
        CHECK_DRIVER(LL_ZUNO_EnableUnits_Init(units, 2));
        /* After the wait, only the first entry of units, engine 1, is disabled, and the route is
           removed. */
        ec_trace_wait_epoch_end(0x2u);
        CHECK_DRIVER(LL_ZUNO_DisableUnits_Init(units, 1));
        CHECK_DRIVER(LL_Switch_Deinit(&route, 1));
    }
    /* A copy of 39 bytes or less is the CPU's alone: nothing is recorded. */
    uint8_t small_src[39] = {1, 2, 3};
    uint8_t small_dst[39];
    /* The copy is 39 bytes, which sits exactly at the limit named in the comment above, so the
       call runs without adding records to blob 4. */
    LL_ZUNO_Dma_memcpy(small_dst, small_src, small_src + sizeof small_src, sizeof small_src, 1, 1);
    ec_trace_end_epoch(4);
    ec_trace_end_blob("_ec_blob_4");
}

/* The tables are filled first, the recorder is opened on driver_calls_ecblobs.h under the name
   driver_calls, which is the suffix of the pool symbols in mpool_reloc_info, and blobs 1 to 4 are
   recorded in order before ec_trace_all_blobs_done ends the run. */
int main(void)
{
    fill_tables();
    ec_trace_init("driver_calls_ecblobs.h", "driver_calls");
    trace_streams_and_switch();
    trace_processing_units();
    trace_codebooks();
    trace_control();
    ec_trace_all_blobs_done();
    return 0;
}
