# What `cmake --install` puts under the prefix.
# The executable finds its resources at ../share/skyvane-installer/resources/ from its own
# folder, so the installed tree works wherever it is moved.
include_guard(GLOBAL)

set(SKY_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
# The version the program prints with --version (core/shell/settings/UTL_cmdline.cpp).
set(SKY_VERSION 4.01r1)

# The desktop icon at the usual sizes, drawn by the resource generator.
set(sky_icon_dir ${CMAKE_BINARY_DIR}/icons/hicolor)
set(sky_icon_outputs)
foreach(size 16 22 24 32 48 64 128 256)
	list(APPEND sky_icon_outputs ${sky_icon_dir}/${size}x${size}/apps/skyvane-installer.png)
endforeach()
add_custom_command(OUTPUT ${sky_icon_outputs}
	COMMAND sky_resgen --icons ${sky_icon_dir}
	DEPENDS sky_resgen COMMENT "Desktop icons")

# The man page: help2man reads --help (so it lists every option of the option table) and adds
# packaging/skyvane-installer.h2m; compressed, as Debian wants it. The version is given so that
# the page is named after the command, not after the product name --version prints.
find_program(SKY_HELP2MAN help2man)
set(sky_man_page ${CMAKE_BINARY_DIR}/man/skyvane-installer.1.gz)
if(SKY_HELP2MAN)
	add_custom_command(OUTPUT ${sky_man_page}
		COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
		# In a sanitizer build a leak report at exit would fail --help, and with it the build.
		COMMAND env -u DISPLAY -u WAYLAND_DISPLAY ASAN_OPTIONS=detect_leaks=0 ${SKY_HELP2MAN} --no-info --section=1 --version-string=${SKY_VERSION}
			--name=install\ and\ update\ the\ Skyvane\ flight\ simulator
			--include=${SKY_PACKAGING_DIR}/skyvane-installer.h2m
			--output=${CMAKE_BINARY_DIR}/man/skyvane-installer.1 $<TARGET_FILE:skyvane-installer>
		COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/man/skyvane-installer.1
		DEPENDS skyvane-installer ${SKY_PACKAGING_DIR}/skyvane-installer.h2m
		COMMENT "Man page" VERBATIM)
else()
	message(WARNING "help2man not found (scripts/install_deps.sh installs it): no man page")
	set(sky_man_page)
endif()

# The package's Debian changelog, compressed without a time stamp.
set(sky_changelog ${CMAKE_BINARY_DIR}/doc/changelog.Debian.gz)
add_custom_command(OUTPUT ${sky_changelog}
	COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
	COMMAND sh -c "gzip -9n < ${SKY_PACKAGING_DIR}/changelog > ${sky_changelog}"
	DEPENDS ${SKY_PACKAGING_DIR}/changelog COMMENT "Changelog" VERBATIM)

add_custom_target(sky_install_files ALL DEPENDS ${sky_icon_outputs} ${sky_man_page} ${sky_changelog})

install(TARGETS skyvane-installer RUNTIME DESTINATION bin)
install(DIRECTORY ${CMAKE_BINARY_DIR}/resources/ DESTINATION share/skyvane-installer/resources)
install(FILES ${SKY_PACKAGING_DIR}/skyvane-installer.desktop DESTINATION share/applications)
install(DIRECTORY ${sky_icon_dir} DESTINATION share/icons)
if(sky_man_page)
	install(FILES ${sky_man_page} DESTINATION share/man/man1)
endif()
install(FILES ${SKY_PACKAGING_DIR}/copyright ${sky_changelog} DESTINATION share/doc/skyvane-installer)


# The installed-tree and package tests install from this build.
if(TARGET test_app)
	add_dependencies(test_app sky_install_files sky_resources)
endif()
