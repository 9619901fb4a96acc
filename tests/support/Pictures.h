#pragma once
// Measures of screenshots, worked out by ImageMagick (and their lettering
// read by Tesseract), for the tests that watch the real game's window.

#include <string>

namespace TestSupport {

// Share of the pixels that are clearly lit (0 to 1; -1 when unreadable).
double litShare(const std::string& png);

// Mean difference of two pictures, 0 for equal ones.
double difference(const std::string& a, const std::string& b);

// Share of the pixels for which an ImageMagick -fx test holds, such as
// "r > 0.7 && g < 0.4" (-1 when unreadable).
double shareWhere(const std::string& png, const std::string& fxTest);

// The bounding box of the pixels where two pictures of one size differ by
// more than a tenth in grey; its width is 0 when they do not.
struct PictureBox {
    int left = 0, top = 0, width = 0, height = 0;
};
PictureBox changedBox(const std::string& a, const std::string& b);

// Mean difference of two pictures of one size within the box (-1 when
// unreadable).
double differenceWithin(const std::string& a, const std::string& b, const PictureBox& box);

// The words that the pixels of the box for which an ImageMagick -fx test
// holds spell, as one line read by Tesseract; empty when none could be
// read. The ink is kept beside the picture as <name>-lettering.png.
std::string readLettering(const std::string& png, const std::string& fxTest, const PictureBox& box);
// The same for lettering of several lines, read as one block of text; the
// lines come apart by "\n".
std::string readLetteringLines(const std::string& png, const std::string& fxTest, const PictureBox& box);

// Screenshots the window until one is lit, differs from `unlike` (when
// given) and has stopped changing (its fade-in is over); it is kept as
// build/test-output/<name>.png and its path returned, empty after
// `timeoutMs`.
std::string waitForSteadyPicture(unsigned long window, const std::string& name, const std::string& unlike,
                                 int timeoutMs);

} // namespace TestSupport
