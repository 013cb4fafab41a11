/* Stack-built layer kernel library objects shared by the float and integer software kernel adapters. */
#include "swk_layer_objects.h"

#include <assert.h>
#include <string.h>

/* Points the array at the descriptor's memory rather than copying it, so the data must stay in
   place while the kernel runs; size is the element count, and data and data_start both start at
   the buffer's beginning. */
static void array_init(ai_array* array, const Tensor_info* desc, ai_array_format format)
{
    array->format = format;
    array->size = desc->dim.num_elem;
    array->data = desc->mem.start_offset;
    array->data_start = desc->mem.start_offset;
}

/* Fills the header fields every tensor shares and points shape, stride and data at the
   swk_tensor's own storage, so the returned tensor is valid only while t lives. A null klass marks
   the tensor as unquantized, so swk_tensor_quantize must come after this call or its work is
   cleared. */
static ai_tensor* tensor_finish(swk_tensor* t)
{
    t->tensor.klass = NULL;
    t->tensor.info.id = 0;
    t->tensor.info.flags = SWK_TENSOR_INFO_FLAGS;
    t->tensor.info.data_arrays = 1;
    t->tensor.shape.storage_class = AI_STORAGE_CLASS_SHAPE;
    t->tensor.shape.size = SWK_DIMS;
    t->tensor.shape.data = t->shape;
    t->tensor.stride.storage_class = AI_STORAGE_CLASS_STRIDE;
    t->tensor.stride.size = SWK_DIMS;
    t->tensor.stride.data = t->stride;
    t->tensor.data = &t->array;
    return &t->tensor;
}

/* Writes in b, c, w, h order, the order of every shape and stride here. */
static void set4(uint32_t out[SWK_DIMS], uint32_t b, uint32_t c, uint32_t w, uint32_t h)
{
    out[0] = b;
    out[1] = c;
    out[2] = w;
    out[3] = h;
}

/* Copies the descriptor's dimensions and strides unchanged in b, c, w, h order; width sits before
   height at indices 2 and 3. */
ai_tensor* swk_tensor_init(swk_tensor* t, const Tensor_info* desc, ai_array_format format)
{
    array_init(&t->array, desc, format);
    set4(t->shape, desc->dim.tensor_b, desc->dim.tensor_c, desc->dim.tensor_w, desc->dim.tensor_h);
    set4(t->stride, desc->stride.b, desc->stride.c, desc->stride.w, desc->stride.h);
    return tensor_finish(t);
}

/* Convolution weights take a rotated shape: the descriptor's c, w, h come first and its b goes
   last. Both of the first two strides are the descriptor's b stride. */
ai_tensor* swk_tensor_init_conv_weights(swk_tensor* t, const Tensor_info* desc, ai_array_format format)
{
    array_init(&t->array, desc, format);
    set4(t->shape, desc->dim.tensor_c, desc->dim.tensor_w, desc->dim.tensor_h, desc->dim.tensor_b);
    set4(t->stride, desc->stride.b, desc->stride.b, desc->stride.w, desc->stride.h);
    return tensor_finish(t);
}

/* Only pointers are stored, so the scale and zero-point buffers must outlive the run. The list
   size is the scale count; for example, 16 per-channel scales give size 16. The zero points are
   flagged signed or unsigned by the caller's choice, not by their own descriptor. */
void swk_tensor_quantize(swk_tensor* t, swk_quant* q, const Tensor_info* scale, const Tensor_info* zeropoint,
                         bool zeropoint_signed)
{
    q->info.scale = (const float*)(const void*)scale->mem.start_offset;
    q->info.zeropoint = zeropoint->mem.start_offset;
    q->list.flags =
        (uint16_t)(AI_BUFFER_META_FLAG_SCALE_FLOAT |
                   (zeropoint_signed ? AI_BUFFER_META_FLAG_ZEROPOINT_S8 : AI_BUFFER_META_FLAG_ZEROPOINT_U8));
    q->list.size = (uint16_t)scale->dim.num_elem;
    q->list.info = &q->info;
    t->tensor.klass = &q->list;
}

/* Each list points at its own row of slots and starts empty. The chain always reports all
   AI_TENSOR_CHAIN_SIZE lists, including empty ones. */
ai_tensor_chain* swk_chain_init(swk_chain* c)
{
    memset(c->slots, 0, sizeof c->slots);
    for (unsigned i = 0; i < AI_TENSOR_CHAIN_SIZE; ++i) {
        c->lists[i].size = 0;
        c->lists[i].flags = 0;
        c->lists[i].tensor = c->slots[i];
        c->lists[i].info = NULL;
    }
    c->chain.size = AI_TENSOR_CHAIN_SIZE;
    c->chain.chain = c->lists;
    return &c->chain;
}

/* Appends to the named list, so call order fixes each tensor's position within it. A null tensor
   is accepted and takes a slot. */
void swk_chain_add(swk_chain* c, unsigned list, ai_tensor* tensor)
{
    assert(list < AI_TENSOR_CHAIN_SIZE);
    ai_tensor_list* l = &c->lists[list];
    /* One slot more would land beyond the chain, on the adapter's stack. */
    assert(l->size < SWK_LIST_SLOTS);
    c->slots[list][l->size] = tensor;
    l->size++;
}

/* Linear scan in table order, so with duplicate kinds the first row wins; returns null when no row
   matches. row_size steps from one row to the next. */
const void* swk_kind_row(const void* rows, size_t count, size_t row_size, NodeType kind)
{
    /* A row's kind is its first member, so the row's address is that of its kind. */
    const NodeType* row = rows;
    for (size_t i = 0; i < count; ++i, row = (const NodeType*)((const char*)row + row_size)) {
        if (*row == kind) {
            return row;
        }
    }
    return NULL;
}

/* Builds a standalone layer with no network, no successor and no klass; only type, id, forward and
   tensors carry information. */
ai_layer swk_layer_base(ai_layer_type type, uint32_t id, ai_layer_forward_func forward,
                        ai_tensor_chain* chain)
{
    ai_layer base = {
        .type = (uint32_t)type,
        .id = id,
        .flags = 0,
        .klass = NULL,
        .network = NULL,
        .next = NULL,
        .forward = forward,
        .tensors = chain,
    };
    return base;
}

/* The array refers to the caller's data without copying it, so that data must outlive the kernel
   call. */
ai_array swk_param_array(ai_array_format format, uint32_t size, void* data)
{
    ai_array array = {.format = format, .size = size, .data = data, .data_start = data};
    return array;
}

/* The returned shape points into storage, which the caller must keep alive until the layer has
   run. */
ai_shape swk_pad_shape(ai_shape_dimension storage[SWK_DIMS], int32_t p0, int32_t p1, int32_t p2, int32_t p3)
{
    storage[0] = (ai_shape_dimension)p0;
    storage[1] = (ai_shape_dimension)p1;
    storage[2] = (ai_shape_dimension)p2;
    storage[3] = (ai_shape_dimension)p3;
    ai_shape shape = {.storage_class = AI_STORAGE_CLASS_SHAPE, .size = SWK_DIMS, .data = storage};
    return shape;
}

/* Takes height first but stores width first: swk_pair_wh(3, 5) gives {5, 3}. */
ai_shape_2d swk_pair_wh(int32_t h, int32_t w)
{
    ai_shape_2d pair = {{(ai_shape_dimension)w, (ai_shape_dimension)h}};
    return pair;
}

/* strides[0] and dilations[0] are read as heights and index 1 as widths. The four pads pass
   through in their given order, and pad_storage lives on this frame for the whole run. */
void swk_run_conv2d(ai_layer_forward_func kernel, ai_tensor_chain* tensors, int ngroup, const int32_t pads[4],
                    const int32_t strides[4], const int32_t dilations[2])
{
    ai_shape_dimension pad_storage[SWK_DIMS];
    SWK_RUN_LAYER(ai_layer_conv2d, AI_LAYER_CONV2D_TYPE, 1, kernel, tensors, .groups = ngroup,
                  .filter_stride = swk_pair_wh(strides[0], strides[1]),
                  .dilation = swk_pair_wh(dilations[0], dilations[1]),
                  .filter_pad = swk_pad_shape(pad_storage, pads[0], pads[1], pads[2], pads[3]),
                  .in_ch_format = AI_LAYER_FORMAT_CHANNEL_LAST_VALID,
                  .out_ch_format = AI_LAYER_FORMAT_CHANNEL_LAST_VALID, .nl_params = NULL, .nl_func = NULL);
}

/* Swaps axes 2 and 3 because the tensor shape holds w at index 2 and h at index 3; any axis
   outside 0 to 3 maps to -1. */
int32_t swk_axis_map(int axis)
{
    switch (axis) {
    case 0:
        return 0;
    case 1:
        return 1;
    case 2:
        return 3;
    case 3:
        return 2;
    default:
        return -1;
    }
}

/* An empty input dimension cannot be scaled; it keeps the identity scale. */
static float ratio(uint32_t out, uint32_t in)
{
    return in == 0 ? 1.0f : (float)out / (float)in;
}

/* With four or more scale entries, copies entries 2 and 3 into pair[0] and pair[1]. Otherwise it
   derives the pair from the sizes, height first: an input height of 4 and output height of 8 give
   pair[0] = 2.0. */
void swk_resize_scales(float pair[2], const Tensor_info* scales, const General* general)
{
    if (scales->mem.start_offset != NULL && scales->dim.num_elem >= 4) {
        /* The scale tensor is a byte address; copying avoids assuming float alignment. */
        memcpy(pair, scales->mem.start_offset + 2 * sizeof(float), 2 * sizeof(float));
        return;
    }
    pair[0] = ratio(general->output.dim.tensor_h, general->input.dim.tensor_h);
    pair[1] = ratio(general->output.dim.tensor_w, general->input.dim.tensor_w);
}

/* Zero-filling upsampling uses the upsample layer and ignores the region of interest. Other modes
   build a resize layer and pass the region of interest only when its memory is present. */
void swk_run_resize(ai_layer_forward_func kernel, ai_tensor_chain* tensors,
                    const swk_resize_settings* settings, const General* general)
{
    float scale_pair[2];
    swk_resize_scales(scale_pair, settings->scales, general);
    ai_array scales = swk_param_array(AI_ARRAY_FORMAT_FLOAT, 2, scale_pair);
    if (settings->mode == RESIZE_ZEROS) {
        SWK_RUN_LAYER(ai_layer_upsample, AI_LAYER_UPSAMPLE_TYPE, 1, kernel, tensors,
                      .mode = AI_UPSAMPLE_ZEROS, .center = false, .scales = &scales, .nearest_mode = 0);
        return;
    }
    const Tensor_info* roi_desc = settings->roi;
    ai_array roi = swk_param_array(AI_ARRAY_FORMAT_FLOAT, roi_desc->dim.num_elem, roi_desc->mem.start_offset);
    SWK_RUN_LAYER(ai_layer_resize, AI_LAYER_RESIZE_TYPE, 1, kernel, tensors,
                  .coord_transf_mode = settings->coord_transf_mode, .cubic_coeff_a = settings->cubic_coeff_a,
                  .exclude_outside = settings->exclude_outside, .extrapol_val = settings->extrapol_val,
                  .mode = settings->mode, .nearest_mode = settings->nearest_mode, .scales = &scales,
                  .roi = roi_desc->mem.start_offset != NULL ? &roi : NULL);
}

/* The id passes straight through to the layer; params may be null for kernels that take none. */
void swk_run_nl(ai_layer_forward_func kernel, ai_tensor_chain* tensors, uint32_t id, ai_array* params)
{
    SWK_RUN_LAYER(ai_layer_nl, AI_LAYER_NL_TYPE, id, kernel, tensors, .nl_params = params);
}

/* The window spans the whole input height and width with unit stride and no padding, and padded
   cells are left out of the count. */
swk_pool_window swk_global_pool_window(const General* general)
{
    static const int32_t no_pads[4] = {0, 0, 0, 0};
    swk_pool_window window = {
        .size = swk_pair_wh((int32_t)general->input.dim.tensor_h, (int32_t)general->input.dim.tensor_w),
        .stride = swk_pair_wh(1, 1),
        .pads = no_pads,
        .count_include_pad = false,
    };
    return window;
}

/* Any kind other than the two pooling kinds yields null, which callers treat as nothing to run. */
ai_layer_forward_func swk_pool_kernel(NodeType kind, ai_layer_forward_func max, ai_layer_forward_func average)
{
    switch (kind) {
    case LL_SW_MAXPOOL:
        return max;
    case LL_SW_AVGPOOL:
        return average;
    default:
        return NULL;
    }
}

/* window->pads must point at four values; they reach the layer in their given order. */
void swk_run_pool(ai_layer_forward_func kernel, ai_tensor_chain* tensors, const swk_pool_window* window)
{
    const int32_t* pads = window->pads;
    ai_shape_dimension pad_storage[SWK_DIMS];
    SWK_RUN_LAYER(ai_layer_pool, AI_LAYER_POOL_TYPE, 1, kernel, tensors, .pool_size = window->size,
                  .pool_stride = window->stride,
                  .pool_pad = swk_pad_shape(pad_storage, pads[0], pads[1], pads[2], pads[3]),
                  .count_include_pad = window->count_include_pad);
}
