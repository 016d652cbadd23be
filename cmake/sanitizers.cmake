# The second build of `make test` turns this on for every target at once.
# The Makefile builds it with clang: ASan and UBSan are clang's own, and clang
# also instruments the code for libFuzzer (coverage only, no main), so the fuzz
# targets link from this same build (PELLION_LIBFUZZER).
if(PELLION_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(PELLION_LIBFUZZER ON)
    add_compile_options(-fsanitize=fuzzer-no-link)
  endif()
endif()
