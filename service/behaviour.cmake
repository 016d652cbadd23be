# How the simulated devices behave beyond serving requests: link resolution,
# identify state and injected faults. Pure pieces, tested without a service.
include(${CMAKE_CURRENT_LIST_DIR}/link_resolution.cmake)

add_library(service_behaviour STATIC
  ${CMAKE_CURRENT_LIST_DIR}/fault_injection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/identify_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/interface_link.cpp)
target_include_directories(service_behaviour PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(service_behaviour PUBLIC link_resolution protocol tidewell_api PRIVATE project_warnings)
