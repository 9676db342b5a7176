#pragma once
// A test language whose source "KIND NAME" makes one lookup of that kind number and name; a third word
// "error" or "crash" stops the parse after the lookup is made. A whole source never parses (the parser
// fails without a message).

#include "test_language.h"

#include "languages/framework/compiler.h"
#include "layout/model/feature_set.h"
#include "rtl/strings.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace qm::testing {

class TLookupParser : public TAbstractOTLFParser<TTestToken> {
public:
    using TAbstractOTLFParser<TTestToken>::TAbstractOTLFParser;

protected:
    bool DoParseFeatureSet(TTokenList<TTestToken>* aTokens, TOpenTypeFeatureSet* aFeatureSet) override {
        (void)aTokens;
        (void)aFeatureSet;
        return false;
    }
    bool DoParseLookup(TTokenList<TTestToken>* aTokens, TAbstractFeatureSetLookup*& aLookup) override {
        std::vector<TTestToken*> words;
        for (TTestToken* token = aTokens->First(); token != nullptr && token->Kind != u"eod";
             token = TLinkedList<TTestToken>::NextOf(token)) {
            words.push_back(token);
        }
        fCurrent = words[0];
        aLookup = fFeatureSet->AddLookup(std::stoi(Utf16ToUtf8(words[0]->Text)));
        aLookup->SetName(words[1]->Text);
        AttachDeclaration(aLookup, words[1]);
        if (words.size() > 2 && words[2]->Text == u"error") {
            fErrors->RaiseSyntaxError(words[2], u"Stop");
        }
        if (words.size() > 2 && words[2]->Text == u"crash") {
            throw std::runtime_error("crash");
        }
        return true;
    }
    TTestToken* GetCurrentToken() override { return fCurrent; }

private:
    TTestToken* fCurrent = nullptr;
};

class TTestCompiler : public TAbstractOTLFCompiler<TTestToken> {
public:
    using TAbstractOTLFCompiler<TTestToken>::TAbstractOTLFCompiler;

protected:
    std::unique_ptr<TTokenizer<TTestToken>> CreateTokenizer() override {
        return std::make_unique<TTestTokenizer>();
    }
    std::unique_ptr<TAbstractOTLFParser<TTestToken>> CreateParser() override {
        return std::make_unique<TLookupParser>(&fTokens, TypedOutput());
    }
};

} // namespace qm::testing
