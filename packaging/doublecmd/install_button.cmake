# Run by `cmake --install`: Double Commander's button for a disc's titles, naming its script
# where this installation puts it, which only the install knows (--prefix). The caller sets
# CDAFIELDS_BUTTON_TEMPLATE to fill_titles_button.txt.in.
set(folder "${CMAKE_INSTALL_PREFIX}/share/cdafields/doublecmd")
set(script "${folder}/fill_titles.lua")
# The path goes into XML.
string(REPLACE "&" "&amp;" script "${script}")
string(REPLACE "<" "&lt;" script "${script}")
string(REPLACE ">" "&gt;" script "${script}")
file(READ "${CDAFIELDS_BUTTON_TEMPLATE}" button)
string(REPLACE "@SCRIPT@" "${script}" button "${button}")
set(button_file "$ENV{DESTDIR}${folder}/fill_titles_button.txt")
message(STATUS "Installing: ${button_file}")
file(WRITE "${button_file}" "${button}")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${button_file}")
