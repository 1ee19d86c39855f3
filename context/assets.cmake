# The embedded asset table and the window icon, generated from dist/ and icons/32x32.png.

# dist/ holds templates: the built-in page names the hosted app's host, a build setting.
file(GLOB_RECURSE _tolvane_dist_sources CONFIGURE_DEPENDS
  RELATIVE ${PROJECT_SOURCE_DIR}/dist ${PROJECT_SOURCE_DIR}/dist/*)
set(_tolvane_dist_dir ${CMAKE_BINARY_DIR}/dist)
set(_tolvane_dist_files)
foreach(_file IN LISTS _tolvane_dist_sources)
  configure_file(${PROJECT_SOURCE_DIR}/dist/${_file} ${_tolvane_dist_dir}/${_file} @ONLY)
  list(APPEND _tolvane_dist_files ${_tolvane_dist_dir}/${_file})
endforeach()

set(_tolvane_generated ${CMAKE_CURRENT_BINARY_DIR}/generated)
set(_tolvane_icon_png ${PROJECT_SOURCE_DIR}/icons/32x32.png)

add_custom_command(
  OUTPUT ${_tolvane_generated}/embedded_assets.cpp
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_tolvane_generated}
  COMMAND embed_assets ${_tolvane_generated}/embedded_assets.cpp ${_tolvane_dist_dir} ${_tolvane_dist_sources}
  DEPENDS embed_assets ${_tolvane_dist_files}
  COMMENT "Embedding the front end"
  VERBATIM)

add_custom_command(
  OUTPUT ${_tolvane_generated}/window_icon.cpp
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_tolvane_generated}
  COMMAND embed_icon ${_tolvane_icon_png} ${_tolvane_generated}/window_icon.cpp
  DEPENDS embed_icon ${_tolvane_icon_png}
  COMMENT "Embedding the window icon"
  VERBATIM)

add_library(tolvane_assets STATIC
  asset_source.cpp
  ${_tolvane_generated}/embedded_assets.cpp
  ${_tolvane_generated}/window_icon.cpp
)
target_include_directories(tolvane_assets PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(tolvane_assets PUBLIC tolvane_shell tolvane_support PRIVATE PkgConfig::BROTLI)
