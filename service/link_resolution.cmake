# Link resolution between two cabled Ethernet ends: pure, so it is tested
# without a service around it.
add_library(link_resolution STATIC ${CMAKE_CURRENT_LIST_DIR}/link_resolution.cpp)
target_include_directories(link_resolution PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(link_resolution PUBLIC tidewell_api PRIVATE project_warnings)
