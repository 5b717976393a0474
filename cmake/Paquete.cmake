# The menu entry, its icons and the AppStream description, installed where a desktop looks for them,
# and the Debian package CPack builds from the same install (scripts/paquete).
set(BRUVELA_ID io.github.bruvela.Bruvela)
install(FILES ${CMAKE_SOURCE_DIR}/paquete/${BRUVELA_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/paquete/${BRUVELA_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(lado 16 24 32 48 64 128 256)
    install(FILES ${CMAKE_SOURCE_DIR}/paquete/iconos/${lado}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${lado}x${lado}/apps
        RENAME ${BRUVELA_ID}.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME bruvela)
set(CPACK_PACKAGE_VENDOR "Bruvela")
set(CPACK_PACKAGE_CONTACT "Bruvela <bruvela@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Órdenes de trabajo de un taller de reparaciones")
set(CPACK_PACKAGE_DESCRIPTION "Registra las órdenes de trabajo de un pequeño taller, las busca y suma, e imprime una hoja PDF por orden con los datos del taller.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The shared libraries' packages come from dpkg-shlibdeps; what the program opens by path or starts
# is named here: the fallback font of the printed letters and the viewer's launcher.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_STRIP_FILES ON)
include(CPack)
