include(CMakePackageConfigHelpers)

install(TARGETS property EXPORT libpropertyTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/libproperty.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set(LIBPROPERTY_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/libproperty)
install(EXPORT libpropertyTargets NAMESPACE libproperty:: DESTINATION ${LIBPROPERTY_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/libpropertyConfig.cmake.in
  ${PROJECT_BINARY_DIR}/libpropertyConfig.cmake
  INSTALL_DESTINATION ${LIBPROPERTY_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/libpropertyConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/libpropertyConfig.cmake
              ${PROJECT_BINARY_DIR}/libpropertyConfigVersion.cmake
  DESTINATION ${LIBPROPERTY_CMAKE_DIR})

configure_file(${PROJECT_SOURCE_DIR}/cmake/libproperty.pc.in
  ${PROJECT_BINARY_DIR}/libproperty.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/libproperty.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
