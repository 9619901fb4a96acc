/*
 * Reads menu markup into trees of UiElement and writes such trees back as text. The parser moves
 * one cursor forward through the input and keeps a stack of open elements: text and new elements
 * are attached to the top one, an opening tag pushes and a closing tag pops. Entities are decoded
 * while reading, so the tree holds plain text, and escaped again while writing. Malformed input
 * raises no error; each step moves the cursor on, so parsing ends with the text.
 */
#include "menu/UiMarkup.h"
#include "menu/UiElement.h"

#include <cctype>
#include <cstdlib>

// The comparison is exact, so the tag must already be in lower case, as the parser stores it.
// Parser and writer share this list: the one does not open these elements, the other writes no
// closing tag for them.
bool isVoidTag(const std::string& tag)
{
    return tag == "br" || tag == "img" || tag == "link" || tag == "meta" || tag == "hr";
}

namespace {

bool isNameChar(char c)
{
    // The cast matters for bytes above 0x7F, which may be negative as char and are then not valid
    // arguments for isalnum.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':';
}

std::string lowerCase(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Appends one to four bytes, with the leading bits telling the length. For 0x20AC the third branch
// gives 0xE2, 0x82, 0xAC. The caller has already refused values above 0x10FFFF, so four bytes
// suffice.
void appendUtf8(std::string& out, unsigned long codePoint)
{
    if (codePoint < 0x80) {
        out += char(codePoint);
    } else if (codePoint < 0x800) {
        out += char(0xC0 | (codePoint >> 6));
        out += char(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += char(0xE0 | (codePoint >> 12));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    } else {
        out += char(0xF0 | (codePoint >> 18));
        out += char(0x80 | ((codePoint >> 12) & 0x3F));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    }
}

// The character an entity (without '&' and ';') stands for; false for an
// unknown one, which then stays in the text as written.
bool decodeEntity(const std::string& name, std::string& out)
{
    if (name == "amp")
        out += '&';
    else if (name == "lt")
        out += '<';
    else if (name == "gt")
        out += '>';
    else if (name == "quot")
        out += '"';
    else if (name == "apos")
        out += '\'';
    else if (name == "nbsp")
        appendUtf8(out, 0xA0);
    else if (name.size() > 1 && name[0] == '#') {
        // "#x41" is hexadecimal with the digits "41" and gives 'A'; "#65" is decimal and gives the
        // same.
        const bool hex = name[1] == 'x' || name[1] == 'X';
        const std::string digits = name.substr(hex ? 2 : 1);
        if (digits.empty())
            return false;
        char* end = nullptr;
        unsigned long codePoint = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
        // Trailing characters that are no digits, zero, surrogates and values beyond Unicode are
        // refused. Nothing has been appended to out by then, so the caller can still copy the text
        // as written.
        if (*end != '\0' || codePoint == 0 || codePoint > 0x10FFFF ||
            (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        appendUtf8(out, codePoint);
    } else {
        return false;
    }
    return true;
}

// Decodes in a single pass, so a decoded '&' never begins another entity: "&amp;lt;" becomes
// "&lt;" and not "<".
std::string decodeEntities(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            size_t end = text.find(';', i + 1);
            // At most nine characters may stand between '&' and ';', enough for "#x10FFFF". A
            // plain ampersand far from the next semicolon is thus kept as text.
            if (end != std::string::npos && end - i <= 10 &&
                decodeEntity(text.substr(i + 1, end - i - 1), out)) {
                // The loop's own increment then steps past the semicolon.
                i = end;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

class MarkupParser {
public:
    explicit MarkupParser(const std::string& markup)
        : in(markup)
        , root("")
    {
    }

    std::vector<std::unique_ptr<UiElement>> parse()
    {
        // The root lies at the bottom of the stack for the whole parse, so open.back() is always
        // valid.
        open.push_back(&root);
        while (at < in.size()) {
            if (in[at] == '<' && startsTag())
                tag();
            else
                textRun();
        }
        // The root dies with the parser, so the nodes handed out must not keep pointing to it as
        // their parent.
        for (std::unique_ptr<UiElement>& node : root.children)
            node->parent = nullptr;
        return std::move(root.children);
    }

private:
    // A '<' counts as a tag only before a letter, '/', '!' or '?'. In "a < b", or as the last
    // character, it is ordinary text.
    bool startsTag() const
    {
        if (at + 1 >= in.size())
            return false;
        char next = in[at + 1];
        return std::isalpha(static_cast<unsigned char>(next)) || next == '/' || next == '!' ||
               next == '?';
    }

    void textRun()
    {
        // The first character is taken unchecked, since it may be a '<' that starts no tag; this
        // also guarantees progress.
        size_t start = at++;
        while (at < in.size() && !(in[at] == '<' && startsTag()))
            ++at;
        open.back()->appendChild(UiElement::makeText(decodeEntities(in.substr(start, at - start))));
    }

    void tag()
    {
        // Tested before the general '!' case because a comment may contain '>', which would end it
        // too early there.
        if (in.compare(at, 4, "<!--") == 0) {
            size_t end = in.find("-->", at + 4);
            at = end == std::string::npos ? in.size() : end + 3;
        } else if (in[at + 1] == '!' || in[at + 1] == '?') {
            size_t end = in.find('>', at);
            at = end == std::string::npos ? in.size() : end + 1;
        } else if (in[at + 1] == '/') {
            closingTag();
        } else {
            openingTag();
        }
    }

    std::string name()
    {
        size_t start = at;
        while (at < in.size() && isNameChar(in[at]))
            ++at;
        return lowerCase(in.substr(start, at - start));
    }

    void skipSpace()
    {
        while (at < in.size() && std::isspace(static_cast<unsigned char>(in[at])))
            ++at;
    }

    void closingTag()
    {
        at += 2;
        std::string tagName = name();
        size_t end = in.find('>', at);
        at = end == std::string::npos ? in.size() : end + 1;
        // Searches from the innermost element outwards and stops before index 0, so the root
        // cannot be closed.
        for (size_t i = open.size(); i-- > 1;) {
            if (open[i]->tag == tagName) {
                // Drops the match and everything opened inside it. With root, div and b open,
                // "</div>" leaves the root alone. The elements themselves live on, owned by their
                // parents.
                open.resize(i);
                return;
            }
        }
    }

    std::string attributeValue()
    {
        if (at < in.size() && (in[at] == '"' || in[at] == '\'')) {
            char quote = in[at++];
            size_t end = in.find(quote, at);
            // A quote that is never closed takes the rest of the input as the value.
            if (end == std::string::npos)
                end = in.size();
            std::string value = in.substr(at, end - at);
            at = end < in.size() ? end + 1 : end;
            return decodeEntities(value);
        }
        size_t start = at;
        // A slash ends an unquoted value only right before '>', so src=a/b.png/> yields "a/b.png"
        // and still closes itself.
        while (at < in.size() && !std::isspace(static_cast<unsigned char>(in[at])) && in[at] != '>' &&
               !(in[at] == '/' && at + 1 < in.size() && in[at + 1] == '>'))
            ++at;
        return decodeEntities(in.substr(start, at - start));
    }

    void openingTag()
    {
        ++at;
        std::unique_ptr<UiElement> element(new UiElement(name()));
        bool selfClosing = false;
        while (at < in.size()) {
            skipSpace();
            if (at >= in.size())
                break;
            if (in[at] == '>') {
                ++at;
                break;
            }
            if (in[at] == '/') {
                selfClosing = true;
                ++at;
                continue;
            }
            std::string attributeName = name();
            // Without the step forward, a character such as a stray quote would keep this loop
            // running forever.
            if (attributeName.empty()) {
                ++at; // a character that cannot start a name
                continue;
            }
            skipSpace();
            // Stays empty for an attribute without '=', such as "checked", where only the presence
            // counts.
            std::string value;
            if (at < in.size() && in[at] == '=') {
                ++at;
                skipSpace();
                value = attributeValue();
            }
            element->attributes.emplace(attributeName, value);
        }
        element->checked = element->hasAttribute("checked");
        // The caret starts behind the last byte of the decoded value, so "Ann" gives 3.
        element->caret = element->attribute("value").size();
        // Kept because the move below hands ownership to the parent; the element stays at its
        // address, so the stack can hold plain pointers.
        UiElement* added = element.get();
        open.back()->appendChild(std::move(element));
        if (!selfClosing && !isVoidTag(added->tag))
            open.push_back(added);
    }

    // Only a reference, so the markup must outlive the parser; parseMarkup uses both within one
    // expression.
    const std::string& in;
    size_t at = 0;
    UiElement root;
    std::vector<UiElement*> open;
};

} // namespace

std::vector<std::unique_ptr<UiElement>> parseMarkup(const std::string& markup)
{
    return MarkupParser(markup).parse();
}

// Apostrophes stay as they are, so the result fits text and double-quoted attribute values, the
// form writeMarkup uses.
std::string escapeMarkup(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c; break;
        }
    }
    return out;
}

std::string writeMarkup(const UiElement& element)
{
    if (element.isText())
        return escapeMarkup(element.text);
    std::string out;
    // No parsed element can have this tag, since '#' is not a name character.
    const bool own = element.tag != "#root";
    if (own) {
        out += "<" + element.tag;
        for (const auto& attribute : element.attributes)
            out += " " + attribute.first + "=\"" + escapeMarkup(attribute.second) + "\"";
        out += ">";
    }
    for (const std::unique_ptr<UiElement>& child : element.children)
        out += writeMarkup(*child);
    if (own && !isVoidTag(element.tag))
        out += "</" + element.tag + ">";
    return out;
}
