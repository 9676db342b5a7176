#pragma once
// The INI files of the system are read through the in-memory INI store.

#include "rtl/ini_store.h"
