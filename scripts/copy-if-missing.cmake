# Copies SRC to DST unless DST already exists (a user's result store is never replaced).
if(NOT EXISTS "${DST}")
  get_filename_component(dir "${DST}" DIRECTORY)
  file(MAKE_DIRECTORY "${dir}")
  file(COPY_FILE "${SRC}" "${DST}")
  message(STATUS "Placed an empty result store at ${DST}")
endif()
