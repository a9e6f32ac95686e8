# Formats every C++ source and header of the program, its tests, benchmarks
# and tools in place with clang-format and the root .clang-format.
#   cmake -DCLANG_FORMAT=/usr/bin/clang-format -DROOT=<source dir> -P Format.cmake
# The files are listed when the target runs, so a new file is never missed.
if(NOT CLANG_FORMAT)
  message(FATAL_ERROR "clang-format was not found: install it (scripts/install-deps.sh) and configure again")
endif()
set(files "")
foreach(dir src tests bench tools)
  file(GLOB_RECURSE found ${ROOT}/${dir}/*.cpp ${ROOT}/${dir}/*.h)
  list(APPEND files ${found})
endforeach()
list(SORT files)
list(LENGTH files count)
message(STATUS "clang-format -i on ${count} files")
execute_process(COMMAND ${CLANG_FORMAT} -i --style=file ${files}
                WORKING_DIRECTORY ${ROOT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "clang-format failed (${result})")
endif()
