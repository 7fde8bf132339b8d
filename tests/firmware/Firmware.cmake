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

set(FIRMWARE_GENERATED_OBJECTS)
foreach(name DriverImageBytes ProtocolsImageBytes)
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

include(${FIRMWARE_DIR}/bootmgr/BootApps.cmake)

# The check on AArch64: the same application without the driver's checks (the
# ready-to-boot driver is x86-64 only), carrying the AArch64 protocols image.
add_custom_command(OUTPUT ${FIRMWARE_GENERATED}/aarch64/ProtocolsImageBytes.cpp
  COMMAND ${CMAKE_COMMAND} -E make_directory ${FIRMWARE_GENERATED}/aarch64
  COMMAND ${CMAKE_COMMAND} -DInput=${AARCH64_PROTOCOLS_IMAGE} -DOutput=${FIRMWARE_GENERATED}/aarch64/ProtocolsImageBytes.cpp
          -DName=ProtocolsImage -P ${FIRMWARE_DIR}/EmbedImage.cmake
  DEPENDS ${AARCH64_PROTOCOLS_IMAGE} ${FIRMWARE_DIR}/EmbedImage.cmake
  COMMENT "firmware check: embedding aarch64/DevicePathProtocols.efi"
  VERBATIM)
set(AARCH64_FIRMWARE_SOURCES ${FIRMWARE_SOURCES})
list(REMOVE_ITEM AARCH64_FIRMWARE_SOURCES ${FIRMWARE_DIR}/DriverChecks.cpp ${FIRMWARE_DIR}/Platform.cpp)
aarch64_objects(AARCH64_FIRMWARE_OBJECTS firmware-objects ${AARCH64_FIRMWARE_SOURCES}
                ${FIRMWARE_GENERATED}/aarch64/ProtocolsImageBytes.cpp)
set(AARCH64_FIRMWARE_CHECK_IMAGE ${AARCH64_DIR}/FirmwareCheck.efi)
aarch64_image(FirmwareCheck.efi CheckEntry 10 ${AARCH64_FIRMWARE_OBJECTS} ${AARCH64_LIBRARY_OBJECTS})
add_custom_target(firmware_check_aarch64 ALL DEPENDS ${AARCH64_FIRMWARE_CHECK_IMAGE})
