# FIRST.EFI and SECOND.EFI, the two UEFI applications the boot-manager scenario of
# tests/firmware/run puts on a disk image's ESP: one source built twice, on the
# library's objects and the check's console; for x86-64 (boot-apps/) and, as loaders
# like a distribution's \EFI\BOOT\BOOTAA64.EFI, for AArch64 (aarch64/boot-apps/).
# Included by tests/firmware/Firmware.cmake, after the AArch64 check's objects.
set(BOOT_APP_SOURCE ${FIRMWARE_DIR}/bootmgr/BootApp.cpp)
# The library and the compiler-support routines, without the directives that keep
# every table: an application keeps what it calls.
set(BOOT_APP_LIBRARY_OBJECTS ${DRIVER_OBJECTS})
list(FILTER BOOT_APP_LIBRARY_OBJECTS EXCLUDE REGEX "/image_ImageTables\\.cpp\\.obj$")
set(BOOT_APP_CONSOLE_OBJECT ${CMAKE_BINARY_DIR}/firmware-objects/tests_firmware_Console.cpp.obj)

set(BOOT_APP_IMAGES)
foreach(app FIRST:1 SECOND:2)
  string(REPLACE ":" ";" app ${app})
  list(GET app 0 name)
  list(GET app 1 number)
  set(obj ${CMAKE_BINARY_DIR}/boot-app-objects/${name}.obj)
  set(image ${CMAKE_BINARY_DIR}/boot-apps/${name}.EFI)
  add_custom_command(OUTPUT ${obj}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/boot-app-objects
    COMMAND ${IMAGE_CXX} ${IMAGE_CXX_FLAGS} -DBOOT_APP=${number} -MD -MF ${obj}.d -c ${BOOT_APP_SOURCE} -o ${obj}
    DEPENDS ${BOOT_APP_SOURCE}
    DEPFILE ${obj}.d
    COMMENT "boot app: ${name}.EFI"
    VERBATIM)
  add_custom_command(OUTPUT ${image}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/boot-apps
    COMMAND ${IMAGE_LINK} /nologo /nodefaultlib /subsystem:efi_application /entry:BootAppEntry
            /opt:ref /opt:icf /merge:.rdata=.text /debug:none /out:${image}
            ${obj} ${BOOT_APP_CONSOLE_OBJECT} ${BOOT_APP_LIBRARY_OBJECTS}
    DEPENDS ${obj} ${BOOT_APP_CONSOLE_OBJECT} ${BOOT_APP_LIBRARY_OBJECTS}
    COMMENT "boot app: linking ${name}.EFI"
    VERBATIM)
  list(APPEND BOOT_APP_IMAGES ${image})
endforeach()

# AArch64: through the ELF route of image/ElfImages.cmake, subsystem 10 (application).
foreach(app FIRST:1 SECOND:2)
  string(REPLACE ":" ";" app ${app})
  list(GET app 0 name)
  list(GET app 1 number)
  elf_objects(aarch64 objects boot-app-objects/${name} ${BOOT_APP_SOURCE} FLAGS -DBOOT_APP=${number})
  elf_image(aarch64 boot-apps/${name}.EFI BootAppEntry 10 ${objects}
            ${CMAKE_BINARY_DIR}/aarch64/firmware-objects/tests_firmware_Console.cpp.o ${aarch64_LIBRARY_OBJECTS})
  list(APPEND BOOT_APP_IMAGES ${CMAKE_BINARY_DIR}/aarch64/boot-apps/${name}.EFI)
endforeach()
add_custom_target(boot_apps ALL DEPENDS ${BOOT_APP_IMAGES})
