// A console header that reaches up to the program state and sideways to host.
#pragma once
#include "console/screen.hpp"
#include "program.hpp"
  #  include "host/clock.hpp"  // indented, as some includes under #if are
