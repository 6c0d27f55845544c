# files + threads + shell
sky_layer(sky_base DIRS core/base core/shell
          LINK Threads::Threads ZLIB::ZLIB PkgConfig::MINIZIP)
# network
sky_layer(sky_net DIRS core/sockets LINK sky_base CURL::libcurl)
# installer core
sky_layer(sky_engine DIRS engine
          LINK sky_net OpenSSL::Crypto PkgConfig::SYSTEMD)
# platform: windows, events, display (the only layer that includes SDL or X11)
sky_layer(sky_platform DIRS core/platform LINK sky_base PkgConfig::SDL2 PkgConfig::EPOXY PkgConfig::X11)
# render: fonts, draw context, textures (the only layer that calls OpenGL)
sky_layer(sky_render DIRS core/OGL LINK sky_platform PNG::PNG Freetype::Freetype PkgConfig::EPOXY)
# toolkit
sky_layer(sky_gui DIRS core/GUI LINK sky_render)
# Inside a layer, folders in order: a file includes only from its own folder and the folders
# before it (tools/check_layers.py reads these calls; CMake needs nothing from them). The first
# word is a parent folder whose sub-folders are listed, or a layer whose folders (at any depth,
# its DIRS being siblings of other layers' folders) are listed.
function(sky_folder_order)
endfunction()
# The base layer bottom-up: error codes; threads, locks and the raising of alerts; the log; files;
# settings and the command line; the shell (alerts shown, clock, start-up, shutdown); translations.
sky_folder_order(sky_base core/base/errors core/base/thread core/base/log core/base/files core/shell/settings core/shell/shell core/shell/text)
sky_folder_order(engine product pipeline readers registry plan disc download scan stages driver)
sky_folder_order(core/GUI tree event control theme controls layout builder popups help screen_kit bridge)
# installer application: wizard model, flows, screens, unattended mode
sky_layer(sky_app DIRS app/Installer-f/shell app/Installer-f/wizard app/Installer-f/flows app/Installer-f/screens app/Installer-f/unattended
                 app/Installer-f/scenery app/Installer-f/analytics
          LINK sky_engine sky_gui)
# The application bottom-up: start-up and shell; scenery selection; the wizard model; the flows and
# their steps; usage data (which hooks itself into the flows); the unattended host; the window's screens.
sky_folder_order(app/Installer-f shell scenery wizard flows analytics unattended screens)

add_executable(skyvane-installer source_code/app/Installer-f/main.cpp)
target_link_libraries(skyvane-installer PRIVATE sky_app)

sky_layer_tests(base sky_base)
sky_layer_tests(net sky_net PkgConfig::HTTPLIB)
sky_layer_tests(engine sky_engine PkgConfig::HTTPLIB)
sky_layer_tests(platform sky_platform)
sky_layer_tests(render sky_render)
sky_layer_tests(gui sky_gui)
sky_layer_tests(app sky_app PkgConfig::HTTPLIB)

# No file may include from a layer above its own (read from the sky_layer calls above).
add_test(NAME layering COMMAND python3 ${CMAKE_SOURCE_DIR}/tools/check_layers.py ${CMAKE_SOURCE_DIR})
set_tests_properties(layering PROPERTIES LABELS base)

# The application's end-to-end tests run the real executable.
add_dependencies(test_app skyvane-installer)
