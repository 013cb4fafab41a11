/* Integer software kernel adapters: quantized descriptor records to layer kernel library calls. */
#include "swk_integer.h"

#include "swk_layer_objects.h"

#include <stddef.h>
#include <string.h>

/* 8-bit data by the tensor's own signedness. */
static ai_array_format plain_format(const Tensor_info* t)
{
    return t->format.is_signed ? AI_ARRAY_FORMAT_S8 : AI_ARRAY_FORMAT_U8;
}

/* The layer's input and output arrays are marked as such for the library. */
static ai_array_format io_format(const Tensor_info* t)
{
    return plain_format(t) | AI_FMT_FLAG_IS_IO;
}

/* A quantized tensor: data by the common rule, quantization info pointing at the caller's scale and zero
 * point. */
static ai_tensor* quantized(swk_tensor* t, swk_quant* q, const Tensor_info* desc, ai_array_format format,
                            const Tensor_info* scale, const Tensor_info* zeropoint, bool zeropoint_signed)
{
    ai_tensor* tensor = swk_tensor_init(t, desc, format);
    swk_tensor_quantize(t, q, scale, zeropoint, zeropoint_signed);
    return tensor;
}

/* The tensor chain of a layer with its quantized input and output, the first entries of their lists. */
typedef struct {
    swk_chain chain;
    swk_tensor io[2];
    swk_quant io_quant[2];
} quantized_io_chain;

/* The caller says which descriptors decide the zero-point signedness. */
static ai_tensor_chain* quantized_io_chain_init(quantized_io_chain* c, const General* general,
                                                const Tensor_info* is, const Tensor_info* izp,
                                                bool input_zp_signed, const Tensor_info* os,
                                                const Tensor_info* ozp, bool output_zp_signed)
{
    ai_tensor_chain* tensors = swk_chain_init(&c->chain);
    swk_chain_add(&c->chain, SWK_LIST_INPUTS,
                  quantized(&c->io[0], &c->io_quant[0], &general->input, io_format(&general->input), is, izp,
                            input_zp_signed));
    swk_chain_add(&c->chain, SWK_LIST_OUTPUTS,
                  quantized(&c->io[1], &c->io_quant[1], &general->output, io_format(&general->output), os,
                            ozp, output_zp_signed));
    return tensors;
}

/* The same for a record with the usual field names (general, is, izp, os, ozp). SIGN names the descriptors
 * whose signedness the zero points take: zp (the zero points themselves) or s (the scales). */
#define RECORD_IO_CHAIN_INIT(c, info, SIGN)                                              \
    quantized_io_chain_init((c), &(info)->general, &(info)->is, &(info)->izp,            \
                            (info)->i##SIGN.format.is_signed, &(info)->os, &(info)->ozp, \
                            (info)->o##SIGN.format.is_signed)

/* The fields the two dense records share. */
typedef struct {
    const General* general;
    const Tensor_info *weights, *scratch, *bias, *ws, *wzp, *is, *izp, *os, *ozp;
} dense_parts;

/* The parts of a qlinearmatmul or gemm_integer record, which name them alike. */
#define DENSE_PARTS(info)                                                                               \
    {                                                                                                   \
        &(info)->general, &(info)->weights, &(info)->scratch, &(info)->bias, &(info)->ws, &(info)->wzp, \
            &(info)->is, &(info)->izp, &(info)->os, &(info)->ozp                                        \
    }

static void dense_integer(const dense_parts* p)
{
    swk_tensor weights, bias, scratch;
    swk_quant weights_quant;
    quantized_io_chain io;
    ai_tensor_chain* tensors = quantized_io_chain_init(
        &io, p->general, p->is, p->izp, p->izp->format.is_signed, p->os, p->ozp, p->ozp->format.is_signed);
    swk_chain_add(&io.chain, SWK_LIST_PARAMS,
                  quantized(&weights, &weights_quant, p->weights, plain_format(p->weights), p->ws, p->wzp,
                            p->wzp->format.is_signed));
    /* The dense kernel takes the bias with its channel count in C and the record's width in W. */
    ai_tensor* bias_tensor = swk_tensor_init(&bias, p->bias, AI_ARRAY_FORMAT_S32);
    bias.shape[1] = p->bias->dim.tensor_w;
    bias.shape[2] = p->bias->dim.tensor_c;
    swk_chain_add(&io.chain, SWK_LIST_PARAMS, bias_tensor);
    swk_chain_add(&io.chain, SWK_LIST_PARAMS, NULL);
    swk_chain_add(&io.chain, SWK_LIST_SCRATCH,
                  swk_tensor_init(&scratch, p->scratch, plain_format(p->scratch)));
    ai_layer_dense layer = {.base = swk_layer_base(AI_LAYER_DENSE_TYPE, 1, forward_dense_integer, tensors)};
    forward_dense_integer(&layer.base);
}

void ll_sw_forward_qlinearmatmul(void* sw_info_struct)
{
    const Qlinearmatmul_sw_info* info = sw_info_struct;
    /* A matrix product has no bias: the shared dense kernel must add zeros. */
    if (info->bias.mem.start_offset != NULL) {
        memset(info->bias.mem.start_offset, 0, (size_t)info->bias.dim.num_elem * sizeof(int32_t));
    }
    const dense_parts parts = DENSE_PARTS(info);
    dense_integer(&parts);
}

void ll_sw_forward_gemm_integer(void* sw_info_struct)
{
    const Gemm_integer_sw_info* info = sw_info_struct;
    const dense_parts parts = DENSE_PARTS(info);
    dense_integer(&parts);
}

/* One side of a conversion: quantized by `scale` and `zeropoint` (the scale deciding the zero point's
 * signedness), or float when `scale` is null. */
static ai_tensor* conversion_side(swk_tensor* t, swk_quant* q, const Tensor_info* desc,
                                  const Tensor_info* scale, const Tensor_info* zeropoint)
{
    return scale != NULL ? quantized(t, q, desc, io_format(desc), scale, zeropoint, scale->format.is_signed)
                         : swk_tensor_init(t, desc, AI_ARRAY_FORMAT_FLOAT);
}

/* Runs a conversion kernel from the layer's input to its output, each side as conversion_side makes it. */
static void convert(ai_layer_forward_func kernel, const General* general, const Tensor_info* is,
                    const Tensor_info* izp, const Tensor_info* os, const Tensor_info* ozp)
{
    swk_tensor in, out;
    swk_quant in_quant, out_quant;
    swk_chain chain;
    ai_tensor_chain* tensors = swk_chain_init(&chain);
    swk_chain_add(&chain, SWK_LIST_INPUTS, conversion_side(&in, &in_quant, &general->input, is, izp));
    swk_chain_add(&chain, SWK_LIST_OUTPUTS, conversion_side(&out, &out_quant, &general->output, os, ozp));
    swk_run_nl(kernel, tensors, 1, NULL);
}

void ll_sw_forward_quantizelinear(void* sw_info_struct)
{
    const Quantizelinear_sw_info* info = sw_info_struct;
    convert(node_convert, &info->general, NULL, NULL, &info->os, &info->ozp);
}

void ll_sw_forward_dequantizelinear(void* sw_info_struct)
{
    const Dequantizelinear_sw_info* info = sw_info_struct;
    convert(node_convert, &info->general, &info->is, &info->izp, NULL, NULL);
}

void ll_sw_forward_requantizelinear(void* sw_info_struct)
{
    const Requantizelinear_sw_info* info = sw_info_struct;
    convert(node_convert_integer, &info->general, &info->is, &info->izp, &info->os, &info->ozp);
}

/* The convolution kernel of each case the record's producer chooses. */
static const ai_layer_forward_func conv_kernels[] = {
    [LL_SW_SSSA_PW_CONV] = forward_pw_sssa8_ch,
    [LL_SW_SSSA_RGB_CONV] = forward_conv2d_rgb_sssa8_ch,
    [LL_SW_SSSA_DW_CONV] = forward_dw_dm_sssa8_ch,
    [LL_SW_SSSA_DILATED_CONV] = forward_conv2d_dilated_sssa8_ch,
    [LL_SW_SSSA_GENERIC_CONV] = forward_conv2d_sssa8_ch,
    [LL_SW_GENERIC_CONV] = forward_conv2d_integer,
};

void ll_sw_forward_conv_integer(void* sw_info_struct)
{
    const Conv_integer_sw_info* info = sw_info_struct;
    const ai_layer_forward_func kernel = SWK_KERNEL_AT(conv_kernels, info->fwd_func);
    if (kernel == NULL) {
        return;
    }
    swk_tensor weights, bias, scratch;
    swk_quant weights_quant;
    quantized_io_chain io;
    ai_tensor_chain* tensors = RECORD_IO_CHAIN_INIT(&io, info, zp);
    swk_chain_add(&io.chain, SWK_LIST_PARAMS,
                  swk_tensor_init_conv_weights(&weights, &info->weights, plain_format(&info->weights)));
    swk_tensor_quantize(&weights, &weights_quant, &info->ws, &info->wzp, info->wzp.format.is_signed);
    swk_chain_add(&io.chain, SWK_LIST_PARAMS, swk_tensor_init(&bias, &info->bias, AI_ARRAY_FORMAT_S32));
    swk_chain_add(&io.chain, SWK_LIST_PARAMS, NULL);
    swk_chain_add(&io.chain, SWK_LIST_SCRATCH,
                  swk_tensor_init(&scratch, &info->scratch, plain_format(&info->scratch)));
    swk_run_conv2d(kernel, tensors, info->ngroup, info->pads, info->strides, info->dilations);
}

/* Element operations of the arithmetic kinds the integer kernel runs, with their buffer variants for signed
 * and unsigned data. */
typedef struct {
    NodeType kind;
    ai_func_binary operation;
    ai_func_buffer_integer signed_buffer, unsigned_buffer;
} eltwise_row;
static const eltwise_row eltwise_operations[] = {
    {LL_SW_ARITHSUM, ai_sum, ai_sum_buffer_INT8, ai_sum_buffer_UINT8},
    {LL_SW_ARITHSUB, ai_sub, ai_sub_buffer_INT8, ai_sub_buffer_UINT8},
    {LL_SW_ARITHMUL, ai_mul, ai_mul_buffer_INT8, ai_mul_buffer_UINT8},
    {LL_SW_ARITHDIV, ai_div, ai_div_buffer_INT8, ai_div_buffer_UINT8},
};

void ll_sw_forward_eltwise_integer(void* sw_info_struct)
{
    const Eltwise_integer_sw_info* info = sw_info_struct;
    const eltwise_row* row = SWK_KIND_ROW(eltwise_operations, info->general.type);
    if (row == NULL) {
        return;
    }
    swk_tensor operand;
    swk_quant operand_quant;
    quantized_io_chain io;
    ai_tensor_chain* tensors = RECORD_IO_CHAIN_INIT(&io, info, s);
    swk_chain_add(&io.chain, SWK_LIST_INPUTS,
                  quantized(&operand, &operand_quant, &info->operand, io_format(&info->operand),
                            &info->operand_s, &info->operand_zp, info->operand_s.format.is_signed));
    SWK_RUN_LAYER(ai_layer_eltwise_integer, AI_LAYER_ELTWISE_INTEGER_TYPE, 2, forward_eltwise_integer,
                  tensors, .operation = row->operation,
                  .buffer_operation =
                      info->general.input.format.is_signed ? row->signed_buffer : row->unsigned_buffer);
}

/* Window pooling and global pooling over quantized input and output, each flagged by its scale descriptor;
 * the record's kind picks the kernel. */
typedef struct {
    const General* general;
    const Tensor_info *is, *izp, *os, *ozp;
} pool_parts;

static void pool(const pool_parts* p, const swk_pool_window* window)
{
    const ai_layer_forward_func kernel =
        swk_pool_kernel(p->general->type, forward_mp_integer, forward_ap_integer);
    if (kernel == NULL) {
        return;
    }
    quantized_io_chain io;
    swk_run_pool(kernel,
                 quantized_io_chain_init(&io, p->general, p->is, p->izp, p->is->format.is_signed, p->os,
                                         p->ozp, p->os->format.is_signed),
                 window);
}

void ll_sw_forward_pool_integer(void* sw_info_struct)
{
    const Pool_integer_sw_info* info = sw_info_struct;
    const pool_parts parts = {&info->general, &info->is, &info->izp, &info->os, &info->ozp};
    swk_pool_window window = SWK_POOL_WINDOW(info);
    /* The integer average-pooling kernel reads its pads in the reverse order. */
    const int32_t reversed_pads[4] = {info->pads[3], info->pads[2], info->pads[1], info->pads[0]};
    if (info->general.type == LL_SW_AVGPOOL) {
        window.pads = reversed_pads;
    }
    pool(&parts, &window);
}

void ll_sw_forward_global_pool_integer(void* sw_info_struct)
{
    const Global_pool_integer_sw_info* info = sw_info_struct;
    const pool_parts parts = {&info->general, &info->is, &info->izp, &info->os, &info->ozp};
    const swk_pool_window window = swk_global_pool_window(&info->general);
    pool(&parts, &window);
}

void ll_sw_forward_softmax_integer(void* sw_info_struct)
{
    const Softmax_integer_sw_info* info = sw_info_struct;
    swk_tensor scratch;
    quantized_io_chain io;
    ai_tensor_chain* tensors = RECORD_IO_CHAIN_INIT(&io, info, zp);
    swk_chain_add(&io.chain, SWK_LIST_SCRATCH,
                  swk_tensor_init(&scratch, &info->scratch, AI_ARRAY_FORMAT_S32));
    int32_t param_values[3] = {info->quantized_multiplier, info->left_shift, info->diff_min};
    ai_array params = swk_param_array(AI_ARRAY_FORMAT_S32, 3, param_values);
    SWK_RUN_LAYER(ai_layer_sm, AI_LAYER_SM_TYPE, 1, forward_sm_integer, tensors, .nl_params = &params,
                  .axis = (int16_t)swk_axis_map(info->axis));
}

void ll_sw_forward_activ_integer(void* sw_info_struct)
{
    const Activ_integer_sw_info* info = sw_info_struct;
    const NodeType kind = info->general.type;
    if (kind != LL_SW_RELU && kind != LL_SW_PRELU && kind != LL_SW_CLIP) {
        return;
    }
    swk_tensor slope;
    swk_quant slope_quant;
    quantized_io_chain io;
    ai_tensor_chain* tensors = RECORD_IO_CHAIN_INIT(&io, info, zp);
    if (kind == LL_SW_CLIP) {
        float bounds[2] = {info->min, info->max};
        ai_array params = swk_param_array(AI_ARRAY_FORMAT_FLOAT, 2, bounds);
        swk_run_nl(forward_clip, tensors, 2, &params);
        return;
    }
    /* Rectifiers clamp at the output's zero point; a missing zero point means zero. */
    uint8_t zeropoint = info->ozp.mem.start_offset != NULL ? info->ozp.mem.start_offset[0] : 0;
    ai_array params = swk_param_array(AI_ARRAY_FORMAT_U8, 1, &zeropoint);
    ai_layer_forward_func kernel = forward_relu_integer;
    if (kind == LL_SW_PRELU) {
        kernel = forward_prelu_integer;
        if (info->operand_s.mem.start_offset != NULL) {
            swk_chain_add(&io.chain, SWK_LIST_PARAMS,
                          quantized(&slope, &slope_quant, &info->operand, io_format(&info->general.output),
                                    &info->operand_s, &info->operand_zp, info->operand.format.is_signed));
        } else {
            swk_chain_add(&io.chain, SWK_LIST_PARAMS,
                          swk_tensor_init(&slope, &info->operand, AI_ARRAY_FORMAT_FLOAT));
        }
    }
    swk_run_nl(kernel, tensors, 1, &params);
}

/* The resize kernel of each mode the integer kernels run; cubic resizing has none. */
static const ai_layer_forward_func resize_kernels[] = {
    [RESIZE_ZEROS] = forward_upsample_zeros,
    [RESIZE_NEAREST] = forward_resize_nearest_is8os8,
    [RESIZE_LINEAR] = forward_resize_bilinear_is8os8,
};

void ll_sw_forward_resize_integer(void* sw_info_struct)
{
    const Resize_integer_sw_info* info = sw_info_struct;
    const ai_layer_forward_func kernel = SWK_KERNEL_AT(resize_kernels, info->mode);
    if (kernel == NULL) {
        return;
    }
    quantized_io_chain io;
    ai_tensor_chain* tensors = RECORD_IO_CHAIN_INIT(&io, info, zp);
    const swk_resize_settings settings = SWK_RESIZE_SETTINGS(info);
    swk_run_resize(kernel, tensors, &settings, &info->general);
}
