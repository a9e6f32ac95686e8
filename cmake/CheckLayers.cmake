# Fails when a source file includes a project header of a higher layer, or a
# project header that belongs to no layer.
#   cmake -DLAYERS=layers.txt [-DSTAMP=file] -P CheckLayers.cmake
# LAYERS holds one "layer absolute-path" line per file; the layers, lowest
# first, are core, gui, frame, main. Includes are resolved like the compiler
# does for quoted names: beside the including file, then from the source root
# (the folder above the layer folders).
set(ranks core gui frame main)
file(STRINGS ${LAYERS} lines)
set(files "")
foreach(line ${lines})
  string(REGEX MATCH "^([a-z]+) (.+)$" _ "${line}")
  set(layer ${CMAKE_MATCH_1})
  set(path ${CMAKE_MATCH_2})
  list(FIND ranks ${layer} rank)
  set(rank_of_${path} ${rank})
  set(layer_of_${path} ${layer})
  list(APPEND files ${path})
endforeach()

set(errors "")
foreach(file ${files})
  get_filename_component(dir ${file} DIRECTORY)
  get_filename_component(root ${dir} DIRECTORY)
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"")
  foreach(include ${includes})
    string(REGEX MATCH "\"([^\"]+)\"" _ "${include}")
    set(name ${CMAKE_MATCH_1})
    set(target "")
    if(EXISTS ${dir}/${name})
      get_filename_component(target ${dir}/${name} ABSOLUTE)
    elseif(EXISTS ${root}/${name})
      get_filename_component(target ${root}/${name} ABSOLUTE)
    else()
      continue()   # generated (moc) or outside the program's sources
    endif()
    if(NOT DEFINED rank_of_${target})
      string(APPEND errors "  ${file}: includes ${name}, which no library lists\n")
    elseif(rank_of_${target} GREATER rank_of_${file})
      string(APPEND errors "  ${file} (${layer_of_${file}}) includes ${name} (${layer_of_${target}})\n")
    endif()
  endforeach()
endforeach()

if(errors)
  message(FATAL_ERROR "Includes must run one way, core <- gui <- frame <- main:\n${errors}")
endif()
if(STAMP)
  file(WRITE ${STAMP} "")
endif()
