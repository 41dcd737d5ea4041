# Installation and the Debian package (`make package`, CPack's DEB generator).
#
# An installed copy holds both programs, the desktop entry, the icon at the hicolor sizes and
# scalable, the AppStream metainfo, the JSON Lines MIME type, a man page per program and the bash
# and zsh completions of gridwren-cli. Everything else the programs need (translations, the
# more-tools list, the bundled pictures) is compiled in, so they run from any prefix.
#
# CPack packs the build folder that is already there, so CI packages what it has just tested
# without building again; dpkg-shlibdeps computes the library dependencies from the binaries.

include(GNUInstallDirs)

find_program(GRIDWREN_SCDOC scdoc REQUIRED)          # man pages: scdoc markup to roff
find_program(GRIDWREN_RSVG_CONVERT rsvg-convert REQUIRED)  # the icon's PNG sizes
find_program(GRIDWREN_GZIP gzip REQUIRED)

set(packaging_dir ${PROJECT_SOURCE_DIR}/packaging)

# Man pages, compressed as Debian installs them.
set(man_pages)
foreach(page gridwren.1 gridwren-cli.1)
  set(source ${packaging_dir}/man/${page}.scd)
  set(output ${CMAKE_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND sh -c "'${GRIDWREN_SCDOC}' < '${source}' | '${GRIDWREN_GZIP}' -9n > '${output}'"
    DEPENDS ${source}
    COMMENT "Writing the man page ${page}"
    VERBATIM)
  list(APPEND man_pages ${output})
endforeach()

# The icon at the sizes of the hicolor theme; the SVG is installed as the scalable one.
set(icon_sizes 16 22 24 32 48 64 128 256 512)
set(icon_pngs)
foreach(size IN LISTS icon_sizes)
  set(output ${CMAKE_BINARY_DIR}/icons/${size}x${size}/gridwren.png)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
    COMMAND ${GRIDWREN_RSVG_CONVERT} --width=${size} --height=${size} --keep-aspect-ratio
      --output=${output} ${PROJECT_SOURCE_DIR}/resources/gridwren.svg
    DEPENDS ${PROJECT_SOURCE_DIR}/resources/gridwren.svg
    COMMENT "Drawing the ${size}x${size} icon"
    VERBATIM)
  list(APPEND icon_pngs ${output})
endforeach()

add_custom_target(gridwren_install_files ALL DEPENDS ${man_pages} ${icon_pngs})

install(TARGETS gridwren gridwren-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES resources/gridwren.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES resources/gridwren.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size IN LISTS icon_sizes)
  install(FILES ${CMAKE_BINARY_DIR}/icons/${size}x${size}/gridwren.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${packaging_dir}/com.gridwren.Gridwren.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${packaging_dir}/gridwren-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
  RENAME gridwren.xml)
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${packaging_dir}/completions/gridwren-cli.bash
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME gridwren-cli)
install(FILES ${packaging_dir}/completions/_gridwren-cli DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME gridwren)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Halvane)
set(CPACK_PACKAGE_CONTACT "Halvane <${GRIDWREN_SUPPORT_EMAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer for CSV, TSV, JSON Lines and JSON files")
set(CPACK_PACKAGE_DESCRIPTION "Gridwren opens tabular text files of millions of rows in about the time it
takes to read them: CSV (separated by commas or semicolons), TSV, JSON Lines
and JSON arrays of objects. It searches (plain text or regular expression),
sorts, profiles columns, copies rows as CSV, Markdown or JSON, compares two
files by a key column, runs read-only SQL over the rows and exports with
protection against spreadsheet formulas.

The package holds the gridwren window and the gridwren-cli command, which
loads files exactly like the window and prints JSON for scripts.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${GRIDWREN_BUILD_NUMBER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${GRIDWREN_SERVICE_BASE_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the binaries do not link but load or show: Qt's SVG plugins draw the icons, Breeze holds
# the pictures the window names, hicolor is the theme the application icon goes into.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, breeze-icon-theme, hicolor-icon-theme")
# The file-manager integration: the desktop and MIME databases are rebuilt by these packages'
# triggers, and xdg-open is how Qt opens links and mail outside a desktop session.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "desktop-file-utils, shared-mime-info, xdg-utils")
include(CPack)

# Checks of what is installed, run with the other tests: the validators, and man pages and
# completions that name every command and option the program takes. They check files, not code,
# so a sanitized build has nothing to add to them.
if(BUILD_TESTING AND NOT GRIDWREN_SANITIZE)
  add_test(NAME packaging_metadata
    COMMAND bash ${packaging_dir}/check-metadata.sh ${PROJECT_SOURCE_DIR} ${PROJECT_VERSION})
  add_test(NAME packaging_cli_docs
    COMMAND bash ${packaging_dir}/check-cli-docs.sh $<TARGET_FILE:gridwren-cli> ${PROJECT_SOURCE_DIR})
endif()
