#include "outline/outline_base.h"
