#include "PluginHost.h"

#include "Log.h"
#include "PluginFinder.h"
#include "PluginStart.h"
#include "Random.h"
#include "WideText.h"
#include "Texts.h"

#include <boost/json.hpp>

#include <windows.h>

#include <cmath>
#include <cstdlib>

namespace bridge {

namespace json = boost::json;
using namespace host;

// One request's JSON object, read with the checks every field needs: a
// missing or mistyped field is the page's mistake, answered with 400.
struct RequestView {
    const json::object& object;

    bool Text(const char* name, std::string& value) const {
        const json::value* field = object.if_contains(name);
        if (!field || !field->is_string())
            return false;
        value.assign(field->get_string().data(), field->get_string().size());
        return true;
    }
    bool Integer(const char* name, int64_t low, int64_t high, int64_t& value) const {
        const json::value* field = object.if_contains(name);
        if (!field || !field->is_int64())
            return false;
        value = field->get_int64();
        return value >= low && value <= high;
    }
    const json::array* Array(const char* name) const {
        const json::value* field = object.if_contains(name);
        return field && field->is_array() ? &field->get_array() : nullptr;
    }
    const json::value* Value(const char* name) const { return object.if_contains(name); }
};

struct PluginHost::Instance {
    std::string id;
    std::unique_ptr<host::Embedding> embedding;
    // The stand-in's component of the embedding, found while its calls are
    // still recorded (a reset forgets them).
    void* component = nullptr;
};

struct PluginHost::Page {
    Page(std::string token, unsigned number, std::string origin, const HostLimits& limits, host::NameMemory& memory)
        : token(std::move(token)), number(number), origin(std::move(origin)),
          rate(limits.requestsPerSecond, limits.requestBurst), names(limits.names, memory) {}

    std::string token;
    unsigned number;
    std::string origin;
    EventSink sink;
    bool connected = false;
    uint64_t connection = 0;
    // Calls queued before the page's connection came.
    std::vector<std::string> pending;
    std::map<std::string, std::unique_ptr<Instance>> instances;
    // The plug-in's objects the page holds, one reference each.
    std::map<std::string, HeldObject> objects;
    std::map<NPObject*, std::string> objectIds;
    // The page's functions the plug-in holds (no reference of the page's own).
    std::map<uint32_t, NPObject*> functions;
    RateLimit rate;
    // The names the page's calls named, which go with the page: the plug-in
    // keeps none of them past its embeddings, which go before.
    host::HeldIdentifiers names;
    bool namesRefused = false;
};

namespace {

const size_t IdBytes = 16;
const int64_t MaxSide = 32767;

ApiAnswer Answer(int status, const json::value& body) { return {status, json::serialize(body), std::string(), std::string()}; }

ApiAnswer Refusal(int status, const char* why) { return Answer(status, json::object{{"error", why}}); }

// A page's arguments for one call, as the plug-in receives them; the
// bridge's references and texts live until the call is over.
class CallArguments {
public:
    explicit CallArguments(host::Browser& browser) : browser_(browser) {}
    ~CallArguments() {
        for (NPObject* object : held_)
            browser_.ReleaseObject(object);
    }
    CallArguments(const CallArguments&) = delete;
    CallArguments& operator=(const CallArguments&) = delete;

    void Reserve(size_t count) {
        texts_.reserve(count);
        values_.reserve(count);
    }
    void Add(const NPVariant& value) { values_.push_back(value); }
    void AddText(std::string text) {
        texts_.push_back(std::move(text));
        NPVariant value;
        value.type = NPVariantType_String;
        value.value.stringValue.UTF8Characters = texts_.back().data();
        value.value.stringValue.UTF8Length = static_cast<uint32_t>(texts_.back().size());
        values_.push_back(value);
    }
    void AddObject(NPObject* retained) {
        held_.push_back(retained);
        NPVariant value;
        value.type = NPVariantType_Object;
        value.value.objectValue = retained;
        values_.push_back(value);
    }
    const NPVariant* Values() const { return values_.empty() ? nullptr : values_.data(); }
    uint32_t Count() const { return static_cast<uint32_t>(values_.size()); }

private:
    host::Browser& browser_;
    std::vector<std::string> texts_;
    std::vector<NPVariant> values_;
    std::vector<NPObject*> held_;
};

// A double as the page's Number() reads it back exactly.
std::string DoubleText(double value) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

bool ReadDouble(const std::string& text, double& value) {
    if (text == "NaN" || text == "Infinity" || text == "-Infinity") {
        value = text == "NaN" ? NAN : (text[0] == '-' ? -INFINITY : INFINITY);
        return true;
    }
    if (text.empty() || text.size() > 32)
        return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size();
}

json::array Listed(const std::vector<host::PluginListing>& listings) {
    json::array plugins;
    for (const host::PluginListing& listing : listings) {
        json::array types;
        for (const host::ListedType& type : listing.types)
            types.push_back(json::object{{"type", type.type}, {"description", type.description}, {"suffixes", type.suffixes}});
        plugins.push_back(json::object{{"name", listing.name},
                                       {"description", listing.description},
                                       {"filename", listing.filename},
                                       {"version", listing.version},
                                       {"types", std::move(types)}});
    }
    return plugins;
}

uintptr_t Unsigned(const json::value* value) {
    if (value && value->is_int64())
        return static_cast<uintptr_t>(static_cast<uint32_t>(value->get_int64()));
    return 0;
}

intptr_t Signed(const json::value* value) {
    if (value && value->is_int64())
        return static_cast<intptr_t>(static_cast<int32_t>(value->get_int64()));
    return 0;
}

// The calls the component received (all the library's, for an embedding
// without one) as the page host's component.calls() gives them:
// {operation, values, description}, texts whole.
json::array CallsOf(host::StandInControl& standIn, void* component) {
    json::array calls;
    KelvoraStandInCall call;
    for (int i = 0; standIn.GetCall(i, call); ++i) {
        if (component && call.component != component)
            continue;
        json::array values;
        for (int v = 0; v < call.valueCount && v < KelvoraStandInMaxValues; ++v) {
            const KelvoraStandInValue& value = call.values[v];
            if (value.kind == KelvoraValueInt)
                values.push_back(value.intValue);
            else if (value.kind == KelvoraValueBool)
                values.push_back(value.intValue != 0);
            else if (value.kind == KelvoraValueText)
                values.push_back(json::string(standIn.CallText(i)));
            else if (value.kind == KelvoraValueWindow && value.window)
                values.push_back("window");
            else
                values.push_back(nullptr);
        }
        calls.push_back(json::object{{"operation", call.operation},
                                     {"values", std::move(values)},
                                     {"description", standIn.CallDescription(i)}});
    }
    return calls;
}

}  // namespace

PluginHost::PluginHost(std::wstring pluginsFolder, bool standInControl, HostLimits limits)
    : pluginsFolder_(std::move(pluginsFolder)), standInControl_(standInControl), limits_(limits) {}

PluginHost::~PluginHost() { Stop(); }

bool PluginHost::Start() {
    host::StartedPlugin plugin = host::StartPlugin(
        pluginsFolder_, [](const std::string& line) { Log(line); },
        [&](host::PluginModule& module) { return module.Start(browser_.Functions()); });
    for (const host::PluginFile& file : plugin.plugins)
        listings_.push_back(host::ListingOf(file));
    if (!plugin.module)
        return false;
    module_ = std::move(plugin.module);
    started_ = true;
    views_.Start();
    std::wstring folder = host::FolderOf(module_->Path());
    if (standInControl_) {
        standIn_.reset(new host::StandInControl(folder));
        if (!standIn_->Available()) {
            Log("--stand-in-control: the component library beside the plug-in is no stand-in; nothing of it is served");
            standIn_.reset();
        }
    }
    return true;
}

void PluginHost::Stop() {
    while (!pages_.empty())
        Close(pages_.begin()->first, "the bridge stopped");
    if (started_)
        module_->Shutdown();
    started_ = false;
}

ApiAnswer PluginHost::Request(const std::string& origin, const std::string& body) {
    boost::system::error_code error;
    json::value parsed = json::parse(body, error);
    if (error || !parsed.is_object())
        return Refusal(400, "the request is no JSON object");
    RequestView request{parsed.get_object()};
    std::string operation, token;
    if (!request.Text("op", operation))
        return Refusal(400, "the request names no operation");
    if (operation == "page")
        return NewPage(origin);
    if (!request.Text("page", token))
        return Refusal(400, "the request names no page");
    auto found = pages_.find(token);
    if (found == pages_.end() || found->second->origin != origin)
        return Refusal(403, "no such page");
    Page& page = *found->second;
    if (!page.rate.Take())
        return Refusal(429, "too many requests");
    ApiAnswer answer = Serve(page, operation, request);
    answer.touchedPage = token;
    return answer;
}

void PluginHost::Touched(const std::string& page) { views_.Touched(page); }

ApiAnswer PluginHost::NewPage(const std::string& origin) {
    if (!started_)
        return Refusal(503, "the plug-in is not running");
    if (pages_.size() >= limits_.pages) {
        Log("refused a page of " + origin + ": already " + std::to_string(pages_.size()) + " pages");
        return Refusal(503, "too many pages");
    }
    std::string token = RandomId(IdBytes);
    unsigned number = ++pagesMade_;
    pages_[token].reset(new Page(token, number, origin, limits_, names_));
    Log("page " + std::to_string(number) + " of " + origin + " opened");
    ApiAnswer answer = Answer(200, json::object{{"page", token},
                                                {"plugins", Listed(listings_)},
                                                {"type", host::PageMimeType},
                                                {"standIn", standIn_ != nullptr}});
    answer.newPage = token;
    return answer;
}

ApiAnswer PluginHost::Serve(Page& page, const std::string& operation, const RequestView& request) {
    if (operation == "new")
        return NewInstance(page, request);
    if (operation == "resize" || operation == "destroy" || operation == "component") {
        std::string id;
        if (!request.Text("instance", id))
            return Refusal(400, "the request names no embedding");
        auto found = page.instances.find(id);
        if (found == page.instances.end())
            return Refusal(404, "no such embedding");
        if (operation == "resize")
            return Resize(page, *found->second, request);
        if (operation == "destroy")
            return Destroy(page, *found->second);
        if (!standIn_)
            return Refusal(404, "no such operation");
        return Component(page, *found->second, request);
    }
    if (operation == "has" || operation == "invoke" || operation == "get" || operation == "set" ||
        operation == "default" || operation == "construct")
        return ObjectCall(page, operation, request);
    return Refusal(400, "no such operation");
}

ApiAnswer PluginHost::NewInstance(Page& page, const RequestView& request) {
    int64_t width, height;
    const json::array* attributes = request.Array("args");
    if (!request.Integer("width", 0, MaxSide, width) || !request.Integer("height", 0, MaxSide, height) || !attributes ||
        attributes->size() > 256)
        return Refusal(400, "an embedding needs a width, a height and its attributes");
    std::vector<host::EmbeddingArgument> arguments;
    for (const json::value& item : *attributes) {
        if (!item.is_array() || item.get_array().size() != 2 || !item.get_array()[0].is_string() ||
            !(item.get_array()[1].is_string() || item.get_array()[1].is_null()))
            return Refusal(400, "an attribute is a name and a text or null");
        host::EmbeddingArgument argument;
        const json::string& name = item.get_array()[0].get_string();
        argument.name.assign(name.data(), name.size());
        argument.hasValue = item.get_array()[1].is_string();
        if (argument.hasValue)
            argument.value.assign(item.get_array()[1].get_string().data(), item.get_array()[1].get_string().size());
        arguments.push_back(std::move(argument));
    }
    if (page.instances.size() >= limits_.embeddingsPerPage) {
        Log("page " + std::to_string(page.number) + ": refused an embedding beyond " +
            std::to_string(limits_.embeddingsPerPage));
        return Refusal(429, "too many embeddings on the page");
    }
    std::unique_ptr<Instance> instance(new Instance);
    instance->id = RandomId(IdBytes);
    instance->embedding.reset(new host::Embedding(*module_, browser_, std::move(arguments), static_cast<int>(width),
                                                  static_cast<int>(height)));
    host::Embedding& embedding = *instance->embedding;
    NPError created = embedding.NewAnswer();
    if (created != NPERR_NO_ERROR) {
        // A browser keeps no instance whose NPP_New failed.
        return Answer(200, json::object{{"instance", nullptr}, {"failure", "NPP_New answered " + std::to_string(created)}});
    }
    views_.Add(page.token, instance->id, embedding.Window().Handle(), static_cast<int>(width), static_cast<int>(height));
    std::string failure;
    json::value object = nullptr;
    // The scriptable object comes before the window, as a page's script may
    // reach its element before the element is laid out: an embedding whose
    // NPP_SetWindow fails keeps its members, which answer as the plug-in
    // answers them then.
    NPObject* scriptable = embedding.Script().Get();
    if (scriptable) {
        std::string id = RandomId(IdBytes);
        page.objects[id] = {browser_.RetainObject(scriptable), instance->id};
        page.objectIds[scriptable] = id;
        object = id;
    }
    NPError window = embedding.SetWindow();
    if (window != NPERR_NO_ERROR) {
        failure = "NPP_SetWindow answered " + std::to_string(window);
        std::string problem = standIn_ ? standIn_->LibraryProblem() : std::string();
        if (!problem.empty())
            failure += ": " + problem;
    } else if (!scriptable) {
        failure = "NPP_GetValue gave no scriptable object";
    }
    if (standIn_)
        instance->component = standIn_->ComponentAttachedTo(embedding.Window().Handle());
    embedding.Window().ForgetMessages();
    std::string id = instance->id;
    page.instances[id] = std::move(instance);
    return Answer(200, json::object{{"instance", id}, {"object", object}, {"failure", failure},
                                    {"width", embedding.WindowWidth()}, {"height", embedding.WindowHeight()}});
}

ApiAnswer PluginHost::Resize(Page&, Instance& instance, const RequestView& request) {
    int64_t width, height;
    if (!request.Integer("width", 0, MaxSide, width) || !request.Integer("height", 0, MaxSide, height))
        return Refusal(400, "a size is a width and a height");
    instance.embedding->Resize(static_cast<int>(width), static_cast<int>(height));
    NPError window = instance.embedding->SetWindow();
    views_.Resized(instance.id, static_cast<int>(width), static_cast<int>(height));
    instance.embedding->Window().ForgetMessages();
    return Answer(200, json::object{{"ok", window == NPERR_NO_ERROR}});
}

ApiAnswer PluginHost::Destroy(Page& page, Instance& instance) {
    DestroyInstance(page, instance);
    return Answer(200, json::object{{"ok", true}});
}

void PluginHost::DestroyInstance(Page& page, Instance& instance) {
    std::string id = instance.id;
    instance.embedding->Destroy();
    instance.embedding->CloseWindow();
    views_.Remove(id);
    // The page's references to the instance's objects go with it: its
    // calls of them fail from now on, as after NPP_Destroy in a browser.
    for (auto it = page.objects.begin(); it != page.objects.end();) {
        if (it->second.instance == id) {
            NPObject* object = it->second.object;
            page.objectIds.erase(object);
            it = page.objects.erase(it);
            browser_.ReleaseObject(object);
        } else {
            ++it;
        }
    }
    page.instances.erase(id);
}

ApiAnswer PluginHost::ObjectCall(Page& page, const std::string& operation, const RequestView& request) {
    std::string id, name;
    if (!request.Text("object", id))
        return Refusal(400, "the request names no object");
    bool named = operation != "default" && operation != "construct";
    if (named && !request.Text("name", name))
        return Refusal(400, "the request names no member");
    auto found = page.objects.find(id);
    if (found == page.objects.end())
        return Refusal(404, "no such object");
    NPObject* object = found->second.object;
    NPIdentifier identifier = nullptr;
    if (named && !(identifier = page.names.Hold(name))) {
        if (!page.namesRefused)
            Log("page " + std::to_string(page.number) + ": refused member names beyond " +
                std::to_string(page.names.Count()) + " names of " + std::to_string(page.names.Bytes()) +
                " bytes, or beyond all pages' limit");
        page.namesRefused = true;
        return Refusal(429, "too many member names");
    }
    if (operation == "has") {
        bool method = browser_.HasMethod(nullptr, object, identifier);
        bool property = !method && browser_.HasProperty(nullptr, object, identifier);
        return Answer(200, json::object{{"method", method}, {"property", property}});
    }
    CallArguments arguments(browser_);
    json::array none;
    const json::array* values = request.Array("args");
    if (operation == "set") {
        const json::value* value = request.Value("value");
        if (!value)
            return Refusal(400, "a property write needs a value");
        none.push_back(*value);
        values = &none;
    }
    if (!values || values->size() > 64)
        return Refusal(400, "the call's arguments are no list");
    arguments.Reserve(values->size());
    for (const json::value& value : *values) {
        if (!value.is_array() || value.get_array().empty() || !value.get_array()[0].is_string())
            return Refusal(400, "a value is a list of its kind and its content");
        const json::array& item = value.get_array();
        json::string_view kind = item[0].get_string();
        const json::value* content = item.size() > 1 ? &item[1] : nullptr;
        NPVariant variant;
        if (kind == "v" || kind == "n") {
            variant.type = kind == "v" ? NPVariantType_Void : NPVariantType_Null;
            arguments.Add(variant);
        } else if (kind == "b" && content && content->is_bool()) {
            variant.type = NPVariantType_Bool;
            variant.value.boolValue = content->get_bool();
            arguments.Add(variant);
        } else if (kind == "i" && content && content->is_int64() && content->get_int64() >= INT32_MIN &&
                   content->get_int64() <= INT32_MAX) {
            variant.type = NPVariantType_Int32;
            variant.value.intValue = static_cast<int32_t>(content->get_int64());
            arguments.Add(variant);
        } else if (kind == "d" && content && content->is_string() &&
                   ReadDouble(std::string(content->get_string()), variant.value.doubleValue)) {
            variant.type = NPVariantType_Double;
            arguments.Add(variant);
        } else if (kind == "s" && content && content->is_string()) {
            arguments.AddText(std::string(content->get_string()));
        } else if (kind == "f" && content && content->is_int64() && content->get_int64() > 0 &&
                   content->get_int64() <= UINT32_MAX) {
            uint32_t function = static_cast<uint32_t>(content->get_int64());
            auto known = page.functions.find(function);
            if (known != page.functions.end()) {
                arguments.AddObject(browser_.RetainObject(known->second));
            } else {
                if (page.functions.size() >= limits_.objectsPerPage)
                    return Refusal(429, "too many functions handed to the plug-in");
                NPObject* made = browser_.CreateObject(nullptr, const_cast<NPClass*>(PageFunctionClass()));
                if (!made)
                    return Refusal(503, "no memory for the page's function");
                auto* pageFunction = static_cast<PageFunctionObject*>(made);
                pageFunction->owner = this;
                pageFunction->page = page.token;
                pageFunction->function = function;
                page.functions[function] = made;
                arguments.AddObject(made);
            }
        } else if (kind == "o" && content && content->is_string()) {
            auto held = page.objects.find(std::string(content->get_string()));
            if (held == page.objects.end())
                return Refusal(404, "no such object");
            arguments.AddObject(browser_.RetainObject(held->second.object));
        } else {
            return Refusal(400, "a value of no known kind");
        }
    }
    NPVariant result;
    result.type = NPVariantType_Void;
    bool answered;
    if (operation == "invoke")
        answered = browser_.Invoke(nullptr, object, identifier, arguments.Values(), arguments.Count(), &result);
    else if (operation == "get")
        answered = browser_.GetProperty(nullptr, object, identifier, &result);
    else if (operation == "set")
        answered = browser_.SetProperty(nullptr, object, identifier, arguments.Values());
    else if (operation == "construct")
        answered = browser_.Construct(nullptr, object, arguments.Values(), arguments.Count(), &result);
    else
        answered = browser_.InvokeDefault(nullptr, object, arguments.Values(), arguments.Count(), &result);
    json::value value = nullptr;
    if (answered) {
        value = WriteValue(page, result);
        browser_.ReleaseVariantValue(&result);
    }
    for (auto& instance : page.instances)
        instance.second->embedding->Window().ForgetMessages();
    return Answer(200, json::object{{"ok", answered}, {"value", value}});
}

json::value PluginHost::WriteValue(Page& page, const NPVariant& value) {
    switch (value.type) {
    case NPVariantType_Null:
        return json::array{"n"};
    case NPVariantType_Bool:
        return json::array{"b", value.value.boolValue};
    case NPVariantType_Int32:
        return json::array{"i", value.value.intValue};
    case NPVariantType_Double:
        return json::array{"d", DoubleText(value.value.doubleValue)};
    case NPVariantType_String: {
        const NPString& text = value.value.stringValue;
        return json::array{"s", json::string(text.UTF8Characters ? text.UTF8Characters : "",
                                             text.UTF8Characters ? text.UTF8Length : 0)};
    }
    case NPVariantType_Object: {
        NPObject* object = value.value.objectValue;
        if (object && object->_class == PageFunctionClass()) {
            auto* function = static_cast<PageFunctionObject*>(object);
            if (function->page == page.token)
                return json::array{"f", function->function};
            return json::array{"n"};
        }
        if (!object)
            return json::array{"n"};
        auto known = page.objectIds.find(object);
        if (known != page.objectIds.end())
            return json::array{"o", known->second};
        if (page.objects.size() >= limits_.objectsPerPage)
            return json::array{"n"};
        std::string id = RandomId(IdBytes);
        page.objects[id] = {browser_.RetainObject(object), std::string()};
        page.objectIds[object] = id;
        return json::array{"o", id};
    }
    default:
        return json::array{"v"};
    }
}

ApiAnswer PluginHost::Component(Page&, Instance& instance, const RequestView& request) {
    HWND window = instance.embedding->Window().Handle();
    void* component = instance.component;
    std::string operation;
    request.Text("operation", operation);
    const json::value* first = request.Value("first");
    const json::value* second = request.Value("second");
    const json::value* third = request.Value("third");
    json::value answer = nullptr;
    if (operation == "send") {
        answer = static_cast<int64_t>(
            standIn_->Send(component, static_cast<uint32_t>(Unsigned(first)), Unsigned(second), Signed(third)));
    } else if (operation == "holding") {
        answer = static_cast<int64_t>(standIn_->SendHoldingMouse(component, static_cast<uint32_t>(Unsigned(first)),
                                                                 static_cast<int32_t>(Signed(second)),
                                                                 static_cast<int32_t>(Signed(third))));
    } else if (operation == "post") {
        answer = PostMessageW(window, static_cast<UINT>(Unsigned(first)), Unsigned(second), Signed(third)) != FALSE;
    } else if (operation == "calls") {
        answer = CallsOf(*standIn_, component);
    } else if (operation == "reset") {
        standIn_->Reset();
    } else if (operation == "setAnswer") {
        std::string name;
        request.Text("name", name);
        answer = standIn_->SetAnswer(name.c_str(), second && second->is_bool() && second->get_bool());
    } else if (operation == "setModuleAvailable") {
        standIn_->SetModuleAvailable(second && second->is_bool() && second->get_bool());
    } else if (operation == "input") {
        KelvoraStandInInput input = {};
        if (standIn_->LastInput(component, input))
            answer = json::object{{"message", input.message}, {"wParam", input.wParam}, {"lParam", input.lParam},
                                  {"count", input.count}, {"clickX", input.clickX}, {"clickY", input.clickY},
                                  {"clicks", input.clicks}};
    } else if (operation == "live") {
        answer = json::object{{"components", standIn_->LiveComponents()},
                              {"objects", browser_.LiveObjects()},
                              {"blocks", browser_.LiveBlocks()}};
    } else {
        return Refusal(400, "no such component operation");
    }
    instance.embedding->Window().ForgetMessages();
    return Answer(200, json::object{{"ok", true}, {"value", answer}});
}

bool PluginHost::Connect(const std::string& token, const std::string& origin, uint64_t connection, EventSink sink) {
    auto found = pages_.find(token);
    if (found == pages_.end() || found->second->origin != origin || found->second->connected)
        return false;
    Page& page = *found->second;
    page.connected = true;
    page.connection = connection;
    page.sink = std::move(sink);
    for (std::string& message : page.pending)
        page.sink(std::move(message));
    page.pending.clear();
    return true;
}

void PluginHost::Disconnect(const std::string& token, uint64_t connection) {
    auto found = pages_.find(token);
    if (found != pages_.end() && found->second->connected && found->second->connection == connection)
        Close(token, "its connection closed");
}

void PluginHost::CloseIfUnconnected(const std::string& token) {
    auto found = pages_.find(token);
    if (found != pages_.end() && !found->second->connected)
        Close(token, "its connection never came");
}

void PluginHost::Close(const std::string& token, const char* why) {
    auto found = pages_.find(token);
    if (found == pages_.end())
        return;
    // Out of the table first: what the plug-in gives back while its
    // embeddings are destroyed finds no page to tell.
    std::unique_ptr<Page> page = std::move(found->second);
    pages_.erase(found);
    views_.Disconnect(token);
    size_t embeddings = page->instances.size();
    while (!page->instances.empty())
        DestroyInstance(*page, *page->instances.begin()->second);
    for (auto& held : page->objects)
        browser_.ReleaseObject(held.second.object);
    page->objects.clear();
    Log("page " + std::to_string(page->number) + " closed (" + why + "): " + std::to_string(embeddings) +
        (embeddings == 1 ? " embedding" : " embeddings") + " destroyed; " + HeldSummary());
}

std::string PluginHost::HeldSummary() const {
    std::string summary = "live: " + std::to_string(pages_.size()) + " pages, " +
                          std::to_string(browser_.LiveObjects()) + " objects, " +
                          std::to_string(browser_.LiveBlocks()) + " NPN_MemAlloc blocks";
    if (standIn_)
        summary += ", " + std::to_string(standIn_->LiveComponents()) + " components";
    return summary;
}

bool PluginHost::ConnectView(const std::string& token, const std::string& origin, uint64_t connection,
                             ViewSink sink) {
    auto found = pages_.find(token);
    if (found == pages_.end() || found->second->origin != origin)
        return false;
    return views_.Connect(token, connection, std::move(sink));
}

void PluginHost::DisconnectView(const std::string& token, uint64_t connection) {
    views_.Disconnect(token, connection);
}

bool PluginHost::ViewReceived(const std::string& token, uint64_t connection, const std::string& message) {
    return pages_.count(token) && views_.Received(token, connection, message);
}

bool PluginHost::CallPageFunction(const std::string& token, uint32_t function, const NPVariant* args,
                                  uint32_t count) {
    auto found = pages_.find(token);
    if (found == pages_.end())
        return false;
    Page& page = *found->second;
    json::array values;
    for (uint32_t i = 0; i < count; ++i)
        values.push_back(WriteValue(page, args[i]));
    Send(page, json::serialize(json::object{{"call", function}, {"args", std::move(values)}}));
    return true;
}

void PluginHost::ForgetPageFunction(const std::string& token, uint32_t function) {
    auto found = pages_.find(token);
    if (found == pages_.end())
        return;
    found->second->functions.erase(function);
    Send(*found->second, json::serialize(json::object{{"forget", function}}));
}

void PluginHost::Send(Page& page, std::string message) {
    if (page.sink)
        page.sink(std::move(message));
    else
        page.pending.push_back(std::move(message));
}

}  // namespace bridge
