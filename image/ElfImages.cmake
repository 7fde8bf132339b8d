# The AArch64 and RISC-V 64 images: the library compiled to ELF objects, linked into
# one section (image/pe/Image.ld) and made PE32+ by elf-to-pe (image/pe/ElfToPe.cpp).
# lld-link's AArch64 code has neither the machine outliner nor the tiny code model
# (one instruction for an address rather than two), and the protocols image needs
# both to stay within 32 KiB; lld-link has no RISC-V at all. Included by
# image/ProtocolsImage.cmake.
find_program(IMAGE_ELF_LINK NAMES ld.lld ld.lld-14 REQUIRED)
# ld.lld 14 does not relax RISC-V calls to one instruction; GNU as and ld do, which
# the RISC-V protocols image needs to stay within 32 KiB (below).
find_program(RISCV64_AS NAMES riscv64-linux-gnu-as REQUIRED)
find_program(RISCV64_LINK NAMES riscv64-linux-gnu-ld REQUIRED)
add_executable(elf-to-pe ${CMAKE_SOURCE_DIR}/image/pe/ElfToPe.cpp)
target_include_directories(elf-to-pe PRIVATE ${CMAKE_SOURCE_DIR})
set(IMAGE_LINKER_SCRIPT ${CMAKE_SOURCE_DIR}/image/pe/Image.ld)

# UEFI_IMAGE_ELF gives uefi/Uefi.h the image's settings on an ELF target. The frame
# pointer would be kept by default there, instructions in every call that nothing
# reads. x18 is the platform's register on AArch64 (U-Boot keeps its global data
# there). RISC-V: the base integer instructions with multiply, atomics and the
# compressed forms, no floating point; code anywhere, reached from the pc.
set(ELF_CODE_FLAGS -DUEFI_IMAGE_ELF ${IMAGE_CODE_FLAGS} -fno-pic -fomit-frame-pointer -fno-asynchronous-unwind-tables
    -fno-unwind-tables)
set(aarch64_CXX_FLAGS --target=aarch64-none-elf ${ELF_CODE_FLAGS} -mcmodel=tiny -ffixed-x18)
set(riscv64_CXX_FLAGS ${ELF_CODE_FLAGS})
list(REMOVE_ITEM riscv64_CXX_FLAGS -mno-red-zone -mno-stack-arg-probe -mgeneral-regs-only)
list(PREPEND riscv64_CXX_FLAGS --target=riscv64-unknown-elf -march=rv64imac -mabi=lp64 -mcmodel=medany)
set(aarch64_NAME AArch64)
set(riscv64_NAME "RISC-V 64")

# elf_objects(Arch OutVar Dir Sources... [FLAGS Flags...]): compiles the sources into
# objects under Arch/Dir.
function(elf_objects Arch OutVar Dir)
  cmake_parse_arguments(PARSE_ARGV 3 Obj "" "" "FLAGS")
  set(objects)
  foreach(src ${Obj_UNPARSED_ARGUMENTS})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
    string(REPLACE "/" "_" stem ${rel})
    set(obj ${CMAKE_BINARY_DIR}/${Arch}/${Dir}/${stem}.o)
    image_code_flags(extra ${src})
    add_custom_command(OUTPUT ${obj}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/${Arch}/${Dir}
      COMMAND ${IMAGE_CXX} ${${Arch}_CXX_FLAGS} ${Obj_FLAGS} ${extra} -MD -MF ${obj}.d -c ${src} -o ${obj}
      DEPENDS ${src}
      DEPFILE ${obj}.d
      COMMENT "${Arch} image: ${rel}"
      VERBATIM)
    list(APPEND objects ${obj})
  endforeach()
  set(${OutVar} ${objects} PARENT_SCOPE)
endfunction()

# elf_image(Arch Image Entry Subsystem Objects...): links the objects with ld.lld into
# Arch/Image (Image may name a folder under Arch), with its linker map beside it.
function(elf_image Arch Image Entry Subsystem)
  set(dir ${CMAKE_BINARY_DIR}/${Arch})
  get_filename_component(image_dir ${dir}/${Image} DIRECTORY)
  add_custom_command(OUTPUT ${dir}/${Image}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${image_dir}
    COMMAND ${IMAGE_ELF_LINK} -T ${IMAGE_LINKER_SCRIPT} --emit-relocs -e ${Entry} --gc-sections --icf=all
            -Map ${dir}/${Image}.map -o ${dir}/${Image}.elf ${ARGN}
    COMMAND $<TARGET_FILE:elf-to-pe> --subsystem ${Subsystem} ${dir}/${Image}.elf ${dir}/${Image}
    BYPRODUCTS ${dir}/${Image}.elf ${dir}/${Image}.map
    DEPENDS ${ARGN} ${IMAGE_LINKER_SCRIPT} elf-to-pe
    COMMENT "${Arch} image: linking ${Image}"
    VERBATIM)
endfunction()

# DevicePathProtocols.efi for each, as image/ProtocolsImage.cmake builds it for x86-64:
# the library with link-time optimisation, the compiler-support routines without.
foreach(arch aarch64 riscv64)
  elf_objects(${arch} ${arch}_PROTOCOLS_LTO protocols-objects ${LIBRARY_SOURCES}
              ${CMAKE_SOURCE_DIR}/image/ProtocolsEntry.cpp FLAGS -flto)
  elf_objects(${arch} ${arch}_SUPPORT_OBJECTS protocols-objects ${CMAKE_SOURCE_DIR}/image/ImageSupport.cpp)
  set(${arch}_PROTOCOLS_IMAGE ${CMAKE_BINARY_DIR}/${arch}/DevicePathProtocols.efi)
  # The library's ordinary objects, for the firmware check.
  elf_objects(${arch} ${arch}_LIBRARY_OBJECTS library-objects ${LIBRARY_SOURCES}
              ${CMAKE_SOURCE_DIR}/image/ImageSupport.cpp)
endforeach()
elf_image(aarch64 DevicePathProtocols.efi DevicePathProtocolsEntry 11 ${aarch64_PROTOCOLS_LTO}
          ${aarch64_SUPPORT_OBJECTS})

# RISC-V: ld.lld optimises the whole library and writes it as assembly; GNU as
# assembles it with the relaxation marks that LLVM 14's assembler leaves out, and GNU
# ld turns most calls, two instructions, into one. The assembly's attributes name the
# base instructions alone, and GNU as knows nothing of address-significance tables:
# both lines go.
set(RISCV64_LTO_ASM ${CMAKE_BINARY_DIR}/riscv64/DevicePathProtocols.lto.s)
set(RISCV64_LTO_OBJECT ${CMAKE_BINARY_DIR}/riscv64/DevicePathProtocols.lto.o)
set(RISCV64_PROTOCOLS_ELF ${CMAKE_BINARY_DIR}/riscv64/DevicePathProtocols.efi.elf)
add_custom_command(OUTPUT ${RISCV64_LTO_OBJECT}
  COMMAND ${IMAGE_ELF_LINK} --lto-emit-asm -e DevicePathProtocolsEntry --gc-sections -o ${RISCV64_LTO_ASM}
          ${riscv64_PROTOCOLS_LTO} ${riscv64_SUPPORT_OBJECTS}
  COMMAND sed -i -e "/^[[:space:]]*\\.attribute/d" -e "/^[[:space:]]*\\.addrsig/d" ${RISCV64_LTO_ASM}
  COMMAND ${RISCV64_AS} -march=rv64imac -mabi=lp64 -o ${RISCV64_LTO_OBJECT} ${RISCV64_LTO_ASM}
  BYPRODUCTS ${RISCV64_LTO_ASM}
  DEPENDS ${riscv64_PROTOCOLS_LTO} ${riscv64_SUPPORT_OBJECTS}
  COMMENT "riscv64 image: optimising DevicePathProtocols.efi's code"
  VERBATIM)
add_custom_command(OUTPUT ${riscv64_PROTOCOLS_IMAGE}
  COMMAND ${RISCV64_LINK} -T ${IMAGE_LINKER_SCRIPT} --emit-relocs -e DevicePathProtocolsEntry --gc-sections
          -Map ${CMAKE_BINARY_DIR}/riscv64/DevicePathProtocols.efi.map -o ${RISCV64_PROTOCOLS_ELF}
          ${RISCV64_LTO_OBJECT} ${riscv64_SUPPORT_OBJECTS}
  COMMAND $<TARGET_FILE:elf-to-pe> --subsystem 11 ${RISCV64_PROTOCOLS_ELF} ${riscv64_PROTOCOLS_IMAGE}
  BYPRODUCTS ${RISCV64_PROTOCOLS_ELF} ${CMAKE_BINARY_DIR}/riscv64/DevicePathProtocols.efi.map
  DEPENDS ${RISCV64_LTO_OBJECT} ${riscv64_SUPPORT_OBJECTS} ${IMAGE_LINKER_SCRIPT} elf-to-pe
  COMMENT "riscv64 image: linking DevicePathProtocols.efi"
  VERBATIM)
add_custom_target(protocols_image_elf ALL DEPENDS ${aarch64_PROTOCOLS_IMAGE} ${riscv64_PROTOCOLS_IMAGE})
