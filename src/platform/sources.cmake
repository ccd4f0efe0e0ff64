# Each platform service has its interface in platform/ and an implementation per system beside
# it, in platform/posix/ and platform/windows/: the build picks the folder, callers never ask.
function(tavimo_platform_sources target)
  if(WIN32)
    set(system windows)
  else()
    set(system posix)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${system}/*.cpp
                                      ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${system}/*.h)
  target_sources(${target} PRIVATE ${sources})
endfunction()
