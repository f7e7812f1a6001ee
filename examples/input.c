#include <stdio.h>

#include <libproperty.h>

#include "demos.h"

void demo_input(void) {}
