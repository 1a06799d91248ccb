# cmake --install: the kit a host integrator or a module developer needs.
#
#   bin/heurap-host                          the command-line host
#   lib/heurap/libheurap_fake.so             the module, where a plug-in goes
#   lib/libheurap_host.a                     the host library
#   include/oru/..., include/content_filtering/.../interfaces/...,
#   include/heurap_fake/version.h            the public interface headers
#   include/heurap_host/...                  the host library's headers
#   lib/cmake/HeurapFake/                    find_package(HeurapFake 1 COMPONENTS host)
#   lib/pkgconfig/heurap-fake.pc             the same for pkg-config
#   share/heurap_fake/samples/               the command-line host's inputs
#   share/heurap_fake/report.schema.json     the JSON Schema of the JSON reports
#   share/man/man1/heurap-host.1, share/doc/heurap_fake/integrators_guide.md
#   share/doc/heurap_fake/examples/          the example host and module test
#
# Every directory is GNUInstallDirs', and every file finds the others relative
# to itself, so an installed prefix may be moved.
include(CMakePackageConfigHelpers)

set(HEURAP_MODULE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/heurap)
set(HEURAP_CMAKE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/HeurapFake)

# One name per exported target: HeurapFake::interfaces, HeurapFake::module,
# HeurapFake::host and HeurapFake::heurap-host.
set_target_properties(heurap_interfaces PROPERTIES EXPORT_NAME interfaces)
set_target_properties(heurap_fake PROPERTIES EXPORT_NAME module)
set_target_properties(heurap_host PROPERTIES EXPORT_NAME host)
set_target_properties(heurap_road PROPERTIES EXPORT_NAME road)

install(TARGETS heurap_fake EXPORT HeurapFakeTargets
  LIBRARY DESTINATION ${HEURAP_MODULE_INSTALL_DIR})
install(TARGETS heurap_interfaces heurap_host heurap_road EXPORT HeurapFakeTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
# The public interface headers, each at its path from the repository root:
# the very set the host library compiles against (heurap_interfaces).
foreach(header IN LISTS HEURAP_PUBLIC_HEADERS)
  get_filename_component(folder ${header} DIRECTORY)
  install(FILES ${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${folder})
endforeach()
get_filename_component(folder ${HEURAP_VERSION_HEADER} DIRECTORY)
install(FILES ${HEURAP_INTERFACES_ROOT}/${HEURAP_VERSION_HEADER}
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${folder})
install(DIRECTORY host/doubles/include/heurap_host host/road/include/heurap_road
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

if(TARGET heurap_host_cli)
  set_target_properties(heurap_host_cli PROPERTIES EXPORT_NAME heurap-host)
  install(TARGETS heurap_host_cli EXPORT HeurapFakeTargets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(DIRECTORY samples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/heurap_fake/samples)
  install(FILES tools/cli/heurap-host.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # The contract of the JSON and JSON Lines reports, for a CI script's validator.
  install(FILES tools/cli/report.schema.json DESTINATION ${CMAKE_INSTALL_DATADIR}/heurap_fake)
endif()
install(FILES docs/integrators_guide.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The example host and the example test, as sources a reader builds against
# the installed package.
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# The CMake package.
install(EXPORT HeurapFakeTargets NAMESPACE HeurapFake::
  DESTINATION ${HEURAP_CMAKE_INSTALL_DIR})
set(HEURAP_MODULE_INSTALL_FILE ${HEURAP_MODULE_INSTALL_DIR}/libheurap_fake${CMAKE_SHARED_MODULE_SUFFIX})
configure_package_config_file(cmake/HeurapFakeConfig.cmake.in
  ${PROJECT_BINARY_DIR}/HeurapFakeConfig.cmake
  INSTALL_DESTINATION ${HEURAP_CMAKE_INSTALL_DIR}
  PATH_VARS HEURAP_MODULE_INSTALL_FILE)
# The version file also refuses a consumer of the other bitness.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/HeurapFakeConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/HeurapFakeConfig.cmake
              ${PROJECT_BINARY_DIR}/HeurapFakeConfigVersion.cmake
  DESTINATION ${HEURAP_CMAKE_INSTALL_DIR})

# The pkg-config file: every path relative to the file's own directory.
file(RELATIVE_PATH HEURAP_PC_PREFIX_FROM_PCDIR
     ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" HEURAP_PC_PREFIX_FROM_PCDIR "${HEURAP_PC_PREFIX_FROM_PCDIR}")
file(RELATIVE_PATH HEURAP_PC_INCLUDEDIR ${CMAKE_INSTALL_PREFIX} ${CMAKE_INSTALL_FULL_INCLUDEDIR})
file(RELATIVE_PATH HEURAP_PC_LIBDIR ${CMAKE_INSTALL_PREFIX} ${CMAKE_INSTALL_FULL_LIBDIR})
configure_file(cmake/heurap-fake.pc.in ${PROJECT_BINARY_DIR}/heurap-fake.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/heurap-fake.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
