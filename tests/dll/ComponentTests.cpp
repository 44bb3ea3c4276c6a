// How the plug-in obtains, attaches and gives back its timeline component
// around the window a browser gives it.
#include "PluginFixture.h"

namespace dlltests {
namespace {

using namespace host;

class Component : public PluginTest {};

TEST_F(Component, IsCreatedAttachedAndSizedOnTheFirstSetWindowInThatOrder) {
    Embedding& embedded = Embed();
    std::vector<KelvoraStandInCall> calls = ComponentCalls();
    // Stops the test unless exactly these three calls were recorded, which makes the indexes 0 to
    // 2 below valid.
    ASSERT_EQ(ComponentOperations(), (std::vector<std::string>{"GetKelvoraModule", "AttachWindow", "ResizeToWindow"}));
    void* component = calls[0].component;
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(calls[1].component, component);
    EXPECT_EQ(calls[2].component, component);
    ASSERT_EQ(calls[1].valueCount, 3);
    EXPECT_EQ(calls[1].values[0].kind, KelvoraValueWindow);
    EXPECT_EQ(calls[1].values[0].window, embedded.Window().Handle());
    EXPECT_EQ(calls[1].values[1].intValue, 4);
    EXPECT_EQ(calls[1].values[2].intValue, 4);
    EXPECT_EQ(KelvoraStandIn_LiveComponents(), 1);
    EXPECT_NE(embedded.Window().CurrentProcedure(), embedded.Window().OwnProcedure()) << "the window is subclassed";
}

TEST_F(Component, IsGivenBackAtNppDestroy) {
    Embedding& embedded = Embed();
    // Read before the instance is destroyed, to be compared with the pointer handed to the release
    // call.
    void* component = ComponentCalls()[0].component;
    EXPECT_EQ(embedded.Destroy(), NPERR_NO_ERROR);
    std::vector<KelvoraStandInCall> calls = ComponentCalls();
    // Three calls from embedding plus the release make four, so calls[3] exists.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_STREQ(calls[3].operation, "ReleaseKelvoraModule");
    EXPECT_EQ(calls[3].component, component);
    EXPECT_EQ(KelvoraStandIn_LiveComponents(), 0);
}

TEST_F(Component, MissingFromTheLibraryFailsTheWindowWithoutAnyComponentOperation) {
    // Must come before SetWindow, which is where the plug-in asks for the component.
    KelvoraStandIn_SetModuleAvailable(0);
    embedding = NewEmbedding();
    // This reference is taken while the instance exists and keeps the object alive after the
    // failed SetWindow has deleted the instance.
    ScriptObject held = embedding->RequestScriptableObject();
    EXPECT_EQ(embedding->SetWindow(), NPERR_MODULE_LOAD_FAILED_ERROR);
    EXPECT_EQ(ComponentOperations(), (std::vector<std::string>{"GetKelvoraModule"}));
    EXPECT_EQ(embedding->Npp()->pdata, nullptr) << "the instance is gone";
    EXPECT_EQ(embedding->Window().CurrentProcedure(), embedding->Window().OwnProcedure());
    EXPECT_EQ(GetWindowLongPtrA(embedding->Window().Handle(), GWLP_USERDATA), 0);

    ScriptAnswer call = held.Invoke("MoveAxes", {Int(1)});
    EXPECT_FALSE(call.answer) << "the object outlives its instance and finds none";
    EXPECT_TRUE(call.result.IsBool(false));
    held.Release();
    // Destroying an instance that is already gone still succeeds, and the unchanged list below
    // shows that no release is made for a component that was not obtained.
    EXPECT_EQ(embedding->Destroy(), NPERR_NO_ERROR);
    EXPECT_EQ(ComponentOperations(), (std::vector<std::string>{"GetKelvoraModule"}));
}

TEST_F(Component, InstanceWithoutWindowIsDestroyedWithoutComponentOrWindowWork) {
    PageFunction callback(browser);
    embedding = NewEmbedding();
    EXPECT_TRUE(embedding->Script().Invoke("AddEventListener", {String("Talk"), callback.AsArgument()}).answer);
    // One reference is the test's own and the second is the listener's; destroying the instance
    // must drop the second, even though no window was ever set.
    EXPECT_EQ(callback.ReferenceCount(), 2u);
    EXPECT_EQ(embedding->Destroy(), NPERR_NO_ERROR);
    EXPECT_EQ(callback.ReferenceCount(), 1u);
    EXPECT_TRUE(ComponentCalls().empty());
}

}  // namespace
}  // namespace dlltests
