/* The stand-in's last-call record and the copying of layer records into it. */
#include "layer_kernel_capture.h"

#include <string.h>

/* One global record, overwritten by each kernel call; tests read it after the call or from inside
   lkl_call_hook. */
lkl_call_record lkl_last_call;
void (*lkl_call_hook)(const ai_layer* layer);

void lkl_reset(void)
{
    /* Zeroing also sets calls to 0, so the call count starts over. */
    memset(&lkl_last_call, 0, sizeof lkl_last_call);
    lkl_call_hook = NULL;
}

uint32_t lkl_format_bytes(ai_array_format format)
{
    /* The IS_IO bit is masked off first, so an I/O S8 array still counts 1 byte per element. */
    switch (format & ~AI_FMT_FLAG_IS_IO) {
    case AI_ARRAY_FORMAT_S8:
    case AI_ARRAY_FORMAT_U8:
        return 1;
    case AI_ARRAY_FORMAT_S16:
        return 2;
    case AI_ARRAY_FORMAT_S32:
    case AI_ARRAY_FORMAT_FLOAT:
        return 4;
    default:
        /* Unknown formats give 0, which lkl_capture_param takes as a reason to copy no values. */
        return 0;
    }
}

/* Only the pointers are kept, not the memory they point to. */
static void capture_array(lkl_array_record* out, const ai_array* array)
{
    out->format = array->format;
    out->size = array->size;
    out->data = array->data;
    out->data_start = array->data_start;
}

static double element_value(ai_array_format format, const uint8_t* at)
{
    /* The default branch reads a float. Through lkl_capture_param it is reached only for FLOAT,
       since formats of size 0 never get here. */
    switch (format & ~AI_FMT_FLAG_IS_IO) {
    case AI_ARRAY_FORMAT_S8: {
        int8_t v;
        /* Copying through memcpy avoids an unaligned or type-punned read from the byte buffer. */
        memcpy(&v, at, sizeof v);
        return v;
    }
    case AI_ARRAY_FORMAT_U8:
        return *at;
    case AI_ARRAY_FORMAT_S16: {
        int16_t v;
        memcpy(&v, at, sizeof v);
        return v;
    }
    case AI_ARRAY_FORMAT_S32: {
        int32_t v;
        memcpy(&v, at, sizeof v);
        return v;
    }
    default: {
        float v;
        memcpy(&v, at, sizeof v);
        return v;
    }
    }
}

void lkl_capture_param(lkl_param_record* out, const ai_array* array)
{
    /* A null array leaves the record all zero, with present false. */
    memset(out, 0, sizeof *out);
    if (array == NULL) {
        return;
    }
    out->present = true;
    capture_array(&out->array, array);
    const uint32_t bytes = lkl_format_bytes(array->format);
    /* present stays true here, but copied stays 0 when the format is unknown or the array has no
       data. */
    if (bytes == 0 || array->data == NULL) {
        return;
    }
    /* At most LKL_MAX_PARAM_VALUES elements are copied. An S16 array of size 10 gives copied = 8,
       read at byte offsets 0, 2, …, 14. */
    const uint32_t count = array->size < LKL_MAX_PARAM_VALUES ? array->size : LKL_MAX_PARAM_VALUES;
    const uint8_t* data = (const uint8_t*)array->data;
    for (uint32_t i = 0; i < count; ++i) {
        out->values[i] = element_value(array->format, data + (size_t)i * bytes);
    }
    out->copied = count;
}

static void capture_dims(lkl_shape_record* out, uint8_t storage_class, uint8_t size, const uint32_t* data)
{
    memset(out, 0, sizeof *out);
    out->storage_class = storage_class;
    out->size = size;
    /* has_data tells a null dimension pointer apart from a shape whose values are all zero. */
    out->has_data = data != NULL;
    if (data == NULL) {
        return;
    }
    /* size is kept as given even past LKL_MAX_DIMS. A 6-dimensional shape records size 6 but only
       data[0..3]. */
    const uint32_t count = size < LKL_MAX_DIMS ? size : LKL_MAX_DIMS;
    for (uint32_t i = 0; i < count; ++i) {
        out->data[i] = data[i];
    }
}

void lkl_capture_shape(lkl_shape_record* out, const ai_shape* shape)
{
    capture_dims(out, shape->storage_class, shape->size, shape->data);
}

static void capture_tensor(lkl_tensor_record* out, const ai_tensor* tensor)
{
    /* A null slot is recorded as all zero, with present false. */
    memset(out, 0, sizeof *out);
    if (tensor == NULL) {
        return;
    }
    out->present = true;
    out->id = tensor->info.id;
    out->flags = tensor->info.flags;
    out->data_arrays = tensor->info.data_arrays;
    capture_dims(&out->shape, tensor->shape.storage_class, tensor->shape.size, tensor->shape.data);
    capture_dims(&out->stride, tensor->stride.storage_class, tensor->stride.size, tensor->stride.data);
    if (tensor->data != NULL) {
        out->has_array = true;
        capture_array(&out->array, tensor->data);
    }
    /* klass is read as a quantization list. Only the first info entry's scale and zero-point
       pointers are kept, whatever q->size says. */
    const ai_intq_info_list* q = tensor->klass;
    if (q != NULL) {
        out->quant.present = true;
        out->quant.flags = q->flags;
        out->quant.size = q->size;
        if (q->info != NULL) {
            out->quant.has_info = true;
            out->quant.scale = q->info->scale;
            out->quant.zeropoint = q->info->zeropoint;
        }
    }
}

static void capture_list(lkl_list_record* out, const ai_tensor_list* list)
{
    out->size = list->size;
    out->flags = list->flags;
    out->has_info = list->info != NULL;
    out->has_slots = list->tensor != NULL;
    /* capture_list does not clear out; with no slot pointer the slots keep the zeros written by
       lkl_capture_layer's memset. */
    if (list->tensor == NULL) {
        return;
    }
    /* Slots past LKL_MAX_LIST_SLOTS are dropped. Each copied slot is dereferenced, so the list
       must hold at least min(size, 6) slot pointers. */
    const uint32_t count = list->size < LKL_MAX_LIST_SLOTS ? list->size : LKL_MAX_LIST_SLOTS;
    for (uint32_t i = 0; i < count; ++i) {
        capture_tensor(&out->slots[i], list->tensor[i]);
    }
}

void lkl_capture_layer(const char* kernel, ai_layer_forward_func kernel_fn, const ai_layer* layer)
{
    /* calls and the hook are saved across the memset, so the record starts fresh while the count
       grows and the hook stays installed. */
    const uint32_t calls = lkl_last_call.calls;
    void (*hook)(const ai_layer*) = lkl_call_hook;
    memset(&lkl_last_call, 0, sizeof lkl_last_call);
    lkl_call_hook = hook;
    lkl_last_call.calls = calls + 1;
    lkl_last_call.kernel = kernel;
    lkl_last_call.kernel_fn = kernel_fn;
    lkl_last_call.type = layer->type;
    lkl_last_call.id = layer->id;
    lkl_last_call.flags = layer->flags;
    lkl_last_call.has_klass = layer->klass != NULL;
    lkl_last_call.has_network = layer->network != NULL;
    lkl_last_call.has_next = layer->next != NULL;
    lkl_last_call.forward = layer->forward;
    const ai_tensor_chain* chain = layer->tensors;
    if (chain == NULL) {
        return;
    }
    lkl_last_call.has_chain = true;
    lkl_last_call.chain_size = chain->size;
    if (chain->chain == NULL) {
        return;
    }
    /* At most AI_TENSOR_CHAIN_SIZE lists are read even if chain_size is larger; lists not read
       stay zero. */
    const uint32_t count = chain->size < AI_TENSOR_CHAIN_SIZE ? chain->size : AI_TENSOR_CHAIN_SIZE;
    for (uint32_t i = 0; i < count; ++i) {
        capture_list(&lkl_last_call.lists[i], &chain->chain[i]);
    }
}

void lkl_finish_call(const ai_layer* layer)
{
    /* Each kernel calls this after its kind-specific capture, so the hook sees the complete
       record. */
    if (lkl_call_hook != NULL) {
        lkl_call_hook(layer);
    }
}
