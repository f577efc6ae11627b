# Warnings for our own targets; Qt's headers are system headers and stay quiet.
function(tessaloom_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
                           -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
                           -Woverloaded-virtual)
    if(TESSALOOM_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
endfunction()

# Program code spells out every conversion between bytes and text.
function(tessaloom_strict_strings target)
    target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII)
endfunction()

# One static library per module, remembered with its folder for the
# layer check below.
function(tessaloom_module name)
    cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/..")
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
    tessaloom_warnings(${name})
    tessaloom_strict_strings(${name})
    get_filename_component(folder "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
    set_target_properties(${name} PROPERTIES TESSALOOM_FOLDER "${folder}")
    set_property(GLOBAL APPEND PROPERTY TESSALOOM_MODULES ${name})
endfunction()

# One line of cmake/layers.cmake: the module in src/<folder> is the next
# layer up. NO_WIDGETS: the module and all it links stay clear of Qt Widgets.
function(tessaloom_layer folder)
    cmake_parse_arguments(ARG "NO_WIDGETS" "" "" ${ARGN})
    if(ARG_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "tessaloom_layer(${folder}): unknown ${ARG_UNPARSED_ARGUMENTS}")
    endif()
    set_property(GLOBAL APPEND PROPERTY TESSALOOM_LAYERS "${folder}")
    if(ARG_NO_WIDGETS)
        set_property(GLOBAL APPEND PROPERTY TESSALOOM_WITHOUT_WIDGETS "${folder}")
    endif()
endfunction()

# The order of `layers` (cmake/layers.cmake): each module may link, and
# include headers of, only those in lines above its own. Fails the
# configuration on a module that links one further down, on a source or
# header in a module's folder that includes one from a folder further down
# ("app/..." in src/pipeline), on a module that the file leaves out, and on
# a module marked NO_WIDGETS that links Qt Widgets, itself or through
# anything it links. Includes are read when the build is configured.
function(tessaloom_check_layers layers)
    include("${layers}")
    get_property(order GLOBAL PROPERTY TESSALOOM_LAYERS)
    get_property(withoutWidgets GLOBAL PROPERTY TESSALOOM_WITHOUT_WIDGETS)
    get_property(modules GLOBAL PROPERTY TESSALOOM_MODULES)
    foreach(module IN LISTS modules)
        get_target_property(folder ${module} TESSALOOM_FOLDER)
        list(FIND order "${folder}" place)
        if(place EQUAL -1)
            message(FATAL_ERROR "${module}: src/${folder} has no line in ${layers}")
        endif()
        get_target_property(links ${module} LINK_LIBRARIES)
        foreach(link IN LISTS links)
            if(NOT TARGET "${link}")
                continue()
            endif()
            get_target_property(linkFolder "${link}" TESSALOOM_FOLDER)
            if(NOT linkFolder OR linkFolder STREQUAL folder)
                continue()
            endif()
            list(FIND order "${linkFolder}" linkPlace)
            if(linkPlace GREATER place)
                message(FATAL_ERROR "${module} (src/${folder}) links ${link} (src/${linkFolder}), "
                                    "which ${layers} lists further down")
            endif()
        endforeach()
        if(folder IN_LIST withoutWidgets)
            tessaloom_find_link(${module} Qt6::Widgets chain)
            if(chain)
                list(JOIN chain " -> " chain)
                message(FATAL_ERROR "${module} (src/${folder}) is marked NO_WIDGETS in ${layers} "
                                    "but links Qt Widgets: ${chain}")
            endif()
        endif()
        get_target_property(moduleDir ${module} SOURCE_DIR)
        tessaloom_check_includes("${moduleDir}" "${folder}" "${order}" "${layers}")
    endforeach()
endfunction()

# Part of the layer check: in `chain`, the targets from `target` down to
# `wanted` along what each links (privately too, as a static library passes
# that on), or nothing when `wanted` is not among them.
function(tessaloom_find_link target wanted chain)
    set(path "${target}")
    set(seen "")
    tessaloom_find_link_from("${target}" "${wanted}")
    set(${chain} "${found}" PARENT_SCOPE)
endfunction()

function(tessaloom_find_link_from target wanted)
    set(found "" PARENT_SCOPE)
    get_target_property(aliased "${target}" ALIASED_TARGET)
    if(aliased)
        set(target "${aliased}")
    endif()
    if(target STREQUAL wanted)
        set(found "${path}" PARENT_SCOPE)
        return()
    endif()
    if(target IN_LIST seen)
        return()
    endif()
    list(APPEND seen "${target}")
    set(seen "${seen}" PARENT_SCOPE)
    get_target_property(imported "${target}" IMPORTED)
    get_target_property(type "${target}" TYPE)
    if(imported OR type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(links "${target}" INTERFACE_LINK_LIBRARIES)
    else()
        get_target_property(links "${target}" LINK_LIBRARIES)
    endif()
    foreach(link IN LISTS links)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
        if(NOT TARGET "${link}")
            continue()
        endif()
        set(outer "${path}")
        list(APPEND path "${link}")
        tessaloom_find_link_from("${link}" "${wanted}")
        set(path "${outer}")
        set(seen "${seen}" PARENT_SCOPE)
        if(found)
            set(found "${found}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
endfunction()

# Part of the layer check: every #include "<folder>/..." in the files of
# `dir` (the module's folder, whose place in `order` is that of `folder`).
function(tessaloom_check_includes dir folder order layers)
    list(FIND order "${folder}" place)
    file(GLOB_RECURSE files "${dir}/*.cpp" "${dir}/*.h")
    foreach(file IN LISTS files)
        file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][a-z]+/")
        foreach(include IN LISTS includes)
            string(REGEX MATCH "include[ \t]*[\"<]([a-z]+)/" matched "${include}")
            set(includedFolder "${CMAKE_MATCH_1}")
            list(FIND order "${includedFolder}" includedPlace)
            if(includedPlace GREATER place)
                file(RELATIVE_PATH shown "${PROJECT_SOURCE_DIR}" "${file}")
                string(STRIP "${include}" include)
                message(FATAL_ERROR "${shown} (src/${folder}) has ${include}, but ${layers} lists "
                                    "src/${includedFolder} further down than src/${folder}")
            endif()
        endforeach()
    endforeach()
endfunction()

# Tests read the program's own English texts, whatever the language of the
# desktop they run on.
set(TESSALOOM_TEST_LOCALE "LANGUAGE=;LC_ALL=C.UTF-8")

# Sanitizer settings for every test. The leak checker of GCC 12's runtime
# takes some of glibc's dynamic TLS blocks for an older layout, reads a bogus
# range from them and crashes at exit now and then ("Tracer caught signal
# 11"); it is told not to follow __tls_get_addr, which it only needs for
# blocks of libraries loaded later, and static TLS is still scanned.
# The leak checker leaves out what .ci/lsan.supp names.
set(TESSALOOM_TEST_SANITIZERS "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
                              "ASAN_OPTIONS=intercept_tls_get_addr=0"
                              "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/.ci/lsan.supp:print_suppressions=0")

# A Qt Test executable registered with CTest; every test runs offscreen.
function(tessaloom_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;DEFINITIONS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES AUTOUIC OFF)
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
    target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS})
    tessaloom_warnings(${name})
    add_test(NAME ${name} COMMAND ${name})
    set(environment "QT_QPA_PLATFORM=offscreen" ${TESSALOOM_TEST_SANITIZERS} ${TESSALOOM_TEST_LOCALE})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 600)
endfunction()
