/*
 * Start callbacks add the announced number of items to one running total, and end callbacks add
 * one to the other. Both totals run on across groups and are not reset here. The digit that opens
 * each printed text tells which callback wrote the line, not its place in the order.
 */
#include "resources/ResourceGroupListener.h"

#include <iostream>

namespace {

template <typename T>
void printProgress(const char* text, const T& value)
{
    // endl flushes, so the last step reached is visible even if loading then stops the program.
    std::cout << text << value << std::endl;
}

} // namespace

void CResourceGroupListener::resourceGroupScriptingStarted(const Ogre::String&, size_t scriptCount)
{
    totalToLoad += int(scriptCount);
    printProgress("2 - totalToLoad:", totalToLoad);
}

void CResourceGroupListener::scriptParseEnded(const Ogre::String&, bool)
{
    // A skipped script counts as well, as the flag is ignored.
    totalLoaded += 1;
    printProgress("4 - totalLoaded:", totalLoaded);
}

void CResourceGroupListener::resourceGroupPrepareStarted(const Ogre::String&, size_t resourceCount)
{
    totalToLoad += int(resourceCount);
    printProgress("1 - totalToLoad:", totalToLoad);
}

void CResourceGroupListener::resourceGroupPrepareEnded(const Ogre::String&)
{
    totalLoaded += 1;
    printProgress("6 - totalLoaded:", totalLoaded);
}

void CResourceGroupListener::resourceGroupLoadStarted(const Ogre::String&, size_t resourceCount)
{
    totalToLoad += int(resourceCount);
    printProgress("5 - totalToLoad:", totalToLoad);
}

void CResourceGroupListener::resourceLoadEnded()
{
    totalLoaded += 1;
    printProgress("3 - totalLoaded:", totalLoaded);
}

void CResourceGroupListener::resourceGroupLoadEnded(const Ogre::String& groupName)
{
    printProgress("7 - resouceGroupLoad ended: ", groupName);
}
