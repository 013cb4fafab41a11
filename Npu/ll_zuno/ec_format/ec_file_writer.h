/* Lays out EC binary files into caller buffers: the header, the relocation and debug sections and the
 * head of the program section, each field in the order of ec.h. Shared by the host writer and the
 * images that the loader tests build; allocates nothing. */
#ifndef EC_FILE_WRITER_H
#define EC_FILE_WRITER_H

#include <stddef.h>
#include <stdint.h>

#include "ec.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One relocation identifier: its name (name_size bytes, written with a zero byte after them) and its
 * ascending word offsets. */
typedef struct {
    const char* name;
    size_t name_size;
    const uint32_t* offsets;
    uint32_t num_offsets;
} ECRelocSource;

/* One debug entry: its text (text_size bytes, written with a zero byte after them) and word offset. */
typedef struct {
    const char* text;
    size_t text_size;
    uint32_t word_offset;
} ECDebugSource;

/* Bytes of a relocation or debug section before its padding (0 for no entries). */
size_t ec_reloc_section_size(const ECRelocSource* relocs, uint32_t num_relocs);
size_t ec_debug_section_size(const ECDebugSource* debug, uint32_t num_debug);

/* Bytes of a section of `size` bytes padded to EC_FILE_SECTION_ALIGN. */
size_t ec_padded_section_size(size_t size);

/* Writes the section of the entries (none when the count is 0) at `section`, which holds its size as
 * given above; returns the number of bytes written. Padding is left to the caller. */
size_t ec_write_reloc_section(uint8_t* section, const ECRelocSource* relocs, uint32_t num_relocs);
size_t ec_write_debug_section(uint8_t* section, const ECDebugSource* debug, uint32_t num_debug);

/* The header of a file whose relocation and debug sections take the given padded sizes (0: absent). */
ECFileHeader ec_file_header(size_t reloc_section_size, size_t debug_section_size);

/* Write the header and the head of a program section of num_words words at `bytes`; return the
 * number of bytes written. */
size_t ec_write_header(uint8_t* bytes, const ECFileHeader* header);
size_t ec_write_program_head(uint8_t* bytes, uint32_t num_words);

#ifdef __cplusplus
}
#endif

#endif /* EC_FILE_WRITER_H */
