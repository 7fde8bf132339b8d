# The firmware check application: a UEFI application, built like the driver
# image, that carries the image as bytes, loads it in U-Boot's UEFI under QEMU
# (tests/firmware/run) and checks it against a platform of its own. It also links
# the library objects of the image to run the tables and the engine there.
set(FIRMWARE_DIR ${CMAKE_SOURCE_DIR}/tests/firmware)
set(FIRMWARE_GENERATED ${CMAKE_BINARY_DIR}/firmware-generated)

add_custom_command(OUTPUT ${FIRMWARE_GENERATED}/DriverImageBytes.cpp
  COMMAND ${CMAKE_COMMAND} -E make_directory ${FIRMWARE_GENERATED}
  COMMAND ${CMAKE_COMMAND} -DInput=${DRIVER_IMAGE} -DOutput=${FIRMWARE_GENERATED}/DriverImageBytes.cpp
          -P ${FIRMWARE_DIR}/EmbedImage.cmake
  DEPENDS ${DRIVER_IMAGE} ${FIRMWARE_DIR}/EmbedImage.cmake
  COMMENT "firmware check: embedding ReadyToBootDriver.efi"
  VERBATIM)

add_custom_command(OUTPUT ${FIRMWARE_GENERATED}/ProtocolsImageBytes.cpp
  COMMAND ${CMAKE_COMMAND} -E make_directory ${FIRMWARE_GENERATED}
  COMMAND ${CMAKE_COMMAND} -DInput=${PROTOCOLS_IMAGE} -DOutput=${FIRMWARE_GENERATED}/ProtocolsImageBytes.cpp
          -DName=ProtocolsImage -P ${FIRMWARE_DIR}/EmbedImage.cmake
  DEPENDS ${PROTOCOLS_IMAGE} ${FIRMWARE_DIR}/EmbedImage.cmake
  COMMENT "firmware check: embedding DevicePathProtocols.efi"
  VERBATIM)

# The boot-entry corpus, whose pass through the protocols the check counts the pool calls of.
set(BOOT_PATHS_BYTES ${FIRMWARE_GENERATED}/BootPathsBytes.cpp)
add_custom_command(OUTPUT ${BOOT_PATHS_BYTES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${FIRMWARE_GENERATED}
  COMMAND ${CMAKE_COMMAND} -DInput=${CMAKE_SOURCE_DIR}/bench/boot-paths.txt -DOutput=${BOOT_PATHS_BYTES}
          -DName=BootPaths -P ${FIRMWARE_DIR}/EmbedImage.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/bench/boot-paths.txt ${FIRMWARE_DIR}/EmbedImage.cmake
  COMMENT "firmware check: embedding bench/boot-paths.txt"
  VERBATIM)

set(FIRMWARE_GENERATED_OBJECTS)
foreach(name DriverImageBytes ProtocolsImageBytes BootPathsBytes)
  set(src ${FIRMWARE_GENERATED}/${name}.cpp)
  set(obj ${FIRMWARE_GENERATED}/${name}.obj)
  add_custom_command(OUTPUT ${obj}
    COMMAND ${IMAGE_CXX} ${IMAGE_CXX_FLAGS} -c ${src} -o ${obj}
    DEPENDS ${src}
    COMMENT "firmware check: ${name}.cpp"
    VERBATIM)
  list(APPEND FIRMWARE_GENERATED_OBJECTS ${obj})
endforeach()

file(GLOB FIRMWARE_SOURCES CONFIGURE_DEPENDS ${FIRMWARE_DIR}/*.cpp)
list(APPEND FIRMWARE_SOURCES ${CMAKE_SOURCE_DIR}/tests/support/LossyForms.cpp)
image_objects(FIRMWARE_OBJECTS firmware-objects ${FIRMWARE_SOURCES})

set(FIRMWARE_CHECK_IMAGE ${CMAKE_BINARY_DIR}/FirmwareCheck.efi)
add_custom_command(OUTPUT ${FIRMWARE_CHECK_IMAGE}
  COMMAND ${IMAGE_LINK} /nologo /nodefaultlib /subsystem:efi_application /entry:CheckEntry
          /opt:ref /debug:none /out:${FIRMWARE_CHECK_IMAGE}
          ${FIRMWARE_OBJECTS} ${FIRMWARE_GENERATED_OBJECTS} ${DRIVER_OBJECTS}
  DEPENDS ${FIRMWARE_OBJECTS} ${FIRMWARE_GENERATED_OBJECTS} ${DRIVER_OBJECTS}
  COMMENT "firmware check: linking FirmwareCheck.efi"
  VERBATIM)
add_custom_target(firmware_check ALL DEPENDS ${FIRMWARE_CHECK_IMAGE})

# The check on AArch64 and RISC-V 64: the same application without the driver's
# checks (the ready-to-boot driver is x86-64 only), carrying that architecture's
# protocols image.
set(ELF_FIRMWARE_SOURCES ${FIRMWARE_SOURCES})
list(REMOVE_ITEM ELF_FIRMWARE_SOURCES ${FIRMWARE_DIR}/DriverChecks.cpp ${FIRMWARE_DIR}/Platform.cpp)
foreach(arch aarch64 riscv64)
  set(bytes ${FIRMWARE_GENERATED}/${arch}/ProtocolsImageBytes.cpp)
  add_custom_command(OUTPUT ${bytes}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${FIRMWARE_GENERATED}/${arch}
    COMMAND ${CMAKE_COMMAND} -DInput=${${arch}_PROTOCOLS_IMAGE} -DOutput=${bytes} -DName=ProtocolsImage
            -P ${FIRMWARE_DIR}/EmbedImage.cmake
    DEPENDS ${${arch}_PROTOCOLS_IMAGE} ${FIRMWARE_DIR}/EmbedImage.cmake
    COMMENT "firmware check: embedding ${arch}/DevicePathProtocols.efi"
    VERBATIM)
  elf_objects(${arch} ${arch}_FIRMWARE_OBJECTS firmware-objects ${ELF_FIRMWARE_SOURCES} ${bytes} ${BOOT_PATHS_BYTES}
              FLAGS "-DCHECK_ARCHITECTURE=\"${${arch}_NAME}\"")
  elf_image(${arch} FirmwareCheck.efi CheckEntry 10 ${${arch}_FIRMWARE_OBJECTS} ${${arch}_LIBRARY_OBJECTS})
  add_custom_target(firmware_check_${arch} ALL DEPENDS ${CMAKE_BINARY_DIR}/${arch}/FirmwareCheck.efi)
endforeach()

include(${FIRMWARE_DIR}/bootmgr/BootApps.cmake)
