#include "tests/support/fake_ports.h"
