/*
 * Drives one run from finding the plug-in to an exit status. Run calls Load, then RunFiles or
 * RunDocument; both reach the plug-in through Embed, which keeps each embedding in embeddings_ for
 * TearDown to destroy. TearDown comes before Report, because what the plug-in still holds can be
 * judged only once it has been shut down. Calls that answer an NPError go through NppCall, which
 * gives them their trace lines and their name for a crash report. The embedding helpers return a
 * text that is empty on success and otherwise says what failed.
 */
#include "PageSession.h"

#include "ComponentBinding.h"
#include "ElementEmbedding.h"
#include "PageTests.h"
#include "PluginFinder.h"
#include "RunActivity.h"
#include "RunStatus.h"
#include "WideText.h"

namespace host {

namespace {

// Keeps the trailing separator: "C:\p\np.dll" gives "C:\p\". Without a separator find_last_of
// gives npos, npos + 1 wraps to 0, and the folder is empty.
std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L"\\/") + 1); }

std::string Joined(const std::vector<std::string>& items) {
    std::string list;
    for (const std::string& item : items)
        list += (list.empty() ? "" : ", ") + item;
    return list;
}

// Only a count of 1 takes the first form. The phrase can carry the verb, so that it agrees too: "1
// timer was", "2 timers were".
std::string Plural(size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string Place(const std::string& file, int line) { return file + ":" + std::to_string(line); }

// NPP_New's arguments as the trace shows them: name=value, or name alone for a null value.
std::string Shown(const std::vector<EmbeddingArgument>& arguments) {
    // An empty value keeps its equals sign, which tells it from a null one: a of 5, b empty and c
    // null give "a=5, b=, c".
    std::string shown;
    for (const EmbeddingArgument& argument : arguments)
        shown += (shown.empty() ? "" : ", ") + argument.name + (argument.hasValue ? "=" + argument.value : "");
    return shown;
}

}  // namespace

// Members are initialized in the order the class declares them, so options_ has taken over the
// argument before limit_ and browser_ read the member. limit_ also stands before runtime_, which
// keeps its address, and is therefore destroyed after it.
PageSession::PageSession(PageOptions options, PageOutput& output)
    : options_(std::move(options)),
      output_(output),
      limit_(options_.timeoutSeconds),
      browser_(output_, options_.trace, ScriptBridge::PageObjectClass()),
      runtime_(output_, &limit_) {}

// Covers the paths on which Run returns before its own TearDown, such as a failed NP_Initialize.
// After a full run it does nothing.
PageSession::~PageSession() { TearDown(); }

int PageSession::Run() {
    limit_.StartWatchdog();
    std::string failure;
    if (!options_.document.empty() && !document_.Read(options_.document, failure)) {
        output_.Host(failure);
        return RunNotStarted;
    }
    if (!Load())
        return RunNotStarted;
    // Needs the loaded module for its folder. The bridge below must exist before anything is
    // embedded, because Create and EmbedElement push the plug-in's object through it.
    standIn_.reset(new StandInControl(FolderOf(module_->Path())));
    bridge_.reset(new ScriptBridge(runtime_, browser_, options_.numbers));
    duk_context* context = runtime_.Context();
    InstallConsoleBinding(context, output_);
    InstallComponentBinding(context, *standIn_, browser_);
    InstallPageTests(context, output_);
    bool timersPassedLimit = false;
    bool embedded = options_.document.empty() ? RunFiles() : RunDocument(timersPassedLimit);
    // Runs after a failed embedding too, and then no Report follows. The uncaught errors are read
    // afterwards, so one that is reported while the plug-in goes down still counts.
    TearDown();
    if (!embedded)
        return RunNotStarted;
    bool clean = Report();
    unsigned uncaught = runtime_.UncaughtErrors();
    // The time limit outranks the other results: RunCrashed is returned even when tests failed as
    // well. If both the timers and the engine passed it, the timers' message is given. TearDown
    // leaves timers_ in place, so it can still be asked here.
    if (runtime_.TimedOut() || timersPassedLimit) {
        if (timersPassedLimit)
            output_.StoppedAtTimeLimit(TimersPastLimit(), timers_->FirstPendingPlace());
        else
            output_.StoppedAtTimeLimit("the run took longer than " + std::to_string(options_.timeoutSeconds) +
                                           " s (--timeout)",
                                       runtime_.TimeLimitPlace());
        output_.Close(uncaught == 0 && !runtime_.Ended(), clean);
        return RunCrashed;
    }
    unsigned failedTests = output_.Failed();
    output_.Close(uncaught == 0 && !runtime_.Ended(), clean);
    if (uncaught == 0 && failedTests == 0 && clean && !runtime_.Ended())
        return RunPassed;
    // Every reason that applies is named: 2 failed tests and 1 uncaught error give "FAILED: 2
    // failed tests, 1 uncaught error".
    std::vector<std::string> reasons;
    if (runtime_.Ended())
        reasons.push_back("the page used what the page host does not offer");
    if (failedTests > 0)
        reasons.push_back(Plural(failedTests, "failed test", "failed tests"));
    if (uncaught > 0)
        reasons.push_back(Plural(uncaught, "uncaught error", "uncaught errors"));
    if (!clean)
        reasons.push_back("the plug-in did not give everything back");
    output_.Host("FAILED: " + Joined(reasons));
    return RunPageFailed;
}

bool PageSession::RunFiles() {
    duk_context* context = runtime_.Context();
    InstallHostBinding(context, *this);
    std::string failure = Create();
    if (!failure.empty()) {
        output_.Host("cannot embed the plug-in: " + failure);
        return false;
    }
    // On success Create leaves the plug-in's object on the value stack, and nothing here uses it.
    // On failure it leaves nothing, so the pop has to follow the check.
    duk_pop(context);
    // The result of RunFile is not needed: runtime_ counts the uncaught errors and Run reads that
    // count later, so a failing file does not keep the next from running.
    for (const std::string& page : options_.pages)
        runtime_.RunFile(page, "");
    return true;
}

bool PageSession::RunDocument(bool& timersPassedLimit) {
    // Must exist before the embedding loop, as EmbedElement takes the element's view from it.
    dom_.reset(new PageDom(runtime_, document_, output_));
    dom_->Install();
    timers_.reset(new PageTimers(runtime_));
    timers_->Install();
    const std::vector<DocumentElement>& elements = document_.Elements();
    // The plug-in is embedded for each of its elements, in document order,
    // before the page's scripts run.
    for (size_t i = 0; i < elements.size(); ++i) {
        if (!elements[i].Embeds(PageMimeType))
            continue;
        std::string failure = EmbedElement(i);
        if (!failure.empty()) {
            output_.Host("cannot embed " + elements[i].Name() + " of " + Place(document_.File(), elements[i].line) +
                         ": " + failure);
            return false;
        }
    }
    // Scripts with src and defer run once the page is parsed, as in a browser.
    std::vector<size_t> deferred;
    // With a.js deferred, then an inline script, then b.js, the order is inline, b.js, a.js. An
    // inline script with defer runs in its place, because deferring needs a src too. ParsedUpTo
    // comes before the script, so that the DOM knows how far the parse has come when the script
    // runs.
    for (size_t i = 0; i < elements.size() && !runtime_.Ended(); ++i) {
        dom_->ParsedUpTo(i);
        if (elements[i].tag != "script")
            continue;
        if (elements[i].hasSource && elements[i].Attribute("defer"))
            deferred.push_back(i);
        else
            RunScriptElement(i);
    }
    // Needs no check for an ended run: runtime_ starts no page code after that, and a further End
    // says nothing.
    for (size_t i : deferred)
        RunScriptElement(i);
    if (!runtime_.Ended())
        dom_->FireContentLoaded();
    // Asked again, because a handler of the event before may have ended the run.
    if (!runtime_.Ended())
        dom_->FireLoad();
    // The limit goes over in milliseconds, 30 s as 30000, and is measured on the page's clock.
    // Passing it still returns true, as false is kept for a failed embedding.
    if (!timers_->Run(options_.timeoutSeconds * 1000.0)) {
        timersPassedLimit = true;
        output_.Problem("host: TIME LIMIT: " + TimersPastLimit() + ", the first set at " + timers_->FirstPendingPlace());
    }
    return true;
}

// The kind is settled before the source, so a module script ends the run with or without a src,
// and a script of kind Other is skipped silently.
void PageSession::RunScriptElement(size_t index) {
    const DocumentElement& element = document_.Elements()[index];
    std::string place = Place(document_.File(), element.line);
    switch (element.ScriptKind()) {
    case DocumentElement::Script::Other:
        return;
    case DocumentElement::Script::Module:
        runtime_.End(place, "a module script");
        return;
    case DocumentElement::Script::Classic:
        break;
    }
    if (!element.hasSource)
        runtime_.RunScript(element.text, document_.File(), element.line);
    else if (element.source.find("://") != std::string::npos || element.source.compare(0, 2, "//") == 0)
        runtime_.End(place, "a script from " + element.source + " (it runs the page's own files only)");
    else
        runtime_.RunFile(element.source, place + ": <script src=\"" + *element.Attribute("src") + "\">");
}

std::string PageSession::EmbedElement(size_t index) {
    const DocumentElement& element = document_.Elements()[index];
    int width = ElementDimension(element.Attribute("width"), DefaultEmbeddingWidth);
    int height = ElementDimension(element.Attribute("height"), DefaultEmbeddingHeight);
    std::vector<EmbeddingArgument> arguments = EmbeddingArguments(document_, index);
    std::string what = std::string("NPP_New for ") + PageMimeType + " with " + Shown(arguments);
    NPObject* object = nullptr;
    std::string failure =
        Embed(what, [&] { return new Embedding(*module_, browser_, arguments, width, height); }, object);
    if (!failure.empty())
        return failure;
    // Embed has just added this one at the back.
    Embedding& made = *embeddings_.back();
    duk_context* context = runtime_.Context();
    // The view goes on the stack first, as PushElementObject refers to it at -1. The element
    // object then lies above it and receives its component, and duk_remove takes the view out from
    // below, leaving the object on top for SetElement.
    dom_->PushView(index);
    bridge_->PushElementObject(object, -1);
    SetElementComponent(context, -1, standIn_->ComponentAttachedTo(made.Window().Handle()));
    duk_remove(context, -2);
    dom_->SetElement(index);
    output_.Host(element.Name() + " of " + Place(document_.File(), element.line) + " is embedded on a window of " +
                 std::to_string(made.WindowWidth()) + " by " + std::to_string(made.WindowHeight()));
    return {};
}

template <typename Make>
std::string PageSession::Embed(const std::string& what, Make make, NPObject*& object) {
    std::unique_ptr<Embedding> embedding;
    // make() runs inside the call because constructing the Embedding is what calls NPP_New;
    // NewAnswer then hands out the answer it got.
    NPError created = NppCall(what, [&] {
        embedding.reset(make());
        return embedding->NewAnswer();
    });
    // The reference stays good across the move, since only the pointer changes hands. Storing
    // comes before the checks, so that TearDown also finds an embedding whose later steps failed.
    Embedding& made = *embedding;
    embeddings_.push_back(std::move(embedding));
    if (created != NPERR_NO_ERROR)
        return "NPP_New answered " + NpErrorName(created);
    NPError window = NppCall("NPP_SetWindow", [&] { return made.SetWindow(); });
    if (window != NPERR_NO_ERROR)
        return "NPP_SetWindow answered " + NpErrorName(window) + ComponentProblem();
    {
        // Get returns an object and no NPError, so NppCall does not fit. The braces end the
        // activity before the answer is traced.
        RunActivity activity("NPP_GetValue for the scriptable object");
        object = made.Script().Get();
    }
    browser_.Trace("NPP_GetValue for the scriptable object answered " + browser_.Name(object));
    if (!object)
        return "NPP_GetValue gave no scriptable object";
    return {};
}

bool PageSession::Load() {
    PluginFinder finder(options_.pluginsFolder);
    PluginFile found;
    bool any = finder.Find(PageMimeType, found);
    // Listed even when a plug-in was found, so that the output shows which candidates were
    // skipped.
    for (const std::string& passed : finder.PassedOver())
        output_.Host("passed over: " + passed);
    if (!any) {
        output_.Host(std::string("no plug-in serves ") + PageMimeType + " in " + finder.Places());
        return false;
    }
    output_.Host(Utf8Of(found.path) + " (" + found.productName + ", " + found.description + ") serves " + PageMimeType +
        "; found " + found.origin);
    module_.reset(new PluginModule(found.path));
    if (!module_->IsLoaded()) {
        output_.Host("the plug-in could not be loaded");
        return false;
    }
    NPError started = NppCall("NP_GetEntryPoints and NP_Initialize", [&] { return module_->Start(browser_.Functions()); });
    if (started != NPERR_NO_ERROR) {
        output_.Host("NP_GetEntryPoints or NP_Initialize answered " + NpErrorName(started));
        return false;
    }
    // Set only after a successful start, because TearDown calls NP_Shutdown on the strength of it.
    started_ = true;
    return true;
}

// Traces before and after the call, so whatever is traced meanwhile stands between the two lines.
// The activity lasts until the return.
template <typename Call>
NPError PageSession::NppCall(const std::string& what, Call call) {
    RunActivity activity(what);
    browser_.Trace(what);
    NPError answer = call();
    browser_.Trace(what + " answered " + NpErrorName(answer));
    return answer;
}

std::string PageSession::TimersPastLimit() const {
    return "the page's timers ran past " + std::to_string(options_.timeoutSeconds) + " s (--timeout) on the page's clock; " +
           Plural(timers_->Pending(), "timer was", "timers were") + " left";
}

std::string PageSession::ComponentProblem() const {
    std::string problem = standIn_ ? standIn_->LibraryProblem() : std::string();
    return problem.empty() ? problem : ": " + problem;
}

// Looking at the last embedding is enough: Create refuses while one is live and adds new ones at
// the back, so earlier ones are destroyed already. This holds for RunFiles; a document may have
// several live at once.
Embedding* PageSession::Live() const {
    if (embeddings_.empty() || embeddings_.back()->IsDestroyed())
        return nullptr;
    return embeddings_.back().get();
}

std::string PageSession::Create() {
    if (Live())
        return "the page has its embedding already; host.destroy() it first";
    duk_context* context = runtime_.Context();
    // `plugin` becomes null first, so that after a failed attempt the page does not find the
    // previous embedding's object there.
    duk_push_null(context);
    duk_put_global_string(context, "plugin");
    NPObject* object = nullptr;
    std::string failure = Embed(std::string("NPP_New for ") + PageMimeType,
                                [&] { return new Embedding(*module_, browser_); }, object);
    if (!failure.empty())
        return failure;
    bridge_->PushObject(object);
    // put_global_string pops the copy, and the original stays on the stack as the caller's result.
    duk_dup(context, -1);
    duk_put_global_string(context, "plugin");
    return {};
}

std::string PageSession::Destroy() {
    Embedding* live = Live();
    if (!live)
        return "there is no embedding to destroy";
    // Only the plug-in's side ends here. The Embedding stays in embeddings_, and the answer goes
    // to the trace alone.
    NppCall("NPP_Destroy", [&] { return live->Destroy(); });
    return {};
}

std::string PageSession::Resize(int width, int height) {
    Embedding* live = Live();
    if (!live)
        return "there is no embedding to resize";
    // The system reports the new size to the window with WM_SIZE; the
    // browser then tells the plug-in its new window record.
    {
        // The message can run the plug-in's own window code, so it is named for a crash report
        // although it gives no NPError.
        RunActivity activity("WM_SIZE of the plug-in window");
        live->Resize(width, height);
    }
    NPError window = NppCall("NPP_SetWindow " + std::to_string(width) + "x" + std::to_string(height),
                             [&] { return live->SetWindow(); });
    if (window != NPERR_NO_ERROR)
        return "NPP_SetWindow answered " + NpErrorName(window) + ComponentProblem();
    return {};
}

// The order matters: embeddings are destroyed first, the bridge closes next, and NP_Shutdown comes
// last, while the module is still loaded. After a failed Load there is no bridge and nothing to
// shut down, hence the checks.
void PageSession::TearDown() {
    if (tornDown_)
        return;
    tornDown_ = true;
    for (auto& embedding : embeddings_)
        if (!embedding->IsDestroyed())
            NppCall("NPP_Destroy", [&] { return embedding->Destroy(); });
    if (bridge_)
        bridge_->Close();
    embeddings_.clear();
    if (started_)
        NppCall("NP_Shutdown", [&] { return module_->Shutdown(); });
}

// Needs bridge_ and standIn_, which Run creates before it gets here. Things still held and wrong
// calls are listed apart, and either kind makes the result false.
bool PageSession::Report() {
    std::vector<std::string> held;
    if (size_t blocks = browser_.LiveBlocks())
        held.push_back(Plural(blocks, "NPN_MemAlloc block", "NPN_MemAlloc blocks"));
    // One reference count for each page object still held: counts of 1 and 2 give "2 objects of
    // the page (3 references)".
    std::vector<uint32_t> pageObjects = bridge_->HeldPageObjects();
    if (!pageObjects.empty()) {
        uint32_t references = 0;
        for (uint32_t count : pageObjects)
            references += count;
        held.push_back(Plural(pageObjects.size(), "object of the page", "objects of the page") + " (" +
                       Plural(references, "reference", "references") + ")");
    }
    // Page objects are among the live ones, so 5 live with 2 of the page leave 3 of its own. The
    // subtraction is unsigned and would wrap if a page object were missing from LiveObjects.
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
        return true;
    }
    if (!held.empty())
        output_.Host("the plug-in still holds " + Joined(held));
    if (!faults.empty())
        output_.Host("the plug-in made " + Joined(faults));
    return false;
}

}  // namespace host
