# What `cmake --install` puts on a workstation and the Debian package made of it
# (scripts/package: cpack -G DEB in the Release build, the same binaries the tests ran).
include(GNUInstallDirs)

install(TARGETS zolvek zvq RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
set(linux ${PROJECT_SOURCE_DIR}/resources/linux)
install(FILES ${linux}/zolvek.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${linux}/zolvek-zvqp.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${linux}/zolvek.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${linux}/application-x-zvqp.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/mimetypes)
install(FILES ${linux}/zvq.bash-completion DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME zvq)

# Manual pages and the package's changelog, compressed as Debian wants them: gzip -9n, so
# that the same sources give the same bytes.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(doc_out ${CMAKE_BINARY_DIR}/doc)
string(TIMESTAMP ZVQ_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${PROJECT_SOURCE_DIR}/doc/changelog.in ${doc_out}/changelog @ONLY)
set(compressed "")
foreach(page zolvek.1 zvq.1)
  configure_file(${PROJECT_SOURCE_DIR}/doc/man/${page} ${doc_out}/${page} @ONLY)
endforeach()
foreach(file zolvek.1 zvq.1 changelog)
  add_custom_command(OUTPUT ${doc_out}/${file}.gz
    COMMAND ${GZIP_PROGRAM} -9nkf ${doc_out}/${file}
    DEPENDS ${doc_out}/${file}
    VERBATIM)
  list(APPEND compressed ${doc_out}/${file}.gz)
endforeach()
add_custom_target(zvq_docs ALL DEPENDS ${compressed})
install(FILES ${doc_out}/zolvek.1.gz ${doc_out}/zvq.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${doc_out}/changelog.gz ${PROJECT_SOURCE_DIR}/doc/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zolvek)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Zolveko QZ developers <dev@zolveko.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "work permits for electrical installations and their journal")
set(CPACK_PACKAGE_DESCRIPTION
    "Zolveko QZ prepares work permits (naryad-dopusk) for electrical\n\
installations on the official blank and keeps the journal of issued permits,\n\
shared by several workstations through a network folder or a PostgreSQL\n\
server. The interface is in Russian.\n\
.\n\
The package holds the program (zolvek) and its command-line tool (zvq).")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beyond the libraries: the fonts the standard blank is drawn in, Qt's Russian texts, the
# window system's plugins and the icons the windows ask for.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-liberation, qt6-translations-l10n, qt6-qpa-plugins, adwaita-icon-theme, hicolor-icon-theme")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, libreoffice-writer | libreoffice-calc")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
