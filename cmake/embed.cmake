# Turns every file below a directory into a C++ source holding its bytes,
# so the binary carries them itself. Run as a script:
#   cmake -DDIR=<dir> -DOUT=<file.cpp> -DNAME=<c++ identifier> -P embed.cmake
# The generated source defines `kelvo::embed::<NAME>()`, a span of
# {path relative to DIR, bytes}, sorted by path. An absent or empty
# directory gives an empty span.
cmake_minimum_required(VERSION 3.25)

set(entries "")
set(tables "")
set(index 0)
if(EXISTS "${DIR}")
  file(GLOB_RECURSE files RELATIVE "${DIR}" LIST_DIRECTORIES false "${DIR}/*")
  list(SORT files)
  foreach(rel IN LISTS files)
    file(READ "${DIR}/${rel}" hex HEX)
    string(LENGTH "${hex}" hexlen)
    math(EXPR size "${hexlen} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(APPEND tables "alignas(16) const unsigned char d${index}[] = {${bytes} 0};\n")
    string(APPEND entries "  {\"${rel}\", {reinterpret_cast<const char*>(d${index}), ${size}}},\n")
    math(EXPR index "${index} + 1")
  endforeach()
endif()

set(content "// Generated from ${DIR}; do not edit.\n#include \"embed/embedded.h\"\n\nnamespace kelvo::embed {\nnamespace {\n${tables}")
if(index EQUAL 0)
  string(APPEND content "}  // namespace\n\nstd::span<const EmbeddedFile> ${NAME}() { return {}; }\n")
else()
  string(APPEND content "const EmbeddedFile files[] = {\n${entries}};\n}  // namespace\n\nstd::span<const EmbeddedFile> ${NAME}() { return files; }\n")
endif()
string(APPEND content "\n}  // namespace kelvo::embed\n")

# Rewrite only on change so dependants are not rebuilt needlessly.
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
  if(old STREQUAL content)
    return()
  endif()
endif()
file(WRITE "${OUT}" "${content}")
