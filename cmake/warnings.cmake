# Warnings in our own code; call tw_warnings(target) on every target we own.
# They are errors where we build (every preset and CI set TW_WERROR), never in
# a user's or packager's own build, whose compiler may warn of what ours do not.
option(TW_WERROR "Treat warnings in our own code as errors" OFF)

function(tw_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 /utf-8 $<$<BOOL:${TW_WERROR}>:/WX>)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
      -Wold-style-cast -Wcast-align -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough
      $<$<BOOL:${TW_WERROR}>:-Werror>)
    # GCC 12 warns falsely about std::string concatenation in optimised builds
    # (its bug 105651); the warning has nothing else to say about our code.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12)
      target_compile_options(${target} PRIVATE -Wno-restrict)
    endif()
  endif()
endfunction()
