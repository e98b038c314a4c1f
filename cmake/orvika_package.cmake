# The model as a library for other CMake projects:
#
#     find_package(orvika REQUIRED)
#     target_link_libraries(app PRIVATE orvika::model)
#
# orvika::model brings the coefficient table, orvika_wex and the model core
# (orvika_model), the scenario preparation and batch evaluation of the driver
# (orvika_driver) and the two libraries below them. The headers keep their
# folders under <prefix>/include/orvika: a caller writes
# #include <orvika/model/orvika_wex.hpp>, and the headers' own includes
# ("runtime/fl.hpp") resolve from include/orvika, as in this tree.

add_library(orvika_package INTERFACE)
target_link_libraries(orvika_package INTERFACE orvika_driver orvika_model orvika_textio orvika_runtime)
target_include_directories(orvika_package INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
target_compile_features(orvika_package INTERFACE cxx_std_20)
set_target_properties(orvika_package PROPERTIES EXPORT_NAME model)

install(TARGETS orvika_package orvika_driver orvika_model orvika_textio orvika_runtime
        EXPORT orvikaTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
# Headers by folder, so that files added to a folder are installed with it.
install(DIRECTORY runtime model textio driver
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/orvika
        FILES_MATCHING PATTERN "*.hpp")

set(orvika_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/orvika)
install(EXPORT orvikaTargets NAMESPACE orvika:: DESTINATION ${orvika_package_dir})

include(CMakePackageConfigHelpers)
configure_package_config_file(cmake/orvikaConfig.cmake.in
                              ${CMAKE_CURRENT_BINARY_DIR}/orvikaConfig.cmake
                              INSTALL_DESTINATION ${orvika_package_dir})
# Before 1.0 a minor version may change the interface.
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/orvikaConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/orvikaConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/orvikaConfigVersion.cmake
        DESTINATION ${orvika_package_dir})
