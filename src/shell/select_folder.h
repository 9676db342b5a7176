#pragma once
// Every choice of an existing folder (the export folders, the folder a collection's members are extracted
// to, the UFO export) goes through SelectExistingFolder.

#include <string>

namespace qm {

// The folder picker opens in aPath (when given) with aTitle (when given). Cancelled: false. Otherwise
// aPath becomes the chosen folder; true when it exists, else "The selected folder is not valid. Please
// try again." is shown as an error and the answer is false.
bool SelectExistingFolder(std::u16string& aPath, const std::u16string& aTitle);

} // namespace qm
