// Where an instance gets its timeline component from and gives it back to.
// The plug-in uses the component library beside its DLL; tests supply their own.
#ifndef NPMORVANE_COMPONENT_SOURCE_H
#define NPMORVANE_COMPONENT_SOURCE_H

class TimelineComponent;

class ComponentSource {
public:
    // A new component, or null when none can be had.
    virtual TimelineComponent* GetComponent() = 0;
    virtual void ReleaseComponent(TimelineComponent* component) = 0;

protected:
    ~ComponentSource() = default;
};

// The component library kelvoraDll.dll from the plug-in's own folder, loaded
// on first use and kept loaded.
ComponentSource& LibraryComponentSource();

#endif
