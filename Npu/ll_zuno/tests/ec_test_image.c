/* Builds EC binary file images for the loader tests through the writer of the host tools. */
#include "ec_test_image.h"

#include <string.h>

#include "ec_file_writer.h"

/* The shared writer takes each name and text with its length. */
enum { EC_TEST_MAX_ENTRIES = 16 };

/* Converts each entry to the writer's source form with the length of its name or text, sizes both
   sections, then writes into a zero-filled buffer in this order: header, relocation section right
   after the header, debug section after the padded relocation section, program head at the
   header's program offset, then the words. Returns 0 with more than 16 entries of either kind or
   when the image exceeds the buffer. */
size_t ec_test_build_image(uint64_t* image, size_t capacity, const ECInstr* words, uint32_t num_words,
                           const EcTestReloc* relocs, uint32_t num_relocs, const EcTestDebug* debug,
                           uint32_t num_debug)
{
    ECRelocSource reloc_sources[EC_TEST_MAX_ENTRIES];
    ECDebugSource debug_sources[EC_TEST_MAX_ENTRIES];
    /* The source arrays hold 16 entries, so larger counts return 0 before anything is written. */
    if (num_relocs > EC_TEST_MAX_ENTRIES || num_debug > EC_TEST_MAX_ENTRIES) {
        return 0;
    }
    for (uint32_t k = 0; k < num_relocs; ++k) {
        ECRelocSource source = {relocs[k].name, strlen(relocs[k].name), relocs[k].offsets,
                                relocs[k].num_offsets};
        reloc_sources[k] = source;
    }
    for (uint32_t i = 0; i < num_debug; ++i) {
        ECDebugSource source = {debug[i].text, strlen(debug[i].text), debug[i].word_offset};
        debug_sources[i] = source;
    }
    /* The debug section begins at the header size plus this padded relocation size, so the header
       must be built from the same padded sizes. */
    size_t reloc_size = ec_padded_section_size(ec_reloc_section_size(reloc_sources, num_relocs));
    size_t debug_size = ec_padded_section_size(ec_debug_section_size(debug_sources, num_debug));
    ECFileHeader header = ec_file_header(reloc_size, debug_size);
    size_t size = header.program_offset + EC_FIELD_POS(EC_PROGRAM_WORDS_IDX + (size_t)num_words);
    /* Capacity counts 64-bit words, so it is compared in bytes: a capacity of 4 holds 32 bytes. */
    if (size > capacity * sizeof(uint64_t)) {
        return 0;
    }

    uint8_t* bytes = (uint8_t*)image;
    /* Zeroing the whole buffer leaves section padding and everything past the returned size at
       zero. */
    memset(image, 0, capacity * sizeof(uint64_t));
    ec_write_header(bytes, &header);
    ec_write_reloc_section(bytes + EC_FILE_HEADER_SIZE, reloc_sources, num_relocs);
    ec_write_debug_section(bytes + EC_FILE_HEADER_SIZE + reloc_size, debug_sources, num_debug);
    /* The head's byte count is added to the program offset, so pos is the byte position of the
       first program word. */
    size_t pos = header.program_offset + ec_write_program_head(bytes + header.program_offset, num_words);
    for (uint32_t i = 0; i < num_words; ++i) {
        ec_store_field(bytes, pos + EC_FIELD_POS(i), words[i]);
    }
    return size;
}

uint32_t ec_test_get_field(const uint64_t* image, size_t pos)
{
    return ec_read_field((const uint8_t*)image, pos);
}

void ec_test_set_field(uint64_t* image, size_t pos, uint32_t value)
{
    ec_store_field((uint8_t*)image, pos, value);
}
