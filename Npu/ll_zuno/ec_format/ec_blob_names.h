/* The naming contract of a blob header (<net>_ecblobs.h): the names its text declares and uses, for the
 * recorder that writes it, the tool that reads it, the device code that calls its functions and the
 * scripts (which get them from `ecforge describe --format blob-header-names`).
 *
 * For a relocatable blob B (one with relocation symbols) the header defines:
 *   B EC_BLOB_IMAGE_SUFFIX            static const uint64_t[]: the complete EC binary file image
 *   B                                 static uint64_t[N]: the runtime copy, relocated on the device
 *   B EC_BLOB_RELOC_TABLE_PTR_SUFFIX  const ECFileEntry *: the relocation table inside the image
 *   B EC_BLOB_PREV_BASES_SUFFIX       ECAddr[R]: base address last applied per symbol
 *   B _ S EC_BLOB_RELOC_IDX_SUFFIX    macro: index of symbol S in the blob's relocation table
 *   B _ S EC_BLOB_BASE_SYMBOL_SUFFIX  macro: device address of the pool that S names
 * (the last two arrays only when the blob has per-inference relocations). A blob without relocation
 * symbols is the constant array B alone, holding the program section. Every constant declaration stands
 * after EC_BLOB_CONST_SECTION_MACRO, every runtime one after EC_BLOB_RUNTIME_SECTION_MACRO, and the
 * header defines both as empty unless the build defined them first. The header ends with the two init
 * functions of the network and the closing lines EC_BLOB_HEADER_END. */
#ifndef EC_BLOB_NAMES_H
#define EC_BLOB_NAMES_H

/* The init functions of network net: called once, and before each inference. */
#define EC_BLOB_NETWORK_INIT(net)   LL_ZUNO_EC_Network_Init_##net
#define EC_BLOB_INFERENCE_INIT(net) LL_ZUNO_EC_Inference_Init_##net

/* The text of a name after macro expansion: EC_BLOB_NAME_TEXT(EC_BLOB_NETWORK_INIT()) is the prefix of
 * every network init function. */
#define EC_BLOB_NAME_TEXT_(name)      #name
#define EC_BLOB_NAME_TEXT(name)       EC_BLOB_NAME_TEXT_(name)
#define EC_BLOB_NETWORK_INIT_PREFIX   EC_BLOB_NAME_TEXT(EC_BLOB_NETWORK_INIT())
#define EC_BLOB_INFERENCE_INIT_PREFIX EC_BLOB_NAME_TEXT(EC_BLOB_INFERENCE_INIT())

#define EC_BLOB_IMAGE_SUFFIX           "_reloc"
#define EC_BLOB_RELOC_TABLE_PTR_SUFFIX "_reloc_table_ptr"
#define EC_BLOB_PREV_BASES_SUFFIX      "_prev_base_addrs"
#define EC_BLOB_RELOC_IDX_SUFFIX       "_RELOC_IDX"
#define EC_BLOB_BASE_SYMBOL_SUFFIX     "_BASE_SYMBOL"

#define EC_BLOB_CONST_SECTION_MACRO   "ECBLOB_CONST_SECTION"
#define EC_BLOB_RUNTIME_SECTION_MACRO "ECBLOB_RUNTIME_SECTION"

/* The cache maintenance header the blob header includes; the board provides it. */
#define EC_BLOB_CACHES_HEADER "ll_zuno_caches_interface.h"

/* The lines that end every complete header; a header without them is what a stopped run left. */
#define EC_BLOB_HEADER_END "#ifdef __cplusplus\n}\n#endif\n\n"

#endif /* EC_BLOB_NAMES_H */
