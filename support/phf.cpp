#include "support/phf.hpp"
