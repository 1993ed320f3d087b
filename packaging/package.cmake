# The Debian package of the desktop application: what an install puts below /usr and how
# CPack's DEB generator wraps it. scripts/package builds the program and the generated files
# (target package_files, not part of the default build so that an ordinary build needs no
# icon renderer) in a release tree of its own and runs cpack there.
#
# The page and everything else the program reads are embedded in the program itself, so the
# package holds the program, its desktop integration and its documents; nothing else of the
# build tree is needed at run time.
include(GNUInstallDirs)

set(GSCOPE_PACKAGE_NAME goalscope-cn)
# The desktop entry, metainfo and icons are named after the application's identifier (the
# same as build::bundle_identifier), which the window also asks for as its icon.
set(GSCOPE_APP_ID com.goalscope.analyst-assistant.cn)
set(GSCOPE_PACKAGE_MAINTAINER "GOALSCOPE Desktop Team <desktop@goalscope.cn>" CACHE STRING
  "Maintainer field of the Debian package")
set(GSCOPE_HOMEPAGE "https://goalscope.cn/" CACHE STRING "the product's homepage, in the package and its metainfo")
# AppStream shows screenshots from addresses, not from the package: where docs/screenshots
# is published.
set(GSCOPE_SCREENSHOT_BASE "https://goalscope.cn/assistant-cn/screenshots" CACHE STRING
  "published copy of docs/screenshots, for the AppStream metainfo")

set(package_source ${CMAKE_CURRENT_LIST_DIR})
set(package_out ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${package_out})

# Dates of the release: the last commit's time when scripts/package sets SOURCE_DATE_EPOCH
# (which string(TIMESTAMP) follows), so that the same tree gives the same package.
string(TIMESTAMP GSCOPE_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP GSCOPE_RELEASE_TIME "%a, %d %b %Y %H:%M:%S +0000" UTC)

configure_file(${package_source}/app.metainfo.xml.in ${package_out}/${GSCOPE_APP_ID}.metainfo.xml @ONLY)
configure_file(${package_source}/app.desktop.in ${package_out}/${GSCOPE_APP_ID}.desktop @ONLY)
configure_file(${package_source}/changelog.in ${package_out}/changelog @ONLY)

# Debian compresses documents with gzip -9n (no name, no time stamp).
find_program(GSCOPE_GZIP gzip REQUIRED)
set(package_generated)
foreach(doc IN ITEMS changelog GOALSCOPE-CN.1)
  if(doc STREQUAL "changelog")
    set(input ${package_out}/changelog)
  else()
    set(input ${package_source}/${doc})
  endif()
  add_custom_command(
    OUTPUT ${package_out}/${doc}.gz
    COMMAND ${GSCOPE_GZIP} -9nc ${input} > ${package_out}/${doc}.gz
    DEPENDS ${input}
    VERBATIM)
  list(APPEND package_generated ${package_out}/${doc}.gz)
endforeach()

# The hicolor theme's usual sizes, rendered from the one scalable icon.
set(GSCOPE_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(icon_svg ${package_source}/icon.svg)
find_program(GSCOPE_RSVG_CONVERT rsvg-convert)
foreach(size IN LISTS GSCOPE_ICON_SIZES)
  set(png ${package_out}/icons/${size}x${size}/${GSCOPE_APP_ID}.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${package_out}/icons/${size}x${size}
    COMMAND ${GSCOPE_RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${icon_svg}
    DEPENDS ${icon_svg}
    COMMENT "Rendering the ${size}x${size} icon"
    VERBATIM)
  list(APPEND package_generated ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(package_files DEPENDS ${package_generated})

install(TARGETS GOALSCOPE-CN RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${GSCOPE_APP_ID}.svg)
install(FILES ${package_out}/${GSCOPE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${package_out}/${GSCOPE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${package_out}/GOALSCOPE-CN.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${package_out}/changelog.gz ${package_source}/copyright
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${GSCOPE_PACKAGE_NAME})

# An install (and cpack, which installs first) takes what scripts/package built instead of
# building everything, tests and benchmarks included.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${GSCOPE_PACKAGE_NAME})
# The one version: the project's, which the updater also compares.
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR GOALSCOPE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${GSCOPE_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${GSCOPE_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "football assistant for analysts and live-stream hosts
GOALSCOPE足球助手 follows the day's matches with live scores, the odds of several
bookmakers, line movements, statistics and alerts. Certified analysts write and
publish analyses with the help of a language model, keep a track-record ledger and
run a live stream of a captured window, camera, microphone and a live-match board.")
# Libraries from the program itself (dpkg-shlibdeps); beside them what it starts or loads by
# name: ffmpeg for the local push; the GStreamer plug-ins of the WHIP push (webrtcbin in -bad,
# ICE in -nice, VP8 and the RTP payloaders in -good, Opus and the converters in -base), which
# the web view also encodes the studio's relay with; a CJK font for the page's Chinese text.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "ffmpeg, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-plugins-bad, gstreamer1.0-nice, fonts-noto-cjk | fonts-wqy-microhei")
# Sessions and model keys live in the Secret Service; another provider (KeePassXC, KWallet)
# serves as well. The WHIP push prefers H.264 (x264enc, in -ugly) and falls back to VP8.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring, gstreamer1.0-plugins-ugly")
# The anti-throttle relaunch restarts the user's own Chromium or Chrome.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "chromium")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# Debug information goes into a -dbgsym package below /usr/lib/debug/.build-id; the program
# in the package is stripped.
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Directories as Debian has them, whatever the umask of the machine that builds.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
