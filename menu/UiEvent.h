#pragma once
// Events of the menu documents: a form's "submit" carries the pressed
// button's value and the form's fields as parameters, and travels from its
// target up to the document's root, calling the listeners on the way.

#include <map>
#include <string>

class UiElement;

class UiEvent {
public:
    UiEvent(const std::string& eventType, UiElement* target,
            std::map<std::string, std::string> eventParameters);

    const std::string& type() const { return eventType_; }
    UiElement* targetElement() const { return target_; }
    // The parameter's text; `fallback` when the event has none of that name.
    std::string parameter(const std::string& name, const std::string& fallback) const;
    // The parameter as a whole decimal integer; `fallback` when it is missing
    // or is not one.
    int intParameter(const std::string& name, int fallback) const;

private:
    std::string eventType_;
    UiElement* target_;
    std::map<std::string, std::string> parameters_;
};

class UiEventListener {
public:
    virtual void ProcessEvent(UiEvent& event) = 0;

protected:
    ~UiEventListener() = default;
};

// Calls the listeners of the event's type on the target and then on each of
// its ancestors. A listener removed meanwhile (by an earlier one, or by
// itself on an ancestor) is not called.
void dispatchEvent(UiEvent& event);
