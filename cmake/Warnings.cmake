# LIBPROPERTY_WERROR turns the warnings of the library, the host stand-ins and
# the tests into errors.  The presets set it; a plain build leaves it off, so
# that a compiler newer than the ones the project is tested with still builds.
option(LIBPROPERTY_WERROR "Treat warnings in the library and its tests as errors" OFF)
set(LIBPROPERTY_WERROR_FLAGS $<$<BOOL:${LIBPROPERTY_WERROR}>:-Werror>)
