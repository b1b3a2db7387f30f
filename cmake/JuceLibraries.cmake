# JUCE's modules are compiled once, into two static libraries, so that no
# target of the project compiles them again:
#   corvane_juce_core  the modules that need no display
#   corvane_juce_gui   graphics and widgets, on top of corvane_juce_core

set(CORVANE_JUCE_DEFINITIONS
    JUCE_USE_CURL=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_USE_LAME_AUDIO_FORMAT=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_STANDALONE_APPLICATION=1
    JUCE_APPLICATION_NAME_STRING="Corvane Duzude KR404"
    JUCE_APPLICATION_VERSION_STRING="${PROJECT_VERSION}")

pkg_check_modules(CORVANE_CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(CORVANE_FREETYPE REQUIRED IMPORTED_TARGET freetype2)

add_library(corvane_juce_core STATIC)
target_link_libraries(corvane_juce_core
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_cryptography
        juce::juce_audio_basics
        juce::juce_audio_formats
    PUBLIC
        PkgConfig::CORVANE_CURL
        juce::juce_recommended_config_flags)
target_compile_definitions(corvane_juce_core PUBLIC ${CORVANE_JUCE_DEFINITIONS})
# The module targets are INTERFACE libraries that hand their sources to whoever
# links them; only their settings are passed on from here.
target_compile_definitions(corvane_juce_core
    INTERFACE $<TARGET_PROPERTY:corvane_juce_core,COMPILE_DEFINITIONS>)
target_include_directories(corvane_juce_core SYSTEM
    INTERFACE $<TARGET_PROPERTY:corvane_juce_core,INCLUDE_DIRECTORIES>)
set_target_properties(corvane_juce_core PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_compile_options(corvane_juce_core PRIVATE -w)

add_library(corvane_juce_gui STATIC
    ${JUCE_MODULES_DIR}/juce_graphics/juce_graphics.cpp
    ${JUCE_MODULES_DIR}/juce_gui_basics/juce_gui_basics.cpp)
target_compile_definitions(corvane_juce_gui PUBLIC
    JUCE_MODULE_AVAILABLE_juce_graphics=1
    JUCE_MODULE_AVAILABLE_juce_gui_basics=1)
target_include_directories(corvane_juce_gui SYSTEM PUBLIC ${JUCE_MODULES_DIR})
target_link_libraries(corvane_juce_gui PUBLIC corvane_juce_core PkgConfig::CORVANE_FREETYPE juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
target_compile_options(corvane_juce_gui PRIVATE -w)
