#pragma once
// Layout of a menu document with litehtml: the element tree is written out
// as HTML (controls become inline blocks of our own tag names, their state
// a class), laid out at the view's width with the style sheets' @media rules
// judged for the view's size, every element's box is read back,
// and what litehtml draws is gathered into textured or plain quads and
// compiled through the render interface.
//
// Tag names and classes the style sheets see:
//   form -> ui-form; input type "submit" -> ui-button, "radio" -> ui-radio
//   (with a ui-mark box before its label), "text" -> ui-textbox (with a
//   ui-caret while the caret shows); scrollbox -> ui-scroll around a
//   ui-scroll-content; classes "hover" (pointer over a control), "active"
//   (pressed with the pointer over it), "checked" (radio), "focus" (the text
//   field that takes the keys).

class UiDocument;

void layoutDocument(UiDocument& document, int width, int height);
