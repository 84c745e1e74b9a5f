# Installation and the Debian package: the programs inkforge, inkforge-build and inkzip, the
# desktop entry, the icon in the hicolor theme and the shared MIME type of project files
# (*.ifp), whose default application is the wizard. `cmake --install build` puts them under
# the prefix (/usr/local unless told otherwise); `make package` writes a .deb (CPack).
include(GNUInstallDirs)

foreach(program inkforge inkforge-build inkzip)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/desktop/inkforge.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/desktop/inkforge.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/desktop/inkforge-mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME inkforge.xml)

# Installed straight onto this machine (no DESTDIR, not into a package's staging folder): bring
# the MIME, desktop and icon caches up to date so that project files open with the wizard at
# once. A package leaves that to the triggers of the system's own packages.
install(CODE [[
  set(share "${CMAKE_INSTALL_PREFIX}/share")
  if("$ENV{DESTDIR}" STREQUAL "" AND NOT CMAKE_INSTALL_PREFIX MATCHES "/_CPack_Packages/")
    foreach(step "update-mime-database;${share}/mime"
                 "update-desktop-database;-q;${share}/applications"
                 "gtk-update-icon-cache;-q;-t;-f;${share}/icons/hicolor")
      list(GET step 0 tool)
      find_program(found ${tool})
      if(found)
        execute_process(COMMAND ${step} RESULT_VARIABLE rc)
        if(NOT rc EQUAL 0)
          message(WARNING "${tool} failed (${rc}): run it yourself to refresh the desktop's caches")
        endif()
      endif()
      unset(found CACHE)
    endforeach()
  endif()
]])

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME inkforge)
set(CPACK_PACKAGE_VENDOR "The Inkforge project")
set(CPACK_PACKAGE_CONTACT "The Inkforge project <inkforge@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "packs a folder of web pages into one stand-alone program")
set(CPACK_PACKAGE_DESCRIPTION
    "Inkforge Wizard turns a folder of web pages into one stand-alone Linux executable, an
Inkfolio, that opens the pages in the web browser of whoever runs it, behind an optional
question and password, and leaves nothing behind. Also inkforge-build, the same build from
the command line, and inkzip, a small zip tool.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY inkforge)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries the programs link (X11, fontconfig, ALSA...), found by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils, hicolor-icon-theme")
include(CPack)
