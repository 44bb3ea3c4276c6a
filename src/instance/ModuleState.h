// The plug-in's own module state, made current around calls into the
// component library so that the library sees the plug-in's module rather than
// whatever module the browser had current.
#ifndef NPMORVANE_MODULE_STATE_H
#define NPMORVANE_MODULE_STATE_H

struct ModuleState {
    void* moduleHandle;  // the plug-in DLL's own module; null means the program itself
};

// The plug-in DLL's state, filled when the DLL is loaded.
ModuleState& PluginModuleState();
// The state current now, or null when the caller's own is current.
ModuleState* CurrentModuleState();

class ModuleStateScope {
public:
    explicit ModuleStateScope(ModuleState& state);
    ~ModuleStateScope();
    ModuleStateScope(const ModuleStateScope&) = delete;
    ModuleStateScope& operator=(const ModuleStateScope&) = delete;

private:
    ModuleState* previous;
};

#endif
