// The browser's side of the plug-in binary interface on 32-bit Windows: the
// records, function tables and constants that a browser exchanges with an
// NPAPI plug-in. The host knows the plug-in only through these, so they live
// in the host's own namespace and never mix with a plug-in's declarations.
#ifndef MORVANE_HOST_BROWSER_ABI_H
#define MORVANE_HOST_BROWSER_ABI_H

#include <cstddef>
#include <cstdint>

namespace host {

using NPError = int16_t;
using NPReason = int16_t;
using NPBool = unsigned char;
using NPMIMEType = char*;
using NPUTF8 = char;
using NPIdentifier = void*;

// These values cross the binary interface, so they keep their numbers and gaps. A result travels
// as an int16_t in the low half of EAX; ResultOf in ConventionCheck.h narrows to that half, so
// whatever a plug-in leaves in the upper half does not turn success into an error.
constexpr NPError NPERR_NO_ERROR = 0;
constexpr NPError NPERR_GENERIC_ERROR = 1;
constexpr NPError NPERR_INVALID_INSTANCE_ERROR = 2;
constexpr NPError NPERR_INVALID_FUNCTABLE_ERROR = 3;
constexpr NPError NPERR_MODULE_LOAD_FAILED_ERROR = 4;
constexpr NPError NPERR_OUT_OF_MEMORY_ERROR = 5;
constexpr NPError NPERR_INCOMPATIBLE_VERSION_ERROR = 8;

// Passed as the mode argument of NPP_NewProcPtr.
constexpr uint16_t NP_EMBED = 1;

// Both enumerators are 15 but belong to separate number spaces: this one goes to the plug-in
// through NPPluginFuncs::getvalue, the next to the browser through NPNetscapeFuncs::getvalue. The
// fixed int32_t base keeps each argument one stack word wide.
enum NPPVariable : int32_t { NPPVpluginScriptableNPObject = 15 };
enum NPNVariable : int32_t { NPNVWindowNPObject = 15 };

// Decides how NPWindow::window is read: under NPAPI on Windows it holds a window handle for
// NPWindowTypeWindow and a device context for NPWindowTypeDrawable.
enum NPWindowType : int32_t { NPWindowTypeWindow = 1, NPWindowTypeDrawable = 2 };

// The tag names the member of NPVariant's union that holds the value. Void and Null have no
// member, so with those tags the union's bytes mean nothing.
enum NPVariantType : int32_t {
    NPVariantType_Void = 0,
    NPVariantType_Null = 1,
    NPVariantType_Bool = 2,
    NPVariantType_Int32 = 3,
    NPVariantType_Double = 4,
    NPVariantType_String = 5,
    NPVariantType_Object = 6
};

// The value for a class record that reaches as far as construct.
constexpr uint32_t NP_CLASS_STRUCT_VERSION = 3;

// One plug-in instance, identified by the address of this record, so the record must stay in place
// while the instance exists. By NPAPI's rule pdata belongs to the plug-in and ndata to the
// browser.
struct NPP_t {
    void* pdata;
    void* ndata;
};
using NPP = NPP_t*;

// The order is top, left, bottom, right, which matters in a brace initializer: an area 300 wide
// and 200 high at the origin is {0, 0, 200, 300}. The fields are unsigned 16-bit, so a negative or
// larger coordinate wraps.
struct NPRect {
    uint16_t top, left, bottom, right;
};

// Five 4-byte fields put clipRect at offset 20; its 8 bytes put type at 28 and the end at 32.
struct NPWindow {
    void* window;
    int32_t x, y;
    uint32_t width, height;
    NPRect clipRect;
    NPWindowType type;
};

// State carried from one instance to a later one: the destroy callback can hand it out through its
// NPSavedData** argument, and newp takes it as saved. len counts the bytes at buf.
struct NPSavedData {
    int32_t len;
    void* buf;
};

// NPStream and NPPrint stay incomplete because the signatures here only pass pointers to them.
// NPClass is declared early since it and NPObject refer to each other.
struct NPStream;
struct NPPrint;
struct NPClass;

// The header that starts each scriptable object. A class's allocate callback may return a larger
// record, with the plug-in's own fields after these 8 bytes, so an object must not be copied or
// sized by this type.
struct NPObject {
    NPClass* _class;
    uint32_t referenceCount;
};

// The length is in bytes, not characters, so one "é" counts 2. NPAPI promises no terminating zero,
// so readers must stop at UTF8Length.
struct NPString {
    const NPUTF8* UTF8Characters;
    uint32_t UTF8Length;
};

// The double aligns the union to 8 bytes, which leaves 4 bytes of padding after type and makes the
// record 16 bytes on 32-bit Windows. Argument arrays step by that size: args[2] starts at byte 32.
// Setting boolValue writes one byte and leaves the rest of the union as it was.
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

// NPClass callbacks.
using NPAllocateFunctionPtr = NPObject* (*)(NPP npp, NPClass* aClass);
using NPDeallocateFunctionPtr = void (*)(NPObject* obj);
using NPInvalidateFunctionPtr = void (*)(NPObject* obj);
using NPHasMethodFunctionPtr = bool (*)(NPObject* obj, NPIdentifier name);
using NPInvokeFunctionPtr = bool (*)(NPObject* obj, NPIdentifier name, const NPVariant* args,
                                     uint32_t argCount, NPVariant* result);
using NPInvokeDefaultFunctionPtr = bool (*)(NPObject* obj, const NPVariant* args, uint32_t argCount,
                                            NPVariant* result);
using NPHasPropertyFunctionPtr = bool (*)(NPObject* obj, NPIdentifier name);
using NPGetPropertyFunctionPtr = bool (*)(NPObject* obj, NPIdentifier name, NPVariant* result);
using NPSetPropertyFunctionPtr = bool (*)(NPObject* obj, NPIdentifier name, const NPVariant* value);
using NPRemovePropertyFunctionPtr = bool (*)(NPObject* obj, NPIdentifier name);
using NPEnumerationFunctionPtr = bool (*)(NPObject* obj, NPIdentifier** value, uint32_t* count);
using NPConstructFunctionPtr = bool (*)(NPObject* obj, const NPVariant* args, uint32_t argCount,
                                        NPVariant* result);

// A version word and twelve 4-byte pointers make 52 bytes. The callbacks are cdecl, and NPAPI lets
// a class leave those it does not support null, so a caller has to test a pointer before using it.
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
    // NPAPI added enumerate with structure version 2 and construct with version 3. An older class
    // record may end before them, so structVersion must be compared before either is read.
    NPEnumerationFunctionPtr enumerate;
    NPConstructFunctionPtr construct;
};

// The plug-in's functions, as NP_GetEntryPoints hands them to the browser.
using NPP_NewProcPtr = NPError (*)(NPMIMEType pluginType, NPP instance, uint16_t mode, int16_t argc,
                                   char* argn[], char* argv[], NPSavedData* saved);
using NPP_DestroyProcPtr = NPError (*)(NPP instance, NPSavedData** save);
using NPP_SetWindowProcPtr = NPError (*)(NPP instance, NPWindow* window);
using NPP_NewStreamProcPtr = NPError (*)(NPP instance, NPMIMEType type, NPStream* stream,
                                         NPBool seekable, uint16_t* stype);
using NPP_DestroyStreamProcPtr = NPError (*)(NPP instance, NPStream* stream, NPReason reason);
using NPP_StreamAsFileProcPtr = void (*)(NPP instance, NPStream* stream, const char* fname);
using NPP_WriteReadyProcPtr = int32_t (*)(NPP instance, NPStream* stream);
using NPP_WriteProcPtr = int32_t (*)(NPP instance, NPStream* stream, int32_t offset, int32_t len,
                                     void* buffer);
using NPP_PrintProcPtr = void (*)(NPP instance, NPPrint* platformPrint);
using NPP_HandleEventProcPtr = int16_t (*)(NPP instance, void* event);
using NPP_URLNotifyProcPtr = void (*)(NPP instance, const char* url, NPReason reason,
                                      void* notifyData);
using NPP_GetValueProcPtr = NPError (*)(NPP instance, NPPVariable variable, void* value);
using NPP_SetValueProcPtr = NPError (*)(NPP instance, NPNVariable variable, void* value);

// Two 16-bit fields fill the first word, so newp sits at offset 4 and each later slot 4 bytes on.
// size tells the other side how much of the record exists; a plug-in that knows the table only up
// to setvalue uses 60 bytes.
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
    // Holds its place in the layout: without it getvalue would move from offset 52 to 48, and the
    // browser would call the wrong entry.
    void* javaClass;
    NPP_GetValueProcPtr getvalue;
    NPP_SetValueProcPtr setvalue;
    // Owned by the browser; a plug-in of this generation leaves them alone.
    void* gotfocus;
    void* lostfocus;
    void* urlredirectnotify;
    void* clearsitedata;
    void* getsitesforclearing;
    void* didComposite;
};

// The browser's functions. Entries the host does not offer are kept as
// untyped slots so that every offset stays that of the published record.
using NPN_MemAllocProcPtr = void* (*)(uint32_t size);
using NPN_MemFreeProcPtr = void (*)(void* ptr);
using NPN_UserAgentProcPtr = const char* (*)(NPP instance);
using NPN_GetValueProcPtr = NPError (*)(NPP instance, NPNVariable variable, void* value);
using NPN_GetStringIdentifierProcPtr = NPIdentifier (*)(const NPUTF8* name);
using NPN_GetStringIdentifiersProcPtr = void (*)(const NPUTF8** names, int32_t nameCount,
                                                 NPIdentifier* identifiers);
using NPN_IdentifierIsStringProcPtr = bool (*)(NPIdentifier identifier);
using NPN_UTF8FromIdentifierProcPtr = NPUTF8* (*)(NPIdentifier identifier);
using NPN_CreateObjectProcPtr = NPObject* (*)(NPP npp, NPClass* aClass);
using NPN_RetainObjectProcPtr = NPObject* (*)(NPObject* obj);
using NPN_ReleaseObjectProcPtr = void (*)(NPObject* obj);
using NPN_InvokeProcPtr = bool (*)(NPP npp, NPObject* obj, NPIdentifier methodName,
                                   const NPVariant* args, uint32_t argCount, NPVariant* result);
using NPN_InvokeDefaultProcPtr = bool (*)(NPP npp, NPObject* obj, const NPVariant* args,
                                          uint32_t argCount, NPVariant* result);
using NPN_GetPropertyProcPtr = bool (*)(NPP npp, NPObject* obj, NPIdentifier name, NPVariant* result);
using NPN_SetPropertyProcPtr = bool (*)(NPP npp, NPObject* obj, NPIdentifier name,
                                        const NPVariant* value);
using NPN_RemovePropertyProcPtr = bool (*)(NPP npp, NPObject* obj, NPIdentifier name);
using NPN_HasPropertyProcPtr = bool (*)(NPP npp, NPObject* obj, NPIdentifier name);
using NPN_HasMethodProcPtr = bool (*)(NPP npp, NPObject* obj, NPIdentifier name);
using NPN_ReleaseVariantValueProcPtr = void (*)(NPVariant* variant);
using NPN_SetExceptionProcPtr = void (*)(NPObject* obj, const NPUTF8* message);
using NPN_EnumerateProcPtr = bool (*)(NPP npp, NPObject* obj, NPIdentifier** identifiers,
                                      uint32_t* count);
using NPN_ConstructProcPtr = bool (*)(NPP npp, NPObject* obj, const NPVariant* args,
                                      uint32_t argCount, NPVariant* result);

// After the two 16-bit fields, slot n (counting from 0) lies at 4 + 4n: memalloc is slot 8, hence
// offset 36. Slots must not be reordered or removed. A table may be shorter than this record, so
// an entry counts as present only if size reaches its end.
struct NPNetscapeFuncs {
    uint16_t size;
    // Major version in the high byte, minor in the low one, so 0.27 is stored as 27.
    uint16_t version;
    void* geturl;
    void* posturl;
    void* requestread;
    void* newstream;
    void* write;
    void* destroystream;
    void* status;
    NPN_UserAgentProcPtr uagent;
    NPN_MemAllocProcPtr memalloc;
    NPN_MemFreeProcPtr memfree;
    void* memflush;
    void* reloadplugins;
    void* getJavaEnv;
    void* getJavaPeer;
    void* geturlnotify;
    void* posturlnotify;
    NPN_GetValueProcPtr getvalue;
    void* setvalue;
    void* invalidaterect;
    void* invalidateregion;
    void* forceredraw;
    // Identifiers are interned: the same text yields the same pointer, so two names are compared
    // by comparing identifiers.
    NPN_GetStringIdentifierProcPtr getstringidentifier;
    NPN_GetStringIdentifiersProcPtr getstringidentifiers;
    void* getintidentifier;
    NPN_IdentifierIsStringProcPtr identifierisstring;
    // The returned text is a block of its own that the caller must give back through memfree.
    NPN_UTF8FromIdentifierProcPtr utf8fromidentifier;
    void* intfromidentifier;
    NPN_CreateObjectProcPtr createobject;
    NPN_RetainObjectProcPtr retainobject;
    NPN_ReleaseObjectProcPtr releaseobject;
    NPN_InvokeProcPtr invoke;
    NPN_InvokeDefaultProcPtr invokeDefault;
    void* evaluate;
    NPN_GetPropertyProcPtr getproperty;
    NPN_SetPropertyProcPtr setproperty;
    NPN_RemovePropertyProcPtr removeproperty;
    NPN_HasPropertyProcPtr hasproperty;
    NPN_HasMethodProcPtr hasmethod;
    // Gives up what a variant holds, by its tag: a string's characters or one reference to an
    // object.
    NPN_ReleaseVariantValueProcPtr releasevariantvalue;
    NPN_SetExceptionProcPtr setexception;
    void* pushpopupsenabledstate;
    void* poppopupsenabledstate;
    NPN_EnumerateProcPtr enumerate;
    void* pluginthreadasynccall;
    NPN_ConstructProcPtr construct;
    void* getvalueforurl;
    void* setvalueforurl;
    void* getauthenticationinfo;
    void* scheduletimer;
    void* unscheduletimer;
    void* popupcontextmenu;
    void* convertpoint;
    void* handleevent;
    void* unfocusinstance;
    void* urlredirectresponse;
};

// The three exports of a Windows NPAPI plug-in.
using NP_GetEntryPointsFunc = NPError(__stdcall*)(NPPluginFuncs* pFuncs);
using NP_InitializeFunc = NPError(__stdcall*)(NPNetscapeFuncs* bFuncs);
using NP_ShutdownFunc = NPError(__stdcall*)();

#if defined(_WIN32) && !defined(_WIN64)
// The offsets below hold for 4-byte pointers only, hence the guard; a 64-bit build has a different
// layout.
static_assert(sizeof(NPIdentifier) == 4, "32-bit pointers");
static_assert(sizeof(NPP_t) == 8, "NPP_t");
static_assert(sizeof(NPRect) == 8, "NPRect");
static_assert(sizeof(NPWindow) == 32, "NPWindow");
static_assert(offsetof(NPWindow, clipRect) == 20 && offsetof(NPWindow, type) == 28, "NPWindow fields");
static_assert(sizeof(NPSavedData) == 8, "NPSavedData");
static_assert(sizeof(NPString) == 8, "NPString");
static_assert(sizeof(NPVariant) == 16 && offsetof(NPVariant, value) == 8, "NPVariant");
static_assert(sizeof(NPObject) == 8, "NPObject");
static_assert(sizeof(NPClass) == 52, "NPClass");
static_assert(offsetof(NPPluginFuncs, javaClass) == 48, "NPPluginFuncs javaClass");
// Measured to the end of setvalue rather than with sizeof, because the browser's own slots follow
// it.
static_assert(offsetof(NPPluginFuncs, setvalue) + 4 == 60, "NPPluginFuncs ends at setvalue");
static_assert(offsetof(NPNetscapeFuncs, memalloc) == 36, "NPNetscapeFuncs memalloc");
static_assert(offsetof(NPNetscapeFuncs, getstringidentifier) == 88, "NPNetscapeFuncs identifiers");
static_assert(offsetof(NPNetscapeFuncs, createobject) == 112, "NPNetscapeFuncs createobject");
static_assert(offsetof(NPNetscapeFuncs, invokeDefault) == 128, "NPNetscapeFuncs invokeDefault");
// Offset 156 plus the 4-byte slot: a table cut to 160 bytes still holds releasevariantvalue, and
// setexception is the first entry lost.
static_assert(offsetof(NPNetscapeFuncs, releasevariantvalue) + 4 == 160,
              "releasevariantvalue ends at 160");
// Likewise, a table of 212 bytes ends just before handleevent.
static_assert(offsetof(NPNetscapeFuncs, convertpoint) + 4 == 212, "convertpoint ends at 212");
#endif

}  // namespace host

#endif
