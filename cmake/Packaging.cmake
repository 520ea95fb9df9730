# The Debian package: `cpack -G DEB` in the build folder (scripts/package.sh) writes
# halvorn-pricing_<version>_<arch>.deb there. The library dependencies come from dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME halvorn-pricing)
set(CPACK_PACKAGE_VENDOR "Halvorn Fire & Fabrication")
set(CPACK_PACKAGE_CONTACT "Halvorn Fire & Fabrication <support@halvornfire.com>")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Price books of fire-protection pipe, fittings and fabricated pipe")
# One string: set() with several would join them with ";" into the package's description. Each
# line stays within the 80 columns a package description may use.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "The price book program of Halvorn Fire & Fabrication: open a customer\n"
       "price book, find parts, enter quantities and make purchase orders (QPO,\n"
       "CSV, PDF, e-mail); print and export the book.\n"
       "With the version checker HalvVersion and the command line\n"
       "halvorn-pricing-cli.")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.halvornfire.com/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Not libraries: the documents are drawn with these fonts, and the repair of a damaged book runs
# the sqlite3 program's row recovery; "open in the desktop" goes through xdg-open, and the lists
# padded into columns read best in DejaVu Sans Mono.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, sqlite3")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, fonts-dejavu-core")

# Only what `cmake --install` puts in place goes into the package (not the tests or tools).
include(CPack)
