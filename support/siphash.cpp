#include "support/siphash.hpp"
