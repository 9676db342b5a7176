#pragma once
// The exception class of the UFO importer and exporter.

#include "rtl/exceptions.h"

namespace qm {

QM_DECLARE_EXCEPTION(EUFOException, Exception)

} // namespace qm
