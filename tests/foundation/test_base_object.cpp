#include "foundation/base_object.h"
#include "foundation/debug_logging.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qm;

namespace QM_UNITY_ID {
namespace {

// Records what the logging hooks receive.
class ExcRecordingHooks : public TClassHooks {
public:
    void LogError(const TClassInfo& cls, std::u16string_view text) const override {
        Errors.push_back(std::u16string(cls.ClassName()) + u"|" + std::u16string(text));
    }
    bool CheckCondition(const TClassInfo&, bool condition, std::u16string_view text) const override {
        Checks.emplace_back(text);
        return condition;
    }
    int32_t RegLogTag(const TClassInfo& cls, std::u16string_view name) const override {
        Registered.emplace_back(name);
        return TClassHooks::RegLogTag(cls, name);
    }
    mutable std::vector<std::u16string> Errors;
    mutable std::vector<std::u16string> Registered;
    mutable std::vector<std::u16string> Checks;
};

ExcRecordingHooks& ExcHooks() {
    static ExcRecordingHooks hooks;
    return hooks;
}

class ExcThreadish : public TObjectEx {
    QM_CLASS(ExcThreadish, TObjectEx, .LogTagName = u"ExcThreadish",
             .Exception = &ExceptionClassOf<EThreadExException>)
};

class ExcThreadishChild : public ExcThreadish {
    QM_CLASS(ExcThreadishChild, ExcThreadish)
};

class ExcFixedTag : public TObjectEx {
    QM_CLASS(ExcFixedTag, TObjectEx, .HasFixedLogTag = true, .FixedLogTag = 0)
};

class TExcFoo : public TObjectEx {
    QM_CLASS(TExcFoo, TObjectEx, .Hooks = &ExcHooks())
};

class TExcFooChild : public TExcFoo {
    QM_CLASS(TExcFooChild, TExcFoo)
};

class ExcCounted : public TObjectEx {
    QM_CLASS(ExcCounted, TObjectEx, .LogTagName = u"ExcCounted", .Hooks = &ExcHooks())
};

class ExcPlain : public TObjectEx {
    QM_CLASS(ExcPlain, TObjectEx)
};

QM_DECLARE_EXCEPTION(EExcEndOfInput, Exception)

struct IExcShape {
    virtual ~IExcShape() = default;
    virtual int Corners() const = 0;
};
struct IExcColour {
    virtual ~IExcColour() = default;
};

class ExcSquare : public TIObjectExNonRef, public IExcShape {
    QM_CLASS(ExcSquare, TIObjectExNonRef)
public:
    int Corners() const override { return 4; }
};

} // namespace

TEST(ObjectEx, EqualsAndToStringReportAFailedCheck) {
    ExcPlain plain;
    EXPECT_FALSE(plain.Equals(&plain));
    EXPECT_EQ(plain.ToString(), u"");

    ExcHooks().Checks.clear();
    TExcFoo foo;
    EXPECT_FALSE(foo.Equals(&foo));
    EXPECT_EQ(foo.ToString(), u"");
    EXPECT_EQ(ExcHooks().Checks,
              (std::vector<std::u16string>{
                  u"TObjectEx.Equals -> This is probably not what you are looking for!",
                  u"TObjectEx.ToString -> This is probably not what you are looking for!"}));
}

TEST(ObjectEx, CheckConditionReturnsItsCondition) {
    ExcPlain plain;
    EXPECT_TRUE(plain.CheckCondition(true, u"fine"));
    EXPECT_FALSE(plain.CheckCondition(false, u"aListView must be assigned!"));
    EXPECT_FALSE(plain.CheckCondition(false, u"%d %s", {1, u"x"}));
    // A bad format is never formatted, so nothing can go wrong.
    EXPECT_FALSE(TObjectEx::StaticClass().CheckCondition(false, u"%d", {u"not a number"}));
    EXPECT_TRUE(TObjectEx::StaticClass().CheckCondition(true, u"%s", {}));
}

TEST(ObjectEx, RaiseErrorRaisesTheClassesExceptionClassAtTheCallSite) {
    ExcThreadish object;
    int line = 0;
    try {
        line = __LINE__ + 1;
        object.RaiseError(u"Something broke");
        FAIL();
    } catch (const EThreadExException& e) {
        EXPECT_EQ(e.Message(), u"Something broke");
        EXPECT_EQ(static_cast<int>(e.Where().line()), line);
        EXPECT_STREQ(e.ClassName(), "EThreadExException");
    }
    // The class, not the instance, names it; descendants inherit it; the root raises Exception.
    EXPECT_THROW(ExcThreadishChild::StaticClass().RaiseError(u"x"), EThreadExException);
    try {
        ExcPlain().RaiseError(u"plain");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.ClassName(), "Exception");
        EXPECT_EQ(e.Message(), u"plain");
    }
}

TEST(ObjectEx, RaiseErrorFormatsSafely) {
    try {
        ExcThreadish().RaiseError(u"Glyph %s has %d points", {u"a", 12});
        FAIL();
    } catch (const EThreadExException& e) {
        EXPECT_EQ(e.Message(), u"Glyph a has 12 points");
    }
    // A bad format still raises the class's exception, with an explanatory text.
    try {
        ExcThreadish().RaiseError(u"%d", {u"text"});
        FAIL();
    } catch (const EThreadExException& e) {
        EXPECT_NE(e.Message().find(u"%d"), std::u16string::npos);
    }
}

TEST(ObjectEx, RaiseErrorAsLogsThenRaisesTheGivenClassWithTheClassNamePrefix) {
    ExcHooks().Errors.clear();
    try {
        TExcFoo::StaticClass().RaiseErrorAs(u"Unexpected EOF", ExceptionClassOf<EExcEndOfInput>());
        FAIL();
    } catch (const EExcEndOfInput& e) {
        EXPECT_EQ(e.Message(), u"TExcFoo.Unexpected EOF");
    }
    // An instance call goes to the instance's class.
    TExcFooChild child;
    const TObjectEx& asBase = child;
    EXPECT_THROW(asBase.RaiseErrorAs(u"Unexpected EOF", ExceptionClassOf<EExcEndOfInput>()), EExcEndOfInput);
    EXPECT_EQ(ExcHooks().Errors, (std::vector<std::u16string>{u"TExcFoo|TExcFoo.Unexpected EOF",
                                                              u"TExcFooChild|TExcFooChild.Unexpected EOF"}));
}

TEST(ObjectEx, LogTagIsRegisteredOncePerClassAndSharedByDescendants) {
    const int32_t root = TObjectEx::StaticClass().LogTag();
    EXPECT_GE(root, TLogClient::FirstRegisteredTag);
    EXPECT_EQ(ExcPlain().LogTag(), root);
    EXPECT_EQ(TLogCollector::RegLogTag(u"default"), root);

    const int32_t own = ExcThreadish::StaticClass().LogTag();
    EXPECT_NE(own, root);
    EXPECT_EQ(ExcThreadish::StaticClass().LogTag(), own);
    EXPECT_EQ(ExcThreadishChild().LogTag(), own);
    EXPECT_EQ(TLogCollector::RegLogTag(u"EXCTHREADISH"), own);

    EXPECT_EQ(ExcFixedTag().LogTag(), 0);

    ExcHooks().Registered.clear();
    const int32_t counted = ExcCounted().LogTag();
    EXPECT_EQ(ExcCounted::StaticClass().LogTag(), counted);
    EXPECT_EQ(ExcHooks().Registered, (std::vector<std::u16string>{u"ExcCounted"}));
}

TEST(ObjectEx, NonRefInterfaceObjectsAnswerQueryInterfaceAndAreNotCounted) {
    ExcSquare square;
    IExcShape* shape = nullptr;
    EXPECT_EQ(square.QueryInterface(shape), 0u);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->Corners(), 4);
    IExcColour* colour = reinterpret_cast<IExcColour*>(&square);
    EXPECT_EQ(square.QueryInterface(colour), TIObjectExNonRef::E_NOINTERFACE);
    EXPECT_EQ(colour, nullptr);
    EXPECT_EQ(square._AddRef(), -1);
    EXPECT_EQ(square._Release(), -1);
    EXPECT_EQ(square.Corners(), 4);
}

namespace {
class TCastProbeA : public qm::TObjectEx {
    QM_CLASS(TCastProbeA, TObjectEx)
};
class TCastProbeB : public qm::TObjectEx {
    QM_CLASS(TCastProbeB, TObjectEx)
};
} // namespace

TEST(BaseObject, CheckedCastKeepsNilAndRaisesForAnotherClass) {
    TCastProbeA a;
    EXPECT_EQ(qm::CheckedCast<TCastProbeA>(static_cast<qm::TObjectEx*>(&a)), &a);
    EXPECT_EQ(qm::CheckedCast<TCastProbeA>(static_cast<qm::TObjectEx*>(nullptr)), nullptr);
    EXPECT_THROW(qm::CheckedCast<TCastProbeB>(static_cast<qm::TObjectEx*>(&a)), qm::EInvalidCast);
}

} // namespace QM_UNITY_ID
