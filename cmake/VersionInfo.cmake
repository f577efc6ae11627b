# Generates the version block of an executable from the project's version
# and names and compiles it into the executable's own ".versioninfo" section.
function(tessaloom_embed_version_info target)
    set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}_versioninfo.cpp")
    add_custom_command(
        OUTPUT "${out}"
        COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
                $<TARGET_FILE:mkversioninfo> "${out}" "${PROJECT_VERSION}" 040904E4 0409 04E4
                "CompanyName=${TESSALOOM_COMPANY_NAME}"
                "FileDescription=${TESSALOOM_PRODUCT_NAME}"
                "FileVersion=${PROJECT_VERSION}"
                "InternalName=${target}"
                "LegalCopyright=Copyright (C) ${TESSALOOM_COMPANY_NAME}"
                "OriginalFilename=${target}"
                "ProductName=${TESSALOOM_PRODUCT_NAME}"
                "ProductVersion=${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}"
        DEPENDS mkversioninfo
        COMMENT "Generating the version block of ${target}"
        VERBATIM)
    target_sources(${target} PRIVATE "${out}")
endfunction()
