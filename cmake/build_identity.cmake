# The build identity: SHA-256 over the version number, the toolchain and the
# sorted relative paths and contents of src/ and content/ (identity_digest.h).
# A small host tool of the platform layer computes it at every build (cheap)
# and rewrites the generated source only when it changes.
set(WF_IDENTITY_OUT ${CMAKE_BINARY_DIR}/generated/build_identity.cpp)
math(EXPR WF_VERSION_NUMBER
     "${PROJECT_VERSION_MAJOR} * 65536 + ${PROJECT_VERSION_MINOR} * 256 + ${PROJECT_VERSION_PATCH}")
# What else a checkpoint's bytes depend on: the compiler and its standard
# library (sorting, arithmetic), the target processor, the CBOR encoder that
# writes the hashed bytes, and the libraries that parse content numbers and
# format texts a run stores. Optimisation and sanitizer flags are left out:
# in ISO C++ without fast-math (no contraction) they change no result.
string(CONCAT WF_TOOLCHAIN "${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION} ${CMAKE_SYSTEM_PROCESSOR}"
       " libcbor ${CBOR_VERSION} fmt ${fmt_VERSION} nlohmann_json ${nlohmann_json_VERSION}")
add_executable(wf_stamp_identity ${CMAKE_SOURCE_DIR}/tools/stamp_identity.cpp)
target_link_libraries(wf_stamp_identity PRIVATE wf_platform)
add_custom_target(wf_identity_stamp
  COMMAND wf_stamp_identity ${CMAKE_SOURCE_DIR} ${WF_VERSION_NUMBER} "${WF_TOOLCHAIN}" ${WF_IDENTITY_OUT}
  BYPRODUCTS ${WF_IDENTITY_OUT}
  COMMENT "Build identity")
add_library(wf_build_identity STATIC ${WF_IDENTITY_OUT})
add_dependencies(wf_build_identity wf_identity_stamp)
target_include_directories(wf_build_identity PUBLIC ${CMAKE_SOURCE_DIR}/src)
