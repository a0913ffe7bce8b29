# cmake -DURL=<value> -DEXPECTED=<origin> -P checkorigin.cmake: checks the value exactly as
# configuring does and compares the origin the build would use with the expected one.
include(${CMAKE_CURRENT_LIST_DIR}/../../api/checkedorigin.cmake)
set(CHECKED_URL "${URL}")
brotela_checked_origin(CHECKED_URL origin)
if(NOT origin STREQUAL EXPECTED)
    message(FATAL_ERROR "\"${URL}\" gave \"${origin}\", expected \"${EXPECTED}\"")
endif()
