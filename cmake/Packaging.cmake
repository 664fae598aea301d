# What "cmake --install" puts beside the program and INSTR.SET, and the packages that
# CPack makes of it: "cpack -G DEB" a Debian package that installs under /usr,
# "cpack -G TGZ" a tarball of the same tree.
include(GNUInstallDirs)

# The manual pages and the changelog go in compressed, as Debian keeps them: gzip -9n
# (no name, no time stamp), so that the same source gives the same bytes.
find_program(TAVIR_GZIP gzip REQUIRED)
set(compressed_files)
function(tavir_compressed source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${TAVIR_GZIP} -9n -c ${source} > ${output}
    DEPENDS ${source} VERBATIM)
  set(compressed_files ${compressed_files} ${output} PARENT_SCOPE)
endfunction()
set(compressed ${PROJECT_BINARY_DIR}/compressed)
file(MAKE_DIRECTORY ${compressed})
foreach(page tavir.1 tavir-dis.1 tavir-instrset.5)
  tavir_compressed(${PROJECT_SOURCE_DIR}/man/${page} ${compressed}/${page}.gz)
endforeach()
tavir_compressed(${PROJECT_SOURCE_DIR}/cmake/debian/changelog ${compressed}/changelog.gz)
add_custom_target(tavir_compressed_files ALL DEPENDS ${compressed_files})

install(FILES ${compressed}/tavir.1.gz ${compressed}/tavir-dis.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${compressed}/tavir-instrset.5.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man5)

# share/doc/tavir: the README, the copyright (machine-readable), the changelog, the
# examples and the object files they must give.
install(FILES README.md cmake/debian/copyright ${compressed}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The programs are linked statically on purpose (see CMakeLists.txt): lintian is told so.
if(TAVIR_STATIC_LINK AND NOT TAVIR_SANITIZE)
  install(FILES cmake/debian/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME tavir)
endif()
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        FILES_MATCHING PATTERN "*.ASM" PATTERN "expected" EXCLUDE)
install(DIRECTORY examples/expected/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples/expected
        FILES_MATCHING PATTERN "*.OBJ")

set(CPACK_PACKAGE_NAME tavir)
set(CPACK_PACKAGE_VENDOR "TAVIR developers")
set(CPACK_PACKAGE_CONTACT "TAVIR developers <tavir-developers@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "assembler for the 8749H and the MCS-48 family")
# Lines of at most 80 columns, as a Debian description wants them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "TAVIR reads one assembly source for the 8749H single-chip microcomputer\n"
  "and writes an Intel HEX object file, and on request a listing with the\n"
  "code beside every line, an error listing, a label listing, a hex dump and\n"
  "a binary image. Every mnemonic, opcode and length comes from the text file\n"
  "INSTR.SET; the one installed holds the whole 8749H instruction set.\n"
  "tavir-dis turns a ROM image back into a source that TAVIR rebuilds byte\n"
  "for byte, decoded with the same instruction set.")
# The licence is MIT (Expat): the Debian package and the tarball carry it in their
# machine-readable copyright file, and the generators that show a licence show LICENSE.
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Dependencies: the programs are linked statically, so they need no shared library and
# the package depends on nothing. A build that links them dynamically (the sanitizers,
# or a linker without -static) has its dependencies found by dpkg-shlibdeps.
if(TAVIR_STATIC_LINK AND NOT TAVIR_SANITIZE)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
else()
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
