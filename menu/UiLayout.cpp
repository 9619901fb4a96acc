/*
 * Turns a UiDocument into element boxes and compiled geometry, with litehtml doing the layout. A
 * pass writes the element tree as HTML in which elements carry an index, lets litehtml lay it out,
 * copies the resulting boxes back to the elements through those indexes, and then draws into a
 * list of quads that is compiled and handed to the document. Scroll heights and offsets are kept
 * in the elements and written into the next pass's HTML, so a pass that changes them is repeated,
 * up to three passes in all. The HTML, the litehtml document and the quad list live for one pass
 * only.
 */
#include "menu/UiLayout.h"
#include "menu/UiContext.h"
#include "menu/UiDocument.h"
#include "menu/UiFonts.h"
#include "menu/UiMarkup.h"
#include "menu/UiRenderInterface.h"
#include "menu/UiSystem.h"

#include <litehtml/litehtml.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

// Elements with nothing to show. writeNode drops them with their whole subtree, so they get no
// index and no place.
bool isSkippedTag(const std::string& tag)
{
    return tag == "head" || tag == "style" || tag == "script" || tag == "link" || tag == "meta" ||
           tag == "title";
}

// Tag and attribute names are written into the HTML unescaped, so only letters, digits, '-' and
// '_' may pass; an empty name or one like "a:b" is refused.
bool isSafeName(const std::string& name)
{
    // The cast matters: isalnum is undefined for negative values, which a plain char can have in
    // UTF-8 text.
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    });
}

// Writes the element tree as HTML for litehtml; every element carries its
// index in `nodes` as attribute "data-ui".
class HtmlWriter {
public:
    explicit HtmlWriter(UiDocument& owner)
        : document(owner)
    {
    }

    std::string write()
    {
        html = "<html>";
        // Only the root's children are written. The root itself gets no index, so recordPlaces
        // never gives it a box.
        writeChildren(*document.root());
        html += "</html>";
        return html;
    }

    // Holds plain pointers into the element tree, which must not change between write() and
    // recordPlaces.
    std::vector<UiElement*> nodes;

private:
    void writeChildren(UiElement& element)
    {
        for (std::unique_ptr<UiElement>& child : element.children)
            writeNode(*child);
    }

    // Gives controls names that HTML does not define. An HTML "input" can hold no children, while
    // text boxes and radio buttons need content here. litehtml matches style selectors against
    // these written names, not against the document's own tags.
    std::string outputTag(const UiElement& element) const
    {
        if (element.tag == "form")
            return "ui-form";
        if (element.tag == "scrollbox")
            return "ui-scroll";
        // The kind of control comes before the tag, so an input that acts as a button becomes
        // "ui-button"; only an input that is none of the three kinds ends as "ui-input".
        switch (element.control()) {
        case UiControl::BUTTON: return "ui-button";
        case UiControl::RADIO: return "ui-radio";
        case UiControl::TEXT: return "ui-textbox";
        case UiControl::NONE: break;
        }
        return element.tag == "input" ? "ui-input" : element.tag;
    }

    // Writes pointer, focus and check state as ordinary classes, so a change of state shows only
    // after a new layout. A button of class "big" that is hovered and pressed gets "big hover
    // active".
    std::string classes(const UiElement& element) const
    {
        std::string list = element.attribute("class");
        auto add = [&](const char* name) { list += list.empty() ? name : std::string(" ") + name; };
        if (&element == document.hoverElement)
            add("hover");
        // A pressed element loses "active" while the pointer is off it and regains it when the
        // pointer returns.
        if (&element == document.pressedElement && &element == document.hoverElement)
            add("active");
        if (element.control() == UiControl::RADIO && element.checked)
            add("checked");
        if (&element == document.focusElement && document.context()->focusedDocument() == &document)
            add("focus");
        return list;
    }

    void writeNode(UiElement& element)
    {
        // Text is written bare, without an element of its own, so a text node never has an index
        // or a box.
        if (element.isText()) {
            html += escapeMarkup(element.text);
            return;
        }
        // These wrappers are dissolved because write() already supplies the outer html element.
        if (element.tag == "rml" || element.tag == "html") {
            writeChildren(element);
            return;
        }
        if (isSkippedTag(element.tag) || !isSafeName(element.tag))
            return;
        const std::string tag = outputTag(element);
        // The index is the size before the element is added, so the first one is 0 and a parent's
        // index is lower than its children's.
        html += "<" + tag + " data-ui=\"" + std::to_string(nodes.size()) + "\"";
        nodes.push_back(&element);
        const std::string classList = classes(element);
        if (!classList.empty())
            html += " class=\"" + escapeMarkup(classList) + "\"";
        for (const auto& attribute : element.attributes) {
            const std::string& name = attribute.first;
            // Class is already written with the states added, and value and checked show through
            // content and classes. Attributes starting with "data-" are dropped so that a
            // document's own "data-ui" cannot be taken for an index. A scroll box's style gives
            // way to the one written below, since an HTML parser keeps only the first of two equal
            // attributes.
            if (name == "class" || name == "value" || name == "checked" || name.compare(0, 5, "data-") == 0 ||
                !isSafeName(name) || (tag == "ui-scroll" && name == "style"))
                continue;
            html += " " + name + "=\"" + escapeMarkup(attribute.second) + "\"";
        }
        // The height an earlier recordPlaces held the box to; 0 leaves the box at its natural
        // height.
        if (tag == "ui-scroll" && element.scrollHeight > 0)
            html += " style=\"height:" + std::to_string(element.scrollHeight) + "px\"";
        html += ">";
        // Void tags have neither content nor a closing tag in HTML.
        if (isVoidTag(tag))
            return;
        writeContent(element, tag);
        html += "</" + tag + ">";
    }

    void writeContent(UiElement& element, const std::string& tag)
    {
        if (tag == "ui-textbox") {
            const std::string value = element.attribute("value");
            // The caret is a byte offset and may lie past the end once the value has become
            // shorter: 7 in "abc" counts as 3.
            const size_t caret = std::min(element.caret, value.size());
            html += escapeMarkup(value.substr(0, caret));
            if (&element == document.focusElement && document.caretShown)
                html += "<ui-caret></ui-caret>";
            html += escapeMarkup(value.substr(caret));
        } else if (tag == "ui-radio") {
            html += "<ui-mark></ui-mark>";
            writeChildren(element);
        } else if (tag == "ui-scroll") {
            // Scrolling is a negative margin: an offset of 40 writes "margin-top:-40px" and moves
            // the content up. This wrapper must stay the first child, because recordPlaces
            // measures child 0 as the content.
            html += "<ui-scroll-content style=\"margin-top:-" + std::to_string(element.scrollOffset) + "px\">";
            writeChildren(element);
            html += "</ui-scroll-content>";
        } else {
            writeChildren(element);
        }
    }

    UiDocument& document;
    std::string html;
};

// Quads in drawing order, grouped into pieces of one texture and one
// scissor rectangle.
class GeometryBuilder {
public:
    // The indices count from the piece's own first vertex, and clip means something only when
    // clipped is true.
    struct Piece {
        UiTexture* texture;
        bool clipped;
        UiBox clip;
        std::vector<UiVertex> vertices;
        std::vector<int> indices;
    };

    // A nested clip can only narrow the one around it: 50 to 150 inside 0 to 100 leaves 50 to 100.
    // Each push needs its popClip, or later quads stay clipped.
    void pushClip(const UiBox& box)
    {
        clips.push_back(clips.empty() ? box : clips.back().intersection(box));
    }
    void popClip()
    {
        if (!clips.empty())
            clips.pop_back();
    }

    void quad(float x0, float y0, float x1, float y1, const litehtml::web_color& colour,
              UiTexture* texture = nullptr, float u0 = 0, float v0 = 0, float u1 = 0, float v1 = 0)
    {
        if (colour.alpha == 0 || x1 <= x0 || y1 <= y0)
            return;
        const bool clipped = !clips.empty();
        const UiBox clip = clipped ? clips.back() : UiBox();
        // A quad wholly outside the clip is dropped; one partly inside is kept whole, and its
        // piece carries the clip rectangle to cut it by.
        if (clipped && (clip.empty() || x1 <= clip.x || y1 <= clip.y || x0 >= clip.x + clip.width ||
                        y0 >= clip.y + clip.height))
            return;
        // Only the last piece is compared, since adding to an earlier one would change the
        // painting order. Quads with textures A, B, A therefore make three pieces.
        if (pieces.empty() || pieces.back().texture != texture || pieces.back().clipped != clipped ||
            (clipped && !sameBox(pieces.back().clip, clip)))
            pieces.push_back({texture, clipped, clip, {}, {}});
        Piece& piece = pieces.back();
        // Shifts the indices past the vertices already there: the second quad of a piece starts at
        // 4 and adds 4, 6, 5, 4, 7, 6.
        const int first = int(piece.vertices.size());
        const unsigned char rgba[4] = {colour.red, colour.green, colour.blue, colour.alpha};
        auto vertex = [&](float x, float y, float u, float v) {
            UiVertex out{x, y, {rgba[0], rgba[1], rgba[2], rgba[3]}, u, v};
            piece.vertices.push_back(out);
        };
        vertex(x0, y0, u0, v0);
        vertex(x1, y0, u1, v0);
        vertex(x1, y1, u1, v1);
        vertex(x0, y1, u0, v1);
        // Counter-clockwise on screen: the render state culls clockwise faces.
        for (int index : {0, 2, 1, 0, 3, 2})
            piece.indices.push_back(first + index);
    }

    std::vector<Piece> pieces;

private:
    static bool sameBox(const UiBox& a, const UiBox& b)
    {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }

    std::vector<UiBox> clips;
};

UiBox toBox(const litehtml::position& position)
{
    UiBox box;
    box.x = position.x;
    box.y = position.y;
    box.width = position.width;
    box.height = position.height;
    return box;
}

// A screen of the view's size.
litehtml::media_features viewMedia(int width, int height)
{
    litehtml::media_features media;
    media.type = litehtml::media_type_screen;
    // Device size equals view size, so rules on device-width also judge the window and not the
    // monitor.
    media.width = media.device_width = width;
    media.height = media.device_height = height;
    media.color = 8;
    media.color_index = 0;
    media.monochrome = 0;
    // The same 96 dots per inch that pt_to_px reckons with.
    media.resolution = 96;
    return media;
}

// litehtml judges the @media rules of a document's own style sheets, not of
// the styles handed to it ready parsed, as ours are: they are judged here,
// for the view they are laid out in, so that a small window gets the rules
// written for it.
void judgeMediaRules(const litehtml::css& styles, int width, int height)
{
    const litehtml::media_features view = viewMedia(width, height);
    // The verdict is stored in the shared media queries, although the style sheet is const here,
    // and it stays until the next call. That is why it is renewed before each document layout.
    for (const litehtml::css_selector::ptr& selector : styles.selectors())
        if (selector->m_media_query)
            selector->m_media_query->apply_media_features(view);
}

// Makes the sheet's texture when the font is first drawn. The flag is set before the attempt, so a
// failure is remembered too and not tried again on every layout.
UiTexture* fontTexture(UiFont* font)
{
    if (!font->textureTried) {
        font->textureTried = true;
        if (UiRenderInterface* renderInterface = uiRenderInterface())
            if (!renderInterface->GenerateTexture(font->texture, font->sheet.data(), font->sheetWidth,
                                                  font->sheetHeight))
                font->texture = nullptr;
    }
    return font->texture;
}

// What litehtml needs of its surroundings: fonts, images, the view, and the
// drawing, which goes into a GeometryBuilder.
class LayoutContainer : public litehtml::document_container {
public:
    // Keeps a reference to the builder, which must outlive the container.
    LayoutContainer(int viewWidth, int viewHeight, GeometryBuilder& output)
        : width(viewWidth)
        , height(viewHeight)
        , builder(output)
    {
    }
    virtual ~LayoutContainer() = default;

    litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                   litehtml::font_style italic, unsigned int decoration,
                                   litehtml::font_metrics* metrics) override
    {
        UiFontDatabase* fonts = uiFonts();
        UiFont* font = fonts ? fonts->font(firstFamily(faceName), size, weight >= 600,
                                           italic == litehtml::fontStyleItalic,
                                           (decoration & litehtml::font_decoration_underline) != 0)
                             : nullptr;
        // Without a font the metrics are estimated from the size, so layout can go on: size 20
        // gives ascent 16, descent 4, height 20 and x-height 10.
        if (metrics) {
            metrics->ascent = font ? font->ascent : size * 4 / 5;
            metrics->descent = font ? font->descent : size / 5;
            metrics->height = font ? font->height : size;
            metrics->x_height = font ? font->xHeight : size / 2;
            metrics->draw_spaces = false;
        }
        // The handle is the UiFont pointer itself, 0 when there is none; text_width and draw_text
        // check for that.
        return reinterpret_cast<litehtml::uint_ptr>(font);
    }

    // Fonts belong to the font database and are shared between layouts, so litehtml giving one up
    // must not free it.
    void delete_font(litehtml::uint_ptr) override {}

    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr handle) override
    {
        UiFont* font = reinterpret_cast<UiFont*>(handle);
        return font ? font->textWidth(text) : 0;
    }

    void draw_text(litehtml::uint_ptr, const litehtml::tchar_t* text, litehtml::uint_ptr handle,
                   litehtml::web_color colour, const litehtml::position& position) override
    {
        UiFont* font = reinterpret_cast<UiFont*>(handle);
        if (!font)
            return;
        UiTexture* texture = fontTexture(font);
        // The baseline lies the descent above the bottom of the text box: a box from 100 to 120
        // with descent 4 has it at 116, and a glyph with top 12 starts at 104.
        const float baseline = float(position.bottom() - font->descent);
        float pen = float(position.x);
        const std::string content(text);
        for (size_t at = 0; at < content.size();) {
            const UiGlyph* glyph = font->glyph(nextCodePoint(content, at));
            // Skipping cannot hang the loop, since nextCodePoint has already moved past the
            // character.
            if (!glyph)
                continue;
            // Blank glyphs and fonts without a texture draw nothing, but the pen still advances,
            // so spacing and underline length stay right.
            if (texture && glyph->width > 0 && glyph->height > 0) {
                const float x0 = pen + float(glyph->left);
                const float y0 = baseline - float(glyph->top);
                builder.quad(x0, y0, x0 + float(glyph->width), y0 + float(glyph->height), colour, texture,
                             glyph->u0, glyph->v0, glyph->u1, glyph->v1);
            }
            pen += float(glyph->advance);
        }
        if (font->underline) {
            // At least one pixel, then one more for each further 14 of size: 16 gives 1, 28 gives
            // 2.
            const float thickness = float(std::max(1, font->size / 14));
            builder.quad(float(position.x), baseline + 1, pen, baseline + 1 + thickness, colour);
        }
    }

    // Multiplies before dividing to lose less: 12 pt is 16 px, 10 pt is 13 px, rounded down.
    int pt_to_px(int pt) const override { return pt * 96 / 72; }
    int get_default_font_size() const override { return 16; }
    const litehtml::tchar_t* get_default_font_name() const override { return "Delicious"; }

    void draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker& marker) override
    {
        const litehtml::position& at = marker.pos;
        // Every kind of marker is drawn as a filled rectangle; its type is not looked at.
        builder.quad(float(at.x), float(at.y), float(at.right()), float(at.bottom()), marker.color);
    }

    void load_image(const litehtml::tchar_t* source, const litehtml::tchar_t*, bool) override
    {
        uiImage(source);
    }

    void get_image_size(const litehtml::tchar_t* source, const litehtml::tchar_t*,
                        litehtml::size& size) override
    {
        // A missing image counts as 0 by 0.
        const UiImage* image = uiImage(source);
        size.width = image ? image->width : 0;
        size.height = image ? image->height : 0;
    }

    void draw_background(litehtml::uint_ptr, const litehtml::background_paint& paint) override
    {
        const litehtml::position& area = paint.clip_box;
        // The colour goes first so that the image lies over it; a fully transparent colour adds no
        // quad.
        builder.quad(float(area.x), float(area.y), float(area.right()), float(area.bottom()), paint.color);
        if (!paint.image.empty())
            drawImage(paint);
    }

    void draw_borders(litehtml::uint_ptr, const litehtml::borders& borders, const litehtml::position& at,
                      bool) override
    {
        // Top and bottom run the full width and the sides fit between them, so translucent corners
        // are not painted twice. With 2 pixel borders on a box 50 high, the sides run from 2 to
        // 48. Radii are ignored, and any visible style is drawn solid.
        const float x0 = float(at.x), y0 = float(at.y), x1 = float(at.right()), y1 = float(at.bottom());
        if (shows(borders.top))
            builder.quad(x0, y0, x1, y0 + float(borders.top.width), borders.top.color);
        if (shows(borders.bottom))
            builder.quad(x0, y1 - float(borders.bottom.width), x1, y1, borders.bottom.color);
        const float top = y0 + float(shows(borders.top) ? borders.top.width : 0);
        const float bottom = y1 - float(shows(borders.bottom) ? borders.bottom.width : 0);
        if (shows(borders.left))
            builder.quad(x0, top, x0 + float(borders.left.width), bottom, borders.left.color);
        if (shows(borders.right))
            builder.quad(x1 - float(borders.right.width), top, x1, bottom, borders.right.color);
    }

    void set_caption(const litehtml::tchar_t*) override {}
    void set_base_url(const litehtml::tchar_t*) override {}
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
    void on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&) override {}
    void set_cursor(const litehtml::tchar_t*) override {}

    void transform_text(litehtml::tstring& text, litehtml::text_transform transform) override
    {
        bool wordStart = true;
        for (char& c : text) {
            const unsigned char byte = static_cast<unsigned char>(c);
            if (transform == litehtml::text_transform_uppercase ||
                (transform == litehtml::text_transform_capitalize && wordStart))
                c = char(std::toupper(byte));
            else if (transform == litehtml::text_transform_lowercase)
                c = char(std::tolower(byte));
            // Only white space starts a new word, so capitalize turns "new-game menu" into
            // "New-game Menu".
            wordStart = std::isspace(byte) != 0;
        }
    }

    // Style sheets are read when the document is loaded, not through here.
    void import_css(litehtml::tstring& text, const litehtml::tstring&, litehtml::tstring&) override
    {
        text.clear();
    }

    void set_clip(const litehtml::position& position, const litehtml::border_radiuses&, bool, bool) override
    {
        // Rounded corners are not followed: the clip is the plain rectangle.
        builder.pushClip(toBox(position));
    }

    void del_clip() override { builder.popClip(); }

    void get_client_rect(litehtml::position& client) const override
    {
        client = litehtml::position(0, 0, width, height);
    }

    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t*, const litehtml::string_map&,
                                                      const std::shared_ptr<litehtml::document>&) override
    {
        // Null tells litehtml to create its own element for the tag.
        return nullptr;
    }

    void get_media_features(litehtml::media_features& media) const override
    {
        media = viewMedia(width, height);
    }

    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override
    {
        language = "en";
        culture.clear();
    }

private:
    static bool shows(const litehtml::border& side)
    {
        return side.width > 0 && side.style != litehtml::border_style_none &&
               side.style != litehtml::border_style_hidden;
    }

    static std::string firstFamily(const char* faceName)
    {
        std::string names(faceName ? faceName : "");
        std::string first = names.substr(0, names.find(','));
        // Removes quotes and also the spaces inside a name, so "Times New", serif asks for
        // TimesNew. Names after the first comma are not tried.
        first.erase(std::remove_if(first.begin(), first.end(),
                                   [](char c) { return c == '"' || c == '\'' || std::isspace(static_cast<unsigned char>(c)); }),
                    first.end());
        return first;
    }

    void drawImage(const litehtml::background_paint& paint)
    {
        const UiImage* image = uiImage(paint.image);
        const int tileWidth = paint.image_size.width, tileHeight = paint.image_size.height;
        // The size test also protects the loops below, which would never end with a tile size of
        // 0.
        if (!image || !image->texture || tileWidth <= 0 || tileHeight <= 0)
            return;
        const litehtml::position& area = paint.clip_box;
        const bool repeatX = paint.repeat == litehtml::background_repeat_repeat ||
                             paint.repeat == litehtml::background_repeat_repeat_x;
        const bool repeatY = paint.repeat == litehtml::background_repeat_repeat ||
                             paint.repeat == litehtml::background_repeat_repeat_y;
        // A repeated image starts at or before the area's edge, stepping back whole tiles to keep
        // its phase: with the edge at 10, position 50 and tiles of 32, it goes 50, 18, -14.
        int startX = paint.position_x, startY = paint.position_y;
        if (repeatX)
            while (startX > area.x)
                startX -= tileWidth;
        if (repeatY)
            while (startY > area.y)
                startY -= tileHeight;
        // The outer tiles may reach beyond the area, so they are clipped to it; the pop below
        // restores the clip litehtml has set.
        builder.pushClip(toBox(area));
        const litehtml::web_color white(255, 255, 255, 255);
        // Without repetition the limit is one past the start, which gives exactly one round in
        // that direction.
        for (int y = startY; y < (repeatY ? area.bottom() : startY + 1); y += tileHeight)
            for (int x = startX; x < (repeatX ? area.right() : startX + 1); x += tileWidth)
                builder.quad(float(x), float(y), float(x + tileWidth), float(y + tileHeight), white,
                             image->texture, 0, 0, 1, 1);
        builder.popClip();
    }

    int width, height;
    GeometryBuilder& builder;
};

// Run before places are read back, so that elements left out of this pass's HTML do not keep the
// place of an earlier layout.
void forgetPlaces(UiElement& element)
{
    element.placed = false;
    for (std::unique_ptr<UiElement>& child : element.children)
        forgetPlaces(*child);
}

// Pixels of a length in px (or without unit); 0 for anything else.
int pixels(const char* length)
{
    if (!length)
        return 0;
    char* end = nullptr;
    long value = std::strtol(length, &end, 10);
    // "300px" and "300" give 300; "50%", "12.5px" and "none" give 0, and so does a negative length
    // through the max below.
    if (end == length || (*end != '\0' && std::string(end) != "px"))
        return 0;
    return int(std::max(0L, value));
}

// Reads back where litehtml put every element of ours, and how far each
// scroll box can scroll. litehtml knows no max-height, so a scroll box whose
// content is taller than its max-height is held to that height, which needs
// another pass; the result tells whether one is needed.
bool recordPlaces(const litehtml::element::ptr& element, const std::vector<UiElement*>& nodes,
                  const UiBox& clip)
{
    bool again = false;
    UiBox childClip = clip;
    const litehtml::position content = element->get_placement();
    if (const char* index = element->get_attr("data-ui")) {
        // The index was written by HtmlWriter in this same pass, so it has to be used with that
        // writer's nodes.
        UiElement* node = nodes[size_t(std::atoi(index))];
        UiBox box;
        // litehtml reports the content box; padding and border are added to get the box the user
        // sees. Content at x 30 with padding 8 and border 2 starts at 20, and a width of 100
        // becomes 120.
        box.x = content.x - element->padding_left() - element->border_left();
        box.y = content.y - element->padding_top() - element->border_top();
        box.width = content.width + element->padding_left() + element->padding_right() +
                    element->border_left() + element->border_right();
        box.height = content.height + element->padding_top() + element->padding_bottom() +
                     element->border_top() + element->border_bottom();
        node->box = box;
        // The visible part is cut by the view and by the scroll boxes around it, while placed goes
        // by the full box: an element scrolled out of sight is still placed.
        node->visibleBox = box.intersection(clip);
        node->placed = box.width > 0 && box.height > 0;
        if (node->tag == "scrollbox") {
            childClip = clip.intersection(box);
            const int contentHeight =
                element->get_children_count() > 0 ? element->get_child(0)->get_placement().height : 0;
            const int limit = pixels(element->get_style_property("max-height", false, nullptr));
            // With max-height 200 and content 500 high, the first pass sets 200 and asks for
            // another. The second finds 200 unchanged and gets a scroll range of 300. If the
            // content later shrinks to 150, the hold goes back to 0 with one more pass.
            const int held = limit > 0 && contentHeight > limit ? limit : 0;
            if (held != node->scrollHeight) {
                node->scrollHeight = held;
                again = true;
            }
            node->scrollRange = std::max(0, contentHeight - content.height);
            // The old offset is already in this pass's HTML, so pulling it back into range needs a
            // new layout to show.
            if (node->scrollOffset > node->scrollRange) {
                node->scrollOffset = node->scrollRange;
                again = true;
            }
        }
    }
    for (size_t i = 0; i < element->get_children_count(); ++i)
        again = recordPlaces(element->get_child(int(i)), nodes, childClip) || again;
    return again;
}

void compile(UiDocument& document, std::vector<GeometryBuilder::Piece>& pieces)
{
    std::vector<UiDrawBatch> batches;
    if (UiRenderInterface* renderInterface = uiRenderInterface()) {
        for (GeometryBuilder::Piece& piece : pieces) {
            UiDrawBatch batch;
            batch.geometry = renderInterface->CompileGeometry(piece.vertices.data(), int(piece.vertices.size()),
                                                              piece.indices.data(), int(piece.indices.size()),
                                                              piece.texture);
            batch.clipped = piece.clipped;
            batch.clip = piece.clip;
            // A piece that fails to compile is left out and the others keep their painting order.
            if (batch.geometry)
                batches.push_back(batch);
        }
    }
    // Reached without a render interface too; the document then gets an empty list.
    document.setBatches(std::move(batches));
}

// One layout; false when what it found needs another one first.
bool layoutOnce(UiDocument& document, int width, int height, bool last)
{
    HtmlWriter writer(document);
    const std::string html = writer.write();
    GeometryBuilder builder;
    // Declared before the litehtml document so that it is destroyed after it, because litehtml
    // calls the container until its document is gone.
    LayoutContainer container(width, height, builder);
    litehtml::document::ptr layout = litehtml::document::createFromUTF8(
        html.c_str(), &container, uiLayoutContext(), const_cast<litehtml::css*>(&document.styles()));
    layout->render(width);
    forgetPlaces(*document.root());
    UiBox view;
    view.width = width;
    view.height = height;
    // Places are recorded on every pass, but drawing waits until they are settled. The last pass
    // is accepted as it stands, so the document gets geometry in any case.
    if (recordPlaces(layout->root(), writer.nodes, view) && !last)
        return false;
    litehtml::position clip(0, 0, width, height);
    layout->draw(0, 0, 0, &clip);
    compile(document, builder.pieces);
    return true;
}

} // namespace

void layoutDocument(UiDocument& document, int width, int height)
{
    // Returns before markClean, so a document that could not be laid out is not marked as done.
    if (!uiLayoutContext())
        return;
    judgeMediaRules(document.styles(), width, height);
    constexpr int PASSES = 3;
    // The work happens in the condition. The third pass is told it is the last and returns true,
    // which bounds the loop.
    for (int pass = 1; !layoutOnce(document, width, height, pass == PASSES); ++pass) {
    }
    document.markClean();
}
