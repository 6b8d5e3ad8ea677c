// What the updater's main control asks of the application it runs in. The
// updater's application class implements it; the control finds it by a
// dynamic cast of LFrameworkApp::GetApplication(), so the control does not
// depend on the application class (and tests implement it on their own test
// application).
#pragma once

#include "Panel/Engine/UpdateProcessor.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/Utilities/Storage/String.h"

class IUpdaterHost {
public:
    virtual ~IUpdaterHost() = default;

    // A new reference to the application's update processor; empty before
    // the application has made it.
    virtual ZEK::ConstRCPtr<LUpdateProcessor> GetUpdateProcessor() const = 0;

    // The wait cursor with a status text while the window is busy, and its
    // end, which restores the cursor and the status text shown before. The
    // two calls nest. Nothing by default.
    virtual void BeginWaitCursor(const ZEK::WString& /*statusText*/) {}
    virtual void EndWaitCursor() {}

    // The status line's text: shown at once or queued for the next idle
    // pass. Nothing by default (the updater's skin has no status line).
    virtual void SetStatusText(const ZEK::WString& /*text*/, bool /*now*/) {}
};
