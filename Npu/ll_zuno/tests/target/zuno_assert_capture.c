/* Takes over the C library's assertion report so that tests can check an assertion and go on. */
#include <setjmp.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "zuno_check.h"

#if defined(__NEWLIB__) || defined(__GLIBC__)
/* Capture is built only for newlib and glibc, because only their assertion entry points are
   replaced below; on any other library both public functions fall back to stubs that report no
   capture. */
#define ZUNO_ASSERT_CAPTURE 1
#else
#define ZUNO_ASSERT_CAPTURE 0
#endif

#if ZUNO_ASSERT_CAPTURE

/* Jump target armed by zuno_expect_assert; assertion_failed returns to it through longjmp, so it
   must be armed before capturing is set. */
static jmp_buf capture_point;
/* True only while the call passed to zuno_expect_assert runs; any assertion outside that window
   takes the print-and-abort path instead. */
static volatile bool capturing;
/* Filled by assertion_failed just before the jump and copied out by zuno_expect_assert after it. */
static ZunoAssertReport captured;

/* Returns a pointer into the same string just past the last '/', or the whole path when it has
   none; "src/a/b.c" gives "b.c". */
static const char* base_name(const char* path)
{
    const char* slash = strrchr(path, '/');
    return slash != NULL ? slash + 1 : path;
}

__attribute__((noreturn)) static void assertion_failed(const char* expr, const char* file, int line,
                                                       const char* func)
{
    /* With no capture running, the assertion prints its report and aborts, so stray assertions
       still stop the program. */
    if (!capturing) {
        printf("assertion \"%s\" failed: file \"%s\", line %d, function: %s\n", expr, file, line, func);
        abort();
    }
    /* Cleared before jumping so that an assertion after this capture cannot jump to a stale
       buffer. */
    capturing = false;
    captured.expr = expr;
    captured.file = base_name(file);
    captured.line = line;
    captured.func = func;
    /* Makes setjmp in zuno_expect_assert return 1; the frames of the failing call are abandoned,
       not returned through. */
    longjmp(capture_point, 1);
}

#if defined(__NEWLIB__)
/* newlib's assert reports through this function. */
__attribute__((noreturn)) void __assert_func(const char* file, int line, const char* func,
                                             const char* failedexpr);
void __assert_func(const char* file, int line, const char* func, const char* failedexpr)
{
    /* newlib passes the expression last, so the arguments are reordered into the common handler's
       order. */
    assertion_failed(failedexpr, file, line, func);
}
#else
/* glibc's assert reports through this function. */
__attribute__((noreturn)) void __assert_fail(const char* assertion, const char* file, unsigned int line,
                                             const char* function);
void __assert_fail(const char* assertion, const char* file, unsigned int line, const char* function)
{
    /* glibc's unsigned line number is cast to int to fit the report's field. */
    assertion_failed(assertion, file, (int)line, function);
}
#endif

bool zuno_expect_assert(void (*call)(void*), void* arg, ZunoAssertReport* report)
{
    /* Returns 0 when first armed and nonzero only after assertion_failed jumps back, so the report
       is copied only on that second return. */
    if (setjmp(capture_point) != 0) {
        *report = captured;
        return true;
    }
    capturing = true;
    call(arg);
    /* Reached only when call returned normally, so no later assertion is caught. */
    capturing = false;
    return false;
}

bool zuno_assert_capture_available(void)
{
    /* Always true where the entry points are replaced. */
    return true;
}

#else

bool zuno_expect_assert(void (*call)(void*), void* arg, ZunoAssertReport* report)
{
    (void)call;
    (void)arg;
    (void)report;
    /* The call is not made at all, and *report is left untouched. */
    return false;
}

bool zuno_assert_capture_available(void)
{
    return false;
}

#endif
