// Every module's location numbers in one translation unit: a name given twice, with
// two numbers, would be two definitions that the program links without a word. Here
// it fails to build.
#include "app/locations.hpp"
#include "console/locations.hpp"
#include "entry/locations.hpp"
#include "reports/locations.hpp"
#include "sort/locations.hpp"
#include "storage/locations.hpp"
