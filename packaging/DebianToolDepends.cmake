# Read by cpack before it packs (CPACK_PROJECT_CONFIG_FILE). The stamping tool travels inside
# the program as a resource, where cpack's own dpkg-shlibdeps call cannot see it; this asks
# dpkg-shlibdeps about the program and the built tool together and adds the packages of their
# shared libraries to the Debian dependencies, each once.

if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()

include(${CPACK_VELATRIX_TOOL_FILE_LIST})
find_program(VELATRIX_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(NOT VELATRIX_DPKG_SHLIBDEPS)
    message(FATAL_ERROR "dpkg-shlibdeps (package dpkg-dev) is needed to find the packages "
                        "the stamping tool's libraries come from")
endif()

# dpkg-shlibdeps wants to run beside a debian/control; an empty one will do.
set(work ${CPACK_TOPLEVEL_DIRECTORY}/velatrix-tool-shlibdeps)
file(MAKE_DIRECTORY ${work}/debian)
file(TOUCH ${work}/debian/control)
execute_process(
    COMMAND ${VELATRIX_DPKG_SHLIBDEPS} -O ${VELATRIX_PROGRAM_FILE} ${VELATRIX_TOOL_FILE}
    WORKING_DIRECTORY ${work}
    OUTPUT_VARIABLE answer
    ERROR_VARIABLE complaint
    RESULT_VARIABLE status)
file(REMOVE_RECURSE ${work})
if(NOT status EQUAL 0 OR NOT answer MATCHES "shlibs:Depends=([^\n]*)")
    message(FATAL_ERROR "dpkg-shlibdeps could not name the packages the program "
                        "${VELATRIX_PROGRAM_FILE} and its stamping tool ${VELATRIX_TOOL_FILE} "
                        "need: ${complaint}")
endif()
string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${CMAKE_MATCH_1}")
