// The page's view of the plug-in object: which members exist and how calls
// that find no member or no instance are answered.
#include <map>
#include <string>

#include "PluginHarness.h"
#include "entry/EntryPoints.h"
#include "script/MemberTable.h"
#include "script/ScriptableObject.h"

namespace {

// Calls the plug-in object through the function pointers of its NPClass, as a browser does, and
// checks the member lookup and the instance's object handling directly. The fixture supplies the
// browser, the npp and the instance. NP_Initialize sets state that outlives a single call: the
// browser functions in use and the identifier stored in each MemberTable row. Tests that need
// other identifiers or a failing browser therefore initialize again with another table before they
// look anything up.
class ScriptableObjectTest : public PluginHarness {};

// Identifiers as a browser may hand them out: the n-th new name gets n times
// the stride; a stride of 0 gives every name the same identifier.
uintptr_t identifierStride = 0;
std::map<std::string, uintptr_t> identifierNumbers;
NPIdentifier NumberedIdentifier(const NPUTF8* name) {
    // The argument is computed before the insertion, so numbering starts at 1 and a nonzero stride
    // never yields a null identifier. A name seen before keeps its number. With stride 8 the third
    // new name gives 24.
    const uintptr_t number = identifierNumbers.emplace(name, identifierNumbers.size() + 1).first->second;
    return reinterpret_cast<NPIdentifier>(identifierStride == 0 ? 1 : number * identifierStride);
}

TEST_F(ScriptableObjectTest, KnowsExactlyTheEighteenMethods) {
    ::NPObject* object = Object();
    for (const MemberEntry& entry : MemberTable) {
        EXPECT_TRUE(object->_class->hasMethod(object, browser.GetStringIdentifier(entry.name))) << entry.name;
        EXPECT_FALSE(object->_class->hasProperty(object, browser.GetStringIdentifier(entry.name))) << entry.name;
    }
    // Near misses, such as a trailing space, show that names must match exactly.
    for (const char* name : {"setui", "enlargeaxes", "SetProtolForWeb", "MoveAxes ", "", "toString"}) {
        EXPECT_FALSE(object->_class->hasMethod(object, browser.GetStringIdentifier(name))) << name;
    }
}

TEST_F(ScriptableObjectTest, RowsAreFoundWhateverIdentifiersTheBrowserHandsOut) {
    // Strides above 1 leave the low bits zero in every identifier, as aligned pointers do, so a
    // lookup that relied on those bits alone would see all names as equal.
    for (const uintptr_t stride : {uintptr_t(1), uintptr_t(8), uintptr_t(4096), uintptr_t(1) << 20, uintptr_t(0)}) {
        SCOPED_TRACE(stride);
        identifierStride = stride;
        // Must come before NP_Initialize, which fetches the row identifiers, so that numbering
        // restarts at 1 for this stride.
        identifierNumbers.clear();
        ::NPNetscapeFuncs table = *reinterpret_cast<::NPNetscapeFuncs*>(browser.Functions());
        // Only the local copy of the table changes; the fixture's browser keeps its own function.
        table.getstringidentifier = NumberedIdentifier;
        ASSERT_EQ(NPERR_NO_ERROR, NP_Initialize(&table));
        // With one identifier for every name, the first row wins.
        for (const MemberEntry& entry : MemberTable) {
            EXPECT_EQ(stride == 0 ? &MemberTable[0] : &entry, FindMember(NumberedIdentifier(entry.name), Method))
                << entry.name;
            // The kind of member has to match too: even at stride 0, where every identifier is
            // equal, no row answers as a property.
            EXPECT_EQ(nullptr, FindMember(NumberedIdentifier(entry.name), PropertyGet)) << entry.name;
        }
        for (int i = 0; i < 1000; ++i) {
            const NPIdentifier other = NumberedIdentifier(("other" + std::to_string(i)).c_str());
            EXPECT_EQ(stride == 0 ? &MemberTable[0] : nullptr, FindMember(other, Method)) << i;
        }
    }
    // The rows still hold numbered identifiers here, which would not match those of the fixture's
    // browser.
    ASSERT_EQ(NPERR_NO_ERROR, NP_Initialize(reinterpret_cast<::NPNetscapeFuncs*>(browser.Functions())));
}

TEST_F(ScriptableObjectTest, PropertiesAndOtherOperationsDecline) {
    ::NPObject* object = Object();
    // A name that exists as a method, so the refusals below are not due to an unknown name.
    NPIdentifier name = browser.GetStringIdentifier("MoveAxes");
    ::NPVariant result = {};
    EXPECT_FALSE(object->_class->getProperty(object, name, &result));
    // The zeroed result started as void, so a bool here proves that getProperty writes an answer
    // even when it declines.
    EXPECT_EQ(NPVariantType_Bool, result.type);
    const host::NPVariant value = host::Int(1);
    EXPECT_FALSE(object->_class->setProperty(object, name, PluginSide(&value)));
    EXPECT_FALSE(object->_class->removeProperty(object, name));
    NPIdentifier* identifiers = nullptr;
    uint32_t count = 0;
    EXPECT_FALSE(object->_class->enumerate(object, &identifiers, &count));
    EXPECT_FALSE(object->_class->construct(object, nullptr, 0, &result));
    object->_class->invalidate(object);
    // Null has to be tolerated; the check is simply that the call returns.
    object->_class->deallocate(nullptr);
}

TEST_F(ScriptableObjectTest, UnknownNamesAnswerFalseWithBoolFalse) {
    const MemberAnswer answer = Invoke("NoSuchMethod", {host::Int(1)});
    EXPECT_FALSE(answer.answer);
    EXPECT_TRUE(answer.result.IsBool(false));
}

TEST_F(ScriptableObjectTest, GettingTheObjectAddsOneReferencePerRequest) {
    ::NPObject* first = nullptr;
    ::NPObject* second = nullptr;
    EXPECT_EQ(NPERR_NO_ERROR, instance->GetValue(NPPVpluginScriptableNPObject, &first));
    EXPECT_EQ(NPERR_NO_ERROR, instance->GetValue(NPPVpluginScriptableNPObject, &second));
    EXPECT_EQ(first, second);
    // Two references belong to the requests above and one exists besides them, so the object
    // survives both releases below.
    EXPECT_EQ(3u, browser.ReferenceCount(HostSide(first)));
    NPN_ReleaseObject(first);
    NPN_ReleaseObject(second);

    // A recognizable starting value makes any write to the output visible: this request must
    // report success yet leave it alone.
    void* untouched = &browser;
    EXPECT_EQ(NPERR_NO_ERROR, instance->GetValue(static_cast<NPPVariable>(14), &untouched));
    EXPECT_EQ(static_cast<void*>(&browser), untouched);
}

TEST_F(ScriptableObjectTest, ObjectCreationFailureIsRetriedOnTheNextRequest) {
    // A browser whose object creation fails gives the plug-in null.
    host::Browser refusing;
    ::NPNetscapeFuncs table = *reinterpret_cast<::NPNetscapeFuncs*>(refusing.Functions());
    table.createobject = [](NPP, NPClass*) -> ::NPObject* { return nullptr; };
    ASSERT_EQ(NPERR_NO_ERROR, NP_Initialize(&table));
    PluginInstance fresh(&npp, components);
    EXPECT_EQ(nullptr, fresh.GetScriptableObject());
    // The same instance must ask the browser again, so a failed creation may not be remembered as
    // final.
    ASSERT_EQ(NPERR_NO_ERROR, NP_Initialize(reinterpret_cast<::NPNetscapeFuncs*>(refusing.Functions())));
    ::NPObject* object = fresh.GetScriptableObject();
    ASSERT_NE(nullptr, object);
    // Gives back the caller's reference while both the instance and its browser still exist; fresh
    // is destroyed before refusing.
    NPN_ReleaseObject(object);
}

TEST_F(ScriptableObjectTest, ObjectOutlivingItsInstanceAnswersFalse) {
    ASSERT_TRUE(InitOnWindow());
    ::NPObject* object = instance->GetScriptableObject();
    // The reference obtained above keeps the object alive through Destroy.
    host::PageFunction f(browser);
    Destroy();
    // The browser may have freed the NPP by now: make sure nothing reads it.
    npp.pdata = reinterpret_cast<void*>(0x1);
    ::NPVariant result = {};
    const host::NPVariant args[] = {host::String("Talk"), f.AsArgument()};
    EXPECT_FALSE(object->_class->invoke(object, browser.GetStringIdentifier("MoveAxes"), PluginSide(args), 1, &result));
    EXPECT_TRUE(result.type == NPVariantType_Bool && !result.value.boolValue);
    EXPECT_FALSE(object->_class->invokeDefault(object, PluginSide(args), 2, &result));
    // Still only the page's own reference: a call refused for want of an instance must not hold on
    // to the callback.
    EXPECT_EQ(1u, f.ReferenceCount());
    // The bogus pointer is cleared before anything else can follow it.
    npp.pdata = nullptr;
    NPN_ReleaseObject(object);
}

TEST_F(ScriptableObjectTest, ASecondInitializeFetchesTheIdentifiersAgain) {
    host::Browser other;
    ASSERT_EQ(NPERR_NO_ERROR, NP_Initialize(reinterpret_cast<::NPNetscapeFuncs*>(other.Functions())));
    // Reads the stored identifier itself, so rows left over from the first browser would show up
    // even if lookups were not tried.
    for (const MemberEntry& entry : MemberTable) EXPECT_EQ(other.GetStringIdentifier(entry.name), entry.identifier);
    ASSERT_EQ(NPERR_NO_ERROR, NP_Initialize(reinterpret_cast<::NPNetscapeFuncs*>(browser.Functions())));
}

}  // namespace
