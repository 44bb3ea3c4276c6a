# fixture_plugin(NAME): the fixture plug-in NAME of the page tests, from
# NAME.cpp, NAME.rc and NAME.def of the current folder, alone in a plug-ins
# folder of its own that bears the current folder's name.
function(fixture_plugin name)
    get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    add_library(${name} SHARED ${name}.cpp ${name}.rc ${name}.def)
    set_target_properties(${name} PROPERTIES
        PREFIX ""
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${folder})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/host/browser ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
    target_compile_options(${name} PRIVATE ${PROJECT_WARNINGS})
endfunction()
