# The Linux package quorel-lpr_<version>_<arch>.deb, made by CPack from the
# install rules: quorel-lpr and lpr-convert in /usr/bin, the desktop entry,
# the icons in the hicolor theme. `make package` builds the two programs
# first and then runs cpack in the release build.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorel-lpr)
set(CPACK_PACKAGE_VENDOR "Quorel")
set(CPACK_PACKAGE_CONTACT "Quorel")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Convierte la plantilla LPR (XLSX) al CSV del sistema y permite editar matrículas")
# The long description, in lines short enough for package tools to show.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Quorel LPR abre la plantilla de matrículas (.xlsx, .xls o .csv), señala"
  "las filas con datos que faltan, repetidos o mal escritos, deja editar la"
  "lista y la guarda como el CSV del sistema de control de acceso. Incluye el"
  "programa de escritorio quorel-lpr y la orden lpr-convert, que convierte una"
  "plantilla desde la terminal.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The runtime libraries (GTK 3, WebKitGTK 4.1, libsoup 3, Brotli, the C++
# runtime) are read off the built programs by dpkg-shlibdeps, with the
# lowest versions their symbols need.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Without a display the program hands its address and links to xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")

include(CPack)
