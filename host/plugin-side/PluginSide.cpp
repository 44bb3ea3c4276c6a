#include "PluginSide.h"

#include "CrashReport.h"
#include "PluginFinder.h"
#include "PluginStart.h"
#include "PluginListing.h"
#include "RunActivity.h"
#include "WideText.h"
#include "Texts.h"

#include <windows.h>

namespace host {

namespace {

// Only a count of 1 takes the first form; 0 would read with the plural.
std::string Plural(size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// NPP_New's arguments as the trace shows them: name=value, or name alone for a null value.
std::string Shown(const std::vector<EmbeddingArgument>& arguments) {
    std::string shown;
    // The "=" depends on hasValue and not on the text, so a name given with an empty value shows
    // as "name=" and stays distinct from a name without one.
    for (const EmbeddingArgument& argument : arguments)
        shown += (shown.empty() ? "" : ", ") + argument.name + (argument.hasValue ? "=" + argument.value : "");
    return shown;
}

// A wParam as the page gave it: a whole number from 0 to 4294967295.
uintptr_t Unsigned(const FrameValue& value) {
    // Numbers above 2147483647 do not fit the frame's 32-bit integer and need the Double form. The
    // double must already lie in the range, since C++ leaves the conversion of one outside it
    // undefined.
    if (value.tag == FrameValue::Double)
        return static_cast<uintptr_t>(static_cast<uint32_t>(value.doubleValue));
    // Going through uint32_t first keeps the sign from spreading over a 64-bit uintptr_t: -1
    // becomes 4294967295.
    return static_cast<uintptr_t>(static_cast<uint32_t>(value.intValue));
}

// What navigator.plugins shows of a plug-in, for the Ready message.
void Describe(FrameWriter& ready, const PluginFile& file) {
    // No count of the types is sent, so the Null marks where they end: a plug-in with two types
    // gives four strings, then six, then the Null.
    PluginListing listing = ListingOf(file);
    ready.String(listing.name).String(listing.description).String(listing.filename).String(listing.version);
    for (const ListedType& type : listing.types)
        ready.String(type.type).String(type.description).String(type.suffixes);
    ready.Null();
}

}  // namespace

// The browser reads the trace flag from options_, not from the parameter, which has been moved
// from by then; this needs options_ declared before browser_, and both browser_ and channel_
// before objects_. The channel learns of this object only in the body, when every member is ready
// to serve.
PluginSide::PluginSide(PluginSideOptions options, PageOutput& output, Channel& channel)
    : options_(std::move(options)),
      output_(output),
      channel_(channel),
      browser_(output_, options_.trace, PageObjects::PageClass()),
      objects_(browser_, channel_) {
    channel_.SetServer(this);
}

// Detached before the members go, so that the channel does not keep a pointer to a dead server.
PluginSide::~PluginSide() { channel_.SetServer(nullptr); }

bool PluginSide::Run() {
    FrameWriter ready(Message::Ready);
    bool loaded = Load(ready);
    ready.String(PageMimeType);
    ready.Bool(loaded);
    // Sent on failure too: the last value tells the page side whether there is a plug-in to work
    // with, after the list of those found and the page's type.
    channel_.Send(ready);
    if (!loaded)
        return false;
    // Its folder comes from the loaded module's path, so it can only be made after Load, and it
    // must exist before serving because Component and Report use it unchecked.
    standIn_.reset(new StandInControl(FolderOf(module_->Path())));
    channel_.ServeUntilFinished();
    return true;
}

bool PluginSide::Load(FrameWriter& ready) {
    // StartPlugin gets two callbacks: one prints its lines as host lines, the other starts a
    // module it has loaded, with this browser's function table, as a traced call.
    StartedPlugin plugin = StartPlugin(
        options_.pluginsFolder, [&](const std::string& line) { output_.Host(line); },
        [&](PluginModule& module) {
            return NppCall("NP_GetEntryPoints and NP_Initialize", [&] { return module.Start(browser_.Functions()); });
        });
    // The plug-ins found are described before the check for a module, so the page side gets the
    // list even when none could be started.
    for (const PluginFile& file : plugin.plugins)
        Describe(ready, file);
    if (!plugin.module)
        return false;
    module_ = std::move(plugin.module);
    // Finish calls NP_Shutdown only when this is set.
    started_ = true;
    return true;
}

void PluginSide::Serve(FrameReader& request) {
    Message message = request.Code();
    // The one message that gets no answer; sending one would leave the page side with a frame it
    // does not expect.
    if (message == Message::Release)
        return;
    // Local to this call, so a request served from inside a callback of another builds an answer
    // of its own.
    FrameWriter answer(Message::Answer);
    try {
        Dispatch(message, request, answer);
    } catch (const std::exception& error) {
        EndRunAtHostFault(std::string("the page host failed: ") + error.what());
    } catch (...) {
        EndRunAtHostFault("the page host failed on an unexpected error");
    }
    channel_.Send(answer);
}

void PluginSide::Dispatch(Message message, FrameReader& request, FrameWriter& answer) {
    switch (message) {
    case Message::New:
        New(request, answer);
        break;
    case Message::SetWindow:
        SetWindow(request, answer);
        break;
    case Message::Destroy:
        Destroy(request, answer);
        break;
    case Message::HasMethod:
    case Message::HasProperty:
    case Message::GetProperty:
    case Message::SetProperty:
    case Message::Invoke:
    case Message::InvokeDefault:
    case Message::Construct:
        ObjectCall(message, request, answer);
        break;
    case Message::Component:
        Component(request, answer);
        break;
    case Message::Pump:
        Pump(answer);
        break;
    case Message::Finish:
        Finish(request.NextBool(), answer);
        break;
    default:
        // An unknown message is still answered, so that the sender does not wait for ever.
        answer.Bool(false);
        break;
    }
}

template <typename Call>
NPError PluginSide::NppCall(const std::string& what, Call call) {
    // The activity lasts until the call returns, and the first trace line is written before it. A
    // call that crashes or hangs is therefore named in both, and in the trace it is the one
    // without an "answered" line.
    RunActivity activity(what);
    browser_.Trace(what);
    NPError answer = call();
    browser_.Trace(what + " answered " + NpErrorName(answer));
    return answer;
}

std::string PluginSide::ComponentProblem() const {
    std::string problem = standIn_ ? standIn_->LibraryProblem() : std::string();
    // The separator is added only to a real problem, so callers can append the result to their own
    // message unconditionally.
    return problem.empty() ? problem : ": " + problem;
}

// Gives null both for an id never handed out and for a destroyed embedding, which stays in the
// map. Callers must check, as ids come from the page side.
Embedding* PluginSide::Live(int32_t id) const {
    auto found = embeddings_.find(id);
    if (found == embeddings_.end() || found->second->IsDestroyed())
        return nullptr;
    return found->second.get();
}

void PluginSide::New(FrameReader& request, FrameWriter& answer) {
    int32_t width = request.NextInt();
    int32_t height = request.NextInt();
    std::vector<EmbeddingArgument> arguments;
    // Names and values alternate up to the end of the frame, with no count before them.
    while (!request.AtEnd()) {
        EmbeddingArgument argument;
        argument.name = request.NextText();
        FrameValue value = request.Next();
        // Any value that is not a string, such as Null, makes an argument without a value.
        argument.hasValue = value.tag == FrameValue::String;
        argument.value = value.text;
        arguments.push_back(argument);
    }
    std::unique_ptr<Embedding> made;
    NPError created = NppCall(std::string("NPP_New for ") + PageMimeType + " with " + Shown(arguments), [&] {
        // The embedding is built inside the call, so whatever its constructor runs in the plug-in
        // counts as part of NPP_New in the trace and the activity.
        made.reset(new Embedding(*module_, browser_, arguments, width, height));
        return made->NewAnswer();
    });
    // The reference outlives the move below: the map takes over the pointer, while the embedding
    // itself stays where it is.
    Embedding& embedding = *made;
    int32_t id = nextEmbedding_++;
    // Kept even when NPP_New failed, so the id in the answer always has an entry. Ids start at 1
    // and only rise.
    embeddings_[id] = std::move(made);
    std::string failure;
    NPObject* object = nullptr;
    // Each step runs only if the one before succeeded: NPP_New, then NPP_SetWindow, then the
    // scriptable object. The first failure becomes the text in the answer, and the object stays
    // null.
    if (created != NPERR_NO_ERROR) {
        failure = "NPP_New answered " + NpErrorName(created);
    } else {
        NPError window = NppCall("NPP_SetWindow", [&] { return embedding.SetWindow(); });
        if (window != NPERR_NO_ERROR) {
            failure = "NPP_SetWindow answered " + NpErrorName(window) + ComponentProblem();
        } else {
            {
                RunActivity activity("NPP_GetValue for the scriptable object");
                object = embedding.Script().Get();
            }
            browser_.Trace("NPP_GetValue for the scriptable object answered " + browser_.Name(object));
            if (!object)
                failure = "NPP_GetValue gave no scriptable object";
        }
    }
    // The answer has the same five parts on success and on failure: id, object or Null, failure
    // text, width and height.
    answer.Int(id);
    if (object)
        answer.Object(FrameValue::PluginObject, objects_.IdOf(object));
    else
        answer.Null();
    answer.String(failure).Int(static_cast<int32_t>(embedding.WindowWidth()))
        .Int(static_cast<int32_t>(embedding.WindowHeight()));
}

void PluginSide::SetWindow(FrameReader& request, FrameWriter& answer) {
    Embedding* live = Live(request.NextInt());
    int32_t width = request.NextInt();
    int32_t height = request.NextInt();
    if (!live) {
        answer.String("there is no embedding to resize");
        return;
    }
    {
        RunActivity activity("WM_SIZE of the plug-in window");
        // The window is resized before NPP_SetWindow, whose size is then read back from the window
        // and not taken from the request.
        live->Resize(width, height);
    }
    // The size the plug-in is given, which the trace shows.
    NPError window = NppCall("NPP_SetWindow " + std::to_string(live->WindowWidth()) + "x" +
                                 std::to_string(live->WindowHeight()),
                             [&] { return live->SetWindow(); });
    answer.String(window == NPERR_NO_ERROR ? std::string()
                                           : "NPP_SetWindow answered " + NpErrorName(window) + ComponentProblem());
}

void PluginSide::Destroy(FrameReader& request, FrameWriter& answer) {
    Embedding* live = Live(request.NextInt());
    if (!live) {
        answer.String("there is no embedding to destroy");
        return;
    }
    // The plug-in is told while its window still exists, and the window is closed afterwards. The
    // error code goes only to the trace; the entry stays in the map, where Live no longer gives it
    // out.
    NppCall("NPP_Destroy", [&] { return live->Destroy(); });
    live->CloseWindow();
    answer.String("");
}

void PluginSide::ObjectCall(Message message, FrameReader& request, FrameWriter& answer) {
    NPObject* object = objects_.PluginObject(request.Next().id);
    // Calls of the object itself and constructions carry no name in the frame. Reading one for
    // them would take their first argument instead.
    bool named = message != Message::InvokeDefault && message != Message::Construct;
    std::string name = named ? request.NextText() : std::string();
    if (!object) {
        // Every path answers two values, a Bool for success and the result, with Void where there
        // is none.
        answer.Bool(false).Void();
        return;
    }
    NPIdentifier identifier = named ? Browser::IdentifierOfName(name) : nullptr;
    if (message == Message::HasMethod || message == Message::HasProperty) {
        bool has = message == Message::HasMethod ? browser_.HasMethod(nullptr, object, identifier)
                                                 : browser_.HasProperty(nullptr, object, identifier);
        answer.Bool(has).Void();
        return;
    }
    // Takes the rest of the frame as arguments, so the object and the name must have been read
    // before.
    PageArguments arguments(browser_, objects_, request);
    std::string listed = TypedValues(arguments.Values(), arguments.Count());
    NPVariant result;
    // Void from the start, because setting a property fills in no result and yet the result is
    // written below.
    result.type = NPVariantType_Void;
    bool answered = false;
    switch (message) {
    case Message::GetProperty: {
        RunActivity activity("reading plugin." + name);
        answered = browser_.GetProperty(nullptr, object, identifier, &result);
        break;
    }
    case Message::SetProperty: {
        RunActivity activity("plugin." + name + " = " + listed);
        // A property takes exactly one value; with another count the plug-in is not called and the
        // answer is false.
        answered = arguments.Count() == 1 && browser_.SetProperty(nullptr, object, identifier, arguments.Values());
        break;
    }
    case Message::Invoke: {
        RunActivity activity("plugin." + name + "(" + listed + ")");
        answered = browser_.Invoke(nullptr, object, identifier, arguments.Values(), arguments.Count(), &result);
        break;
    }
    case Message::Construct: {
        RunActivity activity("new plugin(" + listed + ")");
        answered = browser_.Construct(nullptr, object, arguments.Values(), arguments.Count(), &result);
        break;
    }
    // Only InvokeDefault gets here: the two Has messages returned above, and Dispatch passes on no
    // others.
    default: {
        RunActivity activity("plugin(" + listed + ")");
        answered = browser_.InvokeDefault(nullptr, object, arguments.Values(), arguments.Count(), &result);
        break;
    }
    }
    answer.Bool(answered);
    if (answered) {
        // Written before it is released, since the release may free the string or object it refers
        // to. In NPAPI the caller owns the result of a successful call and must release it.
        objects_.Write(answer, result);
        browser_.ReleaseVariantValue(&result);
    } else {
        answer.Void();
    }
}

void PluginSide::Component(FrameReader& request, FrameWriter& answer) {
    Embedding* addressed = Live(request.NextInt());
    // With no live embedding the component is null, and each operation below deals with that in
    // its own way.
    void* component = addressed ? standIn_->ComponentAttachedTo(addressed->Window().Handle()) : nullptr;
    std::string operation = request.NextText();
    if (operation == "send" || operation == "post" || operation == "holding") {
        // Message number, wParam and lParam, read in separate statements because C++ does not fix
        // the order in which function arguments are evaluated.
        FrameValue first = request.Next();
        FrameValue second = request.Next();
        FrameValue third = request.Next();
        std::string what = "component message " + request.NextText();
        RunActivity activity(what);
        browser_.Trace(what);
        intptr_t result = 0;
        // The destructor lowers the depth on every way out, an exception included. It is raised
        // before the check below, so the count there includes this message: inside two others it
        // says 3.
        struct Nested {
            unsigned& depth;
            ~Nested() { --depth; }
        } nested{++componentDepth_};
        // Posting is exempt, because it only queues the message and runs no window procedure now.
        if (operation != "post" && !nesting_.ProcedureRuns())
            EndRunAtHostFault("LIMIT: the " + what + " would be " + std::to_string(componentDepth_) +
                              " component messages deep, each sent from a callback of the one before, and Wine "
                              "runs no window procedure nested that deep: it would answer 0 and never deliver it");
        if (operation == "holding") {
            result = standIn_->SendHoldingMouse(component, static_cast<uint32_t>(Unsigned(first)), second.intValue,
                                                third.intValue);
        } else if (operation == "send") {
            result = standIn_->Send(component, static_cast<uint32_t>(Unsigned(first)), Unsigned(second),
                                    third.intValue);
        } else {
            // Posted as the real component does from its own thread: the
            // window takes it from its queue when the page side next lets it.
            Embedding* target = addressed;
            // Without a live addressed embedding, the newest one not destroyed takes the message:
            // with ids 1, 2 and 3 and 3 destroyed, that is 2. If none is left, the result is 0.
            for (auto it = embeddings_.rbegin(); !target && it != embeddings_.rend(); ++it)
                if (!it->second->IsDestroyed())
                    target = it->second.get();
            result = target && PostMessageW(static_cast<HWND>(target->Window().Handle()),
                                            static_cast<UINT>(Unsigned(first)), Unsigned(second), third.intValue);
        }
        browser_.Trace(what + (operation == "post" ? " posted" : " answered " + std::to_string(result)));
        // An intptr_t can be wider than the frame's 32-bit integer; a double holds whole numbers
        // exactly up to 2^53.
        answer.Double(static_cast<double>(result));
    } else if (operation == "calls") {
        KelvoraStandInCall call;
        for (int i = 0; standIn_->GetCall(i, call); ++i) {
            // Without a component nothing is filtered, and the calls of all components are listed.
            if (component && call.component != component)
                continue;
            std::string text = call.hasText ? standIn_->CallText(i) : std::string();
            answer.String(call.operation).String(standIn_->CallDescription(i)).Int(call.valueCount);
            for (int v = 0; v < call.valueCount && v < KelvoraStandInMaxValues; ++v) {
                // Each value is sent in the frame type of its kind. A window goes out as the word
                // "window" or as Null, so the page learns whether there was one but not its
                // handle.
                const KelvoraStandInValue& value = call.values[v];
                if (value.kind == KelvoraValueInt)
                    answer.Int(value.intValue);
                else if (value.kind == KelvoraValueBool)
                    answer.Bool(value.intValue != 0);
                else if (value.kind == KelvoraValueText)
                    answer.String(text);
                else if (value.kind == KelvoraValueWindow && value.window)
                    answer.String("window");
                else if (value.kind == KelvoraValueWindow)
                    answer.Null();
                else
                    answer.Void();
            }
        }
    } else if (operation == "reset") {
        standIn_->Reset();
        answer.Void();
    } else if (operation == "setAnswer") {
        // Read in a statement of its own, so that the name surely leaves the frame before the Bool
        // in the next line.
        std::string name = request.NextText();
        answer.Bool(standIn_->SetAnswer(name.c_str(), request.NextBool()));
    } else if (operation == "setModuleAvailable") {
        standIn_->SetModuleAvailable(request.NextBool());
        answer.Void();
    } else if (operation == "attached") {
        answer.Bool(component != nullptr);
    } else {
        answer.Void();
    }
}

void PluginSide::Pump(FrameWriter& answer) {
    int32_t dispatched = 0;
    MSG message;
    // Takes messages for any window of this thread and does not wait for new ones. Messages posted
    // while others are dispatched are taken too, as the loop ends only on an empty queue.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
        ++dispatched;
    }
    answer.Int(dispatched);
}

void PluginSide::Finish(bool report, FrameWriter& answer) {
    // The order matters: live embeddings are destroyed first, then the host lets go of the
    // plug-in's objects, and NP_Shutdown comes last, while the module can still run code for all
    // of it. The report follows, when the plug-in has had every chance to give things back.
    for (auto& embedding : embeddings_)
        if (!embedding.second->IsDestroyed())
            NppCall("NPP_Destroy", [&] { return embedding.second->Destroy(); });
    objects_.ReleasePluginObjects();
    embeddings_.clear();
    if (started_)
        NppCall("NP_Shutdown", [&] { return module_->Shutdown(); });
    started_ = false;
    std::string kept = report ? Report() : std::string();
    // True also when no report was asked for, so without one it says nothing about what was kept.
    answer.Bool(kept.empty());
    answer.String(kept);
}

// What the plug-in did not give back, or made wrong, as one text; empty when
// it gave back everything.
std::string PluginSide::Report() {
    std::vector<std::string> held;
    if (size_t blocks = browser_.LiveBlocks())
        held.push_back(Plural(blocks, "NPN_MemAlloc block", "NPN_MemAlloc blocks"));
    std::vector<uint32_t> pageObjects = objects_.HeldPageObjects();
    if (!pageObjects.empty()) {
        // Objects and references are counted apart: two objects held 1 and 3 times read "2 objects
        // of the page (4 references)".
        uint32_t references = 0;
        for (uint32_t count : pageObjects)
            references += count;
        held.push_back(Plural(pageObjects.size(), "object of the page", "objects of the page") + " (" +
                       Plural(references, "reference", "references") + ")");
    }
    // The browser's count takes in the page's objects too; what remains after subtracting them is
    // the plug-in's own.
    if (size_t own = browser_.LiveObjects() - pageObjects.size())
        held.push_back(Plural(own, "object of its own", "objects of its own"));
    if (int components = standIn_->LiveComponents())
        held.push_back(Plural(static_cast<size_t>(components), "component", "components"));
    std::vector<std::string> faults;
    if (unsigned frees = browser_.BadFrees())
        faults.push_back(Plural(frees, "NPN_MemFree of no live block", "NPN_MemFree calls of no live block"));
    if (unsigned uses = browser_.BadObjectUses())
        faults.push_back(Plural(uses, "use of a dead object", "uses of dead objects"));
    if (unsigned freed = browser_.FreedWhileRunning())
        faults.push_back(Plural(freed, "last release of an object while it was being called",
                                "last releases of objects while they were being called"));
    if (held.empty() && faults.empty()) {
        output_.Host("the plug-in gave back everything it was given");
        return std::string();
    }
    std::string kept;
    // Up to two lines, one for what is held and one for faults. Each is printed by itself, and the
    // answer joins them with "; ".
    for (const std::string& line : {held.empty() ? std::string() : "the plug-in still holds " + Joined(held, ", "),
                                    faults.empty() ? std::string() : "the plug-in made " + Joined(faults, ", ")}) {
        if (line.empty())
            continue;
        output_.Host(line);
        kept += (kept.empty() ? "" : "; ") + line;
    }
    return kept;
}

}  // namespace host
