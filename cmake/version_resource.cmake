# cdafields_version_resource(target FILETYPE DESCRIPTION ORIGINAL_NAME): gives a Windows
# binary the project's version resource (version.rc.in), which Explorer's Details page and
# installers read. ORIGINAL_NAME is the name the package gives the file; the internal name is
# that name without its extension.
function(cdafields_version_resource target filetype description original_name)
  set(CDAFIELDS_RC_FILETYPE ${filetype})
  set(CDAFIELDS_RC_DESCRIPTION ${description})
  set(CDAFIELDS_RC_ORIGINAL_NAME ${original_name})
  string(REGEX REPLACE "\\..*$" "" CDAFIELDS_RC_INTERNAL_NAME ${original_name})
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
