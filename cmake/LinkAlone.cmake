# regiemonitor_link_alone(<library>): an executable that links <library>
# alone, every object of it kept (whole archive), against what <library>
# links itself: Qt and the project's libraries below it. An object that calls
# upward or sideways, into a library it does not link, leaves an undefined
# symbol, so the build fails as an include of the wrong folder does, also
# where a declaration of its own stands in for the include.
function(regiemonitor_link_alone library)
    set(main ${CMAKE_CURRENT_BINARY_DIR}/${library}_links_alone.cpp)
    if(NOT EXISTS ${main})
        file(WRITE ${main} "int main() { return 0; }\n")
    endif()
    add_executable(${library}_links_alone ${main})
    target_link_libraries(${library}_links_alone PRIVATE
        "$<LINK_LIBRARY:WHOLE_ARCHIVE,${library}>")
endfunction()
