/* Lays out EC binary files into caller buffers, field by field in the order of ec.h. */
#include "ec_file_writer.h"

#include <string.h>

/* Stores each member at pos + 4 × field index. bytes, pos and fields must be in scope where it is
   expanded. */
#define EC_WRITE_MEMBER_(IDX, NAME) ec_store_field(bytes, pos + EC_FIELD_POS(IDX), fields->NAME);

/* Returns the position after the entry, 12 bytes past pos. */
static size_t write_reloc_entry(uint8_t* bytes, size_t pos, const ECRelocEntry* fields)
{
    EC_RELOC_ENTRY_FIELD_LIST(EC_WRITE_MEMBER_)
    return pos + EC_FIELD_POS(EC_RELOC_ENTRY_FIELDS);
}

static size_t write_debug_entry(uint8_t* bytes, size_t pos, const ECDebugEntry* fields)
{
    EC_DEBUG_ENTRY_FIELD_LIST(EC_WRITE_MEMBER_)
    return pos + EC_FIELD_POS(EC_DEBUG_ENTRY_FIELDS);
}

/* Four fields, so 16 bytes are written and returned. */
size_t ec_write_header(uint8_t* bytes, const ECFileHeader* fields)
{
    const size_t pos = 0;
    EC_FILE_HEADER_FIELD_LIST(EC_WRITE_MEMBER_)
    return EC_FILE_HEADER_SIZE;
}

/* Returns 8, the byte where the program words start. num_words is stored unmasked. */
size_t ec_write_program_head(uint8_t* bytes, uint32_t num_words)
{
    const size_t pos = 0;
    const ECProgramHead head = {.magic = ECFORGE_PROGRAM_MAGIC, .num_words = num_words};
    const ECProgramHead* fields = &head;
    EC_PROGRAM_HEAD_FIELD_LIST(EC_WRITE_MEMBER_)
    return EC_FIELD_POS(EC_PROGRAM_WORDS_IDX);
}

#undef EC_WRITE_MEMBER_

/* Writes `size` bytes of `text` and a zero byte at byte `pos`; returns the byte after them. */
static size_t write_string(uint8_t* bytes, size_t pos, const char* text, size_t size)
{
    /* bytes needs room for size + 1 bytes at pos. */
    memcpy(bytes + pos, text, size);
    bytes[pos + size] = 0;
    return pos + size + 1;
}

static size_t reloc_entries_end(uint32_t num_relocs)
{
    /* The count field plus n three-field entries: n = 2 ends at 4 × (1 + 6) = 28. */
    return EC_FIELD_POS(EC_RELOC_ENTRIES_IDX + (size_t)EC_RELOC_ENTRY_FIELDS * num_relocs);
}

static size_t debug_entries_end(uint32_t num_debug)
{
    return EC_FIELD_POS(EC_DEBUG_ENTRIES_IDX + (size_t)EC_DEBUG_ENTRY_FIELDS * num_debug);
}

size_t ec_reloc_section_size(const ECRelocSource* relocs, uint32_t num_relocs)
{
    /* An empty table has no count field either, so its size is 0 and the header marks the section
       absent. */
    if (num_relocs == 0) {
        return 0;
    }
    size_t size = reloc_entries_end(num_relocs);
    for (uint32_t k = 0; k < num_relocs; ++k) {
        /* Each relocation adds 4 bytes per offset and its name plus a zero byte. One relocation
           with 3 offsets and a 5-byte name gives 16 + 12 + 6 = 34. The result is unpadded. */
        size += EC_FIELD_POS((size_t)relocs[k].num_offsets) + relocs[k].name_size + 1;
    }
    return size;
}

size_t ec_debug_section_size(const ECDebugSource* debug, uint32_t num_debug)
{
    if (num_debug == 0) {
        return 0;
    }
    size_t size = debug_entries_end(num_debug);
    for (uint32_t i = 0; i < num_debug; ++i) {
        size += debug[i].text_size + 1;
    }
    return size;
}

size_t ec_padded_section_size(size_t size)
{
    /* Rounds up to a multiple of 8, so 34 becomes 40 and 0 stays 0. */
    return (size + EC_FILE_SECTION_ALIGN - 1) / EC_FILE_SECTION_ALIGN * EC_FILE_SECTION_ALIGN;
}

/* Returns the bytes written, the same value as ec_reloc_section_size. Padding is not written, and
   section must already hold the whole size. */
size_t ec_write_reloc_section(uint8_t* section, const ECRelocSource* relocs, uint32_t num_relocs)
{
    if (num_relocs == 0) {
        return 0;
    }
    /* The offsets arrays follow the entries, the names follow the arrays. */
    size_t array_start = reloc_entries_end(num_relocs);
    /* Names start after every offsets array, so their start is summed before any entry is written. */
    size_t name_start = array_start;
    for (uint32_t k = 0; k < num_relocs; ++k) {
        name_start += EC_FIELD_POS((size_t)relocs[k].num_offsets);
    }
    ec_store_field(section, EC_FIELD_POS(EC_RELOC_COUNT_IDX), num_relocs);
    size_t pos = EC_FIELD_POS(EC_RELOC_ENTRIES_IDX);
    for (uint32_t k = 0; k < num_relocs; ++k) {
        /* Both offsets count from the start of the section and advance entry by entry in the same
           order as the data written below. */
        const ECRelocEntry entry = {.name_offset = (ECFileEntry)name_start,
                                    .num_values = relocs[k].num_offsets,
                                    .array_offset = (ECFileEntry)array_start};
        pos = write_reloc_entry(section, pos, &entry);
        name_start += relocs[k].name_size + 1;
        array_start += EC_FIELD_POS((size_t)relocs[k].num_offsets);
    }
    for (uint32_t k = 0; k < num_relocs; ++k) {
        for (uint32_t i = 0; i < relocs[k].num_offsets; ++i) {
            ec_store_field(section, pos, relocs[k].offsets[i]);
            pos += EC_FILE_ENTRY_SIZE;
        }
    }
    for (uint32_t k = 0; k < num_relocs; ++k) {
        pos = write_string(section, pos, relocs[k].name, relocs[k].name_size);
    }
    return pos;
}

size_t ec_write_debug_section(uint8_t* section, const ECDebugSource* debug, uint32_t num_debug)
{
    if (num_debug == 0) {
        return 0;
    }
    /* Texts follow the entries directly, and each text_offset advances by the text length plus its
       zero byte. */
    size_t text_start = debug_entries_end(num_debug);
    ec_store_field(section, EC_FIELD_POS(EC_DEBUG_COUNT_IDX), num_debug);
    size_t pos = EC_FIELD_POS(EC_DEBUG_ENTRIES_IDX);
    for (uint32_t i = 0; i < num_debug; ++i) {
        const ECDebugEntry entry = {.text_offset = (ECFileEntry)text_start,
                                    .word_offset = debug[i].word_offset};
        pos = write_debug_entry(section, pos, &entry);
        text_start += debug[i].text_size + 1;
    }
    for (uint32_t i = 0; i < num_debug; ++i) {
        pos = write_string(section, pos, debug[i].text, debug[i].text_size);
    }
    return pos;
}

ECFileHeader ec_file_header(size_t reloc_section_size, size_t debug_section_size)
{
    ECFileHeader header;
    header.magic = ECFORGE_BINARY_MAGIC;
    /* Sections lie back to back after the 16-byte header. Passing padded sizes keeps
       program_offset a multiple of 8, for example 16 + 40 = 56. A size of 0 gives offset 0. */
    header.reloc_offset = reloc_section_size != 0 ? (ECFileEntry)EC_FILE_HEADER_SIZE : 0;
    header.debug_offset =
        debug_section_size != 0 ? (ECFileEntry)(EC_FILE_HEADER_SIZE + reloc_section_size) : 0;
    header.program_offset = (ECFileEntry)(EC_FILE_HEADER_SIZE + reloc_section_size + debug_section_size);
    return header;
}
