#include "outline/metric_expressions.h"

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

} // namespace

TBasicExpression::TBasicExpression(TBasicExpressionCallback aCallback, TExpressionDestination aDestination)
    : fDestination(aDestination), fCallback(std::move(aCallback)) {}

TBasicExpression::~TBasicExpression() = default;

// The evaluator proper is not built yet: failing here keeps every metric that asks for a value at its
// previous value, flagged invalid, instead of applying a number nobody computed.
bool TBasicExpression::Process(const std::u16string& aInput) {
    fInput = aInput;
    fFailed = true;
    fValue = 0;
    return false;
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
        TInstalledExpressionFactory& installed = InstalledExpressionFactory();
        std::lock_guard<std::mutex> guard(installed.Lock);
        factory = installed.Factory;
    }
    if (!factory) {
        return nullptr;
    }
    return factory(std::move(aCallback), aDestination);
}

} // namespace qm
