# korvent_add_test(NAME source... LIBS lib... [GUI] [WEB] [LOCALE] [CHILD])
#   GUI: needs a window system (offscreen platform is used by default)
#   WEB: needs the page view (runs under xvfb-run with the sandbox off)
#   LOCALE: shows dates, numbers or Qt's own texts; also runs as NAME_ru
#           under ru_RU.UTF-8, the locale of a Russian classroom. Both carry
#           the label "locale" (ctest -L locale).
#   CHILD: starts the program for work it does in a child process
function(korvent_add_test name)
    cmake_parse_arguments(T "GUI;WEB;LOCALE;CHILD" "" "SOURCES;LIBS" ${ARGN})
    qt_add_executable(${name} ${T_SOURCES} ${T_UNPARSED_ARGUMENTS})
    set_target_properties(${name} PROPERTIES WIN32_EXECUTABLE OFF MACOSX_BUNDLE OFF)
    target_link_libraries(${name} PRIVATE Qt6::Test korvent_test_warnings ${T_LIBS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    if(KORVENT_SANITIZERS)
        target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/KeepLibrariesLoaded.cpp)
    endif()
    if(T_CHILD)
        add_dependencies(${name} Korvent)
    endif()
    target_compile_definitions(${name} PRIVATE
        KORVENT_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/../shared/fixtures"
        KORVENT_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    add_test(NAME ${name} COMMAND ${name})
    set(env "TZ=UTC")
    # Work kept in a child process runs the program, not the test.
    if(TARGET Korvent)
        list(APPEND env "KORVENT_EXECUTABLE=$<TARGET_FILE:Korvent>")
    endif()
    if(T_WEB)
        list(APPEND env "QTWEBENGINE_DISABLE_SANDBOX=1" "QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox --disable-gpu")
    endif()
    if(NOT T_WEB)
        list(APPEND env "QT_QPA_PLATFORM=offscreen")
    endif()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "LC_ALL=C.UTF-8;${env}" TIMEOUT 300)
    if(T_LOCALE)
        korvent_require_russian_locale()
        add_test(NAME ${name}_ru COMMAND ${name})
        set_tests_properties(${name}_ru PROPERTIES
            ENVIRONMENT "LC_ALL=ru_RU.UTF-8;LANG=ru_RU.UTF-8;LANGUAGE=ru;${env}"
            FIXTURES_REQUIRED russian_locale TIMEOUT 300)
        set_tests_properties(${name} ${name}_ru PROPERTIES LABELS locale)
    endif()
endfunction()

# A test that fails, naming the package, when ru_RU.UTF-8 is not generated;
# the Russian variants need it and are not run without it.
function(korvent_require_russian_locale)
    if(NOT TEST russian_locale)
        add_test(NAME russian_locale COMMAND ${CMAKE_COMMAND} -P ${PROJECT_SOURCE_DIR}/cmake/CheckRussianLocale.cmake)
        set_tests_properties(russian_locale PROPERTIES FIXTURES_SETUP russian_locale LABELS locale)
    endif()
endfunction()
