#pragma once
// The loader: registered for single frames, it decides by the state flags
// what comes after every change of state.

#include <OgreFrameListener.h>

class CActivity;

class CLoaderFrameListener : public Ogre::FrameListener {
public:
    bool frameStarted(const Ogre::FrameEvent& event) override;

    CActivity* lastActivity = nullptr; // the activity it last started
};

extern CLoaderFrameListener* gLoaderListener;
