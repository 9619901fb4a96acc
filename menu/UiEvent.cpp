/*
 * Carries an event's parameters and delivers it from the target up through the parents.
 */
#include "menu/UiEvent.h"
#include "menu/UiElement.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

UiEvent::UiEvent(const std::string& eventType, UiElement* target,
                 std::map<std::string, std::string> eventParameters)
    : eventType_(eventType)
    , target_(target)
    , parameters_(std::move(eventParameters))
{
}

std::string UiEvent::parameter(const std::string& name, const std::string& fallback) const
{
    auto found = parameters_.find(name);
    return found == parameters_.end() ? fallback : found->second;
}

int UiEvent::intParameter(const std::string& name, int fallback) const
{
    auto found = parameters_.find(name);
    // Empty text needs its own check: strtol would return 0 with the end at the terminator, which
    // passes the test below.
    if (found == parameters_.end() || found->second.empty())
        return fallback;
    const char* text = found->second.c_str();
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text, &end, 10);
    // The whole text must be used up, so "12px" gives the fallback. The int limits matter where
    // long is wider than int.
    if (*end != '\0' || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return fallback;
    return int(value);
}

void dispatchEvent(UiEvent& event)
{
    for (UiElement* at = event.targetElement(); at; at = at->parent)
        for (UiEventListener* listener : at->listenersFor(event.type()))
            if (at->hasEventListener(event.type(), listener))
                listener->ProcessEvent(event);
}
