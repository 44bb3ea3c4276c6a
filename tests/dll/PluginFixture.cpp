#include "PluginFixture.h"

namespace dlltests {

host::PluginModule& Plugin() {
    // Built on the first call and kept until the process ends.
    static host::PluginModule plugin(host::PluginModule::BesideProgram(L"npMorvane.dll"));
    return plugin;
}

std::vector<KelvoraStandInCall> ComponentCalls() {
    std::vector<KelvoraStandInCall> calls(KelvoraStandIn_CallCount());
    for (size_t i = 0; i < calls.size(); ++i)
        KelvoraStandIn_GetCall(static_cast<int>(i), &calls[i]);
    return calls;
}

std::vector<std::string> ComponentOperations() {
    std::vector<std::string> operations;
    for (const KelvoraStandInCall& call : ComponentCalls())
        operations.push_back(call.operation);
    return operations;
}

std::vector<std::string> ComponentDescriptions() {
    std::vector<std::string> descriptions;
    for (const KelvoraStandInCall& call : ComponentCalls())
        descriptions.push_back(call.description);
    return descriptions;
}

void PluginTest::SetUp() {
    KelvoraStandIn_Reset();
    // A failed ASSERT here keeps the test body from running.
    ASSERT_TRUE(Plugin().IsLoaded());
    ASSERT_EQ(Plugin().Start(browser.Functions()), host::NPERR_NO_ERROR);
}

void PluginTest::TearDown() {
    embedding.reset();
    EXPECT_EQ(browser.LiveBlocks(), 0u) << "NPN_MemAlloc blocks left";
    EXPECT_EQ(browser.LiveObjects(), 0u) << "objects not released to zero";
    EXPECT_EQ(browser.BadFrees(), 0u);
    EXPECT_EQ(browser.BadObjectUses(), 0u);
    EXPECT_EQ(browser.FreedWhileRunning(), 0u);
    EXPECT_EQ(KelvoraStandIn_LiveComponents(), 0) << "components not given back";
}

std::unique_ptr<host::Embedding> PluginTest::NewEmbedding(host::HostWindow::Procedure procedure) {
    std::unique_ptr<host::Embedding> made(new host::Embedding(Plugin(), browser, procedure));
    EXPECT_EQ(made->NewAnswer(), host::NPERR_NO_ERROR);
    return made;
}

host::Embedding& PluginTest::Embed() {
    // When a test embeds again, the new embedding is made before the old one is destroyed.
    embedding = NewEmbedding();
    EXPECT_EQ(embedding->SetWindow(), host::NPERR_NO_ERROR);
    return *embedding;
}

}  // namespace dlltests
