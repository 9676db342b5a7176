// The feature-file parser's named glyph class definitions and include statements.
#include "languages/fea/fea_parser.h"
#include "layout/model/feature_set.h"
#include "layout/model/glyph_class.h"
#include "layout/model/glyph_class_list.h"
#include "rtl/files.h"
#include "rtl/format.h"
#include "rtl/string_list.h"
#include "rtl/strings.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qm {

namespace {

std::u16string ToUtf16Path(const std::filesystem::path& aPath) {
    return Utf8ToUtf16(aPath.string());
}

// The path made absolute against the working folder and without "." and ".." steps.
std::filesystem::path FullPath(const std::filesystem::path& aPath) {
    std::error_code error;
    std::filesystem::path full = std::filesystem::absolute(aPath, error);
    if (error) {
        full = aPath;
    }
    return full.lexically_normal();
}

// Something other than a folder is there; what cannot be read as a file is refused when it is read.
bool IsFileThere(const std::filesystem::path& aPath) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(aPath, error);
    return !error && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

// Closes the descriptor when the read is done, however it ends.
struct TFileDescriptor {
    int fHandle = -1;
    ~TFileDescriptor() {
        if (fHandle >= 0) {
            ::close(fHandle);
        }
    }
};

} // namespace

void TFEAParser::ParseGlyphClassDefinition() {
    fWalker->NextCheckEOF();
    TFEAToken* nameToken = fWalker->Pivot();
    if (nameToken->fTokenType != TFEATokenType::ttIdentifier &&
        nameToken->fTokenType != TFEATokenType::ttKeyword) {
        fErrors->RaiseUnExpectError(nameToken);
    }
    if (SameText(nameToken->fValue, u"class0")) {
        fErrors->RaiseSyntaxError(nameToken, u"Class 0 is a system class and cannot be user-defined");
    }
    const std::u16string name = ParseCompoundName();
    if (!IsValidGlyphName(name)) {
        fErrors->RaiseWarning(nameToken, u"Invalid class name \"%s\"", {name});
    }
    fWalker->NextExpectType(TFEATokenType::ttEqual);

    TGlyphClassList* classes = fFeatureSet->GlyphClasses();
    TGlyphClass* older = ClassByName(name);
    if (older != nullptr) {
        fErrors->RaiseWarning(nameToken, u"Glyph class %s redefined", {name});
    }
    // The body is read before the older class gives up its name, so that "@A = [@A b];" extends A
    // instead of reading the new, still empty class.
    std::unique_ptr<TGlyphClass> owned = classes->AddGlyphClass(TGlyphClassSource::gcsFont, name);
    TGlyphClass* glyphClass = owned.get();
    const TFEAToken* next = TTokenList<TFEAToken>::NextOf(fWalker->Pivot());
    if (next != nullptr && next->fTokenType == TFEATokenType::ttBracketOpen) {
        fWalker->Next();
        ParseClassBody(fWalker->Pivot(), glyphClass, true, false);
    } else {
        fWalker->NextExpectType(TFEATokenType::ttAt);
        fWalker->NextCheckEOF();
        if (fWalker->Pivot()->fTokenType != TFEATokenType::ttIdentifier &&
            fWalker->Pivot()->fTokenType != TFEATokenType::ttKeyword) {
            fWalker->CheckPivotType(TFEATokenType::ttIdentifier);
        }
        if (TGlyphClass* source = FindClassReference(false)) {
            glyphClass->AddByClass(source);
        }
    }
    if (older != nullptr) {
        // A name taken stays taken (a renamed class hands its name straight to the new one), so the
        // numbers below the last one given for this name need no second look.
        int32_t& lastNumber = fRenumberedClassNames[name];
        std::u16string newName;
        for (int32_t n = lastNumber + 1;; ++n) {
            newName = name + u"_" + IntToStr(n);
            if (ClassByName(newName) == nullptr) {
                lastNumber = n;
                break;
            }
        }
        // Rules parsed so far keep the older class under its new name; later references find the new one.
        older = ClassByName(name);
        const int32_t position = fClassNameIndex.at(name);
        older->SetName(newName);
        fClassNameIndex.erase(name);
        fClassNameIndex.insert_or_assign(newName, position);
        if (fParseMode != TParseMode::pmLookup) {
            TCompilerData<TFEAToken>* data = EnsureCompilerData(older);
            if (data->fRefToken == nullptr) {
                data->fRefToken = nameToken;
            }
        }
    }
    // No class of that name is left, so this is what ForceByName would make, without walking the list.
    classes->Add(std::move(owned));
    AttachDeclaration(glyphClass, nameToken);

    if (glyphClass->GlyphCount() == 0) {
        if (fOptions.Contains(TOTLFCompilerOption::loMissingGlyphIsWarning)) {
            fErrors->RaiseWarning(nameToken, u"Class is empty as it does not contain known glyphs");
        } else {
            fErrors->RaiseSyntaxError(nameToken, u"Class cannot be empty");
        }
    }
    std::u16string repeated;
    if (!glyphClass->GetIsUnique(repeated)) {
        fErrors->RaiseWarning(nameToken, u"Class does not contain unique glyphs: " + repeated);
    }
    fWalker->NextExpectType(TFEATokenType::ttSemicolon);
}

std::u16string TFEAParser::ResolveIncludePath(const std::u16string& aPath, std::u16string& aNotFound) const {
    const std::filesystem::path base(NativePath(fFEAPath));
    std::vector<std::u16string> spellings{aPath};
    if (aPath.find(u'\\') != std::u16string::npos) {
        std::u16string slashed = aPath;
        std::replace(slashed.begin(), slashed.end(), u'\\', u'/');
        spellings.push_back(slashed);
    }
    aNotFound.clear();
    for (const std::u16string& spelling : spellings) {
        const std::string native = NativePath(spelling);
        if (native.empty()) {
            continue;
        }
        const std::filesystem::path written(native);
        // An absolute path stays as written; a relative one is taken in fFEAPath when that names a
        // folder, then in the folder of fFEAPath.
        const std::filesystem::path first = FullPath(base / written);
        if (IsFileThere(first)) {
            return ToUtf16Path(first);
        }
        const std::filesystem::path second = FullPath(base.parent_path() / written);
        if (aNotFound.empty()) {
            aNotFound = ToUtf16Path(second);
        }
        if (IsFileThere(second)) {
            return ToUtf16Path(second);
        }
    }
    if (aNotFound.empty()) {
        aNotFound = aPath;
    }
    return {};
}

std::u16string TFEAParser::ReadIncludeFile(const std::u16string& aPath, const TFEAToken* aToken) {
    const std::string native = NativePath(aPath);
    TFileDescriptor file;
    // Non-blocking, so that a FIFO put in the file's place cannot hold the compile at the open.
    file.fHandle = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat status {};
    if (file.fHandle < 0 || ::fstat(file.fHandle, &status) != 0 || !S_ISREG(status.st_mode)) {
        fErrors->RaiseSyntaxError(aToken, u"Cannot read include file: %s", {aPath});
    }
    if (status.st_size > kMaxIncludeFileSize) {
        fErrors->RaiseSyntaxError(aToken, u"Include file too large (more than %d MB): %s",
                                  {static_cast<int32_t>(kMaxIncludeFileSize / (1024 * 1024)), aPath});
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(status.st_size));
    uint8_t buffer[65536];
    for (;;) {
        const ssize_t count = ::read(file.fHandle, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            fErrors->RaiseSyntaxError(aToken, u"Cannot read include file: %s", {aPath});
        }
        if (count == 0) {
            break;
        }
        // A file that grows while it is read stops at the limit too.
        if (bytes.size() + static_cast<size_t>(count) > static_cast<size_t>(kMaxIncludeFileSize)) {
            fErrors->RaiseSyntaxError(aToken, u"Include file too large (more than %d MB): %s",
                                      {static_cast<int32_t>(kMaxIncludeFileSize / (1024 * 1024)), aPath});
        }
        bytes.insert(bytes.end(), buffer, buffer + count);
    }
    fIncludedSize += static_cast<int64_t>(bytes.size());
    if (fIncludedSize > kMaxIncludeTotalSize) {
        fErrors->RaiseSyntaxError(aToken, u"Include files too large together (more than %d MB)",
                                  {static_cast<int32_t>(kMaxIncludeTotalSize / (1024 * 1024))});
    }
    const TEncoding* encoding = nullptr;
    const size_t bomLength = TEncoding::GetBufferEncoding(bytes, encoding, TEncoding::UTF8());
    return encoding->GetString(std::span<const uint8_t>(bytes).subspan(bomLength));
}

void TFEAParser::ParseInclude() {
    TFEAToken* includeToken = fWalker->Pivot();
    fWalker->NextExpectType(TFEATokenType::ttParenthesisOpen);
    std::u16string path;
    for (;;) {
        fWalker->NextCheckEOF();
        if (fWalker->Pivot()->fTokenType == TFEATokenType::ttParenthesisClose) {
            break;
        }
        path += fWalker->Pivot()->fValue;
    }
    const uint16_t parentIndex = includeToken->fFileIndex;
    const int32_t depth = (parentIndex < fIncludeDepths.size() ? fIncludeDepths[parentIndex] : 0) + 1;
    if (depth > kMaxIncludeDepth) {
        fErrors->RaiseSyntaxError(includeToken, u"Too many recursive includes (more than %d)",
                                  {kMaxIncludeDepth});
    }
    if (fIncludeCount >= kMaxIncludeCount) {
        fErrors->RaiseSyntaxError(includeToken, u"Too many include statements (more than %d)",
                                  {kMaxIncludeCount});
    }
    ++fIncludeCount;
    std::u16string notFound;
    const std::u16string resolved = ResolveIncludePath(path, notFound);
    if (resolved.empty()) {
        fErrors->RaiseSyntaxError(includeToken, u"include file not found: %s", {notFound});
    }
    fErrors->RaiseHint(includeToken, u"processing include file: %s", {resolved});

    const TFEAToken* after = TTokenList<TFEAToken>::NextOf(fWalker->Pivot());
    if (after != nullptr && after->fTokenType == TFEATokenType::ttSemicolon) {
        fWalker->Next();
    } else {
        fErrors->RaiseWarning(fWalker->Pivot(),
                              u"An include file reference must end with \";\". Some programs "
                              u"may not accept this syntax.");
    }

    const std::u16string text = ReadIncludeFile(resolved, includeToken);
    const uint16_t fileIndex = fOutput->AddSourceFile(resolved);
    if (fIncludeDepths.size() <= fileIndex) {
        fIncludeDepths.resize(static_cast<size_t>(fileIndex) + 1, 0);
    }
    fIncludeDepths[fileIndex] = static_cast<uint8_t>(depth);
    TTokenList<TFEAToken> included;
    try {
        TFEATokenizer().Tokenize(text, &included, fileIndex);
    } catch (const Exception& error) {
        fErrors->RaiseSyntaxError(includeToken, u"%s in include file: %s", {error.Message(), resolved});
    }
    TFEAToken* last = included.Last();
    if (last != nullptr && last->fTokenType == TFEATokenType::ttEndOfData) {
        delete last;
    }
    // Comments never reach a statement: the included ones go before the splice.
    for (TFEAToken* token = included.Last(); token != nullptr;) {
        TFEAToken* prev = TTokenList<TFEAToken>::PrevOf(token);
        if (token->fTokenType == TFEATokenType::ttLineComment) {
            delete token;
        }
        token = prev;
    }
    fWalker->InsertTokens(&included);
}

} // namespace qm
