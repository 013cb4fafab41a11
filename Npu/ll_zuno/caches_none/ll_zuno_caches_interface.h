/* Cache maintenance of a board without data caches between the CPU and the accelerator: the blob headers
   call these two functions around their EC programs, and here they do nothing. A board with caches
   provides its own ll_zuno_caches_interface.h (declaring the same two functions and defining them in one
   of its C files) earlier on the include path, or does not use this default (target ll_zuno_caches_none). */
#ifndef LL_ZUNO_CACHES_INTERFACE_H
#define LL_ZUNO_CACHES_INTERFACE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Cleans and invalidates size bytes from addr in the accelerator-side cache: no cache, nothing to do. */
static inline void LL_ZUNO_Cache_NPU_Clean_Invalidate_Range(uintptr_t addr, uint32_t size)
{
    (void)addr;
    (void)size;
}

/* Cleans size bytes from addr out of the CPU data cache: no cache, nothing to do. */
static inline void LL_ZUNO_Cache_MCU_Clean_Range(uintptr_t addr, uint32_t size)
{
    (void)addr;
    (void)size;
}

#ifdef __cplusplus
}
#endif

#endif /* LL_ZUNO_CACHES_INTERFACE_H */
