# The AArch64 images: the library compiled to ELF objects, linked by ld.lld into one
# section (image/pe/Image.ld) and made PE32+ by elf-to-pe (image/pe/ElfToPe.cpp).
# lld-link's AArch64 code has neither the machine outliner nor the tiny code model
# (one instruction for an address rather than two), and the protocols image needs
# both to stay within 32 KiB. Included by image/ProtocolsImage.cmake.
find_program(IMAGE_ELF_LINK NAMES ld.lld ld.lld-14 REQUIRED)
add_executable(elf-to-pe ${CMAKE_SOURCE_DIR}/image/pe/ElfToPe.cpp)
set(IMAGE_LINKER_SCRIPT ${CMAKE_SOURCE_DIR}/image/pe/Image.ld)

# UEFI_IMAGE_ELF gives uefi/Uefi.h the image's settings on an ELF target. x18 is the
# platform's register on AArch64 (U-Boot keeps its global data there). The frame
# pointer is kept by default there, two instructions a call that nothing reads.
set(AARCH64_CXX_FLAGS --target=aarch64-none-elf -DUEFI_IMAGE_ELF ${IMAGE_CODE_FLAGS}
    -mcmodel=tiny -ffixed-x18 -fno-pic -fomit-frame-pointer -fno-asynchronous-unwind-tables -fno-unwind-tables)
set(AARCH64_DIR ${CMAKE_BINARY_DIR}/aarch64)

# aarch64_objects(OutVar Dir Sources... [FLAGS Flags...]): compiles the sources into
# objects under aarch64/Dir.
function(aarch64_objects OutVar Dir)
  cmake_parse_arguments(PARSE_ARGV 2 Obj "" "" "FLAGS")
  set(objects)
  foreach(src ${Obj_UNPARSED_ARGUMENTS})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
    string(REPLACE "/" "_" stem ${rel})
    set(obj ${AARCH64_DIR}/${Dir}/${stem}.o)
    image_code_flags(extra ${src})
    add_custom_command(OUTPUT ${obj}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${AARCH64_DIR}/${Dir}
      COMMAND ${IMAGE_CXX} ${AARCH64_CXX_FLAGS} ${Obj_FLAGS} ${extra} -MD -MF ${obj}.d -c ${src} -o ${obj}
      DEPENDS ${src}
      DEPFILE ${obj}.d
      COMMENT "aarch64 image: ${rel}"
      VERBATIM)
    list(APPEND objects ${obj})
  endforeach()
  set(${OutVar} ${objects} PARENT_SCOPE)
endfunction()

# aarch64_image(Image Entry Subsystem Objects...): links the objects into aarch64/Image,
# with its linker map beside it.
function(aarch64_image Image Entry Subsystem)
  set(elf ${AARCH64_DIR}/${Image}.elf)
  set(image ${AARCH64_DIR}/${Image})
  add_custom_command(OUTPUT ${image}
    COMMAND ${IMAGE_ELF_LINK} -T ${IMAGE_LINKER_SCRIPT} --emit-relocs -e ${Entry} --gc-sections --icf=all
            -Map ${AARCH64_DIR}/${Image}.map -o ${elf} ${ARGN}
    COMMAND $<TARGET_FILE:elf-to-pe> --subsystem ${Subsystem} ${elf} ${image}
    BYPRODUCTS ${elf} ${AARCH64_DIR}/${Image}.map
    DEPENDS ${ARGN} ${IMAGE_LINKER_SCRIPT} elf-to-pe
    COMMENT "aarch64 image: linking ${Image}"
    VERBATIM)
endfunction()

# DevicePathProtocols.efi for AArch64, as image/ProtocolsImage.cmake builds it for x86-64:
# the library with link-time optimisation, the compiler-support routines without.
aarch64_objects(AARCH64_PROTOCOLS_LTO protocols-objects ${LIBRARY_SOURCES} ${CMAKE_SOURCE_DIR}/image/ProtocolsEntry.cpp
                FLAGS -flto)
aarch64_objects(AARCH64_SUPPORT_OBJECTS protocols-objects ${CMAKE_SOURCE_DIR}/image/ImageSupport.cpp)
set(AARCH64_PROTOCOLS_IMAGE ${AARCH64_DIR}/DevicePathProtocols.efi)
aarch64_image(DevicePathProtocols.efi DevicePathProtocolsEntry 11 ${AARCH64_PROTOCOLS_LTO} ${AARCH64_SUPPORT_OBJECTS})
add_custom_target(protocols_image_aarch64 ALL DEPENDS ${AARCH64_PROTOCOLS_IMAGE})

# The library's ordinary objects, for the AArch64 firmware check.
aarch64_objects(AARCH64_LIBRARY_OBJECTS library-objects ${LIBRARY_SOURCES} ${CMAKE_SOURCE_DIR}/image/ImageSupport.cpp)
