// The plug-in's loading of its component library, on this side of the
// module layer: the library is taken from the folder of the module that
// holds the plug-in (here the test program), and kept loaded.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <windows.h>

#include <string>

#include "component/ComponentSource.h"
#include "component/TimelineComponent.h"

namespace {

std::string ProgramFolder() {
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string program(path, length > 0 ? static_cast<size_t>(length) : 0);
    return program.substr(0, program.rfind('/') + 1);
}

TEST(ComponentLibrary, IsLoadedFromBesideThePluginAndKeptLoaded) {
    const std::string library = ProgramFolder() + "kelvoraDll.dll";
    ASSERT_EQ(nullptr, dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD)) << "loaded before it was asked for";

    TimelineComponent* component = LibraryComponentSource().GetComponent();
    ASSERT_NE(nullptr, component);
    EXPECT_TRUE(component->SetProtolForWeb("probe")) << "the probe's component answers true";

    void* loaded = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(nullptr, loaded);
    const auto releasedCount = reinterpret_cast<int (*)()>(dlsym(loaded, "ProbeReleasedCount"));
    ASSERT_NE(nullptr, releasedCount);
    LibraryComponentSource().ReleaseComponent(component);
    EXPECT_EQ(1, releasedCount());

    EXPECT_EQ(component, LibraryComponentSource().GetComponent()) << "the same library answers again";
    LibraryComponentSource().ReleaseComponent(component);
    EXPECT_EQ(2, releasedCount());
    dlclose(loaded);
}

}  // namespace
