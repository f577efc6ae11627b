# Where an installed copy lives: one private folder with the program and
# what it looks for beside itself, and a launcher link in bin/.
set(TESSALOOM_INSTALL_FOLDER "lib/tessaloom")

# The desktop's name for the program: the maker's domain reversed, then the
# product ("keldaro.example" -> "example.keldaro.Tessaloom"). A "www." in
# front of the host is not part of the domain; characters a desktop id may
# not hold become "_".
function(tessaloom_application_id out host product)
    string(TOLOWER "${host}" domain)
    string(REGEX REPLACE "^www\\." "" domain "${domain}")
    string(REPLACE "." ";" parts "${domain}")
    list(REVERSE parts)
    list(APPEND parts "${product}")
    set(id "")
    foreach(part IN LISTS parts)
        string(REGEX REPLACE "[^A-Za-z0-9_]" "_" part "${part}")
        if(part MATCHES "^[0-9]")
            set(part "_${part}")
        endif()
        list(APPEND id "${part}")
    endforeach()
    list(JOIN id "." id)
    set(${out} "${id}" PARENT_SCOPE)
endfunction()

tessaloom_application_id(TESSALOOM_APP_ID "${TESSALOOM_SITE_HOST}" "${TESSALOOM_PRODUCT_NAME}")
