// The plug-in side of a run: finds the plug-ins as a Windows browser does,
// loads the one of the page's type and starts it, and then serves the page
// side: embeddings made, resized and destroyed as the page's elements come
// and go, the page's calls of the plug-in's objects, the stand-in
// component's messages, and at the end the teardown and the report of what
// the plug-in did not give back. It runs no JavaScript.
#ifndef MORVANE_HOST_PLUGIN_SIDE_H
#define MORVANE_HOST_PLUGIN_SIDE_H

#include "Channel.h"
#include "Embedding.h"
#include "PageObjects.h"
#include "PageOutput.h"
#include "PluginModule.h"
#include "StandInControl.h"
#include "TracingBrowser.h"
#include "WindowNesting.h"

#include <map>
#include <memory>
#include <string>

namespace host {

struct PluginSideOptions {
    std::wstring pluginsFolder;
    bool trace = false;
};

class PluginSide : public RequestServer {
public:
    PluginSide(PluginSideOptions options, PageOutput& output, Channel& channel);
    ~PluginSide() override;

    // Discovery, loading and NP_Initialize, told to the page side; then
    // serves it until its Finish. False when the plug-in could not start.
    bool Run();

    // One request; an exception of the host's own code ends the run as the
    // host's fault before it could cross the plug-in's frames.
    void Serve(FrameReader& request) override;

private:
    void Dispatch(Message message, FrameReader& request, FrameWriter& answer);
    bool Load(FrameWriter& ready);
    void New(FrameReader& request, FrameWriter& answer);
    void SetWindow(FrameReader& request, FrameWriter& answer);
    void Destroy(FrameReader& request, FrameWriter& answer);
    void ObjectCall(Message message, FrameReader& request, FrameWriter& answer);
    void Component(FrameReader& request, FrameWriter& answer);
    void Pump(FrameWriter& answer);
    // The teardown; with `report`, the report of what the plug-in kept.
    void Finish(bool report, FrameWriter& answer);
    std::string Report();
    Embedding* Live(int32_t id) const;
    template <typename Call>
    NPError NppCall(const std::string& what, Call call);
    std::string ComponentProblem() const;

    PluginSideOptions options_;
    PageOutput& output_;
    Channel& channel_;
    TracingBrowser browser_;
    PageObjects objects_;
    std::unique_ptr<PluginModule> module_;
    std::unique_ptr<StandInControl> standIn_;
    WindowNesting nesting_;
    // The component messages being sent, each inside the callbacks of the
    // one before.
    unsigned componentDepth_ = 0;
    // Destroyed embeddings stay until the end, so that their NPP stays
    // unreadable memory rather than becoming someone else's.
    std::map<int32_t, std::unique_ptr<Embedding>> embeddings_;
    int32_t nextEmbedding_ = 1;
    bool started_ = false;
};

}  // namespace host

#endif
