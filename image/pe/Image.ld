/* The layout image/pe/ElfToPe.cpp turns into a PE32+ image: one section, one page
   past the image's base, holding the code, the constants and the data, zero-filled
   data included, so that the base relocations can follow it in the file. */
SECTIONS {
  . = 0x10001000;
  .text : {
    *(.text .text.*)
    *(.rodata .rodata.*)
    *(.data .data.* .sdata .sdata.*)
    *(.bss .bss.* .sbss .sbss.* COMMON)
  }
  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.riscv.attributes) }
}
