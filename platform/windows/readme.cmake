# Writes a text for players with Windows line ends, so that every text editor
# there shows it as lines: HEAD, then the LICENSES file if given (the README:
# our text, then the library's licence; LICENSE.txt: the licence alone).
file(READ "${HEAD}" text)
if(LICENSES)
  file(READ "${LICENSES}" license)
  string(APPEND text "${license}")
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUT}" "${text}")
