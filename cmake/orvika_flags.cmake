# How every target of orvika is compiled, wherever it is built from: the top
# level, python/, web/ (its own emscripten project) and fuzz/ all include this.
#
#   orvika_use_project_flags()   C++20 and the compile options below, for the
#                                directory it is called in and those under it
#   orvika_pic_variant(target)   <target>_pic: the same sources, include
#                                directories, definitions and links, compiled
#                                as position-independent code (for a shared
#                                module), built only where something links it

macro(orvika_use_project_flags)
  set(CMAKE_CXX_STANDARD 20)
  set(CMAKE_CXX_STANDARD_REQUIRED ON)
  set(CMAKE_CXX_EXTENSIONS OFF)
  # Floating point is part of the behaviour: no contraction into FMA, no fast-math.
  add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wconversion -ffp-contract=off -fno-fast-math)
  if(ORVIKA_WERROR)
    add_compile_options(-Werror)
  endif()
endmacro()

function(orvika_pic_variant target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(paths)
  foreach(source ${sources})
    if(IS_ABSOLUTE "${source}" OR source MATCHES "^\\$<")
      list(APPEND paths "${source}")
    else()
      list(APPEND paths "${source_dir}/${source}")
    endif()
  endforeach()
  add_library(${target}_pic STATIC EXCLUDE_FROM_ALL ${paths})
  set_target_properties(${target}_pic PROPERTIES POSITION_INDEPENDENT_CODE ON)
  foreach(property INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS)
    set_property(TARGET ${target}_pic PROPERTY ${property} "$<TARGET_PROPERTY:${target},${property}>")
  endforeach()
  foreach(property INTERFACE_INCLUDE_DIRECTORIES INTERFACE_COMPILE_DEFINITIONS)
    set_property(TARGET ${target}_pic PROPERTY ${property} "$<TARGET_PROPERTY:${target},${property}>")
  endforeach()
  # Third-party headers taken as the system's (their warnings are not ours)
  # stay so in the copy.
  get_target_property(system_dirs ${target} ORVIKA_SYSTEM_INCLUDES)
  if(system_dirs)
    target_include_directories(${target}_pic SYSTEM PRIVATE ${system_dirs})
  endif()
  get_target_property(links ${target} LINK_LIBRARIES)
  if(links)
    foreach(link ${links})
      if(TARGET ${link}_pic)
        target_link_libraries(${target}_pic PUBLIC ${link}_pic)
      else()
        target_link_libraries(${target}_pic PUBLIC ${link})
      endif()
    endforeach()
  endif()
endfunction()
