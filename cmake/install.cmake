# cmake --install: the module, the public interface headers and a package
# config, so that a host integrator writes find_package(HeurapFake).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS heurap_fake EXPORT HeurapFakeTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS heurap_interfaces EXPORT HeurapFakeTargets)
# The public interface headers, each at its path from the repository root:
# the very set the host library compiles against (heurap_interfaces).
foreach(header IN LISTS HEURAP_PUBLIC_HEADERS)
  get_filename_component(folder ${header} DIRECTORY)
  install(FILES ${header} DESTINATION include/${folder})
endforeach()

install(EXPORT HeurapFakeTargets NAMESPACE HeurapFake::
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/HeurapFake)
configure_package_config_file(cmake/HeurapFakeConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/HeurapFakeConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/HeurapFake)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/HeurapFakeConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/HeurapFakeConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/HeurapFakeConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/HeurapFake)
