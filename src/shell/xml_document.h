#pragma once
// The factory of the system's XML documents.

#include "platform/xml_dom.h"

#include <memory>

namespace qm {

// A new, empty XML document with version "1.0", ready to be built or loaded; freed with its last
// reference.
std::shared_ptr<TXmlDocument> NewXMLDocument();

} // namespace qm
