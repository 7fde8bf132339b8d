# Install rules (cmake --install build --prefix P). The directories are GNUInstallDirs':
# lib/ under a plain prefix, lib/<multiarch>/ when the Debian build asks for it; the
# pkg-config file and the CMake package find the rest relative to themselves. The
# Debian packages are built from packaging/debian/ (packaging/build-debs).
if(FUZZ)
  return()
endif()
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS devicepath devicepath_static EXPORT DevicePathTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${CMAKE_SOURCE_DIR}/include/devicepath/devicepath.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/devicepath)

# The .pc file's prefix counted up from its own folder.
file(RELATIVE_PATH PC_PREFIX /root/${CMAKE_INSTALL_LIBDIR}/pkgconfig /root)
file(RELATIVE_PATH PC_LIBDIR /root /root/${CMAKE_INSTALL_LIBDIR})
file(RELATIVE_PATH PC_INCLUDEDIR /root /root/${CMAKE_INSTALL_INCLUDEDIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/devicepath.pc.in ${CMAKE_BINARY_DIR}/packaging/devicepath.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/devicepath.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

set(DEVICEPATH_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/DevicePath)
install(EXPORT DevicePathTargets NAMESPACE DevicePath:: DESTINATION ${DEVICEPATH_CMAKE_DIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/DevicePathConfig.cmake.in
               ${CMAKE_BINARY_DIR}/packaging/DevicePathConfig.cmake @ONLY)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/packaging/DevicePathConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/packaging/DevicePathConfig.cmake
              ${CMAKE_BINARY_DIR}/packaging/DevicePathConfigVersion.cmake DESTINATION ${DEVICEPATH_CMAKE_DIR})

# Manual pages go in compressed, as Debian wants them; each function's name is a page
# that leads to devicepath(3).
set(PACKAGING_DIR ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${PACKAGING_DIR}/links)
configure_file(${CMAKE_CURRENT_LIST_DIR}/devicepath.3.in ${PACKAGING_DIR}/devicepath.3 @ONLY)
add_custom_command(OUTPUT ${PACKAGING_DIR}/devicepath.3.gz
                   COMMAND gzip -9nc ${PACKAGING_DIR}/devicepath.3 > ${PACKAGING_DIR}/devicepath.3.gz
                   DEPENDS ${PACKAGING_DIR}/devicepath.3 VERBATIM)
add_custom_target(packaging_files ALL DEPENDS ${PACKAGING_DIR}/devicepath.3.gz)
install(FILES ${PACKAGING_DIR}/devicepath.3.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man3)
set(DEVICEPATH_FUNCTIONS dp_from_text dp_to_text dp_node_from_text dp_node_to_text dp_from_text_detailed
                         dp_node_from_text_detailed dp_path_node dp_same_target dp_load_option_parse dp_load_option_build dp_free
                         dp_version)
foreach(function ${DEVICEPATH_FUNCTIONS})
  file(CREATE_LINK devicepath.3.gz ${PACKAGING_DIR}/links/${function}.3.gz SYMBOLIC)
  install(FILES ${PACKAGING_DIR}/links/${function}.3.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man3)
endforeach()
install(FILES ${CMAKE_CURRENT_LIST_DIR}/devpath.bash-completion DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME devpath)
# The schema every --json output of devpath follows.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/devpath.schema.json DESTINATION ${CMAKE_INSTALL_DATADIR}/devpath)
# zsh finds a completion by its file name, _devpath, in its vendor folder.
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/devpath.zsh-completion)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/devpath.zsh-completion DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions
          RENAME _devpath)
endif()
# Last of the install rules: a manual page another folder installs as it stands
# (devpath(1), from tools/) is compressed in place.
install(CODE [[
  file(GLOB pages "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/man/man[1-8]/*.[1-8]")
  foreach(page IN LISTS pages)
    execute_process(COMMAND gzip -9nf "${page}" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "cannot compress ${page}")
    endif()
  endforeach()
]])
