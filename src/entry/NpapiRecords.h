// The NPAPI records and constants the plug-in exchanges with the browser, in
// the 32-bit Windows layout. The asserts pin that layout: the browser reads
// these records by offset.
#ifndef NPMORVANE_NPAPI_RECORDS_H
#define NPMORVANE_NPAPI_RECORDS_H

#include <cstddef>
#include <cstdint>

#ifdef _WIN32
// Under __stdcall the called function takes its own arguments off the stack on 32-bit x86, so both
// sides of a call must agree on it. Elsewhere the macro is empty and the platform's default
// convention applies.
#define NP_LOADDS __stdcall
#else
#define NP_LOADDS
#endif

typedef int16_t NPError;
typedef int16_t NPReason;
// One byte, where any value but zero means true. It is not a C++ bool, which may hold only 0 or 1.
typedef unsigned char NPBool;
typedef char* NPMIMEType;
typedef char NPUTF8;
// An opaque handle that the browser hands out for a name. The same name gives the same handle, so
// identifiers are compared as pointers and never read through.
typedef void* NPIdentifier;

// The browser knows these codes by number, so the gap between 5 and 8 must stay: renumbering would
// change what a failure means to it.
constexpr NPError NPERR_NO_ERROR = 0;
constexpr NPError NPERR_GENERIC_ERROR = 1;
constexpr NPError NPERR_INVALID_INSTANCE_ERROR = 2;
constexpr NPError NPERR_INVALID_FUNCTABLE_ERROR = 3;
constexpr NPError NPERR_MODULE_LOAD_FAILED_ERROR = 4;
constexpr NPError NPERR_OUT_OF_MEMORY_ERROR = 5;
constexpr NPError NPERR_INCOMPATIBLE_VERSION_ERROR = 8;

// The browser passes any value of these, also ones the plug-in does not
// name (1, 14, 18, 1000, 4000, ...): each has the full 32-bit range, as the
// published headers' values need.
enum NPPVariable : int32_t { NPPVpluginScriptableNPObject = 15 };
enum NPNVariable : int32_t { NPNVreserved = 0 };
enum NPWindowType : int32_t { NPWindowTypeWindow = 1, NPWindowTypeDrawable = 2 };

// The tag says which member of NPVariant's union may be read. Void and Null carry no value, so the
// union holds nothing meaningful for them.
enum NPVariantType : int32_t {
    NPVariantType_Void = 0,
    NPVariantType_Null = 1,
    NPVariantType_Bool = 2,
    NPVariantType_Int32 = 3,
    NPVariantType_Double = 4,
    NPVariantType_String = 5,
    NPVariantType_Object = 6
};

// Shared by both sides: pdata belongs to the plug-in and holds its instance object, ndata belongs
// to the browser and must be left alone.
struct NPP_t {
    void* pdata;
    void* ndata;
};
typedef NPP_t* NPP;

// The order is top, left, bottom, right, unlike a Windows RECT, which starts with left. Copying
// one to the other must go field by field, also because these fields are 16 bits wide.
struct NPRect {
    uint16_t top, left, bottom, right;
};

// Offsets in 32 bits: the handle takes 4 bytes, x and y 8, width and height 8, so clipRect starts
// at 20. Its 8 bytes put type at 28, and the record ends at 32.
struct NPWindow {
    void* window;
    int32_t x, y;
    uint32_t width, height;
    NPRect clipRect;
    NPWindowType type;
};

struct NPSavedData {
    int32_t len;
    void* buf;
};

// Streams and print records are only passed on by pointer, so their names are enough. NPClass is
// named early because it and NPObject refer to each other.
struct NPStream;
struct NPPrint;
struct NPClass;

// The common head of every scriptable object. The plug-in's own object type is reached by a cast
// from this record. The count is changed through the browser's retainobject and releaseobject, not
// by hand.
struct NPObject {
    NPClass* _class;
    uint32_t referenceCount;
};

// The length counts bytes of UTF-8, and no terminating zero is promised, so the text must be read
// by its length and not with strlen.
struct NPString {
    const NPUTF8* UTF8Characters;
    uint32_t UTF8Length;
};

// The double needs 8-byte alignment, so 4 bytes of padding follow the 4-byte type: value starts at
// 8 and the record takes 16 bytes. Packing to 4 bytes would move value to 4, and each argument
// after the first in an array would be misread.
struct NPVariant {
    NPVariantType type;
    union {
        bool boolValue;
        int32_t intValue;
        double doubleValue;
        NPString stringValue;
        NPObject* objectValue;
    } value;
};

// Called by createobject when the class supplies it; it must return memory large enough for the
// plug-in's whole object, not just for the NPObject head.
typedef NPObject* (*NPAllocateFunctionPtr)(NPP npp, NPClass* aClass);
typedef void (*NPDeallocateFunctionPtr)(NPObject* obj);
// Tells an object that its embedding is going away while the page may still hold references to it.
typedef void (*NPInvalidateFunctionPtr)(NPObject* obj);
typedef bool (*NPHasMethodFunctionPtr)(NPObject* obj, NPIdentifier name);
// The bool says whether the call was carried out; the value the page sees goes into result. The
// arguments stay the caller's, so an object kept beyond the call needs its own reference.
typedef bool (*NPInvokeFunctionPtr)(NPObject* obj, NPIdentifier name, const NPVariant* args, uint32_t argCount,
                                    NPVariant* result);
typedef bool (*NPInvokeDefaultFunctionPtr)(NPObject* obj, const NPVariant* args, uint32_t argCount, NPVariant* result);
typedef bool (*NPHasPropertyFunctionPtr)(NPObject* obj, NPIdentifier name);
typedef bool (*NPGetPropertyFunctionPtr)(NPObject* obj, NPIdentifier name, NPVariant* result);
typedef bool (*NPSetPropertyFunctionPtr)(NPObject* obj, NPIdentifier name, const NPVariant* value);
typedef bool (*NPRemovePropertyFunctionPtr)(NPObject* obj, NPIdentifier name);
// The identifier array must come from the browser's memalloc, since the browser frees it after
// use.
typedef bool (*NPEnumerationFunctionPtr)(NPObject* obj, NPIdentifier** value, uint32_t* count);
typedef bool (*NPConstructFunctionPtr)(NPObject* obj, const NPVariant* args, uint32_t argCount, NPVariant* result);

// Version 2 of the class record added enumerate and version 3 added construct, so this number
// tells the browser that both fields are present.
enum { NP_CLASS_STRUCT_VERSION = 3 };

// A table of 4-byte fields in 32 bits: the version and twelve pointers make 52 bytes, with
// construct at 48. Fields must not be reordered.
struct NPClass {
    uint32_t structVersion;
    NPAllocateFunctionPtr allocate;
    NPDeallocateFunctionPtr deallocate;
    NPInvalidateFunctionPtr invalidate;
    NPHasMethodFunctionPtr hasMethod;
    NPInvokeFunctionPtr invoke;
    NPInvokeDefaultFunctionPtr invokeDefault;
    NPHasPropertyFunctionPtr hasProperty;
    NPGetPropertyFunctionPtr getProperty;
    NPSetPropertyFunctionPtr setProperty;
    NPRemovePropertyFunctionPtr removeProperty;
    NPEnumerationFunctionPtr enumerate;
    NPConstructFunctionPtr construct;
};

// NPP functions, the plug-in side.
typedef NPError (*NPP_NewProcPtr)(NPMIMEType pluginType, NPP instance, uint16_t mode, int16_t argc, char* argn[],
                                  char* argv[], NPSavedData* saved);
typedef NPError (*NPP_DestroyProcPtr)(NPP instance, NPSavedData** save);
typedef NPError (*NPP_SetWindowProcPtr)(NPP instance, NPWindow* window);
typedef NPError (*NPP_NewStreamProcPtr)(NPP instance, NPMIMEType type, NPStream* stream, NPBool seekable,
                                        uint16_t* stype);
typedef NPError (*NPP_DestroyStreamProcPtr)(NPP instance, NPStream* stream, NPReason reason);
typedef void (*NPP_StreamAsFileProcPtr)(NPP instance, NPStream* stream, const char* fname);
// The answer limits how many bytes the browser offers in the next write call.
typedef int32_t (*NPP_WriteReadyProcPtr)(NPP instance, NPStream* stream);
// Returns the bytes consumed. A negative answer reports an error and makes the browser end the
// stream.
typedef int32_t (*NPP_WriteProcPtr)(NPP instance, NPStream* stream, int32_t offset, int32_t len, void* buffer);
typedef void (*NPP_PrintProcPtr)(NPP instance, NPPrint* platformPrint);
typedef int16_t (*NPP_HandleEventProcPtr)(NPP instance, void* event);
typedef void (*NPP_URLNotifyProcPtr)(NPP instance, const char* url, NPReason reason, void* notifyData);
// What value points to depends on the variable: for NPPVpluginScriptableNPObject it is an
// NPObject* to be filled in.
typedef NPError (*NPP_GetValueProcPtr)(NPP instance, NPPVariable variable, void* value);
typedef NPError (*NPP_SetValueProcPtr)(NPP instance, NPNVariable variable, void* value);

// Two 16-bit fields and fourteen pointers give 4 + 14 * 4 = 60 bytes in 32 bits.
struct NPPluginFuncs {
    uint16_t size;
    uint16_t version;
    NPP_NewProcPtr newp;
    NPP_DestroyProcPtr destroy;
    NPP_SetWindowProcPtr setwindow;
    NPP_NewStreamProcPtr newstream;
    NPP_DestroyStreamProcPtr destroystream;
    NPP_StreamAsFileProcPtr asfile;
    NPP_WriteReadyProcPtr writeready;
    NPP_WriteProcPtr write;
    NPP_PrintProcPtr print;
    NPP_HandleEventProcPtr event;
    NPP_URLNotifyProcPtr urlnotify;
    // Keeps its slot so that getvalue and setvalue stay at offsets 52 and 56.
    void* javaClass;
    NPP_GetValueProcPtr getvalue;
    NPP_SetValueProcPtr setvalue;
    // The browser's own fields follow; the plug-in never writes them.
};

// The browser's table. Only the entries the plug-in calls have their real
// types; the others are carried as opaque pointers.
typedef void* NPOpaqueEntry;

// The opaque entries hold the places of the real ones: eight of them after the 4-byte head put
// memalloc at 4 + 8 * 4 = 36. Since browsers differ in how much they supply, size tells how far
// the table reaches, and entries beyond it must not be read.
struct NPNetscapeFuncs {
    uint16_t size;
    uint16_t version;
    NPOpaqueEntry geturl, posturl, requestread, newstream, write, destroystream, status, uagent;
    // Memory that one side allocates and the other frees must go through this pair, as the
    // plug-in's own heap may be a different one.
    void* (*memalloc)(uint32_t size);
    void (*memfree)(void* ptr);
    NPOpaqueEntry memflush, reloadplugins, getJavaEnv, getJavaPeer, geturlnotify, posturlnotify, getvalue, setvalue,
        invalidaterect, invalidateregion, forceredraw;
    NPIdentifier (*getstringidentifier)(const NPUTF8* name);
    NPOpaqueEntry getstringidentifiers, getintidentifier, identifierisstring, utf8fromidentifier, intfromidentifier;
    // The new object comes with one reference, which the caller owns.
    NPObject* (*createobject)(NPP npp, NPClass* aClass);
    NPObject* (*retainobject)(NPObject* obj);
    void (*releaseobject)(NPObject* obj);
    NPOpaqueEntry invoke;
    // Calls an object as a function, with no method name. A successful call's result belongs to
    // the caller, who gives it back with releasevariantvalue.
    bool (*invokeDefault)(NPP npp, NPObject* obj, const NPVariant* args, uint32_t argCount, NPVariant* result);
    NPOpaqueEntry evaluate, getproperty, setproperty, removeproperty, hasproperty, hasmethod;
    void (*releasevariantvalue)(NPVariant* variant);
    NPOpaqueEntry setexception, pushpopupsenabledstate, poppopupsenabledstate, enumerate, pluginthreadasynccall,
        construct, getvalueforurl, setvalueforurl, getauthenticationinfo, scheduletimer, unscheduletimer,
        popupcontextmenu, convertpoint;
};

#if defined(_WIN32) && !defined(_WIN64)
// Checked for 32-bit Windows only, because wider pointers change the numbers: two pointers take 8
// bytes here and 16 in a 64-bit build.
static_assert(sizeof(NPP_t) == 8, "NPP_t");
static_assert(sizeof(NPRect) == 8, "NPRect");
static_assert(sizeof(NPWindow) == 32 && offsetof(NPWindow, clipRect) == 20 && offsetof(NPWindow, type) == 28,
              "NPWindow");
static_assert(sizeof(NPSavedData) == 8, "NPSavedData");
static_assert(sizeof(NPString) == 8, "NPString");
static_assert(sizeof(NPVariant) == 16 && offsetof(NPVariant, value) == 8, "NPVariant");
static_assert(sizeof(NPObject) == 8, "NPObject");
static_assert(sizeof(NPClass) == 52 && offsetof(NPClass, construct) == 48, "NPClass");
static_assert(sizeof(NPPluginFuncs) == 60 && offsetof(NPPluginFuncs, javaClass) == 48 &&
                  offsetof(NPPluginFuncs, setvalue) == 56,
              "NPPluginFuncs");
// An entry left out or doubled in the lists above shifts everything behind it by 4 bytes. The
// checks are spread over the table so that the failing one shows roughly where.
static_assert(offsetof(NPNetscapeFuncs, memalloc) == 36 && offsetof(NPNetscapeFuncs, getJavaEnv) == 52 &&
                  offsetof(NPNetscapeFuncs, getstringidentifier) == 88 &&
                  offsetof(NPNetscapeFuncs, createobject) == 112 &&
                  offsetof(NPNetscapeFuncs, invokeDefault) == 128 &&
                  offsetof(NPNetscapeFuncs, releasevariantvalue) == 156 &&
                  offsetof(NPNetscapeFuncs, pushpopupsenabledstate) == 164 &&
                  offsetof(NPNetscapeFuncs, pluginthreadasynccall) == 176 &&
                  offsetof(NPNetscapeFuncs, convertpoint) == 208 && sizeof(NPNetscapeFuncs) == 212,
              "NPNetscapeFuncs");
#endif

#endif
