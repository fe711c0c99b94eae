#pragma once
// The desktop that every flow of the program runs on, one for the whole test program.

#include "support/desktop/private_desktop.h"

// The desktop, started before the first test.
PrivateDesktop& desktop();
