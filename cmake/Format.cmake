# Formats every C++ source and header of the program, its tests, benchmarks
# and tools in place with clang-format and the root .clang-format; with
# -DCHECK=ON only says which files are not laid out so, and fails.
#   cmake -DCLANG_FORMAT=/usr/bin/clang-format -DROOT=<source dir> [-DCHECK=ON] -P Format.cmake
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
if(CHECK)
  message(STATUS "clang-format --dry-run on ${count} files")
  execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror --style=file ${files}
                  WORKING_DIRECTORY ${ROOT} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Files above are not formatted: run `cmake --build build --target format`")
  endif()
  return()
endif()
message(STATUS "clang-format -i on ${count} files")
execute_process(COMMAND ${CLANG_FORMAT} -i --style=file ${files}
                WORKING_DIRECTORY ${ROOT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "clang-format failed (${result})")
endif()
