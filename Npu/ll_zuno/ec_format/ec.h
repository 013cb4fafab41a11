/* The EC binary file format, written once for the host writer and reader and the device loader: field
 * types, magic numbers, section order, field positions, entry sizes and alignment. */
#ifndef EC_H
#define EC_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t ECInstr;     /* one EC program word */
typedef uint32_t ECAddr;      /* a device address */
typedef uint32_t ECFileEntry; /* one field of an EC binary file */

#define ECFORGE_BINARY_MAGIC  0xECBF0020u /* first field of an EC binary file */
#define ECFORGE_PROGRAM_MAGIC 0xCA057A7Au /* first word of a program section */

/* Every field is one little-endian ECFileEntry of this many bytes. */
#define EC_FILE_ENTRY_SIZE 4u
/* The relocation and debug sections are padded with zero bytes to a multiple of this many bytes, so
 * that the program section starts on an 8-byte boundary. */
#define EC_FILE_SECTION_ALIGN 8u

/* A file holds, in this order: the header, the relocation section, the debug section and the program
 * section; the two middle ones are optional. A file may also be the program section alone. Offsets
 * stored in the file count bytes: the section offsets of the header from the start of the file (0:
 * section absent), the offsets inside a section from the start of that section.
 *
 * The fields of the header, of a relocation entry, of a debug entry and of the head of the program
 * section are listed below in file order, one X(index name, member name) each. The lists give the
 * field indexes (counted from the start of the header or entry; byte position: EC_FIELD_POS), the
 * field counts, the structs of ec_read_* and, through them, the order in which every writer and
 * reader handles the fields. */
#define EC_FIELD_POS(IDX) ((IDX)*EC_FILE_ENTRY_SIZE)

/* Header: the magic, then the byte offsets of the three sections. */
#define EC_FILE_HEADER_FIELD_LIST(X)          \
    X(EC_FILE_MAGIC_IDX, magic)               \
    X(EC_FILE_RELOC_OFFSET_IDX, reloc_offset) \
    X(EC_FILE_DEBUG_OFFSET_IDX, debug_offset) \
    X(EC_FILE_PROGRAM_OFFSET_IDX, program_offset)

/* Relocation section: the count N, then N entries in identifier order, each the offset of its name,
 * the number M of words it relocates and the offset of its array of M word offsets; then the arrays in
 * entry order; then the names, each ended by a zero byte. */
#define EC_RELOC_ENTRY_FIELD_LIST(X)         \
    X(EC_RELOC_NAME_FIELD, name_offset)      \
    X(EC_RELOC_NUM_VALUES_FIELD, num_values) \
    X(EC_RELOC_ARRAY_FIELD, array_offset)

/* Debug section: the count K, then K entries in ascending word offset order, each the offset of its
 * text and its word offset; then the texts, each ended by a zero byte. */
#define EC_DEBUG_ENTRY_FIELD_LIST(X)    \
    X(EC_DEBUG_TEXT_FIELD, text_offset) \
    X(EC_DEBUG_WORD_FIELD, word_offset)

/* Program section, also the layout of a program loaded on the device: the magic and the size word P
 * (its head), then the P program words. Word offsets in the other sections count from the first
 * program word. */
#define EC_PROGRAM_HEAD_FIELD_LIST(X) \
    X(EC_PROGRAM_MAGIC_IDX, magic)    \
    X(EC_PROGRAM_SIZE_IDX, num_words)

#define EC_FIELD_INDEX_(IDX, NAME) IDX,
typedef enum { EC_FILE_HEADER_FIELD_LIST(EC_FIELD_INDEX_) EC_FILE_HEADER_FIELDS } ECFileHeaderField;
typedef enum { EC_RELOC_ENTRY_FIELD_LIST(EC_FIELD_INDEX_) EC_RELOC_ENTRY_FIELDS } ECRelocEntryField;
typedef enum { EC_DEBUG_ENTRY_FIELD_LIST(EC_FIELD_INDEX_) EC_DEBUG_ENTRY_FIELDS } ECDebugEntryField;
typedef enum { EC_PROGRAM_HEAD_FIELD_LIST(EC_FIELD_INDEX_) EC_PROGRAM_WORDS_IDX } ECProgramHeadField;
#undef EC_FIELD_INDEX_

#define EC_FILE_HEADER_SIZE EC_FIELD_POS(EC_FILE_HEADER_FIELDS)

/* Both tables start with their entry count, the entries follow it. */
#define EC_RELOC_COUNT_IDX   0u
#define EC_RELOC_ENTRIES_IDX 1u
#define EC_DEBUG_COUNT_IDX   0u
#define EC_DEBUG_ENTRIES_IDX 1u

/* Only the low 30 bits of the size word count words; the writer never sets the two top bits. */
#define EC_PROGRAM_SIZE_MASK 0x3FFFFFFFu

/* The fields of a header, entry or program head by name. */
#define EC_FIELD_MEMBER_(IDX, NAME) ECFileEntry NAME;
typedef struct {
    EC_FILE_HEADER_FIELD_LIST(EC_FIELD_MEMBER_)
} ECFileHeader;
typedef struct {
    EC_RELOC_ENTRY_FIELD_LIST(EC_FIELD_MEMBER_)
} ECRelocEntry;
typedef struct {
    EC_DEBUG_ENTRY_FIELD_LIST(EC_FIELD_MEMBER_)
} ECDebugEntry;
typedef struct {
    EC_PROGRAM_HEAD_FIELD_LIST(EC_FIELD_MEMBER_)
} ECProgramHead;
#undef EC_FIELD_MEMBER_

/* Reads the little-endian field at byte `pos` of `bytes`, which need no particular alignment. A
 * little-endian machine copies the bytes as they are: one load, and small code on the device. */
static inline ECFileEntry ec_read_field(const uint8_t* bytes, size_t pos)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    ECFileEntry value;
    memcpy(&value, bytes + pos, sizeof(value));
    return value;
#else
    const uint8_t* b = bytes + pos;
    return (ECFileEntry)b[0] | (ECFileEntry)b[1] << 8 | (ECFileEntry)b[2] << 16 | (ECFileEntry)b[3] << 24;
#endif
}

/* Stores `value` little-endian at byte `pos` of `bytes`. */
static inline void ec_store_field(uint8_t* bytes, size_t pos, ECFileEntry value)
{
    uint8_t* b = bytes + pos;
    b[0] = (uint8_t)value;
    b[1] = (uint8_t)(value >> 8);
    b[2] = (uint8_t)(value >> 16);
    b[3] = (uint8_t)(value >> 24);
}

#define EC_READ_MEMBER_(IDX, NAME) fields.NAME = ec_read_field(bytes, pos + EC_FIELD_POS(IDX));

/* Reads the header at the start of `bytes`. */
static inline ECFileHeader ec_read_header(const uint8_t* bytes)
{
    const size_t pos = 0;
    ECFileHeader fields;
    EC_FILE_HEADER_FIELD_LIST(EC_READ_MEMBER_)
    return fields;
}

/* Reads entry `idx` of the relocation section that starts at `bytes`. */
static inline ECRelocEntry ec_read_reloc_entry(const uint8_t* bytes, uint32_t idx)
{
    const size_t pos = EC_FIELD_POS(EC_RELOC_ENTRIES_IDX + (size_t)EC_RELOC_ENTRY_FIELDS * idx);
    ECRelocEntry fields;
    EC_RELOC_ENTRY_FIELD_LIST(EC_READ_MEMBER_)
    return fields;
}

#undef EC_READ_MEMBER_

#ifdef __cplusplus
static_assert(sizeof(ECFileEntry) == EC_FILE_ENTRY_SIZE, "one field is one ECFileEntry");
#else
_Static_assert(sizeof(ECFileEntry) == EC_FILE_ENTRY_SIZE, "one field is one ECFileEntry");
#endif

#ifdef __cplusplus
}
#endif

#endif /* EC_H */
