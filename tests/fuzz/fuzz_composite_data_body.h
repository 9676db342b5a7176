// One fuzz input through the composites data file reader: the bytes as "CompositeData.xml", read into a
// recipe set that already holds one recipe; then every recipe read is asked for its readable name and
// its members for their master code points.
//
// Allowed: the reader's errors (the base exception of an element out of place, EConvertError of a
// number, EXmlDocumentError of a file that is no XML); an element's error must come with the file, line
// and column it was raised at, and the recipe before it must stay. A finding is any other exception,
// a recipe lost, or a crash or hang.
#pragma once

#include "fuzz_reader_support.h"

#include "autobuild/composites/common_composites.h"
#include "platform/xml_dom.h"
#include "rtl/strings.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace qm::fuzz {

namespace composite_data {

inline std::string Judge(const uint8_t* data, size_t size) {
    const std::u16string path = Utf8ToUtf16(TFuzzFolder::WriteFile("CompositeData.xml", data, size).string());
    TCommonCompositesInstance set;
    auto first = std::make_unique<TCommonComposite>(&set);
    first->SetGlyphName(u"before");
    set.Add(std::move(first));
    try {
        set.LoadFromFile(path);
    } catch (const Exception& e) {
        if (!FuzzIsExactly<Exception>(e) && !FuzzIsExactly<EConvertError>(e) &&
            !FuzzIsExactly<EXmlDocumentError>(e)) {
            return FuzzUnexpected(e);
        }
        if (!FuzzIsExactly<EXmlDocumentError>(e) && set.LastErrorLocation().rfind(path + u":", 0) != 0) {
            return "an element's error without its place: " + Utf16ToUtf8(e.Message());
        }
    }
    if (set.Count() < 1 || set.Get(0)->GlyphName() != u"before") {
        return "the recipe read before was lost";
    }
    for (int32_t i = 0; i < set.Count(); ++i) {
        TCommonComposite* recipe = set.Get(i);
        (void)recipe->FriendlyName();
        for (int32_t k = 0; k < recipe->Count(); ++k) {
            (void)recipe->Get(k)->MasterCodePoint();
        }
    }
    return {};
}

} // namespace composite_data

inline std::string FuzzCompositeDataInput(const uint8_t* data, size_t size) {
    try {
        return composite_data::Judge(data, size);
    } catch (const std::exception& e) {
        return FuzzUnexpected(e);
    }
}

} // namespace qm::fuzz
