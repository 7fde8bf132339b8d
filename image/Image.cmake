# The driver image: every library source compiled freestanding for the UEFI x64
# target and linked by lld-link into a PE32+ boot-service driver.
include(${CMAKE_SOURCE_DIR}/image/CodeFlags.cmake)
find_program(IMAGE_LINK NAMES lld-link lld-link-14 REQUIRED)
set(IMAGE_CXX_FLAGS --target=x86_64-unknown-windows ${IMAGE_CODE_FLAGS})

# Compiles Sources into objects under Dir; the object list goes to OutVar.
function(image_objects OutVar Dir)
  set(objects)
  foreach(src ${ARGN})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
    string(REPLACE "/" "_" stem ${rel})
    set(obj ${CMAKE_BINARY_DIR}/${Dir}/${stem}.obj)
    image_code_flags(extra ${src})
    add_custom_command(OUTPUT ${obj}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/${Dir}
      COMMAND ${IMAGE_CXX} ${IMAGE_CXX_FLAGS} ${extra} -MD -MF ${obj}.d -c ${src} -o ${obj}
      DEPENDS ${src}
      DEPFILE ${obj}.d
      COMMENT "image: ${rel}"
      VERBATIM)
    list(APPEND objects ${obj})
  endforeach()
  set(${OutVar} ${objects} PARENT_SCOPE)
endfunction()

file(GLOB IMAGE_ONLY_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/image/*.cpp)
# The protocol image's entry point is linked by image/ProtocolsImage.cmake alone.
list(REMOVE_ITEM IMAGE_ONLY_SOURCES ${CMAKE_SOURCE_DIR}/image/ProtocolsEntry.cpp)
image_objects(DRIVER_OBJECTS image-objects ${LIBRARY_SOURCES} ${IMAGE_ONLY_SOURCES})

# The constant data goes into the code section, as firmware images usually have it:
# read-only either way, and one section fewer keeps the headers within 512 bytes.
set(DRIVER_IMAGE ${CMAKE_BINARY_DIR}/ReadyToBootDriver.efi)
# The linker map, for bench/image-sizes.
set(DRIVER_MAP ${CMAKE_BINARY_DIR}/ReadyToBootDriver.map)
add_custom_command(OUTPUT ${DRIVER_IMAGE}
  COMMAND ${IMAGE_LINK} /nologo /nodefaultlib /subsystem:efi_boot_service_driver /entry:DriverEntry
          /opt:ref /opt:icf /merge:.rdata=.text /debug:none /map:${DRIVER_MAP} /out:${DRIVER_IMAGE}
          ${DRIVER_OBJECTS}
  BYPRODUCTS ${DRIVER_MAP}
  DEPENDS ${DRIVER_OBJECTS}
  COMMENT "image: linking ReadyToBootDriver.efi"
  VERBATIM)
add_custom_target(driver_image ALL DEPENDS ${DRIVER_IMAGE})
