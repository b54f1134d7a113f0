# The build identity: SHA-256 over the version number and the sorted relative
# paths and contents of the rule sources and of content/ (identity_digest.h).
# A small host tool of the platform layer computes it at every build (cheap)
# and rewrites the generated source only when it changes.
set(WF_IDENTITY_OUT ${CMAKE_BINARY_DIR}/generated/build_identity.cpp)
math(EXPR WF_VERSION_NUMBER
     "${PROJECT_VERSION_MAJOR} * 65536 + ${PROJECT_VERSION_MINOR} * 256 + ${PROJECT_VERSION_PATCH}")
add_executable(wf_stamp_identity ${CMAKE_SOURCE_DIR}/tools/stamp_identity.cpp)
target_link_libraries(wf_stamp_identity PRIVATE wf_platform)
add_custom_target(wf_identity_stamp
  COMMAND wf_stamp_identity ${CMAKE_SOURCE_DIR} ${WF_VERSION_NUMBER} ${WF_IDENTITY_OUT}
  BYPRODUCTS ${WF_IDENTITY_OUT}
  COMMENT "Build identity")
add_library(wf_build_identity STATIC ${WF_IDENTITY_OUT})
add_dependencies(wf_build_identity wf_identity_stamp)
target_include_directories(wf_build_identity PUBLIC ${CMAKE_SOURCE_DIR}/src)
