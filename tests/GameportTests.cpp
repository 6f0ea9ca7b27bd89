#include "tests/Fixture.h"
