/* Float software kernel adapters: descriptor records to layer kernel library calls, and inline batch norm. */
#include "swk_float.h"

#include "swk_layer_objects.h"

#include <assert.h>
#include <float.h>
#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

/* Every tensor built in this file uses this format; the only exception is the tile repeats array,
   which is built as 16-bit signed values. */
#define FLOAT_FORMAT AI_ARRAY_FORMAT_FLOAT

/* Normalisation epsilon: the float nearest 1e-5, bit pattern 0x3727C5AC. */
#define SWK_NORM_EPSILON 1e-5f

/* The tensor chain of a layer with its input and output tensors, the first entries of their lists. */
typedef struct {
    /* Chain that every tensor list is appended to. io_chain_init returns what swk_chain_init gives
       for it, and each adapter passes that pointer on to its kernel runner. */
    swk_chain chain;
    /* Storage for the input and output tensors. An io_chain lives on the adapter's stack, so
       nothing built from it may be used after the adapter returns. */
    swk_tensor in, out;
} io_chain;

/* Appends to a list a float tensor built in `t` for `desc`, or a null slot when `desc` is null. */
static void add_float(io_chain* c, unsigned list, swk_tensor* t, const Tensor_info* desc)
{
    /* A null desc still appends a NULL entry, so the entries after it keep their positions in the
       list. For example, concat with two inputs still appends two null input slots. */
    swk_chain_add(&c->chain, list, desc != NULL ? swk_tensor_init(t, desc, FLOAT_FORMAT) : NULL);
}

/* Builds the prefix shared by every chain: the input goes first in the inputs list and the output
   first in the outputs list. Adapters append any extra inputs, params or scratch only after this
   call, so it must come first. */
static ai_tensor_chain* io_chain_init(io_chain* c, const General* general)
{
    ai_tensor_chain* tensors = swk_chain_init(&c->chain);
    add_float(c, SWK_LIST_INPUTS, &c->in, &general->input);
    add_float(c, SWK_LIST_OUTPUTS, &c->out, &general->output);
    return tensors;
}

void ll_sw_forward_conv(void* sw_info_struct)
{
    const Conv_sw_info* info = sw_info_struct;
    swk_tensor weights, bias;
    io_chain io;
    ai_tensor_chain* tensors = io_chain_init(&io, &info->general);
    /* Weights go through the dedicated conv-weights initialiser rather than add_float, and take
       the first params position. */
    swk_chain_add(&io.chain, SWK_LIST_PARAMS,
                  swk_tensor_init_conv_weights(&weights, &info->weights, FLOAT_FORMAT));
    /* The bias tensor is built only when its start_offset is non-null. Otherwise a null slot keeps
       the bias in the second params position. */
    add_float(&io, SWK_LIST_PARAMS, &bias, info->bias.mem.start_offset != NULL ? &info->bias : NULL);
    /* The trailing null param and the two null scratch entries fill the rest of the chain. Neither
       weights_permuted nor the record's scratch tensor is passed. */
    swk_chain_add(&io.chain, SWK_LIST_PARAMS, NULL);
    swk_chain_add(&io.chain, SWK_LIST_SCRATCH, NULL);
    swk_chain_add(&io.chain, SWK_LIST_SCRATCH, NULL);
    /* The group count, pads, strides and dilations are passed straight from the record to
       swk_run_conv2d. */
    swk_run_conv2d(forward_conv2d_if32of32wf32_group, tensors, info->ngroup, info->pads, info->strides,
                   info->dilations);
}

void ll_sw_forward_gemm(void* sw_info_struct)
{
    const Gemm_sw_info* info = sw_info_struct;
    swk_tensor b, c;
    io_chain io;
    ai_tensor_chain* tensors = io_chain_init(&io, &info->general);
    /* B and C follow the main input in the inputs list, giving the operand order A, B, C. */
    add_float(&io, SWK_LIST_INPUTS, &b, &info->operand_b);
    add_float(&io, SWK_LIST_INPUTS, &c, &info->operand_c);
    SWK_RUN_LAYER(ai_layer_gemm, AI_LAYER_GEMM_TYPE, 1, forward_gemm, tensors, .alpha = info->alpha,
                  .beta = info->beta, .tA = info->tA, .tB = info->tB);
}

void ll_sw_forward_matmul(void* sw_info_struct)
{
    const Matmul_sw_info* info = sw_info_struct;
    swk_tensor b;
    io_chain io;
    ai_tensor_chain* tensors = io_chain_init(&io, &info->general);
    add_float(&io, SWK_LIST_INPUTS, &b, &info->operand_b);
    /* Matmul passes A and then B as inputs and no parameter array. */
    swk_run_nl(forward_matmul, tensors, 1, NULL);
}

void ll_sw_forward_resize(void* sw_info_struct)
{
    const Resize_sw_info* info = sw_info_struct;
    io_chain io;
    ai_tensor_chain* tensors = io_chain_init(&io, &info->general);
    const swk_resize_settings settings = SWK_RESIZE_SETTINGS(info);
    /* Only RESIZE_ZEROS selects the zero-upsampling kernel; nearest, linear and cubic modes all
       run forward_resize. */
    ai_layer_forward_func kernel = info->mode == RESIZE_ZEROS ? forward_upsample_zeros : forward_resize;
    swk_run_resize(kernel, tensors, &settings, &info->general);
}

void ll_sw_forward_softmax(void* sw_info_struct)
{
    const Softmax_sw_info* info = sw_info_struct;
    swk_tensor scratch;
    io_chain io;
    ai_tensor_chain* tensors = io_chain_init(&io, &info->general);
    /* The softmax scratch tensor goes into the scratch list. The axis is mapped by swk_axis_map
       and then narrowed to int16_t. */
    add_float(&io, SWK_LIST_SCRATCH, &scratch, &info->scratch);
    SWK_RUN_LAYER(ai_layer_sm, AI_LAYER_SM_TYPE, 1, forward_sm, tensors, .nl_params = NULL,
                  .axis = (int16_t)swk_axis_map(info->axis));
}

/* The kernel of each element-wise activation or math kind and the record's float fields it takes as
 * parameters, in order; ACTIV_NONE ends the list. */
enum { ACTIV_NONE, ACTIV_ALPHA, ACTIV_BETA, ACTIV_GAMMA, ACTIV_MIN, ACTIV_MAX };
/* kind is matched against general.type. params holds up to two indices into the fields array of
   ll_sw_forward_activ, read in order until the first ACTIV_NONE. */
typedef struct {
    NodeType kind;
    uint8_t params[2];
    ai_layer_forward_func kernel;
} activ_row;
/* For example, the SELU row yields param_values {alpha, gamma} with a count of 2. PReLU takes no
   float parameters; its slope arrives as a tensor instead. */
static const activ_row activ_kernels[] = {
    {LL_SW_RELU, {0, 0}, forward_relu},
    {LL_SW_PRELU, {0, 0}, forward_prelu},
    {LL_SW_THRESHOLDEDRELU, {ACTIV_ALPHA, 0}, forward_relu_thresholded},
    {LL_SW_ELU, {ACTIV_ALPHA, 0}, forward_elu},
    {LL_SW_SELU, {ACTIV_ALPHA, ACTIV_GAMMA}, forward_selu},
    {LL_SW_CLIP, {ACTIV_MIN, ACTIV_MAX}, forward_clip},
    {LL_SW_HARDSIGMOID, {ACTIV_ALPHA, ACTIV_BETA}, forward_hard_sigmoid},
    {LL_SW_SIGMOID, {0, 0}, forward_sigmoid},
    {LL_SW_ATAN, {0, 0}, forward_atan},
    {LL_SW_ATANH, {0, 0}, forward_atanh},
    {LL_SW_ACOS, {0, 0}, forward_acos},
    {LL_SW_ACOSH, {0, 0}, forward_acosh},
    {LL_SW_ASIN, {0, 0}, forward_asin},
    {LL_SW_ASINH, {0, 0}, forward_asinh},
    {LL_SW_TAN, {0, 0}, forward_tan},
    {LL_SW_TANH, {0, 0}, forward_tanh},
    {LL_SW_COS, {0, 0}, forward_cos},
    {LL_SW_COSH, {0, 0}, forward_cosh},
    {LL_SW_SIN, {0, 0}, forward_sin},
    {LL_SW_SINH, {0, 0}, forward_sinh},
    {LL_SW_SQRT, {0, 0}, forward_sqrt},
    {LL_SW_CEIL, {0, 0}, forward_ceil},
    {LL_SW_FLOOR, {0, 0}, forward_floor},
    {LL_SW_EXP, {0, 0}, forward_exp},
    {LL_SW_LOG, {0, 0}, forward_log},
    {LL_SW_ERF, {0, 0}, forward_erf},
    {LL_SW_HARDMAX, {0, 0}, forward_hardmax},
    {LL_SW_HARDSWISH, {0, 0}, forward_hard_swish},
    {LL_SW_SWISH, {0, 0}, forward_swish},
    {LL_SW_ABS, {0, 0}, forward_abs},
    {LL_SW_SOFTSIGN, {0, 0}, forward_soft_sign},
    {LL_SW_SOFTPLUS, {0, 0}, forward_soft_plus},
    {LL_SW_NEG, {0, 0}, forward_neg},
    {LL_SW_RECIPROCAL, {0, 0}, forward_reciprocal},
    {LL_SW_ROUND, {0, 0}, forward_round},
};

void ll_sw_forward_activ(void* sw_info_struct)
{
    const Activ_sw_info* info = sw_info_struct;
    /* A null row, which means the kind has no entry in activ_kernels, makes the adapter return
       without running any kernel. */
    const activ_row* row = SWK_KIND_ROW(activ_kernels, info->general.type);
    if (row == NULL) {
        return;
    }
    /* The array is indexed by the ACTIV_ enumerators. Slot 0 is zero-filled and never read,
       because the copy loop stops at ACTIV_NONE. */
    const float fields[] = {
        [ACTIV_ALPHA] = info->alpha, [ACTIV_BETA] = info->beta, [ACTIV_GAMMA] = info->gamma,
        [ACTIV_MIN] = info->min,     [ACTIV_MAX] = info->max,
    };
    float param_values[2];
    uint32_t param_count = 0;
    /* Copies at most two values. For example, CLIP gives {min, max} with a count of 2, while RELU
       stops at once with a count of 0. */
    for (; param_count < 2 && row->params[param_count] != ACTIV_NONE; ++param_count) {
        param_values[param_count] = fields[row->params[param_count]];
    }
    swk_tensor slope;
    io_chain io;
    ai_tensor_chain* tensors = io_chain_init(&io, &info->general);
    /* Only PReLU appends a params tensor, namely the slope taken from operand. */
    if (info->general.type == LL_SW_PRELU) {
        add_float(&io, SWK_LIST_PARAMS, &slope, &info->operand);
    }
    ai_array params = swk_param_array(FLOAT_FORMAT, param_count, param_values);
    /* When there are no float parameters, a null pointer is passed rather than an empty array. */
    swk_run_nl(row->kernel, tensors, 2, param_count > 0 ? &params : NULL);
}

/* Element operation pairs of the arithmetic kinds. Kinds with no such operation in the library (the logical
 * ones and non-arithmetic kinds) have none, rather than running as a sum that would give wrong numbers. */
typedef struct {
    /* Pairs a kind with the element operation and the buffer operation it uses. ADD and SUM share
       ai_sum, but only SUM can take more than two inputs. */
    NodeType kind;
    ai_func_binary operation;
    ai_func_buffer buffer_operation;
} arith_row;
static const arith_row arith_operations[] = {
    {LL_SW_ARITHADD, ai_sum, ai_sum_buffer},
    {LL_SW_ARITHSUM, ai_sum, ai_sum_buffer},
    {LL_SW_ARITHSUB, ai_sub, ai_sub_buffer},
    {LL_SW_ARITHMUL, ai_mul, ai_mul_buffer},
    {LL_SW_ARITHDIV, ai_div, ai_div_buffer},
    {LL_SW_POW, ai_pow, ai_pow_buffer},
    {LL_SW_EQUAL, ai_equal, ai_equal_buffer},
    {LL_SW_GREATER, ai_greater, ai_greater_buffer},
    {LL_SW_LESS, ai_less, ai_less_buffer},
    {LL_SW_GREATEROREQUAL, ai_greater_or_equal, ai_greater_or_equal_buffer},
    {LL_SW_LESSOREQUAL, ai_less_or_equal, ai_less_or_equal_buffer},
    {LL_SW_MIN, ai_min, ai_min_buffer},
    {LL_SW_MAX, ai_max, ai_max_buffer},
    {LL_SW_MOD, ai_floor_mod, ai_floor_mod_buffer},
};

void ll_sw_forward_arith(void* sw_info_struct)
{
    const Arith_sw_info* info = sw_info_struct;
    /* AND, OR, XOR and any kind missing from the table find no row, and the adapter returns
       without running. */
    const arith_row* row = SWK_KIND_ROW(arith_operations, info->general.type);
    if (row == NULL) {
        return;
    }
    swk_tensor operand, operand1, operand2;
    io_chain io;
    ai_tensor_chain* tensors = io_chain_init(&io, &info->general);
    /* The first operand always becomes the second input, right after general.input. */
    add_float(&io, SWK_LIST_INPUTS, &operand, &info->operand);
    /* Only an n-ary sum of three or four inputs takes the extra operands; any other count is binary. */
    const bool nary =
        info->general.type == LL_SW_ARITHSUM && (info->num_of_inputs == 3 || info->num_of_inputs == 4);
    /* For example, a SUM with 4 inputs gets input, operand, operand1 and operand2; with 3 inputs
       operand2 is left out; with 2 or 5 inputs only input and operand are used. */
    if (nary) {
        add_float(&io, SWK_LIST_INPUTS, &operand1, &info->operand1);
        if (info->num_of_inputs == 4) {
            add_float(&io, SWK_LIST_INPUTS, &operand2, &info->operand2);
        }
    }
    SWK_RUN_LAYER(ai_layer_eltwise, AI_LAYER_ELTWISE_TYPE, 2, forward_eltwise, tensors,
                  .operation = row->operation, .buffer_operation = row->buffer_operation);
}

/* Window pooling and global pooling run the same kernels, the record's kind picking one. */
static void pool(const General* general, const swk_pool_window* window)
{
    /* Picks forward_mp or forward_ap according to general->type. A null result ends the call with
       nothing run. */
    const ai_layer_forward_func kernel = swk_pool_kernel(general->type, forward_mp, forward_ap);
    if (kernel == NULL) {
        return;
    }
    io_chain io;
    /* The chain holds only the input and the output; all window geometry travels in window. */
    swk_run_pool(kernel, io_chain_init(&io, general), window);
}

void ll_sw_forward_pool(void* sw_info_struct)
{
    const Pool_sw_info* info = sw_info_struct;
    /* The window is built from the record's own pads, strides, kernel shape and related fields. */
    const swk_pool_window window = SWK_POOL_WINDOW(info);
    pool(&info->general, &window);
}

void ll_sw_forward_global_pool(void* sw_info_struct)
{
    const Global_pool_sw_info* info = sw_info_struct;
    /* The global record has no window fields, so the window is derived from general alone. */
    const swk_pool_window window = swk_global_pool_window(&info->general);
    pool(&info->general, &window);
}

/* Shared by argmin and argmax. The axis is mapped and narrowed to int16_t, and select_last_index
   is passed through narrowed the same way. */
static void argminmax(const General* general, int axis, int select_last_index, ai_layer_forward_func kernel)
{
    io_chain io;
    ai_tensor_chain* tensors = io_chain_init(&io, general);
    SWK_RUN_LAYER(ai_layer_argminmax, AI_LAYER_ARGMINMAX_TYPE, 1, kernel, tensors,
                  .axis = (int16_t)swk_axis_map(axis), .select_last_index = (int16_t)select_last_index);
}

void ll_sw_forward_argmax(void* sw_info_struct)
{
    const Argmax_sw_info* info = sw_info_struct;
    argminmax(&info->general, info->axis, info->select_last_index, forward_argmax);
}

void ll_sw_forward_argmin(void* sw_info_struct)
{
    const Argmin_sw_info* info = sw_info_struct;
    argminmax(&info->general, info->axis, info->select_last_index, forward_argmin);
}

void ll_sw_forward_gather(void* sw_info_struct)
{
    const Gather_sw_info* info = sw_info_struct;
    swk_tensor indices;
    io_chain io;
    ai_tensor_chain* tensors = io_chain_init(&io, &info->general);
    /* The indices travel as the second input tensor, which is why the layer's indices field is set
       to null. */
    add_float(&io, SWK_LIST_INPUTS, &indices, &info->operand);
    SWK_RUN_LAYER(ai_layer_gather, AI_LAYER_GATHER_TYPE, 1, forward_gather, tensors,
                  .axis = (int16_t)swk_axis_map(info->axis), .indices = NULL);
}

/* Operation and starting value of each reduction kind. The maximum starts from the lowest finite float and
 * the product multiplies from 1, so that negative inputs and products come out right. */
typedef struct {
    /* neutral is the starting value of the accumulation. For example, MIN starts from FLT_MAX so
       that any finite input replaces it. REDUCEMEAN's row carries a null operation. */
    NodeType kind;
    ai_func_binary operation;
    float neutral;
} reduce_row;
static const reduce_row reduce_operations[] = {
    {.kind = LL_SW_REDUCESUM, .operation = ai_sum, .neutral = 0.0f},
    {.kind = LL_SW_REDUCEMIN, .operation = ai_min, .neutral = FLT_MAX},
    {.kind = LL_SW_REDUCEMEAN, .operation = NULL, .neutral = 0.0f},
    {.kind = LL_SW_REDUCEMAX, .operation = ai_max, .neutral = -FLT_MAX},
    {.kind = LL_SW_REDUCEPROD, .operation = ai_mul, .neutral = 1.0f},
};

void ll_sw_forward_reduce(void* sw_info_struct)
{
    const Reduce_sw_info* info = sw_info_struct;
    io_chain io;
    /* Log-sum-exp has no row in reduce_operations and no starting value, so it is handled first
       with a layer of its own. */
    if (info->general.type == LL_SW_REDUCELOGSUMEXP) {
        ai_tensor_chain* tensors = io_chain_init(&io, &info->general);
        SWK_RUN_LAYER(ai_layer_reduce_log_sum_exp, AI_LAYER_REDUCE_TYPE, 1, forward_reduce_log_sum_exp,
                      tensors, .axis = swk_axis_map(info->axis));
        return;
    }
    const reduce_row* row = SWK_KIND_ROW(reduce_operations, info->general.type);
    if (row == NULL) {
        return;
    }
    float neutral = row->neutral;
    ai_tensor_chain* tensors = io_chain_init(&io, &info->general);
    /* Wraps the one starting value in a one-element float parameter array, which the reduce layer
       takes by address. */
    ai_array neutral_value = swk_param_array(FLOAT_FORMAT, 1, &neutral);
    SWK_RUN_LAYER(ai_layer_reduce, AI_LAYER_REDUCE_TYPE, 1, forward_reduce, tensors,
                  .neutral_value = &neutral_value, .operation = row->operation);
}

/* The element count b * c * w * h of a tensor; asserts that it and its size in floats fit a size_t, which
 * has 32 bits on the device. */
static size_t float_element_count(const Tensor_dim_info* dim)
{
    /* Factors are taken in the order b, c, w, h. Any zero factor returns 0 at once, so the
       batch-norm loop then runs no iterations. */
    const uint32_t factors[] = {dim->tensor_b, dim->tensor_c, dim->tensor_w, dim->tensor_h};
    size_t count = 1;
    for (size_t k = 0; k < sizeof factors / sizeof factors[0]; ++k) {
        if (factors[k] == 0) {
            return 0;
        }
        /* Checks, before multiplying, that the product times sizeof(float) stays within SIZE_MAX.
           For example, with a 32-bit size_t and dims 1, 64, 1024, 1024: after count reaches 65536,
           the check is 65536 <= 1048575, which passes, giving 67108864. */
        assert(count <= SIZE_MAX / sizeof(float) / factors[k]);
        count *= factors[k];
    }
    return count;
}

/* Tensors are byte addresses with no alignment promise; a misaligned float load faults on the device. */
static float load_float(const uint8_t* base, size_t index)
{
    float value;
    /* Copies byte by byte into a properly aligned local float. */
    memcpy(&value, base + index * sizeof value, sizeof value);
    return value;
}

static void store_float(uint8_t* base, size_t index, float value)
{
    memcpy(base + index * sizeof value, &value, sizeof value);
}

/* Inline: the data is channel-innermost, so element i belongs to channel i mod c. */
void ll_sw_forward_bn(void* sw_info_struct)
{
    const Bn_sw_info* info = sw_info_struct;
    /* The channel count comes from the input dims. A zero channel count also makes count 0, so the
       i % channels below never runs. */
    const size_t channels = info->general.input.dim.tensor_c;
    const size_t count = float_element_count(&info->general.input.dim);
    const uint8_t* x = info->general.input.mem.start_offset;
    uint8_t* y = info->general.output.mem.start_offset;
    for (size_t i = 0; i < count; ++i) {
        /* For example, with c = 3 the indices i = 0..5 map to channels 0, 1, 2, 0, 1, 2. */
        const size_t j = i % channels;
        const float var = load_float(info->var.mem.start_offset, j);
        /* Computes y = scale * (x - mean) / sqrt(var + eps) + bias. fmaf performs the final
           multiply and add with a single rounding. */
        const float normalised =
            (load_float(x, i) - load_float(info->mean.mem.start_offset, j)) / sqrtf(var + SWK_NORM_EPSILON);
        store_float(y, i,
                    fmaf(load_float(info->scale.mem.start_offset, j), normalised,
                         load_float(info->bias.mem.start_offset, j)));
    }
}

void ll_sw_forward_instance_normalization(void* sw_info_struct)
{
    const Instance_normalization_sw_info* info = sw_info_struct;
    swk_tensor scale, bias;
    io_chain io;
    ai_tensor_chain* tensors = io_chain_init(&io, &info->general);
    /* The params list is scale, then bias, then a trailing null entry. */
    add_float(&io, SWK_LIST_PARAMS, &scale, &info->scale);
    add_float(&io, SWK_LIST_PARAMS, &bias, &info->bias);
    swk_chain_add(&io.chain, SWK_LIST_PARAMS, NULL);
    /* eps is fixed to SWK_NORM_EPSILON. */
    SWK_RUN_LAYER(ai_layer_instanceNormalization, AI_LAYER_INSTANCENORMALIZATION_TYPE, 1,
                  forward_instanceNormalization, tensors, .eps = SWK_NORM_EPSILON);
}

void ll_sw_forward_lpnormalization(void* sw_info_struct)
{
    const Lpnormalization_sw_info* info = sw_info_struct;
    io_chain io;
    ai_tensor_chain* tensors = io_chain_init(&io, &info->general);
    /* The integer p becomes the float exponent, and the mapped axis is narrowed to int8_t. */
    SWK_RUN_LAYER(ai_layer_norm, AI_LAYER_NORM_TYPE, 1, forward_norm, tensors,
                  .axis = (int8_t)swk_axis_map(info->axis), .exponent = (float)info->p, .scale = false,
                  .norm_type = 0);
}

void ll_sw_forward_sign(void* sw_info_struct)
{
    const Sign_sw_info* info = sw_info_struct;
    io_chain io;
    ai_tensor_chain* tensors = io_chain_init(&io, &info->general);
    swk_run_nl(forward_sign, tensors, 1, NULL);
}

void ll_sw_forward_lrn(void* sw_info_struct)
{
    const Lrn_sw_info* info = sw_info_struct;
    io_chain io;
    ai_tensor_chain* tensors = io_chain_init(&io, &info->general);
    /* The record's bias field is passed as the layer's k. */
    SWK_RUN_LAYER(ai_layer_lrn, AI_LAYER_LRN_TYPE, 2, forward_lrn, tensors, .local_size = info->size,
                  .k = info->bias, .alpha = info->alpha, .beta = info->beta);
}

void ll_sw_forward_tile(void* sw_info_struct)
{
    const Tile_sw_info* info = sw_info_struct;
    io_chain io;
    ai_tensor_chain* tensors = io_chain_init(&io, &info->general);
    /* The library reads the record's repeats in its own dimension order, then one for a fifth dimension. */
    int16_t repeat_values[5] = {info->repeats[2], info->repeats[3], info->repeats[1], info->repeats[0], 1};
    ai_array repeats = swk_param_array(AI_ARRAY_FORMAT_S16, 5, repeat_values);
    SWK_RUN_LAYER(ai_layer_tile, AI_LAYER_TILE_TYPE, 2, forward_tile, tensors, .repeats = &repeats);
}

void ll_sw_forward_concat(void* sw_info_struct)
{
    const Concat_sw_info* info = sw_info_struct;
    swk_tensor operand, operand1, operand2;
    io_chain io;
    ai_tensor_chain* tensors = io_chain_init(&io, &info->general);
    add_float(&io, SWK_LIST_INPUTS, &operand, &info->operand);
    /* With 2 inputs, both operand1 and operand2 are appended as null slots; with 3, only operand2
       is null; with 4 or more, both are real tensors. */
    add_float(&io, SWK_LIST_INPUTS, &operand1, info->num_of_inputs >= 3 ? &info->operand1 : NULL);
    add_float(&io, SWK_LIST_INPUTS, &operand2, info->num_of_inputs >= 4 ? &info->operand2 : NULL);
    SWK_RUN_LAYER(ai_layer_concat, AI_LAYER_CONCAT_TYPE, 1, forward_concat, tensors,
                  .axis = info->concat_axis);
}
