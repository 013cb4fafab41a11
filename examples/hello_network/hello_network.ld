/* Placement of hello_network's EC programs and pool, to merge into the board's linker script. */
MEMORY
{
  FLASH (rx)  : ORIGIN = 0x70000000, LENGTH = 1M
  SRAM  (rw)  : ORIGIN = 0x34000000, LENGTH = 512K
}

SECTIONS
{
  .ecblob_const : ALIGN(8) { KEEP(*(.ecblob_const)) } > FLASH

  .ecblob_runtime (NOLOAD) : ALIGN(8) { *(.ecblob_runtime) } > SRAM

  _mem_pool_SRAM_hello_network = ORIGIN(SRAM) + 64K;
}
