# How the plug-in's own sources are compiled: the one form that ships and
# that every test loads. Small, without exceptions or RTTI (the plug-in throws
# nothing, and the exception runtime alone is several times its size), with
# debug information that the build moves into npMorvane.dll.debug. Kept here
# so that whatever measures the plug-in's code compiles it the same way.
set(PLUGIN_OPTIONS -Os -g -fno-exceptions -fno-rtti -ffunction-sections -fno-asynchronous-unwind-tables)
# Sections that nothing reaches are dropped at the link.
set(PLUGIN_SECTION_LINK_OPTIONS -Wl,--gc-sections)
# GCC's identical code folding merges functions of the same body whatever
# their calling convention: a cdecl class callback whose body is `return
# false` became one with a thiscall member function of that body, which pops
# its caller's arguments. Every function the plug-in hands out must keep its
# own convention, so no function is folded into another. (Clang, which builds
# the native tree, folds nothing at compile time.)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(APPEND PLUGIN_OPTIONS -fno-ipa-icf)
endif()
