# LIBPROPERTY_SANITIZE=ON builds everything, library included, with ASan and UBSan.
option(LIBPROPERTY_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(LIBPROPERTY_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
