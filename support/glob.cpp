#include "support/glob.hpp"
