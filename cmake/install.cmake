# What `cmake --install` puts where, and the Debian package that CPack makes of it.
#
# bin/                       pixane, anim, num (and pixsheet when the tree builds it)
# share/man/man1/            pixane.1.gz, anim.1.gz, num.1.gz (and pixsheet.1.gz with pixsheet)
# share/applications/        one desktop entry per program
# share/icons/hicolor/*/apps the editor's icon, drawn in the editor itself (docs/icon/)
# share/doc/pixane/          the README, the user guide, the file formats, the headless host,
#                            pixsheet's guide, HACKING.md, the pictures and the licence
include(GNUInstallDirs)

add_subdirectory(docs ${CMAKE_BINARY_DIR}/docs)

foreach(program IN ITEMS pixane anim num pixsheet)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

install(FILES ${PIXANE_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PIXANE_DESKTOP_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size IN LISTS PIXANE_ICON_SIZES)
  install(FILES ${CMAKE_BINARY_DIR}/docs/icon/pixane-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME pixane.png)
endforeach()
# The documents of docs/ go to the top of the documentation's folder, beside the README, whose
# installed copy has its links made to match (cmake/installed_readme.cmake).
file(RELATIVE_PATH man_from_doc ${CMAKE_INSTALL_FULL_DOCDIR} ${CMAKE_INSTALL_FULL_MANDIR}/man1)
set(installed_readme ${CMAKE_BINARY_DIR}/docs/README.md)
add_custom_command(OUTPUT ${installed_readme}
  COMMAND ${CMAKE_COMMAND} -DREADME=${CMAKE_SOURCE_DIR}/README.md -DOUTPUT=${installed_readme}
          -DMAN_DIR=${man_from_doc} -P ${CMAKE_SOURCE_DIR}/cmake/installed_readme.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/cmake/installed_readme.cmake
  VERBATIM)
add_custom_target(installed_readme ALL DEPENDS ${installed_readme})
install(FILES ${installed_readme} HACKING.md docs/user-guide.md docs/file-formats.md docs/headless.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(TARGET pixsheet)
  install(FILES docs/pixsheet.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
# The pictures, where the links look for them: the screenshots and moving pictures, the page.
install(DIRECTORY docs/screenshots/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/screenshots
        FILES_MATCHING PATTERN "*.png" PATTERN "*.webp")
install(FILES docs/web/page.png docs/web/phone.png DESTINATION ${CMAKE_INSTALL_DOCDIR}/web)
install(FILES docs/examples/stdobj.c docs/examples/bankview.c docs/examples/sprite.c DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
# A Debian package names its licence file "copyright".
install(FILES COPYING DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)

# The package. Its Depends come from dpkg-shlibdeps (dpkg-dev), which reads the libraries the
# installed programs really link: SDL2, libpng, giflib and libwebp, for pixsheet expat and zstd, the C and C++
# runtimes.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pixane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The pixane developers")
set(CPACK_PACKAGE_CONTACT "The pixane developers <pixane@invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sprite and tile-screen editor for VGA mode 0x13, with two sample players")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"pixane draws 16 x 16 sprites in the 256 colours of VGA mode 0x13, keeps
100 of them in ten rows, composes tile maps out of them and saves it all
in four small files. The sample players anim and num show how a program
loads the sprites. The three programs behave as they did under DOS in
1997, on an emulated PC in a window. pixsheet turns the editor's files
into sprite sheets, layout pictures and tile maps for other editors,
atlases, animations and C arrays for games, and sheets and Tiled maps
back into the editor's files.")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/COPYING)
include(CPack)
