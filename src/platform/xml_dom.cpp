#include "platform/xml_dom.h"

#include "rtl/files.h"
#include "rtl/format.h"
#include "rtl/strings.h"

#include <pugixml.hpp>

#include <cerrno>
#include <cstring>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

namespace qm {

namespace {

pugi::xml_node NodeOf(pugi::xml_node_struct* node) {
    return pugi::xml_node(node);
}

bool IsChildNode(const pugi::xml_node& node) {
    const pugi::xml_node_type type = node.type();
    return type == pugi::node_element || type == pugi::node_pcdata || type == pugi::node_cdata;
}

pugi::xml_node FirstChildNode(const pugi::xml_node& parent) {
    pugi::xml_node child = parent.first_child();
    while (child && !IsChildNode(child)) {
        child = child.next_sibling();
    }
    return child;
}

pugi::xml_node NextChildNode(const pugi::xml_node& node) {
    pugi::xml_node next = node.next_sibling();
    while (next && !IsChildNode(next)) {
        next = next.next_sibling();
    }
    return next;
}

bool ReadWholeFile(const std::string& nativePath, std::string& bytes, int& error) {
    const int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return false;
    }
    // No fstat for the size: a package's files are read by the thousand and most fit the first chunk.
    bytes.clear();
    size_t used = 0;
    bytes.resize(16384);
    for (;;) {
        if (used == bytes.size()) {
            bytes.resize(bytes.size() * 2);
        }
        const ssize_t got = ::read(fd, bytes.data() + used, bytes.size() - used);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = errno;
            ::close(fd);
            return false;
        }
        if (got == 0) {
            break;
        }
        used += static_cast<size_t>(got);
    }
    ::close(fd);
    bytes.resize(used);
    return true;
}

} // namespace

struct TXmlDocument::TImpl {
    pugi::xml_document document;
    std::string bytes;
    std::u16string fileName;
    bool loaded = false;
};

TXmlDocument::TXmlDocument() : fImpl(std::make_unique<TImpl>()) {}
TXmlDocument::~TXmlDocument() = default;

void TXmlDocument::LoadFromFile(std::u16string_view path) {
    if (!LoadFromFileIfExists(path)) {
        fImpl->loaded = false;
        fImpl->fileName = std::u16string(path);
        throw EXmlDocumentError(Format(u"%s: cannot read the file (%s)",
                                       {std::u16string(path), Utf8ToUtf16(std::strerror(ENOENT))}));
    }
}

bool TXmlDocument::LoadFromFileIfExists(std::u16string_view path) {
    const std::string native = NativePath(path);
    int error = ENOENT;
    fImpl->loaded = false;
    if (native.empty() || !ReadWholeFile(native, fImpl->bytes, error)) {
        if (error == ENOENT || error == ENOTDIR) {
            return false;
        }
        fImpl->loaded = false;
        fImpl->fileName = std::u16string(path);
        throw EXmlDocumentError(Format(u"%s: cannot read the file (%s)",
                                       {std::u16string(path), Utf8ToUtf16(std::strerror(error))}));
    }
    ParseBytes(path);
    return true;
}

void TXmlDocument::LoadFromBytes(std::string_view bytes, std::u16string_view fileName) {
    fImpl->loaded = false;
    fImpl->bytes.assign(bytes.data(), bytes.size());
    ParseBytes(fileName);
}

void TXmlDocument::ParseBytes(std::u16string_view fileName) {
    fImpl->loaded = false;
    fImpl->fileName = std::u16string(fileName);
    const pugi::xml_parse_result result =
        fImpl->document.load_buffer(fImpl->bytes.data(), fImpl->bytes.size(), pugi::parse_default);
    if (!result) {
        int32_t line = 0;
        int32_t column = 0;
        PositionOfOffset(result.offset, line, column);
        throw EXmlDocumentError(
            Format(u"%s:%d:%d: %s", {fImpl->fileName, line, column, Utf8ToUtf16(result.description())}));
    }
    if (!fImpl->document.document_element()) {
        throw EXmlDocumentError(Format(u"%s: the document has no root element", {fImpl->fileName}));
    }
    fImpl->loaded = true;
}

void TXmlDocument::CreateNew(std::u16string_view aVersion) {
    fImpl->document.reset();
    fImpl->bytes.clear();
    fImpl->fileName.clear();
    pugi::xml_node declaration = fImpl->document.append_child(pugi::node_declaration);
    declaration.append_attribute("version").set_value(Utf16ToUtf8(aVersion).c_str());
    declaration.append_attribute("encoding").set_value("UTF-8");
    fImpl->loaded = true;
}

TXmlNode TXmlDocument::ForceDocumentElement(std::string_view name) {
    if (!fImpl->loaded) {
        return {};
    }
    pugi::xml_node root = fImpl->document.document_element();
    if (!root) {
        root = fImpl->document.append_child(std::string(name).c_str());
    }
    return TXmlNode(root.internal_object(), this);
}

std::u16string TXmlDocument::Version() const {
    for (pugi::xml_node node = fImpl->document.first_child(); node; node = node.next_sibling()) {
        if (node.type() == pugi::node_declaration) {
            return Utf8ToUtf16(node.attribute("version").value());
        }
    }
    return {};
}

std::string TXmlDocument::SaveToString() const {
    std::ostringstream out;
    fImpl->document.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

void TXmlDocument::SaveToFile(std::u16string_view path) const {
    const std::string native = NativePath(path);
    const int error = native.empty() ? ENOENT : WriteFileReplacing(native, SaveToString());
    if (error != 0) {
        throw EXmlDocumentError(Format(u"%s: cannot write the file (%s)",
                                       {std::u16string(path), Utf8ToUtf16(std::strerror(error))}));
    }
}

TXmlNode TXmlNode::AppendElement(std::string_view name) const {
    if (!IsElement()) {
        return {};
    }
    return TXmlNode(NodeOf(fNode).append_child(std::string(name).c_str()).internal_object(), fDocument);
}

void TXmlNode::SetAttribute(std::string_view name, std::u16string_view value) const {
    if (!IsElement()) {
        return;
    }
    pugi::xml_node node = NodeOf(fNode);
    const std::string key(name);
    pugi::xml_attribute attribute = node.attribute(key.c_str());
    if (!attribute) {
        attribute = node.append_attribute(key.c_str());
    }
    attribute.set_value(Utf16ToUtf8(value).c_str());
}

void TXmlNode::AppendText(std::u16string_view text) const {
    if (!IsElement()) {
        return;
    }
    NodeOf(fNode).append_child(pugi::node_pcdata).set_value(Utf16ToUtf8(text).c_str());
}

TXmlNode TXmlDocument::DocumentElement() const {
    if (!fImpl->loaded) {
        return {};
    }
    return TXmlNode(fImpl->document.document_element().internal_object(), this);
}

const std::u16string& TXmlDocument::FileName() const {
    return fImpl->fileName;
}

void TXmlDocument::PositionOfOffset(ptrdiff_t offset, int32_t& line, int32_t& column) const {
    line = 0;
    column = 0;
    const std::string& text = fImpl->bytes;
    if (offset < 0 || static_cast<size_t>(offset) > text.size()) {
        return;
    }
    line = 1;
    size_t lineStart = 0;
    for (size_t i = 0; i < static_cast<size_t>(offset); ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    // A byte-order mark is no column of the first line.
    if (lineStart == 0 && text.compare(0, 3, "\xEF\xBB\xBF") == 0 && static_cast<size_t>(offset) >= 3) {
        lineStart = 3;
    }
    // Columns count characters: UTF-8 continuation bytes are not counted.
    column = 1;
    for (size_t i = lineStart; i < static_cast<size_t>(offset); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++column;
        }
    }
}

bool TXmlNode::IsElement() const {
    return fNode != nullptr && NodeOf(fNode).type() == pugi::node_element;
}

bool TXmlNode::IsText() const {
    if (fNode == nullptr) {
        return false;
    }
    const pugi::xml_node_type type = NodeOf(fNode).type();
    return type == pugi::node_pcdata || type == pugi::node_cdata;
}

std::u16string TXmlNode::NodeName() const {
    if (fNode == nullptr) {
        return {};
    }
    if (IsText()) {
        return u"#text";
    }
    return Utf8ToUtf16(NodeOf(fNode).name());
}

std::string_view TXmlNode::NodeNameUtf8() const {
    if (fNode == nullptr) {
        return {};
    }
    if (IsText()) {
        return "#text";
    }
    return NodeOf(fNode).name();
}

bool TXmlNode::NameIs(std::string_view name) const {
    return IsElement() && NodeNameUtf8() == name;
}

std::string TXmlNode::TextUtf8() const {
    if (fNode == nullptr) {
        return {};
    }
    const pugi::xml_node node = NodeOf(fNode);
    if (IsText()) {
        return node.value();
    }
    std::string text;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            text += child.value();
        }
    }
    return text;
}

std::u16string TXmlNode::Text() const {
    return Utf8ToUtf16(TextUtf8());
}

TXmlNode TXmlNode::FirstChild() const {
    if (fNode == nullptr) {
        return {};
    }
    return TXmlNode(FirstChildNode(NodeOf(fNode)).internal_object(), fDocument);
}

TXmlNode TXmlNode::NextSibling() const {
    if (fNode == nullptr) {
        return {};
    }
    return TXmlNode(NextChildNode(NodeOf(fNode)).internal_object(), fDocument);
}

int32_t TXmlNode::ChildCount() const {
    int32_t count = 0;
    if (fNode == nullptr) {
        return count;
    }
    for (pugi::xml_node child = FirstChildNode(NodeOf(fNode)); child; child = NextChildNode(child)) {
        ++count;
    }
    return count;
}

TXmlNode TXmlNode::Child(int32_t index) const {
    if (fNode == nullptr || index < 0) {
        return {};
    }
    pugi::xml_node child = FirstChildNode(NodeOf(fNode));
    for (int32_t i = 0; child && i < index; ++i) {
        child = NextChildNode(child);
    }
    return TXmlNode(child.internal_object(), fDocument);
}

TXmlNode TXmlNode::ChildByName(std::string_view name) const {
    if (fNode == nullptr) {
        return {};
    }
    for (pugi::xml_node child = NodeOf(fNode).first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element && name == child.name()) {
            return TXmlNode(child.internal_object(), fDocument);
        }
    }
    return {};
}

const char* TXmlNode::AttributeUtf8(std::string_view name) const {
    if (!IsElement()) {
        return nullptr;
    }
    for (pugi::xml_attribute attribute = NodeOf(fNode).first_attribute(); attribute;
         attribute = attribute.next_attribute()) {
        if (name == attribute.name()) {
            return attribute.value();
        }
    }
    return nullptr;
}

TXmlAttribute TXmlNode::FirstAttribute() const {
    if (!IsElement()) {
        return TXmlAttribute();
    }
    return TXmlAttribute(NodeOf(fNode).first_attribute().internal_object());
}

std::string_view TXmlAttribute::NameUtf8() const {
    return fAttribute == nullptr ? std::string_view()
                                 : std::string_view(pugi::xml_attribute(fAttribute).name());
}

const char* TXmlAttribute::ValueUtf8() const {
    return fAttribute == nullptr ? "" : pugi::xml_attribute(fAttribute).value();
}

TXmlAttribute TXmlAttribute::Next() const {
    if (fAttribute == nullptr) {
        return TXmlAttribute();
    }
    return TXmlAttribute(pugi::xml_attribute(fAttribute).next_attribute().internal_object());
}

bool TXmlNode::HasAttribute(std::string_view name) const {
    return AttributeUtf8(name) != nullptr;
}

std::u16string TXmlNode::Attribute(std::string_view name) const {
    const char* value = AttributeUtf8(name);
    return value == nullptr ? std::u16string() : Utf8ToUtf16(value);
}

void TXmlNode::Position(int32_t& line, int32_t& column) const {
    line = 0;
    column = 0;
    if (fNode == nullptr || fDocument == nullptr) {
        return;
    }
    ptrdiff_t offset = NodeOf(fNode).offset_debug();
    if (offset < 0) {
        return;
    }
    // An element's offset is that of its name: its start is the '<' before it.
    if (IsElement() && offset > 0) {
        --offset;
    }
    fDocument->PositionOfOffset(offset, line, column);
}

std::u16string TXmlNode::Location() const {
    if (fDocument == nullptr) {
        return {};
    }
    int32_t line = 0;
    int32_t column = 0;
    Position(line, column);
    if (line == 0) {
        return fDocument->FileName();
    }
    return Format(u"%s:%d:%d", {fDocument->FileName(), line, column});
}

} // namespace qm
