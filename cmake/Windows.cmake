# The Windows build (cross-compiled with cmake/mingw-w64.cmake): one tavir.exe that
# needs no DLL beside it, its tests under wine, and a ZIP to hand out.

# Everything linked in, the C and C++ runtimes and winpthread included.
target_link_options(tavir PRIVATE -static)
target_link_options(tavir-dis PRIVATE -static)

if(TAVIR_TESTS)
  add_subdirectory(tests/windows)
endif()

# The ZIP: tavir.exe and tavir-dis.exe with INSTR.SET beside it (where it looks for one), the README,
# the examples and the other family members' sets. Its own component, so that the
# install rules of other packages stay out of it.
set(TAVIR_ZIP_COMPONENT windows_zip)
install(TARGETS tavir tavir-dis RUNTIME DESTINATION . COMPONENT ${TAVIR_ZIP_COMPONENT} EXCLUDE_FROM_ALL)
install(FILES INSTR.SET README.md DESTINATION . COMPONENT ${TAVIR_ZIP_COMPONENT} EXCLUDE_FROM_ALL)
install(DIRECTORY examples/ DESTINATION examples COMPONENT ${TAVIR_ZIP_COMPONENT} EXCLUDE_FROM_ALL
        FILES_MATCHING PATTERN "*.ASM" PATTERN expected EXCLUDE)
install(DIRECTORY sets/ DESTINATION sets COMPONENT ${TAVIR_ZIP_COMPONENT} EXCLUDE_FROM_ALL)

if(NOT PROJECT_VERSION)
  set(TAVIR_ZIP_VERSION 1.0)
else()
  set(TAVIR_ZIP_VERSION ${PROJECT_VERSION})
endif()
set(CPACK_PACKAGE_NAME tavir)
set(CPACK_PACKAGE_VERSION ${TAVIR_ZIP_VERSION})
set(CPACK_GENERATOR ZIP)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${TAVIR_ZIP_COMPONENT})
set(CPACK_ARCHIVE_WINDOWS_ZIP_FILE_NAME tavir-${TAVIR_ZIP_VERSION}-windows-x86_64)
include(CPack)
