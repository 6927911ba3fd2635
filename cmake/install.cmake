# Where an installed PNA lives (the Linux file system hierarchy), and its
# Debian package. The programs find their modules in ../lib/pna from where
# they are installed; nothing refers to the build tree.
include(GNUInstallDirs)

# The manual pages (English and Japanese) and the bash completion, made from
# the option table by pna_docs, so that they say what --help says.
add_executable(pna_docs src/app/common/docs_main.cpp)
target_link_libraries(pna_docs PRIVATE pna_app_common)
set(PNA_DOCS_DIR ${CMAKE_BINARY_DIR}/docs)
set(PNA_MAN_PAGES man/man1/pna.1 man/man1/pna-gui.1 man/ja/man1/pna.1 man/ja/man1/pna-gui.1)
set(PNA_MAN_OUTPUTS)
set(PNA_GZIP_COMMANDS)
foreach(page ${PNA_MAN_PAGES})
  list(APPEND PNA_MAN_OUTPUTS ${PNA_DOCS_DIR}/${page}.gz)
  list(APPEND PNA_GZIP_COMMANDS COMMAND gzip -9nf ${PNA_DOCS_DIR}/${page})
endforeach()
add_custom_command(OUTPUT ${PNA_MAN_OUTPUTS} ${PNA_DOCS_DIR}/bash-completion/pna
  COMMAND pna_docs ${PNA_DOCS_DIR}
  ${PNA_GZIP_COMMANDS}
  DEPENDS pna_docs
  COMMENT "Manual pages and bash completion from the option table")
add_custom_target(pna_manuals ALL DEPENDS ${PNA_MAN_OUTPUTS})

install(TARGETS pna RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS pna_printer pna_drawing pna_xlsx pna_results_xlsx pna_evolution
  LIBRARY DESTINATION lib/pna)
install(DIRECTORY ${PNA_DOCS_DIR}/man/ DESTINATION ${CMAKE_INSTALL_MANDIR}
  FILES_MATCHING PATTERN "*.gz")
install(FILES ${PNA_DOCS_DIR}/bash-completion/pna
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${PNA_DOCS_DIR}/bash-completion/pna
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME pna-gui)

# The guides, the examples and the package's own documents.
set(PNA_DOC_DEST ${CMAKE_INSTALL_DATADIR}/doc/pna)
install(FILES README.md docs/guide.en.md docs/guide.ja.md docs/prep.md docs/prep.ja.md
  docs/window.png docs/window-question.png docs/drawing-network.png docs/drawing-profile.png docs/drawing-values.png
  docs/workbook-network.png
  DESTINATION ${PNA_DOC_DEST})
install(DIRECTORY examples/ DESTINATION ${PNA_DOC_DEST}/examples)
install(FILES share/copyright DESTINATION ${PNA_DOC_DEST})
set(PNA_CHANGELOG ${CMAKE_BINARY_DIR}/package/changelog.Debian)
string(TIMESTAMP PNA_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${PNA_CHANGELOG}
  "pna (${PNA_PACKAGE_VERSION}-1) unstable; urgency=medium\n\n"
  "  * Built from the project's sources.\n\n"
  " -- PNA developers <pna-developers@example.org>  ${PNA_CHANGELOG_DATE}\n")
add_custom_command(OUTPUT ${PNA_CHANGELOG}.gz
  COMMAND gzip -9nkf ${PNA_CHANGELOG} DEPENDS ${PNA_CHANGELOG})
add_custom_target(pna_changelog ALL DEPENDS ${PNA_CHANGELOG}.gz)
install(FILES ${PNA_CHANGELOG}.gz DESTINATION ${PNA_DOC_DEST})

if(PNA_BUILD_GUI)
  install(TARGETS pna-gui RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES share/pna-gui.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES share/pna.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
  install(FILES share/icons/pna-gui.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  # The icon in pixels, rendered from the SVG with Qt at build time.
  find_package(Qt6 REQUIRED COMPONENTS Gui Svg)
  add_executable(pna_icon src/app/gui/icon_main.cpp)
  target_link_libraries(pna_icon PRIVATE Qt6::Gui Qt6::Svg)
  set(PNA_ICON_OUTPUTS)
  foreach(size 16 32 48 64 128 256)
    set(png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/pna-gui.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
      COMMAND pna_icon ${CMAKE_SOURCE_DIR}/share/icons/pna-gui.svg ${size} ${png}
      DEPENDS pna_icon ${CMAKE_SOURCE_DIR}/share/icons/pna-gui.svg)
    list(APPEND PNA_ICON_OUTPUTS ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(pna_icons ALL DEPENDS ${PNA_ICON_OUTPUTS})
endif()

# The Debian package: scripts/package makes it with cpack -G DEB.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pna)
set(CPACK_PACKAGE_VERSION ${PNA_PACKAGE_VERSION})
set(CPACK_PACKAGE_CONTACT "PNA developers <pna-developers@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "pipe network hydraulic calculation and design reports")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Balances the flows of a water-pipe network of loops and branches, walks the
hydraulic grades from the source, sizes and prices the pipes and writes the
Japanese design reports, in a terminal (pna) or a window (pna-gui).")
# A Debian revision of its own: the package is made from the project's
# sources, not by the project's own release.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The modules are private to the programs: their libraries count as the
# package's dependencies too.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_INSTALL_PREFIX}/lib/pna)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-mincho, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/build.*/;/\\\\.git/")
include(CPack)
