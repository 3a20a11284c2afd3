# `cmake --install` and the Debian packages (cpack -G DEB): one for the game, one for the server.
#   game   (package zumi):        bin/zumi, share/zumi/assets (Resources, Data, AR, Sounds), share/zumi/config
#   server (package zumi-server): bin/zumi-server, /etc/zumi-server/zumi-server.json, the systemd unit,
#                                 share/zumi-server/questions_ru.json, share/doc/zumi-server
include(GNUInstallDirs)

install(TARGETS zumi RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT game)
install(DIRECTORY "${CMAKE_SOURCE_DIR}/assets/Resources" "${CMAKE_SOURCE_DIR}/assets/Data" "${CMAKE_SOURCE_DIR}/assets/AR"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zumi/assets COMPONENT game)
install(DIRECTORY "${CMAKE_BINARY_DIR}/assets/Sounds" DESTINATION ${CMAKE_INSTALL_DATADIR}/zumi/assets COMPONENT game)
# The game's settings and the settings of the rating server it starts for itself on loopback.
install(FILES "${CMAKE_SOURCE_DIR}/config/zumi.json" "${CMAKE_SOURCE_DIR}/config/zumi-server.json"
              "${CMAKE_SOURCE_DIR}/config/questions_ru.json"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zumi/config COMPONENT game)

install(TARGETS zumi-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
# The settings go to /etc when installed under /usr (the package), else to PREFIX/etc: decided at
# install time, so `cmake --install --prefix DIR` never writes outside DIR.
install(CODE "
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(zumi_etc /etc/zumi-server)
  else()
    set(zumi_etc \"\${CMAKE_INSTALL_PREFIX}/etc/zumi-server\")
  endif()
  # file(INSTALL) puts DESTDIR in front by itself.
  file(INSTALL \"${CMAKE_SOURCE_DIR}/packaging/zumi-server.json\" DESTINATION \"\${zumi_etc}\")
" COMPONENT server)
install(FILES "${CMAKE_SOURCE_DIR}/config/questions_ru.json"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zumi-server COMPONENT server)
install(FILES "${CMAKE_SOURCE_DIR}/packaging/zumi-server.service"
        DESTINATION lib/systemd/system COMPONENT server)
install(FILES "${CMAKE_SOURCE_DIR}/docs/operating.md" "${CMAKE_SOURCE_DIR}/server/README.md"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zumi-server COMPONENT server)

set(CPACK_PACKAGE_NAME "zumi")
set(CPACK_PACKAGE_VENDOR "Zumi")
set(CPACK_PACKAGE_CONTACT "Zumi developers <developers@zumi.invalid>")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "The Zumi runner quiz and its rating server")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_INSTALL_PREFIX "/usr")
set(CPACK_SET_DESTDIR ON)  # installs with CMAKE_INSTALL_PREFIX=/usr into a staging DESTDIR
set(CPACK_GENERATOR "DEB")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game server)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)  # the packages carry no debug info
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_GAME_PACKAGE_NAME "zumi")
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_COMPONENT_GAME_DESCRIPTION "Zumi runner quiz: an endless runner joined to a quiz")
set(CPACK_DEBIAN_SERVER_PACKAGE_NAME "zumi-server")
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION "net")
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "passwd")
set(CPACK_COMPONENT_SERVER_DESCRIPTION "Zumi rating server: the game's rating hub, web service and operator's console")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    "${CMAKE_SOURCE_DIR}/packaging/conffiles;${CMAKE_SOURCE_DIR}/packaging/postinst;${CMAKE_SOURCE_DIR}/packaging/prerm;${CMAKE_SOURCE_DIR}/packaging/postrm")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
