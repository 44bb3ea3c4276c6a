// The bridge's browser, on the plug-in's window thread: it finds and loads
// the plug-in as a browser does and keeps the pages that use it, each with
// its embeddings, the objects of the plug-in it holds and the functions it
// handed the plug-in. Everything here runs on the window thread; the
// network threads reach it only through tasks.
//
// A page is known by a random token that only it learns. Its embeddings
// and objects have random ids of their own and are found only among its
// own, so a page can never reach another page's.
#ifndef MORVANE_BRIDGE_PLUGIN_HOST_H
#define MORVANE_BRIDGE_PLUGIN_HOST_H

#include "Browser.h"
#include "Embedding.h"
#include "NameHeap.h"
#include "PageFunctions.h"
#include "PageViews.h"
#include "PluginListing.h"
#include "PluginModule.h"
#include "RateLimit.h"
#include "StandInControl.h"

#include <boost/json/fwd.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bridge {

// Where the page's queued calls go: its WebSocket, from the window thread.
using EventSink = std::function<void(std::string)>;

struct HostLimits {
    size_t pages = 64;
    size_t embeddingsPerPage = 32;
    size_t objectsPerPage = 4096;
    // The member names that pages name and the plug-in does not know.
    host::HoldLimits names{16384, 16 * 1024 * 1024, 65536, 64 * 1024 * 1024};
    double requestsPerSecond = 2000;
    double requestBurst = 4000;
};

// The answer to one request of the page's API: an HTTP status and a JSON body.
struct ApiAnswer {
    int status;
    std::string body;
    // The token of a page made by this request, whose connection must come.
    std::string newPage;
    // The page whose embeddings the request may have changed.
    std::string touchedPage;
};

class PluginHost : public PageFunctionOwner {
public:
    PluginHost(std::wstring pluginsFolder, bool standInControl, HostLimits limits = HostLimits());
    ~PluginHost() override;
    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;

    // Discovery, loading and NP_Initialize; false when the plug-in cannot start.
    bool Start();
    // NPP_Destroy of every page's embeddings, then NP_Shutdown.
    void Stop();

    // One request of the page API from a page of `origin` (already allowed).
    ApiAnswer Request(const std::string& origin, const std::string& body);
    // Once the answer is on its way: the embeddings of the page that the
    // request touched are looked at again, since the plug-in may have drawn.
    void Touched(const std::string& page);
    // The page's WebSocket, numbered `connection`, names its token; false
    // when there is no such page of that origin waiting for its connection.
    bool Connect(const std::string& token, const std::string& origin, uint64_t connection, EventSink sink);
    // That connection closed: its page and everything of it goes.
    void Disconnect(const std::string& token, uint64_t connection);
    // A page whose connection has not come yet goes.
    void CloseIfUnconnected(const std::string& token);

    // The page's view connection: its frames out, its input in.
    bool ConnectView(const std::string& token, const std::string& origin, uint64_t connection, ViewSink sink);
    void DisconnectView(const std::string& token, uint64_t connection);
    bool ViewReceived(const std::string& token, uint64_t connection, const std::string& message);

    bool CallPageFunction(const std::string& page, uint32_t function, const NPVariant* args,
                          uint32_t count) override;
    void ForgetPageFunction(const std::string& page, uint32_t function) override;

private:
    struct Instance;
    struct HeldObject {
        NPObject* object;
        std::string instance;  // the embedding it came from; its calls fail after NPP_Destroy
    };
    struct Page;

    ApiAnswer NewPage(const std::string& origin);
    ApiAnswer Serve(Page& page, const std::string& operation, const struct RequestView& request);
    ApiAnswer NewInstance(Page& page, const struct RequestView& request);
    ApiAnswer Resize(Page& page, Instance& instance, const struct RequestView& request);
    ApiAnswer Destroy(Page& page, Instance& instance);
    ApiAnswer ObjectCall(Page& page, const std::string& operation, const struct RequestView& request);
    ApiAnswer Component(Page& page, Instance& instance, const struct RequestView& request);
    void DestroyInstance(Page& page, Instance& instance);
    void Close(const std::string& token, const char* why);
    void Send(Page& page, std::string message);
    boost::json::value WriteValue(Page& page, const NPVariant& value);
    std::string HeldSummary() const;

    std::wstring pluginsFolder_;
    bool standInControl_;
    HostLimits limits_;
    host::Browser browser_;
    std::unique_ptr<host::PluginModule> module_;
    std::unique_ptr<host::StandInControl> standIn_;
    std::vector<host::PluginListing> listings_;
    std::string listingsJson_;
    // Before the pages, which write their names in it.
    NameHeap names_;
    std::map<std::string, std::unique_ptr<Page>> pages_;
    PageViews views_;
    unsigned pagesMade_ = 0;
    bool started_ = false;
};

}  // namespace bridge

#endif
