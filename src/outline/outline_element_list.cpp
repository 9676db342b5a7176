#include "outline/outline_element_list.h"

namespace qm {

void TElementSelectionInfo::Init() {
    SelectedComponents = 0;
    SelectedContours = 0;
}

} // namespace qm
