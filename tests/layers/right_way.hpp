// A console header that includes only console's own headers.
#pragma once
#include <string>
#include "console/screen.hpp"
// #include "app/shell.hpp" stays out while commented out.
