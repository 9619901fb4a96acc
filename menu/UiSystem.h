#pragma once
// The menu layer as a whole, set up for every menu visit and taken down
// again: its render and system interfaces, the layout engine and its default
// styles, the font faces, the images, and the debugger switch.

#include <string>

class UiRenderInterface;
class UiSystemInterface;
class UiFontDatabase;
class UiContext;
struct UiTexture;

namespace litehtml {
class context;
} // namespace litehtml

// The interfaces the layer draws, times and logs through; set before
// initialiseUi and kept by the caller, which deletes them after shutdownUi.
void setUiRenderInterface(UiRenderInterface* renderInterface);
void setUiSystemInterface(UiSystemInterface* systemInterface);
UiRenderInterface* uiRenderInterface();
UiSystemInterface* uiSystemInterface();

// Starts the layout engine and an empty font database.
void initialiseUi();
// Releases every texture the layer made or loaded, the fonts and the layout
// engine. Contexts are gone by then.
void shutdownUi();

// Registers a font face file (see UiFontDatabase::loadFontFace); a face that
// cannot be read is logged.
bool loadUiFontFace(const std::string& path);

UiFontDatabase* uiFonts();
litehtml::context* uiLayoutContext();

// An image of the group "Rocket", loaded on first use and kept until
// shutdownUi; null when it cannot be loaded (logged once).
struct UiImage {
    UiTexture* texture = nullptr;
    int width = 0, height = 0;
};
const UiImage* uiImage(const std::string& source);

// The elapsed time of the system interface (0 without one).
float uiElapsedTime();
// A message of the layer through the system interface (UiLogType kinds).
void logUi(int type, const std::string& message);

// The debugger: a switch that, when turned on, writes the element tree of
// every visible document of its context to the log.
void initialiseUiDebugger(UiContext* context);
void setUiDebuggerVisible(bool visible);
bool isUiDebuggerVisible();
