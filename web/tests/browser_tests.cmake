# The explorer page (web/) in a real browser, held against the native build.
# The page is built with emscripten in a tree of its own, by the first test;
# the second drives Debian's chromium with playwright-core (npm ci in web/).
# Registered only where all of that is at hand, and not in the sanitizer
# build (the page's code is not the native code that build checks).
add_executable(print_periods ${PROJECT_SOURCE_DIR}/web/tests/print_periods.cpp)
target_include_directories(print_periods PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(print_periods PRIVATE orvika_core)
# The native map, for the map view's tests.
add_executable(print_map ${PROJECT_SOURCE_DIR}/web/tests/print_map.cpp)
target_include_directories(print_map PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(print_map PRIVATE orvika_core)
# The Hazard and Fields views' calculations, natively, for their tests.
add_executable(print_views ${PROJECT_SOURCE_DIR}/web/tests/print_views.cpp ${PROJECT_SOURCE_DIR}/web/view_runs.cpp)
target_include_directories(print_views PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(print_views PRIVATE orvika_core)
# The native half of make web-agreement.
add_executable(maths_agreement ${PROJECT_SOURCE_DIR}/web/agreement/maths_agreement.cpp)
target_include_directories(maths_agreement PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(maths_agreement PRIVATE orvika_core)

find_program(ORVIKA_EMCMAKE emcmake)
find_program(ORVIKA_NODE node)
find_program(ORVIKA_CHROMIUM chromium)
set(web_missing "")
foreach(tool ORVIKA_EMCMAKE ORVIKA_NODE ORVIKA_CHROMIUM)
  if(NOT ${tool})
    string(TOLOWER ${tool} name)
    string(REPLACE "orvika_" "" name ${name})
    list(APPEND web_missing ${name})
  endif()
endforeach()
if(NOT EXISTS ${PROJECT_SOURCE_DIR}/web/node_modules/playwright-core/package.json)
  list(APPEND web_missing "playwright-core (npm ci in web/)")
endif()
if(ORVIKA_SANITIZE)
  message(STATUS "Browser tests of the web page: not in the sanitizer build")
elseif(web_missing)
  list(JOIN web_missing ", " web_missing)
  message(STATUS "Browser tests of the web page skipped: no ${web_missing}")
else()
  add_test(NAME web_page_build
    COMMAND sh ${PROJECT_SOURCE_DIR}/web/build.sh ${CMAKE_BINARY_DIR}/web-wasm ${CMAKE_BINARY_DIR}/web)
  set_tests_properties(web_page_build PROPERTIES FIXTURES_SETUP web_page LABELS web TIMEOUT 600)
  set(explorer_environment "ORVIKA_WEB_PAGE=${CMAKE_BINARY_DIR}/web;ORVIKA_BIN=$<TARGET_FILE:orvika>;ORVIKA_REPORT_BIN=$<TARGET_FILE:orvika-report>;ORVIKA_PRINT_PERIODS=$<TARGET_FILE:print_periods>;ORVIKA_SOURCE=${PROJECT_SOURCE_DIR};CHROMIUM=${ORVIKA_CHROMIUM}")
  # The page's functional tests wait on what the page says it has done (the
  # link written, a map drawn, a file's plot shown), never on the clock:
  # they run beside the rest. Its timings are bench/web_page.mjs's.
  add_test(NAME web_explorer
    COMMAND ${ORVIKA_NODE} --test ${PROJECT_SOURCE_DIR}/web/tests/explorer.test.mjs)
  set_tests_properties(web_explorer PROPERTIES FIXTURES_REQUIRED web_page LABELS web TIMEOUT 300
    ENVIRONMENT "${explorer_environment}")
  # The page's module gives the core's status names and period look-up.
  add_test(NAME web_module_tables
    COMMAND ${ORVIKA_NODE} --test ${PROJECT_SOURCE_DIR}/web/tests/module_tables.test.mjs)
  set_tests_properties(web_module_tables PROPERTIES FIXTURES_REQUIRED web_page LABELS web TIMEOUT 120
    ENVIRONMENT "ORVIKA_WEB_PAGE=${CMAKE_BINARY_DIR}/web")
  # The map view against the native map.
  add_test(NAME web_map_view
    COMMAND ${ORVIKA_NODE} --test ${PROJECT_SOURCE_DIR}/web/tests/map_view.test.mjs)
  set_tests_properties(web_map_view PROPERTIES FIXTURES_REQUIRED web_page LABELS web TIMEOUT 300
    ENVIRONMENT "ORVIKA_WEB_PAGE=${CMAKE_BINARY_DIR}/web;ORVIKA_PRINT_MAP=$<TARGET_FILE:print_map>;CHROMIUM=${ORVIKA_CHROMIUM}")
  # The Hazard and Fields views and the conditional spectrum against the
  # native library.
  add_test(NAME web_hazard_fields_views
    COMMAND ${ORVIKA_NODE} --test ${PROJECT_SOURCE_DIR}/web/tests/hazard_fields_views.test.mjs)
  set_tests_properties(web_hazard_fields_views PROPERTIES FIXTURES_REQUIRED web_page LABELS web TIMEOUT 300
    ENVIRONMENT "ORVIKA_WEB_PAGE=${CMAKE_BINARY_DIR}/web;ORVIKA_PRINT_VIEWS=$<TARGET_FILE:print_views>;CHROMIUM=${ORVIKA_CHROMIUM}")
endif()
