#pragma once
// Counts the items the engine announces and finishes while it parses and
// loads resource groups, printing a progress line to standard output at
// each step.

#include <OgreResourceGroupManager.h>

class CResourceGroupListener : public Ogre::ResourceGroupListener {
public:
    void resourceGroupScriptingStarted(const Ogre::String& groupName, size_t scriptCount) override;
    void scriptParseEnded(const Ogre::String& scriptName, bool skipped) override;
    void resourceGroupPrepareStarted(const Ogre::String& groupName, size_t resourceCount) override;
    void resourceGroupPrepareEnded(const Ogre::String& groupName) override;
    void resourceGroupLoadStarted(const Ogre::String& groupName, size_t resourceCount) override;
    void resourceLoadEnded() override;
    void resourceGroupLoadEnded(const Ogre::String& groupName) override;

    int totalToLoad = 0;
    int totalLoaded = 0;
};
