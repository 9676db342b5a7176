/*
 * Turns the text of a metric expression into a rounded integer, with a scanner and a
 * recursive-descent parser working in lockstep. Process rewrites the prefix, reads one token ahead
 * and calls Expression, which descends through Term to Factor; they consume their own tokens and
 * leave the next one in fTokenType. Factor hands names to the callback, which may evaluate another
 * text on the same thread, so the nesting count is thread-local and shared by the evaluators.
 * Failures gather in fFailed, which stays set until the next Process. New evaluators come from a
 * factory kept behind a mutex.
 */
#include "outline/metric_expressions.h"

#include "fontdata/records/font_data_types.h"
#include "fontdata/unicode/unicode_names.h"
#include "rtl/number_format.h"

#include <cmath>
#include <limits>
#include <mutex>
#include <utility>

namespace qm {

namespace {

struct TInstalledExpressionFactory {
    std::mutex Lock;
    TBasicExpressionFactory Factory;
};

TInstalledExpressionFactory& InstalledExpressionFactory() {
    static TInstalledExpressionFactory installed;
    return installed;
}

// How deep the evaluations of this thread are nested: parentheses, signs and calls within one text, and
// the texts of other glyphs that a name evaluates while it resolves (a chain of glyphs whose metrics
// refer to the next). Past kMaxExpressionDepth the evaluation stops, and every text of the nesting
// fails: a value computed under a cut-off chain is not the one its text asks for.
struct TExpressionNesting {
    int32_t Depth = 0;
    bool Overflowed = false;
};

thread_local TExpressionNesting gExpressionNesting;

// Holds one level for as long as it lives. The destructor gives the level back on early returns
// and exceptions too, so Depth is 0 again after the outermost Process. A copy would give back a
// level it never took.
class TExpressionDepthGuard {
public:
    TExpressionDepthGuard() { ++gExpressionNesting.Depth; }
    ~TExpressionDepthGuard() { --gExpressionNesting.Depth; }
    TExpressionDepthGuard(const TExpressionDepthGuard&) = delete;
    TExpressionDepthGuard& operator=(const TExpressionDepthGuard&) = delete;
    // The guard's own level is included. Process takes level 1 and each Factor one more, so a
    // number inside 254 parentheses sits at 1 + 254 + 1 = 256 and passes, while 255 parentheses
    // reach 257 and fail. The mark stays set while the nesting unwinds, so outer texts see it
    // although their own depth is small again.
    bool TooDeep() const {
        if (gExpressionNesting.Depth > kMaxExpressionDepth) {
            gExpressionNesting.Overflowed = true;
        }
        return gExpressionNesting.Overflowed;
    }
};

bool IsAsciiLetter(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

bool IsAsciiDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

// A letter by its General_Category; outside ASCII this needs the Unicode data, without which only the
// ASCII letters are letters.
bool IsUnicodeLetter(char32_t c) {
    if (c < 0x80) {
        return IsAsciiLetter(c);
    }
    const TUnicodeNames* names = GlobalUnicodeNames;
    if (names == nullptr) {
        return false;
    }
    const TUnicodeMapping* info = names->GetUnicodeCodePointInfo(static_cast<int32_t>(c));
    if (info == nullptr) {
        return false;
    }
    switch (info->GeneralCategory) {
    case TGeneralCategory::gcUppercaseLetter:
    case TGeneralCategory::gcLowercaseLetter:
    case TGeneralCategory::gcTitlecaseLetter:
    case TGeneralCategory::gcModifierLetter:
    case TGeneralCategory::gcOtherLetter:
        return true;
    default:
        return false;
    }
}

} // namespace

TBasicExpression::TBasicExpression(TBasicExpressionCallback aCallback, TExpressionDestination aDestination)
    : fDestination(aDestination), fCallback(std::move(aCallback)) {}

TBasicExpression::~TBasicExpression() = default;

// fValue counts only when this returns true. For "2 3" the parser stops at the second number with
// fValue already 2 and fFailed still false; the final test for etEOS is what makes the answer
// false.
bool TBasicExpression::Process(const std::u16string& aInput) {
    // Has to be read before the guard raises Depth. A nested text must not clear the mark, or the
    // texts waiting for it would miss the overflow.
    const bool outermost = gExpressionNesting.Depth == 0;
    if (outermost) {
        gExpressionNesting.Overflowed = false;
    }
    TExpressionDepthGuard guard;
    fInput = aInput;
    // "+=10" becomes "self()+10", and self reaches the callback as a function without parameters.
    // The prefix must be the very first character: after a leading blank the "=" is an unknown
    // token and the text fails.
    if (fInput.starts_with(u"+=")) {
        fInput.replace(0, 2, u"self()+");
    } else if (fInput.starts_with(u"-=")) {
        fInput.replace(0, 2, u"self()-");
    } else if (fInput.starts_with(u"=")) {
        fInput.erase(0, 1);
    }
    fFailed = false;
    fValue = 0;
    fFunction.clear();
    fCallbackParams.clear();
    fParamCount = 0;
    fNextCharPos = 1;
    fTokenStart = 1;
    fTokenLength = 0;
    try {
        NextToken();
        const double value = Expression();
        if (!fFailed) {
            // Tested before rounding, so that RoundToInt gets only values that fit. The limit is
            // symmetric: 2147483647 passes, -2147483648 is refused, and so are infinity and NaN.
            if (!std::isfinite(value) || std::fabs(value) > double(std::numeric_limits<int32_t>::max())) {
                fFailed = true;
            } else {
                fValue = RoundToInt(value);
            }
        }
    } catch (const Exception&) {
        fFailed = true;
    }
    // A text evaluated inside the callback may have run too deep although the callback reported a
    // valid value; the shared mark makes this text fail as well.
    if (guard.TooDeep()) {
        fFailed = true;
    }
    return !fFailed && fTokenType == TExpressionTokenType::etEOS;
}

// ---- the scanner

char32_t TBasicExpression::CharAt(int32_t aPos) const {
    if (aPos < 1 || aPos > static_cast<int32_t>(fInput.size())) {
        return 0;
    }
    const char16_t c = fInput[static_cast<size_t>(aPos - 1)];
    // A surrogate pair is joined into one code point: D835 DC00 gives 0x10000 + (0x35 << 10) + 0 =
    // 0x1D400. A surrogate without its partner is returned as it stands and counts as one unit.
    if (c >= 0xD800 && c <= 0xDBFF && aPos < static_cast<int32_t>(fInput.size())) {
        const char16_t low = fInput[static_cast<size_t>(aPos)];
        if (low >= 0xDC00 && low <= 0xDFFF) {
            return 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(low) - 0xDC00);
        }
    }
    return c;
}

bool TBasicExpression::AtEnd() const {
    return fNextCharPos > static_cast<int32_t>(fInput.size());
}

char32_t TBasicExpression::PeekChar() const {
    return CharAt(fNextCharPos);
}

// Position and token length grow together, which keeps fTokenStart + fTokenLength equal to
// fNextCharPos. Factor relies on that when it cuts the number's text out of fInput.
void TBasicExpression::SkipChar() {
    const int32_t units = PeekChar() > 0xFFFF ? 2 : 1;
    fNextCharPos += units;
    fTokenLength += units;
}

void TBasicExpression::SkipBlanks() {
    while (!AtEnd() && PeekChar() == U' ') {
        SkipChar();
    }
}

void TBasicExpression::NextToken() {
    do {
        fTokenStart = fNextCharPos;
        fTokenLength = 0;
        fTokenType = ReadToken();
    } while (fTokenType == TExpressionTokenType::etSpace);
}

TExpressionTokenType TBasicExpression::ReadToken() {
    using T = TExpressionTokenType;
    if (AtEnd()) {
        return T::etEOS;
    }
    const char32_t c = PeekChar();
    if (c == U' ') {
        SkipBlanks();
        return T::etSpace;
    }
    // A number starts with a digit and takes one dot at most: ".5" is an unknown token, and
    // "1.2.3" reads as 1.2 followed by a stray dot, so both fail. Signs are left to Factor.
    if (IsAsciiDigit(c)) {
        while (!AtEnd() && IsAsciiDigit(PeekChar())) {
            SkipChar();
        }
        if (!AtEnd() && PeekChar() == U'.') {
            SkipChar();
            while (!AtEnd() && IsAsciiDigit(PeekChar())) {
                SkipChar();
            }
        }
        return T::etNumber;
    }
    // fFunction stays empty, which tells the callback that it gets a name and not a call. A
    // missing closing quote sets fFailed, whatever the callback answers later.
    if (c == U'"') {
        SkipChar();
        fFunction.clear();
        fCallbackParams.clear();
        const int32_t start = fNextCharPos;
        while (!AtEnd() && PeekChar() != U'"') {
            SkipChar();
        }
        AddParam(fInput.substr(static_cast<size_t>(start - 1), static_cast<size_t>(fNextCharPos - start)));
        if (AtEnd()) {
            fFailed = true;
        } else {
            SkipChar();
        }
        return T::etCallback;
    }
    if (IsAsciiLetter(c)) {
        return ReadName();
    }
    SkipChar();
    switch (c) {
    case U'(':
        return T::etLeftParenthesis;
    case U')':
        return T::etRightParenthesis;
    case U'*':
        return T::etMultiply;
    case U'+':
        return T::etPlus;
    case U',':
        return T::etComma;
    case U'-':
        return T::etMinus;
    case U'/':
        return T::etDivide;
    default:
        return T::etUnknown;
    }
}

// Letters directly followed by "(" are a call; otherwise the scanner goes back and reads the
// longer glyph name run. That run takes "-" and digits, so "H-10" is one name, while "H - 10" with
// blanks is a subtraction.
TExpressionTokenType TBasicExpression::ReadName() {
    using T = TExpressionTokenType;
    fFunction.clear();
    fCallbackParams.clear();
    fParamCount = 0;
    fStateNextCharPos = fNextCharPos;
    fStateTokenLength = fTokenLength;
    const int32_t start = fNextCharPos;
    while (!AtEnd() && IsAsciiLetter(PeekChar())) {
        SkipChar();
    }
    if (PeekChar() == U'(') {
        fFunction = fInput.substr(static_cast<size_t>(start - 1), static_cast<size_t>(fNextCharPos - start));
        SkipChar();
        SkipBlanks();
        // These four return before any parameter is read, because their arguments are whole
        // expressions that Factor parses. Other functions take plain names, collected by
        // ReadParamList.
        if (fFunction == u"min") {
            return T::etMin;
        }
        if (fFunction == u"max") {
            return T::etMax;
        }
        if (fFunction == u"abs") {
            return T::etAbs;
        }
        if (fFunction == u"round") {
            return T::etRound;
        }
        ReadParamList();
        return T::etCallback;
    }
    // Not a call: the letters start a glyph name.
    fNextCharPos = fStateNextCharPos;
    fTokenLength = fStateTokenLength;
    AddParam(ReadGlyphNameRun());
    return T::etCallback;
}

std::u16string TBasicExpression::ReadGlyphNameRun() {
    const int32_t start = fNextCharPos;
    bool first = true;
    while (!AtEnd()) {
        const char32_t c = PeekChar();
        const bool inRun =
            IsUnicodeLetter(c) || c == U'-' || c == U'.' || c == U'_' || (!first && IsAsciiDigit(c));
        if (!inRun) {
            break;
        }
        SkipChar();
        first = false;
    }
    return fInput.substr(static_cast<size_t>(start - 1), static_cast<size_t>(fNextCharPos - start));
}

// Empty parameters are dropped: "self()" passes none and "f(a,,b)" passes two. On success the
// position is just past the ")".
void TBasicExpression::ReadParamList() {
    for (;;) {
        SkipBlanks();
        const bool quoted = !AtEnd() && PeekChar() == U'"';
        if (quoted) {
            SkipChar();
        }
        const std::u16string run = ReadGlyphNameRun();
        if (quoted) {
            if (AtEnd() || PeekChar() != U'"') {
                fFailed = true;
                return;
            }
            SkipChar();
        }
        SkipBlanks();
        if (!run.empty()) {
            AddParam(run);
        }
        if (AtEnd()) {
            fFailed = true;
            return;
        }
        const char32_t c = PeekChar();
        SkipChar();
        if (c == U')') {
            return;
        }
        if (c != U',') {
            fFailed = true;
            return;
        }
    }
}

void TBasicExpression::AddParam(std::u16string aParam) {
    fCallbackParams.push_back(std::move(aParam));
    fParamCount = static_cast<int32_t>(fCallbackParams.size());
}

// ---- the grammar

double TBasicExpression::Expression() {
    // Folds from the left, so "10-4+1" is (10-4)+1 = 7.
    double value = Term();
    while ((fTokenType == TExpressionTokenType::etPlus || fTokenType == TExpressionTokenType::etMinus) &&
           !fFailed) {
        const bool add = fTokenType == TExpressionTokenType::etPlus;
        NextToken();
        const double right = Term();
        value = add ? value + right : value - right;
    }
    return value;
}

// Also folds from the left: "12/4*3" is 9. A zero divisor sets fFailed and leaves value unchanged;
// parsing may go on, but Process drops the result.
double TBasicExpression::Term() {
    double value = Factor();
    while (fTokenType == TExpressionTokenType::etMultiply || fTokenType == TExpressionTokenType::etDivide) {
        const bool multiply = fTokenType == TExpressionTokenType::etMultiply;
        NextToken();
        const double right = Factor();
        if (multiply) {
            value *= right;
        } else if (right == 0) {
            fFailed = true;
        } else {
            value /= right;
        }
    }
    return value;
}

bool TBasicExpression::Require(TExpressionTokenType aTokenType) {
    if (fTokenType != aTokenType) {
        fFailed = true;
        return false;
    }
    NextToken();
    return true;
}

double TBasicExpression::Factor() {
    using T = TExpressionTokenType;
    TExpressionDepthGuard guard;
    if (guard.TooDeep()) {
        fFailed = true;
        // Nothing after this point is read: the token is left as it is, which ends every loop above.
        fTokenType = T::etUnknown;
        return 0;
    }
    switch (fTokenType) {
    case T::etNumber: {
        double value = 0;
        std::u16string text =
            fInput.substr(static_cast<size_t>(fTokenStart - 1), static_cast<size_t>(fTokenLength));
        if (text.ends_with(u'.')) {
            text += u'0'; // "2." is the number 2
        }
        if (!TryStrToFloat(text, value, InvariantFormatSettings())) {
            fFailed = true;
        }
        NextToken();
        return value;
    }
    case T::etCallback: {
        bool valid = false;
        double value = 0;
        if (fCallback) {
            // Must run before NextToken, because reading the next token can overwrite fFunction
            // and fCallbackParams, which are passed from the members themselves. Without a
            // callback valid stays false and the name fails.
            fCallback(this, fDestination, fFunction, fCallbackParams, valid, value);
        }
        NextToken();
        if (!valid) {
            fFailed = true;
            return 0;
        }
        return value;
    }
    case T::etPlus:
        NextToken();
        return Factor();
    // The sign applies to the next factor alone, so "-2*3" is (-2)*3, and "2*-3" is accepted as
    // -6.
    case T::etMinus:
        NextToken();
        return -Factor();
    case T::etMin:
    case T::etMax: {
        const bool isMin = fTokenType == T::etMin;
        NextToken();
        const double a = Expression();
        if (!Require(T::etComma)) {
            return 0;
        }
        const double b = Expression();
        if (!Require(T::etRightParenthesis)) {
            return 0;
        }
        return isMin ? std::min(a, b) : std::max(a, b);
    }
    case T::etAbs: {
        NextToken();
        const double a = Expression();
        if (!Require(T::etRightParenthesis)) {
            return 0;
        }
        return std::fabs(a);
    }
    case T::etRound: {
        NextToken();
        const double a = Expression();
        // In the default rounding mode ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
        const double rounded = std::isfinite(a) ? std::nearbyint(a) : a;
        if (!Require(T::etRightParenthesis)) {
            return 0;
        }
        return rounded;
    }
    case T::etLeftParenthesis: {
        NextToken();
        const double a = Expression();
        if (!Require(T::etRightParenthesis)) {
            return 0;
        }
        return a;
    }
    default:
        fFailed = true;
        return 0;
    }
}

TBasicExpressionFactory SetBasicExpressionFactory(TBasicExpressionFactory aFactory) {
    TInstalledExpressionFactory& installed = InstalledExpressionFactory();
    std::lock_guard<std::mutex> guard(installed.Lock);
    std::swap(installed.Factory, aFactory);
    return aFactory;
}

bool BasicExpressionFactoryInstalled() {
    TInstalledExpressionFactory& installed = InstalledExpressionFactory();
    std::lock_guard<std::mutex> guard(installed.Lock);
    return static_cast<bool>(installed.Factory);
}

std::unique_ptr<TBasicExpression> NewBasicExpression(TBasicExpressionCallback aCallback,
                                                     TExpressionDestination aDestination) {
    TBasicExpressionFactory factory;
    {
        // The factory is copied under the lock and called after its release. The mutex is not
        // recursive, so a factory that itself calls NewBasicExpression would otherwise block on
        // it.
        TInstalledExpressionFactory& installed = InstalledExpressionFactory();
        std::lock_guard<std::mutex> guard(installed.Lock);
        factory = installed.Factory;
    }
    if (!factory) {
        return std::make_unique<TBasicExpression>(std::move(aCallback), aDestination);
    }
    return factory(std::move(aCallback), aDestination);
}

} // namespace qm
