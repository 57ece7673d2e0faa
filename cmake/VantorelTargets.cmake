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

# Precompiled headers. Most of a batch's compile time went to parsing the Qt, QCoro
# and GoogleTest headers again in every batch. Two targets that compile nothing else
# precompile them once: vt_precompiled the Qt and QCoro headers with the libraries'
# options (vt_deps), vt_test_precompiled the same with GoogleTest and the tests'
# options (vt_test_deps, vt_test_code). Every other target reuses one of the two
# (vt_precompiled()). GCC uses a precompiled header only where every macro defined
# when it was made is defined alike, so an owner defines no more than the targets
# that reuse it; -Winvalid-pch says where one cannot be used. Only outside headers
# are precompiled: a library still finds only its own and its dependencies'
# headers. QtTest stays out, as its headers read QT_TESTCASE_BUILDDIR, which
# differs per test target. -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON compiles without.
#
# A precompiled header comes before a file's own includes, and a header it holds
# is not read again there: no header in the set may define a macro otherwise than
# the headers a file includes itself would. <QGuiApplication> and <QApplication>
# redefine qApp as a cast to their own class; with either in the set, a file of a
# program that is only a QCoreApplication or a QGuiApplication (the tools, the
# benchmarks) would cast its application object to a class it is not. They stay
# out (the owners' own file checks it); a file that needs them includes them.
set(VT_PRECOMPILED_HEADERS
  <algorithm> <chrono> <functional> <memory> <optional> <vector>
  <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QJsonArray> <QJsonDocument>
  <QJsonObject> <QList> <QObject> <QPointer> <QProcess> <QRegularExpression> <QString>
  <QStringList> <QTimer> <QVariant>
  <QColor> <QFont> <QImage> <QPainter> <QPixmap>
  <QLabel> <QLineEdit> <QVBoxLayout> <QWidget>
  <QNetworkReply> <QDBusConnection>
  <qcoro/qcorotask.h>)
if(NOT CMAKE_DISABLE_PRECOMPILE_HEADERS)
  add_compile_options(-Winvalid-pch)
endif()

# vt_precompiled_owner(NAME DEPS... [HEADERS ...]): a target NAME that compiles
# only the precompiled headers, with the usage requirements of DEPS, and a file
# that fails to build when they leave qApp otherwise than <QCoreApplication> has it.
function(vt_precompiled_owner name)
  cmake_parse_arguments(A "" "" "DEPS;HEADERS" ${ARGN})
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp CONTENT [[
#include <QCoreApplication>
#include <type_traits>
static_assert(std::is_same_v<decltype(qApp), QCoreApplication*>,
              "a precompiled header redefines qApp: keep <QGuiApplication> and <QApplication> out of the set");
]])
  add_library(${name} OBJECT ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  target_precompile_headers(${name} PRIVATE ${VT_PRECOMPILED_HEADERS} ${A_HEADERS})
endfunction()

# vt_precompiled(TARGET [TESTS]): TARGET's sources start from the precompiled
# headers: the tests' (TESTS: test code, see vt_test_code) or the
# libraries'.
function(vt_precompiled target)
  cmake_parse_arguments(A "TESTS" "" "" ${ARGN})
  if(A_TESTS)
    target_precompile_headers(${target} REUSE_FROM vt_test_precompiled)
  else()
    target_precompile_headers(${target} REUSE_FROM vt_precompiled)
  endif()
endfunction()

# vt_automoc_where_needed(): AUTOMOC (on for every target) stays on only for the
# targets of this project whose sources or headers declare a Q_OBJECT, Q_GADGET or
# Q_NAMESPACE. Elsewhere moc has nothing to do, yet its step would run and its
# empty mocs_compilation.cpp would be compiled, with the precompiled headers.
# Called once, after every target is defined.
function(vt_automoc_where_needed)
  set(_dirs ${PROJECT_SOURCE_DIR})
  while(_dirs)
    list(POP_FRONT _dirs _dir)
    get_property(_subdirs DIRECTORY ${_dir} PROPERTY SUBDIRECTORIES)
    list(APPEND _dirs ${_subdirs})
    get_property(_targets DIRECTORY ${_dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(_target IN LISTS _targets)
      get_target_property(_type ${_target} TYPE)
      get_target_property(_automoc ${_target} AUTOMOC)
      if(_type STREQUAL "INTERFACE_LIBRARY" OR NOT _automoc)
        continue()
      endif()
      get_target_property(_sources ${_target} SOURCES)
      set(_needed FALSE)
      foreach(_source IN LISTS _sources)
        get_filename_component(_path ${_source} ABSOLUTE BASE_DIR ${_dir})
        if(_path MATCHES "\\.(cpp|h)$" AND EXISTS ${_path})
          file(STRINGS ${_path} _declared REGEX "Q_(OBJECT|GADGET|NAMESPACE)" LIMIT_COUNT 1)
          if(_declared)
            set(_needed TRUE)
            break()
          endif()
        endif()
      endforeach()
      if(NOT _needed)
        set_target_properties(${_target} PROPERTIES AUTOMOC OFF)
      endif()
    endforeach()
  endwhile()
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
  # A library that does not build on vt_deps (the notch kit) is compiled with
  # other Qt options (keywords) and parses its headers itself.
  set(_on_deps ${A_DEPS})
  list(FILTER _on_deps INCLUDE REGEX "^vt_")
  list(REMOVE_ITEM _on_deps vt_BrimwellKit)
  if(_on_deps)
    vt_precompiled(vt_${name})
  endif()
endfunction()

# vt_test_code(TARGET): how test code is compiled in RelWithDebInfo. Test code is most
# of what is compiled, and most of a test batch's compile time went to optimising at
# -O2 (three quarters of it) and to full debug information (variables, types): test
# code is compiled at -O1 with line tables only (-g1), which still inlines and gives
# backtraces and breakpoints by line. The libraries under test, the tools and the
# application keep -O2 and full -g.
function(vt_test_code target)
  target_compile_options(${target} PRIVATE "$<$<CONFIG:RelWithDebInfo>:-O1;-g1>")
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
    vt_test_code(${sub}_tests)
    vt_precompiled(${sub}_tests TESTS)
    gtest_discover_tests(${sub}_tests PROPERTIES LABELS "${label}" DISCOVERY_TIMEOUT 120)
  endif()
  if(_sys)
    add_executable(${sub}_system_tests ${_sys} ${_extra})
    target_link_libraries(${sub}_system_tests PRIVATE vt_test_support)
    vt_test_code(${sub}_system_tests)
    vt_precompiled(${sub}_system_tests TESTS)
    gtest_discover_tests(${sub}_system_tests PROPERTIES LABELS "${label}" DISCOVERY_TIMEOUT 120)
    # gtest_discover_tests splits a list value of PROPERTIES, so the second label
    # is set by a script that runs after the discovered tests are defined.
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${sub}_system_labels.cmake
      "set_tests_properties(\${${sub}_system_tests_TESTS} PROPERTIES LABELS \"${label};system\")\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_CURRENT_BINARY_DIR}/${sub}_system_labels.cmake)
  endif()
endfunction()
