/*
 * Keeps one current-state pointer for all callers; each scope saves and restores it, so scopes
 * must nest on one thread.
 */
#include "instance/ModuleState.h"

namespace {
ModuleState pluginState{nullptr};
ModuleState* current = nullptr;
}  // namespace

ModuleState& PluginModuleState() { return pluginState; }

ModuleState* CurrentModuleState() { return current; }

ModuleStateScope::ModuleStateScope(ModuleState& state) : previous(current) { current = &state; }

ModuleStateScope::~ModuleStateScope() { current = previous; }
