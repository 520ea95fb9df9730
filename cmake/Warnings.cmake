# One interface target carries the warning set and the sanitizer switch for every target of ours.
add_library(halvorn_warnings INTERFACE)
target_compile_options(halvorn_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual)
if(HALVORN_WERROR)
    target_compile_options(halvorn_warnings INTERFACE -Werror)
endif()
if(HALVORN_SANITIZE)
    target_compile_options(halvorn_warnings INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                      -fno-sanitize-recover=undefined)
    target_link_options(halvorn_warnings INTERFACE -fsanitize=address,undefined)
endif()
if(HALVORN_FUZZ)
    # Coverage for libFuzzer in every target of ours, with the sanitizers that turn faults into findings.
    target_compile_options(halvorn_warnings INTERFACE -fsanitize=fuzzer-no-link,address,undefined
                                                      -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(halvorn_warnings INTERFACE -fsanitize=address,undefined)
endif()
