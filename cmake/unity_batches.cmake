# wf_unity_batches(<out_var> BATCHES <n> SOURCES <files...>) writes up to <n>
# source files that each include some of the given sources, for a target to
# compile in place of them. A source goes to the batch that a hash of its path
# below the source root picks, so adding or removing a file changes only its
# own batch and never moves another file: a file that builds only thanks to
# what a neighbour included (scripts/check_includes.py finds those) cannot be
# broken by a file added elsewhere. Raise <n> by hand as a target grows; that
# reshuffles the target once.
# CMake's own unity build names the sources by absolute path, so its batches
# differ between clones and never hit ccache in another folder; these name them
# relative to the batch. A batch is rewritten only when its list changes. The
# batches are named after <out_var>, which must be unique in the directory.
function(wf_unity_batches out_var)
  cmake_parse_arguments(ARG "" "BATCHES" "SOURCES" ${ARGN})
  if(NOT ARG_BATCHES GREATER 0)
    message(FATAL_ERROR "wf_unity_batches(${out_var}): BATCHES must be a positive count")
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/unity)
  set(paths)
  foreach(source IN LISTS ARG_SOURCES)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
    list(APPEND paths ${source})
  endforeach()
  list(SORT paths)
  foreach(source IN LISTS paths)
    cmake_path(RELATIVE_PATH source BASE_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE key)
    string(SHA1 hash "${key}")
    string(SUBSTRING "${hash}" 0 7 hash)
    math(EXPR index "0x${hash} % ${ARG_BATCHES}")
    cmake_path(RELATIVE_PATH source BASE_DIRECTORY ${dir})
    string(APPEND text_${index} "#include \"${source}\"\n")
  endforeach()
  set(batches)
  math(EXPR last "${ARG_BATCHES} - 1")
  foreach(index RANGE ${last})
    if(DEFINED text_${index})
      set(batch ${dir}/${out_var}_${index}.cpp)
      file(CONFIGURE OUTPUT ${batch} CONTENT "// generated: one compile for several sources\n${text_${index}}" @ONLY)
      list(APPEND batches ${batch})
    endif()
  endforeach()
  set(${out_var} ${batches} PARENT_SCOPE)
endfunction()
