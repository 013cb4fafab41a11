/* The EC binary file format, written once for the host writer and reader and the device loader: field
 * types, magic numbers, section order, field positions, entry sizes and alignment. */
#ifndef EC_H
#define EC_H

#include <stdint.h>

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
 * section; the two middle ones are optional. The positions below count fields from the start of their
 * section (byte position: EC_FIELD_POS). Offsets stored in the file count bytes: the section offsets of
 * the header from the start of the file (0: section absent), the offsets inside a section from the
 * start of that section. A file may also be the program section alone. */
#define EC_FIELD_POS(IDX) ((IDX)*EC_FILE_ENTRY_SIZE)

/* Header: the magic, then the byte offsets of the three sections. */
#define EC_FILE_MAGIC_IDX          0u
#define EC_FILE_RELOC_OFFSET_IDX   1u
#define EC_FILE_DEBUG_OFFSET_IDX   2u
#define EC_FILE_PROGRAM_OFFSET_IDX 3u
#define EC_FILE_HEADER_FIELDS      4u
#define EC_FILE_HEADER_SIZE        EC_FIELD_POS(EC_FILE_HEADER_FIELDS)

/* Relocation section: the count N, then N entries in identifier order, each the offset of its name,
 * the number M of words it relocates and the offset of its array of M word offsets; then the arrays in
 * entry order; then the names, each ended by a zero byte. */
#define EC_RELOC_COUNT_IDX        0u
#define EC_RELOC_ENTRIES_IDX      1u
#define EC_RELOC_ENTRY_FIELDS     3u
#define EC_RELOC_NAME_FIELD       0u
#define EC_RELOC_NUM_VALUES_FIELD 1u
#define EC_RELOC_ARRAY_FIELD      2u

/* Debug section: the count K, then K entries in ascending word offset order, each the offset of its
 * text and its word offset; then the texts, each ended by a zero byte. */
#define EC_DEBUG_COUNT_IDX    0u
#define EC_DEBUG_ENTRIES_IDX  1u
#define EC_DEBUG_ENTRY_FIELDS 2u
#define EC_DEBUG_TEXT_FIELD   0u
#define EC_DEBUG_WORD_FIELD   1u

/* Program section, also the layout of a program loaded on the device: the magic, the size word P and
 * the P program words. Word offsets in the other sections count from the first program word. */
#define EC_PROGRAM_MAGIC_IDX 0u
#define EC_PROGRAM_SIZE_IDX  1u
#define EC_PROGRAM_WORDS_IDX 2u
/* Only the low 30 bits of the size word count words; the writer never sets the two top bits. */
#define EC_PROGRAM_SIZE_MASK 0x3FFFFFFFu

#ifdef __cplusplus
static_assert(sizeof(ECFileEntry) == EC_FILE_ENTRY_SIZE, "one field is one ECFileEntry");
#else
_Static_assert(sizeof(ECFileEntry) == EC_FILE_ENTRY_SIZE, "one field is one ECFileEntry");
#endif

#ifdef __cplusplus
}
#endif

#endif /* EC_H */
