# DevicePathProtocols.efi: a second boot-service driver from the library's sources,
# whose entry point publishes the device-path protocols. Included after
# image/Image.cmake, whose compiler settings it uses.
#
# The library is compiled a second time here, for link-time optimisation: the
# protocols call the path layer with constant arguments (no report, no size limit
# but the utilities'), and across files the optimiser drops what those make dead,
# which the 32 KiB target has no room for. The ready-to-boot image keeps
# its own objects. The compiler-support routines stay ordinary objects, so that the
# optimiser never sees memcpy's body while it may emit calls to it.
# protocols_object(Source Flags...): compiles Source into protocols-objects/ and
# appends the object to PROTOCOLS_OBJECTS.
set(PROTOCOLS_OBJECTS)
function(protocols_object src)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
  string(REPLACE "/" "_" stem ${rel})
  set(obj ${CMAKE_BINARY_DIR}/protocols-objects/${stem}.obj)
  image_code_flags(extra ${src})
  add_custom_command(OUTPUT ${obj}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/protocols-objects
    COMMAND ${IMAGE_CXX} ${IMAGE_CXX_FLAGS} ${ARGN} ${extra} -MD -MF ${obj}.d -c ${src} -o ${obj}
    DEPENDS ${src}
    DEPFILE ${obj}.d
    COMMENT "protocols image: ${rel}"
    VERBATIM)
  set(PROTOCOLS_OBJECTS ${PROTOCOLS_OBJECTS} ${obj} PARENT_SCOPE)
endfunction()

foreach(src ${LIBRARY_SOURCES} ${CMAKE_SOURCE_DIR}/image/ProtocolsEntry.cpp)
  protocols_object(${src} -flto)
endforeach()
protocols_object(${CMAKE_SOURCE_DIR}/image/ImageSupport.cpp)

set(PROTOCOLS_IMAGE ${CMAKE_BINARY_DIR}/DevicePathProtocols.efi)
set(PROTOCOLS_MAP ${CMAKE_BINARY_DIR}/DevicePathProtocols.map)
add_custom_command(OUTPUT ${PROTOCOLS_IMAGE}
  COMMAND ${IMAGE_LINK} /nologo /nodefaultlib /subsystem:efi_boot_service_driver /entry:DevicePathProtocolsEntry
          /opt:ref /opt:icf /merge:.rdata=.text /debug:none /map:${PROTOCOLS_MAP} /out:${PROTOCOLS_IMAGE}
          ${PROTOCOLS_OBJECTS}
  BYPRODUCTS ${PROTOCOLS_MAP}
  DEPENDS ${PROTOCOLS_OBJECTS}
  COMMENT "image: linking DevicePathProtocols.efi"
  VERBATIM)
add_custom_target(protocols_image ALL DEPENDS ${PROTOCOLS_IMAGE})
include(${CMAKE_SOURCE_DIR}/image/ElfImages.cmake)
