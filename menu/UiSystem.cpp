/*
 * Keeps the state the menu layer shares: the two interfaces, the font database, the layout
 * context, the image cache and the debugger switch. The interfaces are borrowed, while the rest is
 * built by initialiseUi or on first use and emptied by shutdownUi. The render interface must
 * therefore still exist during shutdownUi, which releases textures through it.
 */
#include "menu/UiSystem.h"
#include "menu/UiContext.h"
#include "menu/UiDocument.h"
#include "menu/UiFonts.h"
#include "menu/UiMarkup.h"
#include "menu/UiRenderInterface.h"
#include "menu/UiSystemInterface.h"

#include <litehtml/litehtml.h>

#include <map>
#include <memory>

namespace {

// What every document starts from: block and inline boxes of the tags the
// documents use, the controls as inline blocks, headings and paragraphs.
const char* const DEFAULT_STYLES = R"(
html, body, div, p, h1, h2, h3, h4, h5, h6, center, ui-form, ui-scroll, ui-scroll-content { display: block; }
head, style, script, link, meta, title { display: none; }
br { display: block; }
span, b, i, em, strong, ui-caret { display: inline; }
b, strong { font-weight: bold; }
i, em { font-style: italic; }
center { text-align: center; }
h1 { font-size: 2em; font-weight: bold; margin: 0.67em 0; }
h2 { font-size: 1.5em; font-weight: bold; margin: 0.83em 0; }
h3 { font-size: 1.17em; font-weight: bold; margin: 1em 0; }
p { margin: 1em 0; }
img, ui-button, ui-radio, ui-textbox, ui-mark { display: inline-block; }
ui-textbox, ui-radio { white-space: pre; }
ui-scroll { overflow: hidden; }
)";

UiRenderInterface* gRenderInterface = nullptr;
UiSystemInterface* gSystemInterface = nullptr;
std::unique_ptr<UiFontDatabase> gFonts;
std::unique_ptr<litehtml::context> gLayoutContext;
// A map keeps its entries at fixed addresses while others are added, so the pointers uiImage
// returns hold until shutdownUi clears it.
std::map<std::string, UiImage> gImages;
// Only the presence of a name counts; it stops a missing image from being loaded and logged again
// on each request.
std::map<std::string, bool> gFailedImages;
UiContext* gDebuggedContext = nullptr;
bool gDebuggerVisible = false;

} // namespace

void setUiRenderInterface(UiRenderInterface* renderInterface)
{
    gRenderInterface = renderInterface;
}

void setUiSystemInterface(UiSystemInterface* systemInterface)
{
    gSystemInterface = systemInterface;
}

UiRenderInterface* uiRenderInterface()
{
    return gRenderInterface;
}

UiSystemInterface* uiSystemInterface()
{
    return gSystemInterface;
}

// Before a second call shutdownUi must run, since replacing the font database here does not
// release its glyph textures.
void initialiseUi()
{
    gFonts.reset(new UiFontDatabase);
    gLayoutContext.reset(new litehtml::context);
    gLayoutContext->load_master_stylesheet(DEFAULT_STYLES);
}

void shutdownUi()
{
    // The textures go first, while the fonts still hold the handles; a font without a sheet has
    // none to release.
    if (gFonts && gRenderInterface)
        for (UiFont* font : gFonts->fonts())
            if (font->texture)
                gRenderInterface->ReleaseTexture(font->texture);
    gFonts.reset();
    if (gRenderInterface)
        for (auto& entry : gImages)
            gRenderInterface->ReleaseTexture(entry.second.texture);
    gImages.clear();
    // Forgetting the failures lets the next menu visit try those images again.
    gFailedImages.clear();
    gLayoutContext.reset();
    gDebuggedContext = nullptr;
    gDebuggerVisible = false;
}

bool loadUiFontFace(const std::string& path)
{
    // Before initialiseUi there is no database, and the call fails with the same log message.
    if (gFonts && gFonts->loadFontFace(path))
        return true;
    logUi(UI_LOG_ERROR, "Failed to load font face " + path);
    return false;
}

UiFontDatabase* uiFonts()
{
    return gFonts.get();
}

litehtml::context* uiLayoutContext()
{
    return gLayoutContext.get();
}

const UiImage* uiImage(const std::string& source)
{
    auto found = gImages.find(source);
    if (found != gImages.end())
        return &found->second;
    // Without a render interface the name is not marked as failed, so a later request can still
    // load it.
    if (!gRenderInterface || gFailedImages.count(source))
        return nullptr;
    UiImage image;
    if (!gRenderInterface->LoadTexture(image.texture, image.width, image.height, source)) {
        gFailedImages[source] = true;
        logUi(UI_LOG_WARNING, "Failed to load image " + source);
        return nullptr;
    }
    // Returns the address of the stored entry, not of the local copy.
    return &gImages.emplace(source, image).first->second;
}

float uiElapsedTime()
{
    return gSystemInterface ? gSystemInterface->GetElapsedTime() : 0.0f;
}

// Without a system interface the message is dropped.
void logUi(int type, const std::string& message)
{
    if (gSystemInterface)
        gSystemInterface->LogMessage(type, message);
}

void initialiseUiDebugger(UiContext* context)
{
    // Borrowed, so the context must live until it is replaced here or shutdownUi clears the
    // pointer.
    gDebuggedContext = context;
}

void setUiDebuggerVisible(bool visible)
{
    gDebuggerVisible = visible;
    // The switch is set even without a context. Each call with true writes the trees as they are
    // at that moment, also when the debugger was already on; later changes are not followed.
    if (!visible || !gDebuggedContext)
        return;
    logUi(UI_LOG_INFO, "Documents of context " + gDebuggedContext->name() + ":");
    for (UiDocument* document : gDebuggedContext->documents())
        if (document->isVisible())
            logUi(UI_LOG_INFO, document->source() + ": " + writeMarkup(*document->root()));
}

bool isUiDebuggerVisible()
{
    return gDebuggerVisible;
}
