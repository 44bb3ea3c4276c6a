// The small fixture of the DLL-level tests: a fresh browser per test, the
// plug-in loaded once per process from bin/ (as a browser keeps a plug-in
// loaded) and started with that browser, the stand-in's record cleared, and
// at the end of each test the checks that catch leaks and wrong releases.
#ifndef MORVANE_DLL_TESTS_PLUGIN_FIXTURE_H
#define MORVANE_DLL_TESTS_PLUGIN_FIXTURE_H

#include "Browser.h"
#include "Embedding.h"
#include "KelvoraStandIn.h"
#include "PageFunction.h"
#include "PluginModule.h"
#include "Variants.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace dlltests {

// The component messages.
#define COMPONENT_MESSAGE(name, offset) const UINT name = WM_USER + offset;
#include "ComponentMessages.def"
#undef COMPONENT_MESSAGE

host::PluginModule& Plugin();

std::vector<KelvoraStandInCall> ComponentCalls();
std::vector<std::string> ComponentOperations();
std::vector<std::string> ComponentDescriptions();

class PluginTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // An embedding with its window set; the test fails at once otherwise.
    host::Embedding& Embed();
    std::unique_ptr<host::Embedding> NewEmbedding(
        host::HostWindow::Procedure procedure = host::HostWindow::Procedure::First);

    host::Browser browser;
    std::unique_ptr<host::Embedding> embedding;
};

}  // namespace dlltests

#endif
