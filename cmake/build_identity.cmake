# The build identity: SHA-256 over the sorted relative paths and contents of the
# rule sources and of content/, plus the project version. It is recomputed at
# every build (cheap), and the generated source is rewritten only when it changes.
set(WF_IDENTITY_OUT ${CMAKE_BINARY_DIR}/generated/build_identity.cpp)
add_custom_target(wf_identity_stamp
  COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -DOUT=${WF_IDENTITY_OUT}
          -DVERSION=${PROJECT_VERSION} -P ${CMAKE_SOURCE_DIR}/cmake/compute_identity.cmake
  BYPRODUCTS ${WF_IDENTITY_OUT}
  COMMENT "Build identity")
add_library(wf_build_identity STATIC ${WF_IDENTITY_OUT})
add_dependencies(wf_build_identity wf_identity_stamp)
target_include_directories(wf_build_identity PUBLIC ${CMAKE_SOURCE_DIR}/src)
