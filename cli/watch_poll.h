// One poll of `pellionctl watch`: a fresh library session, a scan, then every
// device's name and serial number and every interface's details.
#pragma once

#include "watch_changes.h"

class LibraryCalls;

WatchSnapshot read_snapshot(LibraryCalls &calls);
