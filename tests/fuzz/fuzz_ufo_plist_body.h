// One fuzz input through the property-list readers of UFO packages: the bytes as a plist document.
//
// The document is parsed; below its root every dict is walked, and every value element is read by each
// typed reader (string, integer with and without negatives, integer or real, number, date, integer list,
// bit sets, colour, number list). The root dict is then handed, pair by pair, to the importer's groups,
// kerning and lib handlers and its arrays to the gasp and name record readers, on a small font.
// Allowed: a document error (EXmlDocumentError), and the readers' errors (the base exception, the
// importer's EUFOException, EConvertError of a number), each beginning with where the element stands
// ("fuzz.plist:line:column: "). A finding is any other exception, an error without its place, or a
// crash or hang.
#pragma once

#include "fuzz_reader_support.h"

#include "fontcontainer/font_container.h"
#include "fontcontainer/glyph_container.h"
#include "platform/xml_dom.h"
#include "rtl/strings.h"
#include "sources/ufo_importer.h"
#include "sources/ufo_plist.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::fuzz {

namespace ufo_plist {

inline constexpr char16_t kFileName[] = u"fuzz.plist";

// Runs one read; a documented error must name where it stands.
inline std::string Attempt(const std::function<void()>& aRead) {
    try {
        aRead();
    } catch (const Exception& e) {
        if (!FuzzIsExactly<Exception>(e) && !FuzzIsExactly<EUFOException>(e) &&
            !FuzzIsExactly<EConvertError>(e)) {
            return FuzzUnexpected(e);
        }
        if (!StartsText(std::u16string(kFileName) + u":", e.Message())) {
            return std::string("an error without its place: ") + e.what();
        }
    }
    return {};
}

class TWalkingDict : public TBaseDict {
public:
    explicit TWalkingDict(std::function<void(const TXmlNode&)> aValue) : fValue(std::move(aValue)) {}

protected:
    void EndProcess() override {}
    void ProcessKey(const TXmlNode&, const TXmlNode& value) override { fValue(value); }

private:
    std::function<void(const TXmlNode&)> fValue;
};

inline std::string ReadEveryWay(const TBaseXML& aReader, const TXmlNode& aValue, int aDepth) {
    std::vector<std::function<void()>> reads = {
        [&] { aReader.ReadString(aValue); },
        [&] { aReader.ReadInteger(aValue, true); },
        [&] { aReader.ReadInteger(aValue, false); },
        [&] { aReader.ReadIntegerOrReal(aValue, false); },
        [&] { aReader.ReadNumber(aValue); },
        [&] { aReader.ReadDateTime(aValue); },
        [&] {
            std::vector<int32_t> list;
            aReader.ReadIntegerList(aValue, list, 3);
        },
        [&] { aReader.ReadBitSet32(aValue); },
        [&] { aReader.ReadBitSet128(aValue, 0, 63); },
        [&] { aReader.ReadColor(aValue); },
        [&] {
            std::vector<float> list;
            aReader.ReadSingleList(aValue, list);
        },
    };
    for (const auto& read : reads) {
        if (std::string finding = Attempt(read); !finding.empty()) {
            return finding;
        }
    }
    if (aDepth > 8) {
        return {};
    }
    std::string finding;
    if (aValue.NameIs("dict")) {
        finding = Attempt([&] {
            TWalkingDict walk([&](const TXmlNode& value) {
                if (finding.empty()) {
                    finding = ReadEveryWay(aReader, value, aDepth + 1);
                }
            });
            walk.Process(aValue);
        });
    } else if (aValue.NameIs("array")) {
        for (TXmlNode item = aValue.FirstChild(); item && finding.empty(); item = item.NextSibling()) {
            finding = ReadEveryWay(aReader, item, aDepth + 1);
        }
    }
    return finding;
}

inline std::string Judge(const uint8_t* data, size_t size) {
    TXmlDocument document;
    try {
        document.LoadFromBytes(std::string_view(reinterpret_cast<const char*>(data), size), kFileName);
    } catch (const EXmlDocumentError&) {
        return {};
    }
    const TXmlNode root = document.DocumentElement();
    const TXmlNode top = root.FirstChild();
    if (!top) {
        return {};
    }
    TBaseXML reader;
    if (std::string finding = ReadEveryWay(reader, top, 0); !finding.empty()) {
        return finding;
    }
    TFontContainer font;
    for (const char16_t* name : {u"A", u"B", u"public.kern1.A"}) {
        font.AddGlyph()->fName = name;
    }
    TUFOImporter importer(&font, u"fuzz.ufo");
    importer.fFullImport = true;
    if (top.NameIs("dict") && top.ChildCount() % 2 == 0) {
        for (auto handler : {&TUFOImporter::ProcessGroupsEntry, &TUFOImporter::ProcessKerningEntry,
                             &TUFOImporter::ProcessLibKey}) {
            for (TXmlNode key = top.FirstChild(); key; key = key.NextSibling().NextSibling()) {
                if (std::string finding = Attempt([&] { (importer.*handler)(key, key.NextSibling()); });
                    !finding.empty()) {
                    return finding;
                }
            }
        }
        importer.StripPublicPrefixes();
    }
    for (auto read : {&TUFOImporter::ReadDictArray<TDictGaspRangeRecords>,
                      &TUFOImporter::ReadDictArray<TDictNameRecords>}) {
        if (std::string finding = Attempt([&] { (importer.*read)(top); }); !finding.empty()) {
            return finding;
        }
    }
    return {};
}

} // namespace ufo_plist

inline std::string FuzzUFOPlistInput(const uint8_t* data, size_t size) {
    try {
        return ufo_plist::Judge(data, size);
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
}

} // namespace qm::fuzz
