# brassvale_layer(<name> FILES <files> [MAY_INCLUDE <layers>] [LINKS <targets>] [FORBID <header roots>])
#
# One layer of the client: a static library `brassvale_<name>` built from FILES (paths
# relative to the calling folder), linked to the layers it MAY_INCLUDE and to the outside
# LINKS. Every layer is also written to the layer manifest, which the LayerIncludes test
# reads to check that each file includes only headers of its own layer, of the layers it
# names, and no system header whose root FORBID names.
function(brassvale_layer name)
    cmake_parse_arguments(PARSE_ARGV 1 LAYER "GAME" "" "FILES;MAY_INCLUDE;LINKS;FORBID")
    list(TRANSFORM LAYER_FILES PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/" OUTPUT_VARIABLE paths)
    add_library(brassvale_${name} STATIC ${paths})
    target_include_directories(brassvale_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(brassvale_${name} PRIVATE -Wall -Wextra)
    list(TRANSFORM LAYER_MAY_INCLUDE PREPEND "brassvale_" OUTPUT_VARIABLE below)
    target_link_libraries(brassvale_${name} PUBLIC ${below} ${LAYER_LINKS})

    set(kind layer)
    if(LAYER_GAME)
        set(kind game)
    endif()
    list(JOIN LAYER_MAY_INCLUDE " " may)
    list(JOIN LAYER_FORBID " " forbid)
    set_property(GLOBAL APPEND_STRING PROPERTY BRASSVALE_LAYER_MANIFEST "${kind} ${name} may ${may} ;forbid ${forbid}\n")
    foreach(path ${paths})
        file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${path})
        set_property(GLOBAL APPEND_STRING PROPERTY BRASSVALE_LAYER_MANIFEST "file ${name} ${relative}\n")
    endforeach()
endfunction()

# Writes the manifest of every layer declared so far, plus extra "file <layer> <path>"
# lines for files built outside the layers (the program's entry point).
function(brassvale_write_layer_manifest path)
    get_property(manifest GLOBAL PROPERTY BRASSVALE_LAYER_MANIFEST)
    foreach(extra ${ARGN})
        string(APPEND manifest "${extra}\n")
    endforeach()
    file(WRITE ${path} "${manifest}")
endfunction()
