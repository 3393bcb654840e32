# Import of courses made on Windows: reads their Jet database with mdbtools.
pkg_check_modules(MDB REQUIRED IMPORTED_TARGET libmdb)

qt_add_library(korvent_import STATIC
    ${CMAKE_CURRENT_LIST_DIR}/MdbImport.h ${CMAKE_CURRENT_LIST_DIR}/MdbImport.cpp
)
target_include_directories(korvent_import PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(korvent_import
    PUBLIC korvent_store
    PRIVATE korvent_warnings korvent_child PkgConfig::MDB)
