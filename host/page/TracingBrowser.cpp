/*
 * Runs the browser's calls on scriptable objects through the base class and, when tracing is on,
 * writes to the page output what was asked and what came back. Name gives an object a number the
 * first time it is seen, so the same pointer reads the same throughout a trace. Invoke,
 * InvokeDefault and Construct write one line before the call and one after, so traces of nested
 * calls fall between them; the property and method queries write one line afterwards. Retain and
 * release lines appear only for objects of the class given to SetPageObjectClass, which therefore
 * has to be set first.
 */
#include "TracingBrowser.h"

#include "Variants.h"

namespace host {

// The type in front keeps an Int32 1 apart from a Double 1, however Describe prints the number. An
// unset namer is allowed and leaves a bare "Object".
std::string TypedValue(const NPVariant& value, const ObjectNamer& name) {
    switch (value.type) {
    case NPVariantType_Void:
        return "Void";
    case NPVariantType_Null:
        return "Null";
    case NPVariantType_Bool:
        return "Bool " + Describe(value);
    case NPVariantType_Int32:
        return "Int32 " + Describe(value);
    case NPVariantType_Double:
        return "Double " + Describe(value);
    case NPVariantType_String:
        return "String " + Describe(value);
    case NPVariantType_Object:
        return name ? "Object " + name(value.value.objectValue) : "Object";
    default:
        return Describe(value);
    }
}

// The separator goes before each value but the first, so a Void and a Null give "Void, Null" and a
// count of zero gives an empty string.
std::string TypedValues(const NPVariant* values, uint32_t count, const ObjectNamer& name) {
    std::string list;
    for (uint32_t i = 0; i < count; ++i)
        list += (i ? ", " : "") + TypedValue(values[i], name);
    return list;
}

// A code without a case here still shows its number: 9 gives "error 9".
std::string NpErrorName(NPError error) {
    switch (error) {
    case NPERR_NO_ERROR:
        return "NPERR_NO_ERROR";
    case NPERR_GENERIC_ERROR:
        return "NPERR_GENERIC_ERROR";
    case NPERR_INVALID_INSTANCE_ERROR:
        return "NPERR_INVALID_INSTANCE_ERROR";
    case NPERR_INVALID_FUNCTABLE_ERROR:
        return "NPERR_INVALID_FUNCTABLE_ERROR";
    case NPERR_MODULE_LOAD_FAILED_ERROR:
        return "NPERR_MODULE_LOAD_FAILED_ERROR";
    case NPERR_OUT_OF_MEMORY_ERROR:
        return "NPERR_OUT_OF_MEMORY_ERROR";
    case NPERR_INCOMPATIBLE_VERSION_ERROR:
        return "NPERR_INCOMPATIBLE_VERSION_ERROR";
    default:
        return "error " + std::to_string(error);
    }
}

namespace {

std::string References(uint32_t count) { return std::to_string(count) + (count == 1 ? " reference" : " references"); }

}  // namespace

TracingBrowser::TracingBrowser(PageOutput& output, bool on) : output_(output), on_(on) {}

// The namer captures this browser by pointer, so it must not outlive it.
ObjectNamer TracingBrowser::Namer() {
    return [this](NPObject* object) { return Name(object); };
}

bool TracingBrowser::On() const { return on_; }

// The test here lets callers trace unconditionally. The overrides still test on_ themselves, which
// spares them building the text and numbering objects when tracing is off.
void TracingBrowser::Trace(const std::string& line) {
    if (on_)
        output_.Trace(line);
}

void TracingBrowser::SetPageObjectClass(const NPClass* pageClass) { pageClass_ = pageClass; }

// Looking the object up inserts a zero for a new pointer, so the map's size already counts it: the
// first object becomes 1, the third 3. The object's class is read, so any pointer but null must be
// to a live object.
std::string TracingBrowser::Name(NPObject* object) {
    if (!object)
        return "no object";
    unsigned& number = numbers_[object];
    if (number == 0)
        number = static_cast<unsigned>(numbers_.size());
    return std::string(object->_class == pageClass_ ? "page" : "plugin") + " object " + std::to_string(number);
}

// A null name leaves the name out, and an identifier without text shows as "?". Null args leave
// out the list, while a non-null args with count zero prints "()". Setting x to null on the second
// object traced, one of the plug-in's, gives: setProperty plugin object 2 "x" (Null).
std::string TracingBrowser::Call(const char* operation, NPObject* object, NPIdentifier name, const NPVariant* args,
                                 uint32_t count) {
    std::string line = std::string(operation) + " " + Name(object);
    if (name) {
        const char* text = IdentifierText(name);
        line += std::string(" \"") + (text ? text : "?") + "\"";
    }
    if (args)
        line += " (" + TypedValues(args, count, Namer()) + ")";
    return line;
}

// The result is read only after a true answer, because a failed call need not have filled it in.
// Callers with no value to show pass null.
std::string TracingBrowser::Answer(const char* operation, bool answered, const NPVariant* result) {
    std::string line = std::string(operation) + " answered " + (answered ? "true" : "false");
    if (answered && result)
        line += ", " + TypedValue(*result, Namer());
    return line;
}

// The count is read after the base class has run, so it includes the new reference.
NPObject* TracingBrowser::RetainObject(NPObject* object) {
    NPObject* retained = Browser::RetainObject(object);
    if (on_ && object && object->_class == pageClass_)
        Trace("retain " + Name(object) + ": " + References(ReferenceCount(object)));
    return retained;
}

// The name is made before the release, which may free the object whose class Name reads. IsAlive
// comes before the class test for the same reason. The count shown is the one left afterwards.
void TracingBrowser::ReleaseObject(NPObject* object) {
    bool page = on_ && object && IsAlive(object) && object->_class == pageClass_;
    std::string name = page ? Name(object) : std::string();
    Browser::ReleaseObject(object);
    if (page)
        Trace("release " + name + ": " + References(ReferenceCount(object)));
}

bool TracingBrowser::Invoke(NPP npp, NPObject* object, NPIdentifier name, const NPVariant* args, uint32_t argCount,
                            NPVariant* result) {
    if (!on_)
        return Browser::Invoke(npp, object, name, args, argCount, result);
    // Written before the call, so the request is traced even if the plug-in never returns from it.
    Trace(Call("invoke", object, name, args, argCount));
    bool answered = Browser::Invoke(npp, object, name, args, argCount, result);
    Trace(Answer("invoke", answered, result));
    return answered;
}

bool TracingBrowser::InvokeDefault(NPP npp, NPObject* object, const NPVariant* args, uint32_t argCount,
                                   NPVariant* result) {
    if (!on_)
        return Browser::InvokeDefault(npp, object, args, argCount, result);
    Trace(Call("invokeDefault", object, nullptr, args, argCount));
    bool answered = Browser::InvokeDefault(npp, object, args, argCount, result);
    Trace(Answer("invokeDefault", answered, result));
    return answered;
}

bool TracingBrowser::Construct(NPP npp, NPObject* object, const NPVariant* args, uint32_t argCount,
                               NPVariant* result) {
    if (!on_)
        return Browser::Construct(npp, object, args, argCount, result);
    Trace(Call("construct", object, nullptr, args, argCount));
    bool answered = Browser::Construct(npp, object, args, argCount, result);
    Trace(Answer("construct", answered, result));
    return answered;
}

// Anything traced during the call comes before this line, which holds both halves: getProperty
// plugin object 1 "x": getProperty answered false.
bool TracingBrowser::GetProperty(NPP npp, NPObject* object, NPIdentifier name, NPVariant* result) {
    bool answered = Browser::GetProperty(npp, object, name, result);
    if (on_)
        Trace(Call("getProperty", object, name, nullptr, 0) + ": " + Answer("getProperty", answered, result));
    return answered;
}

// The value is passed to Call as a list of one, so it is shown in parentheses like an argument.
bool TracingBrowser::SetProperty(NPP npp, NPObject* object, NPIdentifier name, const NPVariant* value) {
    bool answered = Browser::SetProperty(npp, object, name, value);
    if (on_)
        Trace(Call("setProperty", object, name, value, 1) + ": " + Answer("setProperty", answered, nullptr));
    return answered;
}

bool TracingBrowser::HasProperty(NPP npp, NPObject* object, NPIdentifier name) {
    bool answered = Browser::HasProperty(npp, object, name);
    if (on_)
        Trace(Call("hasProperty", object, name, nullptr, 0) + ": " + Answer("hasProperty", answered, nullptr));
    return answered;
}

bool TracingBrowser::HasMethod(NPP npp, NPObject* object, NPIdentifier name) {
    bool answered = Browser::HasMethod(npp, object, name);
    if (on_)
        Trace(Call("hasMethod", object, name, nullptr, 0) + ": " + Answer("hasMethod", answered, nullptr));
    return answered;
}

}  // namespace host
