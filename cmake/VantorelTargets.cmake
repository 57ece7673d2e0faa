# Helpers shared by the source, test, tool and benchmark folders.
# Every folder globs its own files, so adding a file needs no edit here.

# Headers by library. Every library has an include root of its own in the build tree,
# build/include/vt_<name>/, holding a link to each of its own headers at the path it
# is included by ("session/records/CaptionChunk.h"). A library is compiled against its
# own root and the roots of the libraries it links, directly or through another, and
# nothing else: an include of a library it does not link finds no file and fails to
# build. Tests, tools, benchmarks and the program see all of src/ (vt_all).

# vt_library_headers(TARGET FOLDER): links the headers of FOLDER (a folder of src/)
# into the include root of TARGET.
function(vt_library_headers target folder)
  file(GLOB _hdrs CONFIGURE_DEPENDS ${folder}/*.h)
  file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR}/src ${folder})
  set(_dir ${PROJECT_BINARY_DIR}/include/${target}/${_rel})
  file(MAKE_DIRECTORY ${_dir})
  foreach(_hdr ${_hdrs})
    get_filename_component(_file ${_hdr} NAME)
    file(CREATE_LINK ${_hdr} ${_dir}/${_file} SYMBOLIC)
  endforeach()
endfunction()

# The include root of a new library TARGET, emptied first so that a header moved or
# removed since the last configure leaves no link behind. It reaches only libraries
# (VT_LIBRARY): the other targets include from src/ through vt_all.
function(_vt_include_root target scope)
  set(_root ${PROJECT_BINARY_DIR}/include/${target})
  file(REMOVE_RECURSE ${_root})
  vt_library_headers(${target} ${CMAKE_CURRENT_SOURCE_DIR})
  set_target_properties(${target} PROPERTIES VT_LIBRARY TRUE)
  target_include_directories(${target} ${scope} $<$<BOOL:$<TARGET_PROPERTY:VT_LIBRARY>>:${_root}>)
endfunction()

# vt_unity_exclusions(SOURCES...): sources that include the X11 headers are compiled on
# their own. Those headers define macros (Status, Bool, None, KeyPress...) that break Qt
# and GoogleTest headers included after them in the same batch of a unity build.
function(vt_unity_exclusions)
  foreach(src ${ARGN})
    if(src MATCHES "\\.cpp$")
      file(STRINGS ${src} _x11 REGEX "#include [<\"](X11/|xcb/|X11Probe\\.h)" LIMIT_COUNT 1)
      if(_x11)
        set_source_files_properties(${src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endif()
  endforeach()
endfunction()

# vt_subsystem_library(NAME DEPS ...): one static library per folder of src/ (its
# own files only: a sub-folder is a library of its own, with its own dependencies).
# DEPS names every library it uses; each must sit below it in the order the top
# CMakeLists.txt lists.
function(vt_subsystem_library name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  list(FILTER _srcs INCLUDE REGEX "\\.(cpp|qrc)$")
  if(NOT _srcs)
    add_library(vt_${name} INTERFACE)
    _vt_include_root(vt_${name} INTERFACE)
    target_link_libraries(vt_${name} INTERFACE ${A_DEPS})
    return()
  endif()
  file(GLOB _hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  vt_unity_exclusions(${_srcs})
  add_library(vt_${name} STATIC ${_srcs} ${_hdrs})
  _vt_include_root(vt_${name} PUBLIC)
  target_link_libraries(vt_${name} PUBLIC ${A_DEPS})
  target_compile_options(vt_${name} PRIVATE -Wall -Wextra)
  set_property(GLOBAL APPEND PROPERTY VT_LIBRARIES vt_${name})
endfunction()

# vt_light_debug_info(TARGET): line tables only (-g1) for the target's own sources in
# RelWithDebInfo. Test code is most of what is compiled, and full debug information
# (variables, types) is about a fifth of its compile time; backtraces and breakpoints by
# line still work. The libraries under test and the application keep full -g.
function(vt_light_debug_info target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-g1>)
endfunction()

# vt_test_folder(NAME [LABEL label]): the tests of one folder of tests/.
#   *SystemTest.cpp  -> <name>_system_tests, labelled "<label>;system" (they start real services)
#   other *Test.cpp  -> <name>_tests, labelled "<label>"
# The label defaults to the name; sub-folders carry their top folder's label.
function(vt_test_folder sub)
  cmake_parse_arguments(A "" "LABEL" "" ${ARGN})
  set(label ${sub})
  if(A_LABEL)
    set(label ${A_LABEL})
  endif()
  file(GLOB _all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
  file(GLOB _sys CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*SystemTest.cpp)
  file(GLOB _extra CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  set(_unit ${_all})
  if(_sys)
    list(REMOVE_ITEM _unit ${_sys})
  endif()
  vt_unity_exclusions(${_all})
  if(_unit)
    add_executable(${sub}_tests ${_unit} ${_extra})
    target_link_libraries(${sub}_tests PRIVATE vt_test_support)
    vt_light_debug_info(${sub}_tests)
    gtest_discover_tests(${sub}_tests PROPERTIES LABELS "${label}" DISCOVERY_TIMEOUT 120)
  endif()
  if(_sys)
    add_executable(${sub}_system_tests ${_sys} ${_extra})
    target_link_libraries(${sub}_system_tests PRIVATE vt_test_support)
    vt_light_debug_info(${sub}_system_tests)
    gtest_discover_tests(${sub}_system_tests PROPERTIES LABELS "${label}" DISCOVERY_TIMEOUT 120)
    # gtest_discover_tests splits a list value of PROPERTIES, so the second label
    # is set by a script that runs after the discovered tests are defined.
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${sub}_system_labels.cmake
      "set_tests_properties(\${${sub}_system_tests_TESTS} PROPERTIES LABELS \"${label};system\")\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_CURRENT_BINARY_DIR}/${sub}_system_labels.cmake)
  endif()
endfunction()
