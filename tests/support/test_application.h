// The one application object of a window test program.
#pragma once

// Creates it on first use; it lives until the program ends.
void ensure_application();
