# orvika as a library for other CMake projects:
#
#     find_package(orvika REQUIRED)
#     target_link_libraries(app PRIVATE orvika::core)
#
# orvika::core is the core library (on orvika::model, orvika::textio and
# orvika::base, each a library of its own, static or, with BUILD_SHARED_LIBS,
# shared) (orvika::model is another name for
# it): the model, the record step, the batch API, the file-pair job over ports
# and the report format, with no process state. Its public headers are the
# list below, installed under <prefix>/include/orvika: a caller writes
# #include <orvika/scenario.hpp>. Nothing private is installed, so a header
# of the tree that is not on the list cannot be included by a caller.

set(orvika_public_headers
  include/orvika/coefficient_table.hpp
  include/orvika/column_batch.hpp
  include/orvika/decimal_number.hpp
  include/orvika/descriptor_port.hpp
  include/orvika/fields.hpp
  include/orvika/file_pair.hpp
  include/orvika/hazard.hpp
  include/orvika/line_port.hpp
  include/orvika/memory_port.hpp
  include/orvika/model.hpp
  include/orvika/motion_map.hpp
  include/orvika/motion_stats.hpp
  include/orvika/number_text.hpp
  include/orvika/period.hpp
  include/orvika/place.hpp
  include/orvika/record.hpp
  include/orvika/report_format.hpp
  include/orvika/rupture.hpp
  include/orvika/scenario.hpp
  include/orvika/scenario_file.hpp
  include/orvika/sites.hpp
  include/orvika/thread_pool.hpp
  include/orvika/unit.hpp
)

install(TARGETS orvika_base orvika_textio orvika_model orvika_core EXPORT orvikaTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${orvika_public_headers} ${ORVIKA_GENERATED_INCLUDE}/orvika/version.hpp
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/orvika)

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
