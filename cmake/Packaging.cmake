# What "cmake --install" puts beside the program and INSTR.SET, and the packages that
# CPack makes of it: "cpack -G DEB" a Debian package that installs under /usr,
# "cpack -G TGZ" a tarball of the same tree.
include(GNUInstallDirs)

install(FILES man/tavir.1 man/tavir-dis.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES man/tavir-instrset.5 DESTINATION ${CMAKE_INSTALL_MANDIR}/man5)

# share/doc/tavir: the README, the examples and the object files they must give.
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        FILES_MATCHING PATTERN "*.ASM" PATTERN "expected" EXCLUDE)
install(DIRECTORY examples/expected/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples/expected
        FILES_MATCHING PATTERN "*.OBJ")

set(CPACK_PACKAGE_NAME tavir)
set(CPACK_PACKAGE_VENDOR "TAVIR developers")
set(CPACK_PACKAGE_CONTACT "TAVIR developers <tavir@localhost>")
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
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies are those of the program as built, found by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
