# Run by "cmake --install" and by CPack after the other rules: the files whose place or
# content follows the prefix of this very install. Settings go to <prefix>/etc, or to the etc
# beside a prefix named "usr" (/usr goes with /etc), where the programs look for them.
#   BM_RECORDS_TOOL  writes the registration and the desktop's records for a program path
#   BM_STAGE         a folder of the build for what it writes
#   BM_SETTINGS      the installation settings file shipped
#   BM_BINDIR, BM_DATADIR  the folders of the programs and of shared data below the prefix
#   BM_SITE_FILES    the site's configuration tables for etc/brindlemarch/tables (may be empty)
string(REGEX REPLACE "/+$" "" prefix "${CMAKE_INSTALL_PREFIX}")
get_filename_component(last "${prefix}" NAME)
if(last STREQUAL "usr")
  get_filename_component(etc_root "${prefix}" DIRECTORY)
else()
  set(etc_root "${prefix}")
endif()
string(REGEX REPLACE "/+$" "" etc_root "${etc_root}")

file(REMOVE_RECURSE "${BM_STAGE}")
execute_process(COMMAND "${BM_RECORDS_TOOL}" "${prefix}/${BM_BINDIR}/brindlemarch" "${BM_STAGE}"
  RESULT_VARIABLE written)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "the file-type registration for ${prefix}/${BM_BINDIR}/brindlemarch could not be made")
endif()

file(INSTALL DESTINATION "${etc_root}/etc/brindlemarch" TYPE FILE FILES "${BM_SETTINGS}")
# The site folder of the configuration tables, read by every user: empty unless the build
# names a site's tables (a site fills it, see bmtool site export).
file(MAKE_DIRECTORY "${BM_STAGE}/tables")
file(INSTALL DESTINATION "${etc_root}/etc/brindlemarch" TYPE DIRECTORY FILES "${BM_STAGE}/tables"
  DIR_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
if(BM_SITE_FILES)
  file(INSTALL DESTINATION "${etc_root}/etc/brindlemarch/tables" TYPE FILE FILES ${BM_SITE_FILES}
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endif()
file(INSTALL DESTINATION "${etc_root}/etc/xdg/brindlemarch" TYPE FILE FILES "${BM_STAGE}/config/brindlemarch/registry")
file(INSTALL DESTINATION "${prefix}/${BM_DATADIR}/applications" TYPE FILE
  FILES "${BM_STAGE}/data/applications/brindlemarch.desktop")
file(INSTALL DESTINATION "${prefix}/${BM_DATADIR}/mime/packages" TYPE FILE
  FILES "${BM_STAGE}/data/mime/packages/brindlemarch.xml")
