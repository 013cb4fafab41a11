/* Check harness: registered test cases, pass and failure counts, and main with the closing line. */
#include "zuno_check.h"

#include <stdio.h>
#include <string.h>

/* Capacity of the table; registrations past it are counted in num_unregistered instead of being
   stored. */
#define ZUNO_MAX_TESTS 128u

typedef struct {
    const char* name;
    ZunoTestFunc func;
} ZunoTestCase;

/* Cases are kept in registration order, which is the order main runs them. */
static ZunoTestCase tests[ZUNO_MAX_TESTS];
static unsigned int num_tests;
static unsigned int num_unregistered;
static unsigned int num_passed;
static unsigned int num_failed;
/* Empty until main starts a case, so a check that fails before any case runs prints an empty name. */
static const char* current_test = "";

/* Called from the constructors that ZUNO_TEST defines, so every registration happens before main. */
void zuno_check_register(const char* name, ZunoTestFunc func)
{
    if (num_tests == ZUNO_MAX_TESTS) {
        ++num_unregistered;
        return;
    }
    ZunoTestCase test = {name, func};
    tests[num_tests++] = test;
}

/* Every check ends here, adding exactly one pass or one failure, and returns its verdict to the
   caller. */
static bool count(bool ok)
{
    if (ok) {
        ++num_passed;
    } else {
        ++num_failed;
    }
    return ok;
}

bool zuno_check_true(bool ok, const char* expr, const char* file, int line)
{
    if (!ok) {
        printf("FAIL %s (%s:%d): %s\n", current_test, file, line, expr);
    }
    return count(ok);
}

/* Unsigned values are printed in hex. */
bool zuno_check_eq_u(uint64_t actual, uint64_t expected, const char* actual_expr, const char* expected_expr,
                     const char* file, int line)
{
    bool ok = actual == expected;
    if (!ok) {
        printf("FAIL %s (%s:%d): %s == %s: got 0x%llx, expected 0x%llx\n", current_test, file, line,
               actual_expr, expected_expr, (unsigned long long)actual, (unsigned long long)expected);
    }
    return count(ok);
}

/* Signed values are printed in decimal. */
bool zuno_check_eq_i(int64_t actual, int64_t expected, const char* actual_expr, const char* expected_expr,
                     const char* file, int line)
{
    bool ok = actual == expected;
    if (!ok) {
        printf("FAIL %s (%s:%d): %s == %s: got %lld, expected %lld\n", current_test, file, line, actual_expr,
               expected_expr, (long long)actual, (long long)expected);
    }
    return count(ok);
}

bool zuno_check_str(const char* actual, const char* expected, const char* actual_expr, const char* file,
                    int line)
{
    /* A NULL actual counts as a failure and prints as "(null)" instead of being passed to strcmp. */
    bool ok = actual != NULL && strcmp(actual, expected) == 0;
    if (!ok) {
        printf("FAIL %s (%s:%d): %s: got \"%s\", expected \"%s\"\n", current_test, file, line, actual_expr,
               actual != NULL ? actual : "(null)", expected);
    }
    return count(ok);
}

int main(void)
{
    /* Cases that did not fit are each counted as a failure, so a full table cannot pass silently. */
    if (num_unregistered != 0) {
        printf("FAIL: %u test cases beyond the harness's %u were not run\n", num_unregistered,
               ZUNO_MAX_TESTS);
        num_failed += num_unregistered;
    }
    for (unsigned int i = 0; i < num_tests; ++i) {
        /* A case is marked OK only when it added no failure; its passes do not matter here. */
        unsigned int failed_before = num_failed;
        current_test = tests[i].name;
        printf("[ RUN  ] %s\n", current_test);
        tests[i].func();
        printf("[ %s ] %s\n", num_failed == failed_before ? " OK " : "FAIL", current_test);
    }
    printf("%u passed, %u failed\n", num_passed, num_failed);
    /* The exit code is 0 only with no failures and at least one pass, so a run whose checks never
       ran reports failure. */
    return num_failed == 0 && num_passed > 0 ? 0 : 1;
}
