# wf_unity_batches(<out_var> SIZE <n> SOURCES <files...>) writes source files
# that each include <n> of the given sources, for a target to compile in place
# of them. CMake's own unity build names the sources by absolute path, so its
# batches differ between clones and never hit ccache in another folder; these
# name them relative to the batch. A batch is rewritten only when its list
# changes. The batches are named after <out_var>, which must be unique in the
# directory.
function(wf_unity_batches out_var)
  cmake_parse_arguments(ARG "" "SIZE" "SOURCES" ${ARGN})
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/unity)
  set(batches)
  set(text "")
  set(count 0)
  list(LENGTH ARG_SOURCES remaining)
  foreach(source IN LISTS ARG_SOURCES)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    cmake_path(RELATIVE_PATH source BASE_DIRECTORY ${dir})
    string(APPEND text "#include \"${source}\"\n")
    math(EXPR count "${count} + 1")
    math(EXPR remaining "${remaining} - 1")
    if(count EQUAL ARG_SIZE OR remaining EQUAL 0)
      list(LENGTH batches index)
      set(batch ${dir}/${out_var}_${index}.cpp)
      file(CONFIGURE OUTPUT ${batch} CONTENT "// generated: one compile for several sources\n${text}" @ONLY)
      list(APPEND batches ${batch})
      set(text "")
      set(count 0)
    endif()
  endforeach()
  set(${out_var} ${batches} PARENT_SCOPE)
endfunction()
