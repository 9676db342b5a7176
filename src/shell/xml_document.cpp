/*
 * Creates the document and initialises it before anyone can share it.
 */
#include "shell/xml_document.h"

namespace qm {

std::shared_ptr<TXmlDocument> NewXMLDocument() {
    auto document = std::make_shared<TXmlDocument>();
    document->CreateNew(u"1.0");
    return document;
}

} // namespace qm
