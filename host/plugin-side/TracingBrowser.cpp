/*
 * Each browser operation is passed on to Browser unchanged, and when tracing is on, lines about it
 * go to the output. AroundCall and AfterCall hold the two patterns of tracing, and the overrides
 * only choose one and supply the forwarding call. Call and Answer build the text of the lines,
 * with values shown by TypedValue and objects by Name. The numbers that Name gives out are shared
 * by all lines, so an object can be followed through the trace until it dies.
 */
#include "TracingBrowser.h"

#include "Variants.h"

namespace host {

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
        // Without a namer an object shows only as "Object", so callers that have no browser at
        // hand can still list values.
        return name ? "Object " + name(value.value.objectValue) : "Object";
    default:
        return Describe(value);
    }
}

// Joins the values with commas, as in "Void, Null"; a count of 0 gives an empty text and does not
// touch the pointer.
std::string TypedValues(const NPVariant* values, uint32_t count, const ObjectNamer& name) {
    std::string list;
    for (uint32_t i = 0; i < count; ++i)
        list += (i ? ", " : "") + TypedValue(values[i], name);
    return list;
}

namespace {

std::string References(uint32_t count) { return std::to_string(count) + (count == 1 ? " reference" : " references"); }

}  // namespace

TracingBrowser::TracingBrowser(PageOutput& output, bool on, const NPClass* pageClass)
    : output_(output), on_(on), pageClass_(pageClass) {}

ObjectNamer TracingBrowser::Namer() {
    return [this](NPObject* object) { return Name(object); };
}

void TracingBrowser::Trace(const std::string& line) {
    // Callers build their text before this check, so the costlier lines in this file test on_
    // themselves first.
    if (on_)
        output_.Trace(line);
}

std::string TracingBrowser::Name(NPObject* object) {
    if (!object)
        return "no object";
    // Looking up an unknown object inserts it with 0, which therefore means "not yet numbered";
    // real numbers start at 1. The counter does not go back when an object dies, so a number is
    // not given out twice.
    unsigned& number = numbers_[object];
    if (number == 0)
        number = ++named_;
    // Reads the class from the object itself, so the object must still be valid memory.
    return std::string(object->_class == pageClass_ ? "page" : "plugin") + " object " + std::to_string(number);
}

std::string TracingBrowser::Call(const char* operation, NPObject* object, NPIdentifier name, const NPVariant* args,
                                 uint32_t count) {
    std::string line = std::string(operation) + " " + Name(object);
    if (name) {
        const std::string_view* text = IdentifierName(name);
        line += " \"" + (text ? std::string(*text) : std::string("?")) + "\"";
    }
    // Null arguments leave the parentheses out, as for reading a property, while a call with an
    // argument array and a count of 0 shows "()".
    if (args)
        line += " (" + TypedValues(args, count, Namer()) + ")";
    return line;
}

std::string TracingBrowser::Answer(const char* operation, bool answered, const NPVariant* result) {
    std::string line = std::string(operation) + " answered " + (answered ? "true" : "false");
    // The result is read only after success, because a failed call need not have filled it in.
    if (answered && result)
        line += ", " + TypedValue(*result, Namer());
    return line;
}

NPObject* TracingBrowser::RetainObject(NPObject* object) {
    NPObject* retained = Browser::RetainObject(object);
    // Counts are traced for the page's objects alone, and after the retain, so the line shows the
    // new count.
    if (on_ && object && object->_class == pageClass_)
        Trace("retain " + Name(object) + ": " + References(ReferenceCount(object)));
    return retained;
}

void TracingBrowser::ReleaseObject(NPObject* object) {
    // Liveness is tested before the class is read, since a dead object's memory must not be looked
    // at. The name is taken now for the same reason: the release may end the object.
    bool page = on_ && object && IsAlive(object) && object->_class == pageClass_;
    std::string name = page ? Name(object) : std::string();
    Browser::ReleaseObject(object);
    if (page)
        Trace("release " + name + ": " + References(ReferenceCount(object)));
    // An object made later at the same address is another one, with a
    // number of its own.
    if (!IsAlive(object))
        numbers_.erase(object);
}

// A call that may run other calls inside: a line when it starts and one
// when it answers.
template <typename Forward>
bool TracingBrowser::AroundCall(const char* operation, NPObject* object, NPIdentifier name, const NPVariant* args,
                                uint32_t argCount, NPVariant* result, Forward forward) {
    // With tracing off no text is built and no object gets a number here.
    if (!on_)
        return forward();
    // Lines of calls made inside land between these two. A call without arguments or result value
    // might read: invoke plugin object 1 "play" (), and later: invoke answered true, Void.
    Trace(Call(operation, object, name, args, argCount));
    bool answered = forward();
    Trace(Answer(operation, answered, result));
    return answered;
}

// A call that runs nothing inside: one line with its answer.
template <typename Forward>
bool TracingBrowser::AfterCall(const char* operation, NPObject* object, NPIdentifier name, const NPVariant* args,
                               uint32_t argCount, NPVariant* result, Forward forward) {
    // The call comes first because the single line needs its answer, as in: hasMethod plugin
    // object 1 "play": hasMethod answered true.
    bool answered = forward();
    if (on_)
        Trace(Call(operation, object, name, args, argCount) + ": " + Answer(operation, answered, result));
    return answered;
}

bool TracingBrowser::Invoke(NPP npp, NPObject* object, NPIdentifier name, const NPVariant* args, uint32_t argCount,
                            NPVariant* result) {
    return AroundCall("invoke", object, name, args, argCount, result,
                      [&] { return Browser::Invoke(npp, object, name, args, argCount, result); });
}

bool TracingBrowser::InvokeDefault(NPP npp, NPObject* object, const NPVariant* args, uint32_t argCount,
                                   NPVariant* result) {
    // No name is passed, so the line goes from the object straight to the arguments; construct
    // does the same.
    return AroundCall("invokeDefault", object, nullptr, args, argCount, result,
                      [&] { return Browser::InvokeDefault(npp, object, args, argCount, result); });
}

bool TracingBrowser::Construct(NPP npp, NPObject* object, const NPVariant* args, uint32_t argCount,
                               NPVariant* result) {
    return AroundCall("construct", object, nullptr, args, argCount, result,
                      [&] { return Browser::Construct(npp, object, args, argCount, result); });
}

bool TracingBrowser::GetProperty(NPP npp, NPObject* object, NPIdentifier name, NPVariant* result) {
    return AfterCall("getProperty", object, name, nullptr, 0, result,
                     [&] { return Browser::GetProperty(npp, object, name, result); });
}

bool TracingBrowser::SetProperty(NPP npp, NPObject* object, NPIdentifier name, const NPVariant* value) {
    // The new value is shown as a list of one argument. There is no result to show, so the answer
    // is just true or false.
    return AfterCall("setProperty", object, name, value, 1, nullptr,
                     [&] { return Browser::SetProperty(npp, object, name, value); });
}

bool TracingBrowser::HasProperty(NPP npp, NPObject* object, NPIdentifier name) {
    return AfterCall("hasProperty", object, name, nullptr, 0, nullptr,
                     [&] { return Browser::HasProperty(npp, object, name); });
}

bool TracingBrowser::HasMethod(NPP npp, NPObject* object, NPIdentifier name) {
    return AfterCall("hasMethod", object, name, nullptr, 0, nullptr,
                     [&] { return Browser::HasMethod(npp, object, name); });
}

}  // namespace host
