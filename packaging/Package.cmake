# Install rules (cmake --install build --prefix P) and the Debian package (cpack -G DEB).
# Paths are the plain lib/ and include/ under the prefix, so that the pkg-config file
# and the CMake package find the rest relative to themselves.
if(FUZZ)
  return()
endif()
include(CMakePackageConfigHelpers)

install(TARGETS devicepath devicepath_static EXPORT DevicePathTargets
        LIBRARY DESTINATION lib ARCHIVE DESTINATION lib)
install(FILES ${CMAKE_SOURCE_DIR}/include/devicepath/devicepath.h DESTINATION include/devicepath)

configure_file(${CMAKE_CURRENT_LIST_DIR}/devicepath.pc.in ${CMAKE_BINARY_DIR}/packaging/devicepath.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/devicepath.pc DESTINATION lib/pkgconfig)

install(EXPORT DevicePathTargets NAMESPACE DevicePath:: DESTINATION lib/cmake/DevicePath)
configure_file(${CMAKE_CURRENT_LIST_DIR}/DevicePathConfig.cmake.in
               ${CMAKE_BINARY_DIR}/packaging/DevicePathConfig.cmake @ONLY)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/packaging/DevicePathConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/packaging/DevicePathConfig.cmake
              ${CMAKE_BINARY_DIR}/packaging/DevicePathConfigVersion.cmake DESTINATION lib/cmake/DevicePath)

# Manual pages and the changelog go in compressed, as Debian wants them.
set(PACKAGING_DIR ${CMAKE_BINARY_DIR}/packaging)
configure_file(${CMAKE_CURRENT_LIST_DIR}/devicepath.3.in ${PACKAGING_DIR}/devicepath.3 @ONLY)
set(PACKAGING_GZIPPED)
# packaging_gzip(Source Name): Name.gz in the packaging folder of the build, from Source.
function(packaging_gzip Source Name)
  add_custom_command(OUTPUT ${PACKAGING_DIR}/${Name}.gz
                     COMMAND gzip -9nc ${Source} > ${PACKAGING_DIR}/${Name}.gz
                     DEPENDS ${Source} VERBATIM)
  set(PACKAGING_GZIPPED ${PACKAGING_GZIPPED} ${PACKAGING_DIR}/${Name}.gz PARENT_SCOPE)
endfunction()
packaging_gzip(${PACKAGING_DIR}/devicepath.3 devicepath.3)
packaging_gzip(${CMAKE_CURRENT_LIST_DIR}/changelog changelog)
add_custom_target(packaging_files ALL DEPENDS ${PACKAGING_GZIPPED})
install(FILES ${PACKAGING_DIR}/devicepath.3.gz DESTINATION share/man/man3)
install(FILES ${PACKAGING_DIR}/changelog.gz DESTINATION share/doc/devpath)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/devpath.bash-completion DESTINATION share/bash-completion/completions
        RENAME devpath)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/devpath.zsh-completion DESTINATION share/zsh/vendor-completions
        RENAME _devpath)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION share/doc/devpath)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME devpath)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Device path maintainers <devicepath@example.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "UEFI device paths and boot entries as text")
# CPack puts the summary first and indents these lines itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "devpath converts UEFI device paths between their text and binary
forms, explains them node by node and lists the boot entries of efivarfs.
libdevicepath is the library under it: a C API with UTF-8 text, a pkg-config
file and a CMake package.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/triggers)
set(CPACK_STRIP_FILES ON)
include(CPack)
