#pragma once
// The markup of the menu documents: a small, forgiving parser of the
// HTML-like ".rml" text into element trees, and the escaping that keeps
// user text (profile names) text when it is put into markup.

#include <memory>
#include <string>
#include <vector>

class UiElement;

// Parses markup into a list of top-level nodes. Tags and attribute names are
// taken in lower case, entities are decoded, "br", "img", "link", "meta" and
// "hr" never have content, "<x/>" closes itself, a closing tag closes the
// nearest open element of that name (a stray one is ignored) and whatever is
// still open at the end is closed there.
std::vector<std::unique_ptr<UiElement>> parseMarkup(const std::string& markup);

// Tags that never have content: "br", "img", "link", "meta" and "hr".
bool isVoidTag(const std::string& tag);

// The text with '&', '<', '>' and '"' written as entities, so that markup
// built around it shows it literally.
std::string escapeMarkup(const std::string& text);

// The element and everything below it as markup again (a document's own
// root, "#root", writes its children only).
std::string writeMarkup(const UiElement& element);
