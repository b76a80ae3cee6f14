# The version texts of the program's resources, made from PROJECT_VERSION:
# Windows versions have four parts, so 1.0 is 1.0.0.0. Run alone by the
# release test (cmake -DPROJECT_VERSION=V -DOUT=DIR -P version.cmake), it
# writes the version resource, the manifest and the README's head into DIR,
# so a native build can see what the Windows release would say.
string(REPLACE "." ";" version_parts "${PROJECT_VERSION}")
list(LENGTH version_parts count)
while(count LESS 4)
  list(APPEND version_parts 0)
  math(EXPR count "${count} + 1")
endwhile()
list(JOIN version_parts "," version_commas)
list(JOIN version_parts "." version_dots)

if(CMAKE_SCRIPT_MODE_FILE)
  get_filename_component(here ${CMAKE_SCRIPT_MODE_FILE} DIRECTORY)
  foreach(name veldrak.rc veldrak.manifest README.txt)
    configure_file(${here}/${name}.in ${OUT}/${name} @ONLY NEWLINE_STYLE UNIX)
  endforeach()
endif()
