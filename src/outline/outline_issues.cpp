#include "outline/outline_issues.h"
