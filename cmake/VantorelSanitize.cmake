# VT_SANITIZE=ON: every target built with AddressSanitizer and
# UndefinedBehaviorSanitizer. Undefined behaviour aborts at its first report
# instead of printing and going on, so a test that meets it fails.
# Use a build folder of its own (scripts/test --sanitize does).
option(VT_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(VT_SANITIZE)
  set(_vt_sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${_vt_sanitize_flags})
  add_link_options(${_vt_sanitize_flags})
endif()
