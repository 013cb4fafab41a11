/* EC program loader: copies EC programs out of their binary images and patches their relocations. */
#include "blob_loader.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

/* Byte range [start, end) of the relocation section inside an image. */
typedef struct {
    /* Byte offset of the section from the start of the image, read from the header's relocation
       offset field, so the same number also locates the table once it is copied out. */
    uint32_t start;
    /* Taken from the debug offset when the image has a debug section and from the program offset
       otherwise, so the relocation section runs up to whichever section follows it. */
    uint32_t end;
} SectionBounds;

/* Reads field idx of the file header. */
static uint32_t header_field(const uint8_t* file_ptr, uint32_t idx)
{
    return ec_read_field(file_ptr, EC_FIELD_POS(idx));
}

static bool check_file_magic(const uint8_t* file_ptr)
{
    /* Every function that takes an image runs this check first, and a NULL image is turned away
       before any field of it is read. */
    if (file_ptr == NULL || header_field(file_ptr, EC_FILE_MAGIC_IDX) != ECFORGE_BINARY_MAGIC) {
        printf("Error: Epoch Controller binary is invalid\n");
        return false;
    }
    return true;
}

/* First byte after the N entries of a table, as a 64-bit count so that no N can wrap it. */
static uint64_t entries_end(uint32_t num_relocs)
{
    /* The widening to 64 bits happens before the multiply, so a damaged count near UINT32_MAX
       gives a huge end that fails the size checks instead of wrapping to a small one that passes
       them. */
    return EC_FIELD_POS(EC_RELOC_ENTRIES_IDX + (uint64_t)EC_RELOC_ENTRY_FIELDS * num_relocs);
}

static ECRelocEntry read_entry(const ECFileEntry* table, uint32_t idx)
{
    /* Tables handed out as field arrays are read through the same byte-level entry reader that is
       used on the image. */
    return ec_read_reloc_entry((const uint8_t*)table, idx);
}

static void print_invalid_offset(uint32_t offset)
{
    printf("Error: Offset %lu in Epoch Controller binary is invalid\n", (unsigned long)offset);
}

/* The relocation section must start after the file header on a word boundary and end no earlier
 * than it starts; the writer always lays it out that way, so anything else is a damaged image. */
static bool get_reloc_section(const uint8_t* file_ptr, SectionBounds* bounds)
{
    uint32_t debug_offset = header_field(file_ptr, EC_FILE_DEBUG_OFFSET_IDX);
    bounds->start = header_field(file_ptr, EC_FILE_RELOC_OFFSET_IDX);
    /* A zero debug offset means the image has no debug section. */
    bounds->end = debug_offset != 0 ? debug_offset : header_field(file_ptr, EC_FILE_PROGRAM_OFFSET_IDX);
    if (bounds->start < EC_FILE_HEADER_SIZE || bounds->start % EC_FILE_ENTRY_SIZE != 0 ||
        bounds->end < bounds->start) {
        printf("Error: Relocation table of Epoch Controller binary is invalid\n");
        return false;
    }
    return true;
}

/* Whether a zero byte ends a name within the size bytes that are left of its section. */
static bool has_terminator(const uint8_t* name, uint32_t size)
{
    /* The scan never reads past the section end, so a name that passes can later be compared with
       strcmp without running off the table. */
    for (uint32_t i = 0; i < size; ++i) {
        if (name[i] == 0) {
            return true;
        }
    }
    return false;
}

/* Checks that the entries, every offsets array and every zero-terminated name of a table lie in
 * the table_size bytes the image gives it, and after the entries. */
static bool check_reloc_table_contents(const uint8_t* table_bytes, uint32_t table_size)
{
    /* A table needs room for at least its count field, and the count must leave room for all of
       its entries before any entry is read. */
    if (table_size < EC_FILE_ENTRY_SIZE ||
        entries_end(ec_read_field(table_bytes, EC_FIELD_POS(EC_RELOC_COUNT_IDX))) > table_size) {
        printf("Error: Relocation table of Epoch Controller binary is invalid\n");
        return false;
    }
    uint32_t num_relocs = ec_read_field(table_bytes, EC_FIELD_POS(EC_RELOC_COUNT_IDX));
    uint64_t first_free = entries_end(num_relocs);
    for (uint32_t k = 0; k < num_relocs; ++k) {
        ECRelocEntry entry = ec_read_reloc_entry(table_bytes, k);
        /* Each offsets array must be field-aligned, start after the entries and fit its num_values
           fields, with the product taken in 64 bits. Example with 4-byte fields: table_size 64,
           array_offset 48 and num_values 5 give 48 + 20 = 68 > 64, which is rejected. */
        if (entry.array_offset % EC_FILE_ENTRY_SIZE != 0 || entry.array_offset < first_free ||
            entry.array_offset + (uint64_t)entry.num_values * EC_FILE_ENTRY_SIZE > table_size) {
            print_invalid_offset(entry.array_offset);
            return false;
        }
        /* The name must start after the entries and inside the table, and its zero byte must come
           before the table ends. */
        if (entry.name_offset < first_free || entry.name_offset >= table_size ||
            !has_terminator(table_bytes + entry.name_offset, table_size - entry.name_offset)) {
            print_invalid_offset(entry.name_offset);
            return false;
        }
    }
    return true;
}

/* Meant for two calls: first with program NULL to learn the word count, then with a buffer of that
   many words. */
bool ec_copy_program(const uint8_t* file_ptr, ECInstr* program, unsigned int* program_size)
{
    if (!check_file_magic(file_ptr)) {
        return false;
    }
    uint32_t program_offset = header_field(file_ptr, EC_FILE_PROGRAM_OFFSET_IDX);
    if (program_offset == 0) {
        printf("Error: Program section offset in binary file is invalid\n");
        return false;
    }
    const uint8_t* section = file_ptr + program_offset;
    /* The program section has its own magic, apart from the file magic checked above. */
    if (ec_read_field(section, EC_FIELD_POS(EC_PROGRAM_MAGIC_IDX)) != ECFORGE_PROGRAM_MAGIC) {
        printf("Error: Invalid magic number of Epoch Controller program\n");
        return false;
    }
    uint32_t size_word = ec_read_field(section, EC_FIELD_POS(EC_PROGRAM_SIZE_IDX));
    /* The needed count (size word + 2) must itself be a word count the caller can be given. */
    if (size_word > UINT32_MAX - EC_PROGRAM_WORDS_IDX) {
        printf("Error: Size %lu of the Epoch Controller program in binary file is invalid\n",
               (unsigned long)size_word);
        return false;
    }
    /* The count covers the magic and size words as well as the program words. Example: a size word
       of 10 gives 12. */
    unsigned int needed = (unsigned int)size_word + EC_PROGRAM_WORDS_IDX;
    if (program == NULL) {
        if (program_size != NULL) {
            *program_size = needed;
        }
        return true;
    }
    /* The alignment and size checks come before any write, so a rejected buffer is left unchanged. */
    if ((uintptr_t)program % 8u != 0) {
        printf("Error: Memory allocated for the Epoch Controller program must be 8-byte aligned\n");
        return false;
    }
    if (program_size == NULL) {
        printf("Error: Size of memory allocated for the Epoch Controller program has not been specified\n");
        return false;
    }
    if (*program_size < needed) {
        printf("Error: Memory allocated for the Epoch Controller program is not sufficient (at least space "
               "for %lu 32-bit words must be allocated)\n",
               (unsigned long)needed);
        return false;
    }
    /* The header words are written directly rather than copied; size_word keeps any bits outside
       EC_PROGRAM_SIZE_MASK, but only the masked count of words is copied, so the copy stays within
       the room checked above. */
    program[EC_PROGRAM_MAGIC_IDX] = ECFORGE_PROGRAM_MAGIC;
    program[EC_PROGRAM_SIZE_IDX] = size_word;
    memcpy(program + EC_PROGRAM_WORDS_IDX, section + EC_FIELD_POS(EC_PROGRAM_WORDS_IDX),
           (size_t)(size_word & EC_PROGRAM_SIZE_MASK) * EC_FILE_ENTRY_SIZE);
    return true;
}

bool ec_copy_reloc_table(const uint8_t* file_ptr, ECFileEntry* reloc_table, unsigned int* reloc_table_size)
{
    if (!check_file_magic(file_ptr)) {
        return false;
    }
    if (header_field(file_ptr, EC_FILE_RELOC_OFFSET_IDX) == 0) {
        printf("Error: Relocation table is not present\n");
        return false;
    }
    SectionBounds bounds;
    if (!get_reloc_section(file_ptr, &bounds)) {
        return false;
    }
    /* This cannot go below zero, because get_reloc_section has already made sure that end is not
       below start. */
    uint32_t byte_size = bounds.end - bounds.start;
    if (byte_size % EC_FILE_ENTRY_SIZE != 0) {
        printf("Error: Size of the relocation table of an Epoch Controller program must be 4-byte aligned\n");
        return false;
    }
    if (!check_reloc_table_contents(file_ptr + bounds.start, byte_size)) {
        return false;
    }
    /* Example: a 40-byte section gives 10 words. */
    unsigned int needed = byte_size / EC_FILE_ENTRY_SIZE;
    if (reloc_table == NULL) {
        if (reloc_table_size != NULL) {
            *reloc_table_size = needed;
        }
        return true;
    }
    if ((uintptr_t)reloc_table % EC_FILE_ENTRY_SIZE != 0) {
        printf("Error: Memory allocated for the relocation table of the Epoch Controller program must be "
               "4-byte aligned\n");
        return false;
    }
    if (reloc_table_size == NULL) {
        printf("Error: Size of memory allocated for the relocation table of the Epoch Controller has not "
               "been specified\n");
        return false;
    }
    if (*reloc_table_size < needed) {
        printf("Error: Memory allocated for the relocation table of the Epoch Controller program is not "
               "sufficient (at least space for %lu 32-bit words must be allocated)\n",
               (unsigned long)needed);
        return false;
    }
    /* The table is copied as raw bytes; its name and array offsets are measured from the table
       start, so the copy works with ec_reloc and ec_get_reloc_id just as the table inside the
       image does. */
    memcpy(reloc_table, file_ptr + bounds.start, byte_size);
    return true;
}

/* Returns a pointer into the image itself, so it stays valid only as long as the image does; an
   absent table gives NULL without printing, unlike ec_copy_reloc_table. */
const ECFileEntry* ec_get_reloc_table_ptr(const uint8_t* file_ptr)
{
    if (!check_file_magic(file_ptr)) {
        return NULL;
    }
    if (header_field(file_ptr, EC_FILE_RELOC_OFFSET_IDX) == 0) {
        return NULL;
    }
    SectionBounds bounds;
    if (!get_reloc_section(file_ptr, &bounds) ||
        !check_reloc_table_contents(file_ptr + bounds.start, bounds.end - bounds.start)) {
        return NULL;
    }
    const uint8_t* table = file_ptr + bounds.start;
    /* The table is handed out as an array of fields, so it must sit on a field boundary in memory. */
    if ((uintptr_t)table % EC_FILE_ENTRY_SIZE != 0) {
        printf("Error: Relocation table of Epoch Controller binary must be 4-byte aligned\n");
        return NULL;
    }
    return (const ECFileEntry*)(const void*)table;
}

unsigned int ec_get_num_relocs(const ECFileEntry* reloc_table_ptr)
{
    return reloc_table_ptr == NULL ? 0u : reloc_table_ptr[EC_RELOC_COUNT_IDX];
}

const char* ec_get_reloc_id(const ECFileEntry* reloc_table_ptr, unsigned int idx)
{
    if (reloc_table_ptr == NULL || idx >= reloc_table_ptr[EC_RELOC_COUNT_IDX]) {
        return NULL;
    }
    ECRelocEntry entry = read_entry(reloc_table_ptr, idx);
    /* A name offset that points into the entries would make the name overlap them, so such an
       entry gives NULL. */
    if (entry.name_offset < entries_end(reloc_table_ptr[EC_RELOC_COUNT_IDX])) {
        return NULL;
    }
    return (const char*)reloc_table_ptr + entry.name_offset;
}

static bool check_reloc_arguments(const ECFileEntry* reloc_table_ptr, const ECInstr* program,
                                  const ECAddr* prev_base)
{
    if (reloc_table_ptr == NULL) {
        printf("Error: Cannot relocate because the pointer to the Epoch Controller relocation table is "
               "invalid\n");
        return false;
    }
    if (program == NULL) {
        printf("Error: Cannot relocate because the pointer to the Epoch Controller program is invalid\n");
        return false;
    }
    if (prev_base == NULL) {
        printf("Error: Cannot relocate because the pointer to the previous base address is invalid\n");
        return false;
    }
    return true;
}

/* Moves the words of one entry from *prev_base to base. Every word offset is checked against the
 * program's size word before the first word changes, so a damaged entry leaves the program as it
 * was. Offsets are distinct words of the program, so an entry cannot list more than it holds. */
static bool apply_entry(const ECFileEntry* table, ECInstr* program, ECRelocEntry entry, ECAddr base,
                        ECAddr* prev_base)
{
    /* The offsets array is read as a field array below, so it must sit on a field boundary after
       the entries. */
    if (entry.array_offset % EC_FILE_ENTRY_SIZE != 0 ||
        entry.array_offset < entries_end(table[EC_RELOC_COUNT_IDX])) {
        print_invalid_offset(entry.array_offset);
        return false;
    }
    /* Only the bits of the size word under EC_PROGRAM_SIZE_MASK count as program words, the same
       count ec_copy_program copies. */
    uint32_t program_words = program[EC_PROGRAM_SIZE_IDX] & EC_PROGRAM_SIZE_MASK;
    if (entry.num_values > program_words) {
        printf("Error: Relocation lists %lu words but the Epoch Controller program holds only %lu\n",
               (unsigned long)entry.num_values, (unsigned long)program_words);
        return false;
    }
    const ECFileEntry* offsets =
        (const ECFileEntry*)(const void*)((const uint8_t*)table + entry.array_offset);
    for (uint32_t i = 0; i < entry.num_values; ++i) {
        if (offsets[i] >= program_words) {
            printf("Error: Relocated word %lu lies beyond the %lu words of the Epoch Controller program\n",
                   (unsigned long)offsets[i], (unsigned long)program_words);
            return false;
        }
    }
    /* With equal bases there is nothing to move, and *prev_base already holds base. */
    if (*prev_base == base) {
        return true;
    }
    /* Adding the difference moves each listed word by the distance between the two bases. Example:
       prev_base 0x1000, base 0x3000, a word holding 0x1010 becomes 0x3010. */
    ECAddr delta = base - *prev_base;
    for (uint32_t i = 0; i < entry.num_values; ++i) {
        program[EC_PROGRAM_WORDS_IDX + offsets[i]] += delta;
    }
    *prev_base = base;
    return true;
}

bool ec_reloc(const ECFileEntry* reloc_table_ptr, ECInstr* program, unsigned int idx, ECAddr base,
              ECAddr* prev_base)
{
    if (!check_reloc_arguments(reloc_table_ptr, program, prev_base)) {
        return false;
    }
    /* Any idx below the count picks the entry of that position, and apply_entry checks its
       contents. */
    uint32_t num_relocs = reloc_table_ptr[EC_RELOC_COUNT_IDX];
    if (idx >= num_relocs) {
        printf("Error: Relocation index %u is out of range (the Epoch Controller relocation table holds %lu "
               "relocations)\n",
               idx, (unsigned long)num_relocs);
        return false;
    }
    return apply_entry(reloc_table_ptr, program, read_entry(reloc_table_ptr, idx), base, prev_base);
}

bool ec_reloc_by_id(const ECFileEntry* reloc_table_ptr, ECInstr* program, const char* id, ECAddr base,
                    ECAddr* prev_base)
{
    if (!check_reloc_arguments(reloc_table_ptr, program, prev_base)) {
        return false;
    }
    if (id == NULL) {
        printf("Error: Cannot relocate because the relocation symbol name is invalid\n");
        return false;
    }
    uint32_t num_relocs = reloc_table_ptr[EC_RELOC_COUNT_IDX];
    /* The search runs in table order and the first name that matches wins, so a later entry with
       the same name is never applied. */
    for (uint32_t k = 0; k < num_relocs; ++k) {
        ECRelocEntry entry = read_entry(reloc_table_ptr, k);
        /* One bad name offset ends the whole search with an error instead of skipping that entry. */
        if (entry.name_offset < entries_end(num_relocs)) {
            print_invalid_offset(entry.name_offset);
            return false;
        }
        if (strcmp((const char*)reloc_table_ptr + entry.name_offset, id) == 0) {
            return apply_entry(reloc_table_ptr, program, entry, base, prev_base);
        }
    }
    /* Reached only when no name matched, which includes a table with no entries. */
    printf("Error: Relocation symbol '%s' not found in Epoch Controller relocation table\n", id);
    return false;
}
