/* Stream-switch port numbering: source link ids, destination register offsets and their one-shot self checks.
 */
#include "ll_zuno.h"

#include <stdbool.h>
#include <stddef.h>

/* A check, and the text of a check, with the condition's macros expanded, so that a failed check
   reports the numbers ("au_num < 10"), not the names of the register map's counts. */
#define LL_ZUNO_ASSERT_EXPANDED(cond) LL_ZUNO_ASSERT(cond)
#define PORT_CHECK_TEXT(cond)         PORT_CHECK_STRING(cond)
#define PORT_CHECK_STRING(cond)       #cond

/* The ports of one kind of unit: link id and destination index of instance 0, the number of
   instances and of input ports per instance, and the texts of the checks that hold an instance and
   an input port within them. */
typedef struct {
    unsigned count; /* instances; 0 for a kind without ports */
    unsigned first_link;
    unsigned first_dst;
    unsigned dst_ports;
    const char* au_check;
    const char* dst_port_check;
} PortNumbering;

/* Units with one input port, and units with several. */
#define ONE_INPUT_PORT(KIND)                               \
    [KIND] = {ZUNO_##KIND##_NUM,                           \
              ZUNO_LINK_##KIND##0,                         \
              ZUNO_STRSWITCH_0_DST##KIND##_0_0_IDX,        \
              1u,                                          \
              PORT_CHECK_TEXT(au_num < ZUNO_##KIND##_NUM), \
              "port == 0"}
#define INPUT_PORTS(KIND)                                  \
    [KIND] = {ZUNO_##KIND##_NUM,                           \
              ZUNO_LINK_##KIND##0,                         \
              ZUNO_STRSWITCH_0_DST##KIND##_0_0_IDX,        \
              ZUNO_STRSWITCH_##KIND##_DST_PORTS,           \
              PORT_CHECK_TEXT(au_num < ZUNO_##KIND##_NUM), \
              PORT_CHECK_TEXT(port < ZUNO_STRSWITCH_##KIND##_DST_PORTS)}

/* Indexed by unit kind; kinds 1 and 7 have no unit, RECBUF (8) no ports in this driver. */
static const PortNumbering port_numbering[] = {
    ONE_INPUT_PORT(STRENG), INPUT_PORTS(CONVACC), INPUT_PORTS(DECUN),
    ONE_INPUT_PORT(ACTIV),  INPUT_PORTS(ARITH),   ONE_INPUT_PORT(POOL),
};

/* Fails with the report of an assertion of `function`, the port function the caller named. */
static void port_check(bool ok, const char* text, const char* function)
{
    if (!ok) {
        ll_zuno_assert_fail(text, __FILE__, (unsigned)__LINE__, function);
    }
}

/* The numbering of a unit kind's ports, after the checks both port functions begin with: the switch
   instance, the switch kind (1 and 2 fail, any other than STRSWITCH gives NULL: no port), the unit kind. */
static const PortNumbering* numbering_of(LL_ZUNO_SwitchKind switch_kind, uint8_t su_num,
                                         LL_ZUNO_UnitKind unit_kind, const char* function)
{
    port_check(su_num == 0, "su_num == 0", function);
    switch ((int)switch_kind) {
    case STRSWITCH:
        break;
    case 1:
    case 2:
        port_check(false, "0", function);
        return NULL;
    default:
        return NULL;
    }
    const size_t kinds = sizeof port_numbering / sizeof port_numbering[0];
    const bool has_ports = (unsigned)unit_kind < kinds && port_numbering[unit_kind].count > 0;
    port_check(has_ports, "0", function);
    return &port_numbering[unit_kind];
}

int __zunoc_getSrcPortID(LL_ZUNO_SwitchKind switch_kind, uint8_t su_num, LL_ZUNO_UnitKind unit_kind,
                         uint8_t au_num, uint8_t port)
{
    const PortNumbering* ports = numbering_of(switch_kind, su_num, unit_kind, __func__);
    if (ports == NULL) {
        return 0;
    }
    port_check(port == 0, "port == 0", __func__);
    port_check(au_num < ports->count, ports->au_check, __func__);
    return (int)(ports->first_link + au_num);
}

unsigned __zunoc_getDstPortID(LL_ZUNO_SwitchKind switch_kind, uint8_t su_num, LL_ZUNO_UnitKind unit_kind,
                              uint8_t au_num, uint8_t port)
{
    const PortNumbering* ports = numbering_of(switch_kind, su_num, unit_kind, __func__);
    if (ports == NULL) {
        return 0;
    }
    port_check(port < ports->dst_ports, ports->dst_port_check, __func__);
    port_check(au_num < ports->count, ports->au_check, __func__);
    return (unsigned)ZUNO_STRSWITCH_DST_OFFSET(STRSWITCH,
                                               ports->first_dst + ports->dst_ports * au_num + port);
}

int _zunoc_getSrcPortID(LL_ZUNO_PortDesc desc)
{
    return __zunoc_getSrcPortID(desc.switch_kind, desc.su_num, desc.unit_kind, desc.au_num, desc.port);
}

unsigned _zunoc_getDstPortID(LL_ZUNO_PortDesc desc)
{
    return __zunoc_getDstPortID(desc.switch_kind, desc.su_num, desc.unit_kind, desc.au_num, desc.port);
}

#define CHECK_SRC(U, I, P)                                          \
    LL_ZUNO_ASSERT_EXPANDED(ZUNOC_SRCPORT(STRSWITCH, 0, U, I, P) == \
                            __zunoc_getSrcPortID(STRSWITCH, 0, U, I, P))
#define CHECK_DST(U, I, P)                                          \
    LL_ZUNO_ASSERT_EXPANDED(ZUNOC_DSTPORT(STRSWITCH, 0, U, I, P) == \
                            __zunoc_getDstPortID(STRSWITCH, 0, U, I, P))

/* The macros are unsigned long and the source ids int; the ids checked here are small and positive. */
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
void ll_zuno_static_checks(void)
{
    static int done;
    if (done) {
        return;
    }
    done = 1;
    CHECK_SRC(STRENG, 1, 0);
    CHECK_DST(STRENG, 1, 0);
    CHECK_SRC(STRENG, 2, 0);
    CHECK_DST(STRENG, 2, 0);
    CHECK_SRC(CONVACC, 1, 0);
    CHECK_DST(CONVACC, 1, 0);
    CHECK_DST(CONVACC, 1, 1);
    CHECK_DST(CONVACC, 1, 2);
    CHECK_SRC(CONVACC, 2, 0);
    CHECK_DST(CONVACC, 2, 0);
    CHECK_DST(CONVACC, 2, 1);
    CHECK_DST(CONVACC, 2, 2);
    CHECK_SRC(POOL, 1, 0);
    CHECK_DST(POOL, 1, 0);
    CHECK_SRC(ARITH, 1, 0);
    CHECK_DST(ARITH, 1, 0);
    CHECK_DST(ARITH, 1, 1);
    CHECK_SRC(ACTIV, 1, 0);
    CHECK_DST(ACTIV, 1, 0);
    CHECK_SRC(DECUN, 1, 0);
    CHECK_DST(DECUN, 1, 0);
    CHECK_DST(DECUN, 1, 1);
}
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
