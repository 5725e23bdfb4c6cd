#include "level/tests/sector_fixture.h"
